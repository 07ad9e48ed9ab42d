#include "data/RateSource.h"

#include <QtGlobal>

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
