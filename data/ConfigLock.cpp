#include "data/ConfigLock.h"

#include <QDir>

ConfigLock::ConfigLock(const QString &folder) : lockFile(QDir(folder).absoluteFilePath(fileName()))
{
    // The panel holds the lock for hours; only a holder that no longer runs
    // makes it stale, never its age.
    lockFile.setStaleLockTime(0);
}

QString ConfigLock::fileName()
{
    return QStringLiteral("rateboard.lock");
}

bool ConfigLock::tryLock(int waitMs)
{
    return lockFile.tryLock(waitMs);
}

bool ConfigLock::isLocked() const
{
    return lockFile.isLocked();
}

QLockFile::LockError ConfigLock::error() const
{
    return lockFile.error();
}

QString ConfigLock::holder() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lockFile.getLockInfo(&pid, &host, &application))
        return QString();
    return QStringLiteral("%1 (process %2 on %3)").arg(application).arg(pid).arg(host);
}
