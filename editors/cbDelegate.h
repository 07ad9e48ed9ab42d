#pragma once

#include <QItemDelegate>

class CurrencyNamesValues;

// The row of the currency list a stored currency index stands for, or -1 when
// it stands for none: not a number, negative, or past the end of a list of
// `rowCount` rows. A display position whose currency was removed holds -1, and
// a display file edited by hand may point past the end, so an index that
// stands for no row is an everyday value, not an error.
int currencyRow(const QVariant &currencyIndex, int rowCount);

// The name a cell holding `currencyIndex` shows: the name in that row of the
// currency list, or an empty text when the index stands for no row or there is
// no list.
QString currencyNameFor(const CurrencyNamesValues *currencies, const QVariant &currencyIndex);

// Edits a cell that stores a currency index (a row number of the global
// currency list): the cell shows the currency's name, and editing offers every
// name in the order of the list. The list is read, never owned; whoever creates
// the delegate hands it over with setCurrencies() right away.
class cbDelegate : public QItemDelegate
{
    Q_OBJECT

public:
    explicit cbDelegate(QObject *parent = nullptr);

    void setCurrencies(CurrencyNamesValues *currencyList);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    CurrencyNamesValues *currencies = nullptr;
};
