#include "data/ConfigLock.h"

#include "data/ProcessCalls.h"
#include "log/LoggingCategories.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <QThread>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Between two looks at a held lock: short against a script's write of a few
// milliseconds, long enough not to busy the computer while a panel holds it.
constexpr int PollMs = 50;
// A lock file names its owner in a few short lines; more is not one of ours.
constexpr qint64 LargestLockFile = 4096;
// Qt takes over a lock whose process ended under a second lock beside it; one
// left from a take-over that was itself interrupted blocks Qt's next take-over
// for half a minute.
const char *const TakeOverSuffix = ".rmlock";
const char *const SinceFormat = "yyyy-MM-dd hh:mm:ss";

// What a lock file says of its owner: its process id, program and computer,
// one to a line.
struct Owner
{
    bool readable = false;
    qint64 pid = 0;
    QString program;
    QString host;
};

Owner ownerIn(const QByteArray &contents)
{
    Owner owner;
    const QList<QByteArray> lines = contents.split('\n');
    if (lines.size() < 3)
        return owner;
    bool number = false;
    owner.pid = lines.at(0).toLongLong(&number);
    if (!number || owner.pid <= 0)
        return owner;
    owner.program = QString::fromUtf8(lines.at(1));
    owner.host = QString::fromUtf8(lines.at(2));
    owner.readable = true;
    return owner;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(LargestLockFile);
}

QString sinceText(const QDateTime &when)
{
    return when.toString(QLatin1String(SinceFormat));
}

#ifdef Q_OS_UNIX

// Whether the owner's process still runs on this computer; an owner on
// another computer is taken to run.
bool runsHere(const Owner &owner)
{
    if (!owner.host.isEmpty() && owner.host != QSysInfo::machineHostName())
        return true;
    return ::kill(pid_t(owner.pid), 0) == 0 || errno == EPERM;
}

// What runs under the owner's process number when that is not the program
// the lock names; empty when it is, when nothing runs there, or when the
// system does not tell.
QString otherProgramUnder(const Owner &owner)
{
    if (!owner.host.isEmpty() && owner.host != QSysInfo::machineHostName())
        return QString();
    const QString running = ProcessCalls::programOf(owner.pid);
    if (running.isEmpty() || running == QFileInfo(owner.program).fileName())
        return QString();
    return running;
}

QByteArray readAll(int fd)
{
    QByteArray contents(LargestLockFile, '\0');
    qint64 total = 0;
    while (total < LargestLockFile) {
        const ssize_t got = ::read(fd, contents.data() + total, size_t(LargestLockFile - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        total += got;
    }
    contents.truncate(total);
    return contents;
}

#endif

} // namespace

ConfigLock::ConfigLock(const QString &folder)
    : path(QDir(folder).absoluteFilePath(fileName())), lockFile(path)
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
    leftoverNote.clear();
    stuckNote.clear();
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // Looked at before Qt's own take-over of a lock whose process ended,
        // so that every take-over is told, and so that a leftover of an
        // interrupted take-over does not hold up the next one.
        clearLeftover(path + QLatin1String(TakeOverSuffix));
        const Leftover found = clearLeftover(path);
        if (lockFile.tryLock(0)) {
            keepPrivate();
            return true;
        }
        if (lockFile.error() != QLockFile::LockFailedError || found == Leftover::Stuck)
            return false;
        // A file still within its grace is waited for even past the given
        // time, so that a wait shorter than the grace does not refuse a lock
        // that is about to become free; its grace bounds that.
        const qint64 elapsed = clock.elapsed();
        if (elapsed >= waitMs &&
            (found != Leftover::Young || elapsed >= waitMs + UnreadableGraceMs))
            return false;
        if (found != Leftover::Removed)
            QThread::msleep(PollMs);
    }
}

