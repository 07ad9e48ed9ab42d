/*
 * Turns a stored row number of the currency list into a name for painting, and into a combo box
 * choice for editing. The combo box runs on the same list model, so its current index is itself
 * the number to store. Both directions check a stored number with currencyRow(), whose -1 gives an
 * empty text when painting and no selection when editing.
 */
#include "editors/cbDelegate.h"

#include "data/CurrencyNamesValues.h"
#include "log/LoggingCategories.h"

#include <QApplication>
#include <QComboBox>

int currencyRow(const QVariant &currencyIndex, int rowCount)
{
    // toInt() returns 0 for text that is no number, which would pass as the first currency without
    // this flag. With 3 rows, 0 to 2 are returned as they are, while -1 and 3 both give -1.
    bool isNumber = false;
    const int row = currencyIndex.toInt(&isNumber);
    if (!isNumber || row < 0 || row >= rowCount)
        return -1;
    return row;
}

QString currencyNameFor(const CurrencyNamesValues *currencies, const QVariant &currencyIndex)
{
    if (!currencies)
        return {};
    const int row = currencyRow(currencyIndex, currencies->rowCount());
    if (row < 0)
        return {};
    return currencies->index(row, CurrencyNamesValues::ColName).data(Qt::DisplayRole).toString();
}

cbDelegate::cbDelegate(QObject *parent) : QItemDelegate(parent) {}

void cbDelegate::setCurrencies(CurrencyNamesValues *currencyList)
{
    currencies = currencyList;
}

// Only the text differs from a plain cell: background, selection and focus
// come from the view's option as they are.
void cbDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                       const QModelIndex &index) const
{
    QStyleOptionViewItem itemOption(option);
    // The number is read from column 0 of the row, whichever column is being painted.
    itemOption.text = currencyNameFor(currencies, index.siblingAtColumn(0).data(Qt::DisplayRole));
    // The style draws the text only when this flag is set, and the view's option arrives without
    // the cell's data.
    itemOption.features |= QStyleOptionViewItem::HasDisplay;
    const QWidget *widget = option.widget;
    // The view's own style honours a style sheet set on it.
    const QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &itemOption, painter, widget);
}

QWidget *cbDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                  const QModelIndex &) const
{
    auto *editor = new QComboBox(parent);
    if (!currencies) {
        qCWarning(lcEditors) << "cbDelegate: no currency list to choose from";
        // The empty box is harmless to the cell: with a count of 0 setEditorData() selects
        // nothing, and setModelData() then writes nothing.
        return editor;
    }
    editor->setModel(currencies);
    editor->setModelColumn(CurrencyNamesValues::ColName);
    return editor;
}

void cbDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *comboBox = qobject_cast<QComboBox *>(editor);
    if (!comboBox) {
        qCWarning(lcEditors) << "cbDelegate: editor is not a combo box:" << editor;
        return;
    }
    // The index -1 clears the selection, so a stored 7 in a list of 5 names opens blank instead of
    // on a wrong currency.
    comboBox->setCurrentIndex(currencyRow(index.data(Qt::DisplayRole), comboBox->count()));
}

void cbDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                              const QModelIndex &index) const
{
    auto *comboBox = qobject_cast<QComboBox *>(editor);
    if (!comboBox) {
        qCWarning(lcEditors) << "cbDelegate: editor is not a combo box:" << editor;
        return;
    }
    // A cell whose index stood for no currency opens with nothing chosen;
    // writing -1 back would hand the protocol a row that cannot exist.
    const int row = comboBox->currentIndex();
    if (row < 0) {
        qCDebug(lcEditors) << "cbDelegate: no currency chosen, cell keeps"
                           << index.data(Qt::DisplayRole);
        return;
    }
    if (!model->setData(index, row, Qt::EditRole))
        qCWarning(lcEditors) << "cbDelegate: the model refused currency index" << row << "at"
                             << index;
}

void cbDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                      const QModelIndex &) const
{
    editor->setGeometry(option.rect);
}
