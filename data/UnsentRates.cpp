/*
 * Counts the buy and sell rates that differ from those last sent, after lining the sent list up
 * with the current one row for row.
 */
#include "data/UnsentRates.h"

#include "data/SentRates.h"

QList<GuardedRate> sentCounterparts(const QList<GuardedRate> &sent,
                                    const QList<GuardedRate> &now)
{
    // The matching is the rate guard's, which sentValues() already does.
    const QStringList values = sentValues(now, sent);
    QList<GuardedRate> counterparts;
    counterparts.reserve(now.size());
    // The values come flat, buy then sell for each current row, so row 3 reads entries 6 and 7.
    for (qsizetype row = 0; row < now.size(); ++row)
        counterparts.append({now.at(row).name, values.at(2 * row), values.at(2 * row + 1)});
    return counterparts;
}

int unsentRateCount(const QList<GuardedRate> &sent, const QList<GuardedRate> &now)
{
    const QList<GuardedRate> counterparts = sentCounterparts(sent, now);
    int count = 0;
    for (qsizetype row = 0; row < now.size(); ++row) {
        // Buy and sell count separately: a row with both changed adds 2.
        count += now.at(row).buy != counterparts.at(row).buy ? 1 : 0;
        count += now.at(row).sell != counterparts.at(row).sell ? 1 : 0;
    }
    return count;
}
