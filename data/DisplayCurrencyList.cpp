/*
 * Holds a display's currencies as rows of two integer cells, and works out where a currency index
 * points once the global list has changed. The free functions are plain arithmetic on inclusive
 * row ranges and touch no model. With their range arguments bound, they fit the callback of
 * followCurrencies(), which runs each stored index through it. They need the row count from before
 * the change, so a caller that hears of the change afterwards has to work it back.
 */
#include "data/DisplayCurrencyList.h"

#include <QList>
#include <QStandardItem>

namespace {

QStandardItem *numberItem(int value)
{
    auto *item = new QStandardItem;
    item->setData(value, Qt::DisplayRole);
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    return item;
}

} // namespace

int defaultCurrencyDigits(int row)
{
    return row < 2 ? 5 : 4;
}

namespace {

bool namesARow(int currency, int rowCount)
{
    return currency >= 0 && currency < rowCount;
}

} // namespace

int currencyAfterMove(int currency, int first, int last, int destination, int rowCount)
{
    if (!namesARow(currency, rowCount))
        return currency;
    const int count = last - first + 1;
    if (currency >= first && currency <= last) {
        // The destination is counted before the move, so a move down loses the moved rows
        // themselves: rows 1..2 moved before row 5 start at 5 - 2 = 3, and currency 2 becomes 3 +
        // 2 - 1 = 4.
        const int newFirst = destination > last ? destination - count : destination;
        return newFirst + currency - first;
    }
    // Rows jumped over by a move down close up: in that same move, 3 and 4 become 1 and 2.
    if (destination > last && currency > last && currency < destination)
        return currency - count;
    // Rows jumped over by a move up make room: with rows 3..4 moved before row 1, 1 and 2 become 3
    // and 4.
    if (destination < first && currency >= destination && currency < first)
        return currency + count;
    return currency;
}

int currencyAfterRemoval(int currency, int first, int last, int rowCount)
{
    if (!namesARow(currency, rowCount) || currency < first)
        return currency;
    // With rows 2..3 removed, currency 3 becomes NoCurrency and currency 5 becomes 5 - 2 = 3.
    return currency <= last ? NoCurrency : currency - (last - first + 1);
}

int currencyAfterInsertion(int currency, int first, int last, int rowCount)
{
    if (!namesARow(currency, rowCount) || currency < first)
        return currency;
    return currency + (last - first + 1);
}

DisplayCurrencyList::DisplayCurrencyList(QObject *parent) : QStandardItemModel(0, 2, parent) {}

std::unique_ptr<DisplayCurrencyList> DisplayCurrencyList::withDefaults(int count)
{
    auto list = std::make_unique<DisplayCurrencyList>();
    for (int row = 0; row < count; ++row)
        list->appendCurrency(row, defaultCurrencyDigits(row));
    return list;
}

QVariant DisplayCurrencyList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        if (section == ColCurrency)
            return tr("Currency");
        if (section == ColLength)
            return tr("Digits");
    }
    return QStandardItemModel::headerData(section, orientation, role);
}

void DisplayCurrencyList::appendCurrency(int currencyIndex, int length)
{
    appendRow(QList<QStandardItem *>{numberItem(currencyIndex), numberItem(length)});
}

int DisplayCurrencyList::currencyIndex(int row) const
{
    // A row outside the list also gives 0, which is a valid currency index, so the row must be
    // checked by the caller.
    return data(index(row, ColCurrency)).toInt();
}

int DisplayCurrencyList::currencyLength(int row) const
{
    return data(index(row, ColLength)).toInt();
}

void DisplayCurrencyList::followCurrencies(const std::function<int(int)> &follow)
{
    for (int row = 0; row < rowCount(); ++row) {
        const int currency = currencyIndex(row);
        const int followed = follow(currency);
        if (followed != currency)
            setData(index(row, ColCurrency), followed, Qt::DisplayRole);
    }
}
