#include "data/UnsentRates.h"

#include <QHash>

QList<GuardedRate> sentCounterparts(const QList<GuardedRate> &sent,
                                    const QList<GuardedRate> &now)
{
    QHash<QString, QList<const GuardedRate *>> sentByName;
    for (const GuardedRate &rate : sent)
        sentByName[rate.name].append(&rate);
    QHash<QString, int> seen;
    QList<GuardedRate> counterparts;
    counterparts.reserve(now.size());
    for (const GuardedRate &rate : now) {
        const int occurrence = seen[rate.name]++;
        const QList<const GuardedRate *> candidates = sentByName.value(rate.name);
        if (occurrence < candidates.size())
            counterparts.append(*candidates.at(occurrence));
        else
            counterparts.append(GuardedRate{rate.name, QString(), QString()});
    }
    return counterparts;
}

int unsentRateCount(const QList<GuardedRate> &sent, const QList<GuardedRate> &now)
{
    const QList<GuardedRate> counterparts = sentCounterparts(sent, now);
    int count = 0;
    for (qsizetype row = 0; row < now.size(); ++row) {
        count += now.at(row).buy != counterparts.at(row).buy ? 1 : 0;
        count += now.at(row).sell != counterparts.at(row).sell ? 1 : 0;
    }
    return count;
}
