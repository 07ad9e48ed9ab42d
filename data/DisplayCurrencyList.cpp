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

DisplayCurrencyList::DisplayCurrencyList(QObject *parent) : QStandardItemModel(0, 2, parent) {}

std::unique_ptr<DisplayCurrencyList> DisplayCurrencyList::withDefaults(int count)
{
    auto list = std::make_unique<DisplayCurrencyList>();
    for (int row = 0; row < count; ++row)
        list->appendCurrency(row, defaultCurrencyDigits(row));
    return list;
}

void DisplayCurrencyList::appendCurrency(int currencyIndex, int length)
{
    appendRow(QList<QStandardItem *>{numberItem(currencyIndex), numberItem(length)});
}

int DisplayCurrencyList::currencyIndex(int row) const
{
    return data(index(row, ColCurrency)).toInt();
}

int DisplayCurrencyList::currencyLength(int row) const
{
    return data(index(row, ColLength)).toInt();
}