ConfigLock::Leftover ConfigLock::clearLeftover(const QString &candidate)
{
    QString nowRunning;
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(candidate);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Leftover::None;
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // Every owner keeps its lock file locked by the system for as long as it
    // runs, from just after making it; a file nobody locks has no owner, or
    // one that has only just made it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return Leftover::None;
    // Removed and made anew by another taker since it was opened: what is
    // locked here is no longer the lock.
    struct stat opened = {};
    struct stat named = {};
    if (::fstat(fd, &opened) != 0 || ::stat(name.constData(), &named) != 0 ||
        opened.st_ino != named.st_ino || opened.st_dev != named.st_dev)
        return Leftover::None;
    const Owner owner = ownerIn(readAll(fd));
    const QDateTime changed = QDateTime::fromSecsSinceEpoch(opened.st_mtime);
    if (owner.readable) {
        // A holder that lets go unlocks its file just before removing it; a
        // process number taken by another program since is no holder at all.
        nowRunning = otherProgramUnder(owner);
        if (runsHere(owner) && nowRunning.isEmpty())
            return Leftover::None;
    } else if (qAbs(changed.msecsTo(QDateTime::currentDateTime())) <= UnreadableGraceMs) {
        return Leftover::Young;
    }
    // Whoever would take it over next has to lock this same file first, and
    // it is still the one named by the path: nobody else removes it meanwhile.
    if (::unlink(name.constData()) != 0) {
        if (errno == ENOENT)
            return Leftover::None;
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        qCWarning(lcData) << "ownerless lock not removed:" << candidate << reason;
        if (candidate == path)
            stuckNote = reason;
        return Leftover::Stuck;
    }
#else
    // Elsewhere a live owner keeps the file open without letting others
    // delete it, on this computer or over a network share: a removal that
    // works shows an owner that no longer runs, and is told like on Linux
    // (Qt would take the lock over without a word). An unreadable file may
    // still be in the making.
    const Owner owner = ownerIn(contentsOf(candidate));
    const QDateTime changed = QFileInfo(candidate).lastModified();
    if (!QFileInfo::exists(candidate))
        return Leftover::None;
    if (!owner.readable &&
        qAbs(changed.msecsTo(QDateTime::currentDateTime())) <= UnreadableGraceMs)
        return Leftover::Young;
    if (!QFile::remove(candidate))
        return Leftover::None;
#endif
    if (candidate != path)
        return Leftover::Removed;
    leftoverNote =
        !nowRunning.isEmpty()
            ? QCoreApplication::translate("ConfigLock",
                                          "the lock of %1 (process %2), which no longer runs, "
                                          "was taken over; process %2 is now %3")
                  .arg(owner.program)
                  .arg(owner.pid)
                  .arg(nowRunning)
        : owner.readable
            ? QCoreApplication::translate(
                  "ConfigLock", "the lock of %1 (process %2), which no longer runs, was taken over")
                  .arg(owner.program)
                  .arg(owner.pid)
            : QCoreApplication::translate(
                  "ConfigLock",
                  "an empty lock file, made at %1 by a program that stopped before writing "
                  "its name, was taken over")
                  .arg(sinceText(changed));
    qCInfo(lcData).noquote() << leftoverNote;
    return Leftover::Removed;
}

// The file names this program, its computer and process: nobody else's to
// read.
void ConfigLock::keepPrivate() const
{
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        qCWarning(lcData) << "the lock file" << path << "stays readable by others";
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
    const Owner owner = ownerIn(contentsOf(path));
    if (!owner.readable)
        return QString();
    return QCoreApplication::translate("ConfigLock", "%1, process %2 on %3, since %4")
        .arg(owner.program)
        .arg(owner.pid)
        .arg(owner.host, sinceText(QFileInfo(path).lastModified()));
}

QString ConfigLock::refusal() const
{
    if (!stuckNote.isEmpty())
        return QCoreApplication::translate(
                   "ConfigLock",
                   "the lock file %1 has no owner any more but cannot be removed (%2); remove "
                   "it by hand")
            .arg(path, stuckNote);
    if (lockFile.error() != QLockFile::LockFailedError)
        return QCoreApplication::translate("ConfigLock", "the lock file %1 cannot be made")
            .arg(path);
    const QString owner = holder();
    if (owner.isEmpty())
        return QCoreApplication::translate(
                   "ConfigLock",
                   "the folder %1 is in use by a program that is just taking its lock")
            .arg(QFileInfo(path).absolutePath());
    return QCoreApplication::translate("ConfigLock", "the folder %1 is in use by %2")
        .arg(QFileInfo(path).absolutePath(), owner);
}

QString ConfigLock::takenOver() const
{
    return leftoverNote;
}
