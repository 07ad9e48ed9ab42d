#pragma once

#include <QSortFilterProxyModel>

// The rates table's view of the currency list: only buy and sell, the
// currency names as row labels, centred like the digits on the boards.
class DisplayEditFilter : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    enum Column
    {
        ColBuy = 0,
        ColSell = 1
    };

    explicit DisplayEditFilter(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;
};
