#include "data/RateSource.h"

#include <QtGlobal>

#include <algorithm>

QString systemUserName()
{
    // USER and LOGNAME on Linux, USERNAME on Windows, set at login.
    for (const char *name : {"USER", "LOGNAME", "USERNAME"}) {
        const QString user = qEnvironmentVariable(name);
        if (!user.isEmpty())
            return user;
    }
    return QString();
}

bool ratesDiffer(const QList<GuardedRate> &now, const QList<GuardedRate> &then)
{
    return now.size() != then.size() ||
           !std::equal(now.cbegin(), now.cend(), then.cbegin(),
                       [](const GuardedRate &a, const GuardedRate &b) {
                           return a.name == b.name && a.buy == b.buy && a.sell == b.sell;
                       });
}
