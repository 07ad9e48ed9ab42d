/*
 * Narrows the currency list to its buy and sell columns and supplies its own headers and
 * alignment. Column filtering renumbers what is left, so the column titles match only while the
 * source keeps buy ahead of sell.
 */
#include "data/DisplayEditFilter.h"

#include "data/CurrencyNamesValues.h"

DisplayEditFilter::DisplayEditFilter(QObject *parent) : QSortFilterProxyModel(parent) {}

QVariant DisplayEditFilter::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QSortFilterProxyModel::data(index, role);
}

QVariant DisplayEditFilter::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical) {
        const QAbstractItemModel *source = sourceModel();
        if (!source)
            return {};
        // The section is taken as a source row without mapping, which holds as long as the proxy
        // neither sorts nor filters rows.
        return source->data(source->index(section, CurrencyNamesValues::ColName));
    }
    switch (section) {
    case ColBuy:
        return tr("Buy");
    case ColSell:
        return tr("Sell");
    default:
        return {};
    }
}

bool DisplayEditFilter::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return sourceColumn == CurrencyNamesValues::ColBuy ||
           sourceColumn == CurrencyNamesValues::ColSell;
}
