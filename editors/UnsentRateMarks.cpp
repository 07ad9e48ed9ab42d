#include "editors/UnsentRateMarks.h"

#include "data/CurrencyNamesValues.h"
#include "data/UnsentRates.h"

#include <QBrush>
#include <QColor>

namespace {

// A pale amber: readable under the bold digits in the light and dark
// palettes' text colours alike, and unlike the state shades of the board list.
const QColor UnsentShade(255, 224, 150);

} // namespace

UnsentRateMarks::UnsentRateMarks(const CurrencyNamesValues *currencyList, QObject *parent)
    : QIdentityProxyModel(parent), currencies(currencyList)
{
    // Any change of a rate, a name or the rows may make a cell sent or unsent.
    connect(currencies, &QAbstractItemModel::dataChanged, this, &UnsentRateMarks::recount);
    connect(currencies, &QAbstractItemModel::rowsInserted, this, &UnsentRateMarks::recount);
    connect(currencies, &QAbstractItemModel::rowsRemoved, this, &UnsentRateMarks::recount);
    connect(currencies, &QAbstractItemModel::rowsMoved, this, &UnsentRateMarks::recount);
    connect(currencies, &QAbstractItemModel::modelReset, this, &UnsentRateMarks::recount);
}

void UnsentRateMarks::setSentRates(const QList<GuardedRate> &rates)
{
    sent = rates;
    recount();
}

int UnsentRateMarks::unsentCount() const
{
    return unsent;
}

void UnsentRateMarks::recount()
{
    const QList<GuardedRate> now = guardedRates(*currencies);
    counterparts = sentCounterparts(sent, now);
    const int count = unsentRateCount(sent, now);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole, Qt::ToolTipRole});
    if (count != unsent) {
        unsent = count;
        emit unsentCountChanged(unsent);
    }
}

QString UnsentRateMarks::sentText(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= counterparts.size())
        return QString();
    const GuardedRate &rate = counterparts.at(index.row());
    return index.column() == 0 ? rate.buy : rate.sell;
}

bool UnsentRateMarks::isUnsent(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= counterparts.size())
        return false;
    return index.data(Qt::EditRole).toString() != sentText(index);
}

QVariant UnsentRateMarks::data(const QModelIndex &index, int role) const
{
    const bool marked =
        role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::ToolTipRole;
    if (marked && isUnsent(index)) {
        if (role == Qt::BackgroundRole)
            return QBrush(UnsentShade);
        // A dark palette's light text would vanish on the pale shade.
        if (role == Qt::ForegroundRole)
            return QBrush(Qt::black);
        const QString shown = sentText(index);
        return shown.isEmpty() ? tr("Not sent yet; the boards show this field blank.")
                               : tr("Not sent yet; the boards show %1.").arg(shown);
    }
    return QIdentityProxyModel::data(index, role);
}
