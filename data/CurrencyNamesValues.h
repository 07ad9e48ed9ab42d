#pragma once

#include "data/CurrencyValue.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

// The global currency list: every currency the office shows with its current
// buy and sell rate. Displays refer to a currency by its row number, so the
// row order is what the boards show; the "ID" column is informational only.
class CurrencyNamesValues : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        ColId = 0,
        ColName = 1,
        ColBuy = 2,
        ColSell = 3,
        ColumnCount = 4
    };

    explicit CurrencyNamesValues(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Moves whole currencies, rates included. A list view showing only the
    // names moves rows through this; without it Qt's fallback would insert a
    // copy of the name and never remove the original row, because the view
    // removes only rows that were selected across every column.
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    void addName(const QString &name);
    // The name in the given row; empty for a row that does not exist, which is
    // how a display showing a since-removed currency is labelled.
    QString nameAt(int row) const;
    // Every name in row order.
    QStringList names() const;
    // buy0, sell0, buy1, sell1, ... in row order.
    QStringList values() const;
    // Every currency as it stands, and the whole list replaced at once (the
    // views start afresh; the displays' indexes are not followed, since the
    // list is put back as a whole rather than edited).
    QList<CurrencyValue> currencyRows() const;
    void setCurrencyRows(const QList<CurrencyValue> &rows);

private:
    QList<CurrencyValue> currencies;
};
