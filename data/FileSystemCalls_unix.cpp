#include "data/FileSystemCalls.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString tr(const char *text)
{
    return QCoreApplication::translate("FileSystemCalls", text);
}

// Closes the descriptor however the step ends, unless it was closed on
// purpose (and checked) before.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int get() const { return fd; }
    // A failed close can mean data that never reached the disk (on network
    // file systems the last write is only sent then), so it is an error.
    bool close(int &error)
    {
        const int closing = fd;
        fd = -1;
        if (::close(closing) == 0 || errno == EINTR)
            return true;
        error = errno;
        return false;
    }

private:
    int fd;
};

bool writeWhole(int fd, const QByteArray &content, int &error)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0) {
            error = errno;
            return false;
        }
        // No progress with room asked for is a full disk that does not say so.
        if (written == 0) {
            error = ENOSPC;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

int syncFile(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Takes over the mode of the file the new one replaces, and its owner and
// group where this program may give them (when run as root on a user's
// folder); a new file keeps what the system's defaults gave it.
int takeOverAttributes(int fd, const QString &like)
{
    struct stat old = {};
    if (like.isEmpty() || ::stat(QFile::encodeName(like).constData(), &old) != 0)
        return 0;
    if (::geteuid() == 0 && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
        ::fchown(fd, old.st_uid, old.st_gid) != 0)
        return errno;
    if (::fchmod(fd, old.st_mode & 07777) != 0)
        return errno;
    return 0;
}

} // namespace

namespace FileSystemCalls {

bool writeNewFile(const QString &path, const QByteArray &content, const QString &like,
                  QString &reason)
{
    const QByteArray name = QFile::encodeName(path);
    Descriptor file(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0666));
    if (file.get() < 0) {
        reason = tr("cannot make %1: %2").arg(path, systemReason(errno));
        return false;
    }
    int error = takeOverAttributes(file.get(), like);
    const char *step = QT_TRANSLATE_NOOP("FileSystemCalls", "cannot set the permissions of %1: %2");
    if (error == 0 && !writeWhole(file.get(), content, error))
        step = QT_TRANSLATE_NOOP("FileSystemCalls", "cannot write %1: %2");
    else if (error == 0 && (error = syncFile(file.get())) != 0)
        step = QT_TRANSLATE_NOOP("FileSystemCalls", "cannot put %1 on the disk: %2");
    else if (error == 0 && !file.close(error))
        step = QT_TRANSLATE_NOOP("FileSystemCalls", "cannot close %1: %2");
    if (error == 0)
        return true;
    reason = tr(step).arg(path, systemReason(error));
    ::unlink(name.constData());
    return false;
}

bool replaceFile(const QString &source, const QString &target, QString &reason)
{
    if (std::rename(QFile::encodeName(source).constData(),
                    QFile::encodeName(target).constData()) == 0)
        return true;
    reason = tr("cannot put %1 in place of %2: %3").arg(source, target, systemReason(errno));
    return false;
}

bool addName(const QString &target, const QString &alias, QString &reason)
{
    if (::link(QFile::encodeName(target).constData(), QFile::encodeName(alias).constData()) == 0)
        return true;
    reason = tr("cannot keep %1 as %2: %3").arg(target, alias, systemReason(errno));
    return false;
}

bool syncFolder(const QString &folder, QString &reason)
{
    const Descriptor dir(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    int error = dir.get() < 0 ? errno : syncFile(dir.get());
    // Some file systems cannot sync a folder; their renames are as safe as
    // they get without it.
    if (error == 0 || error == EINVAL || error == EROFS)
        return true;
    reason = tr("cannot put the folder %1 on the disk: %2").arg(folder, systemReason(error));
    return false;
}

bool mayFollowLink(const QString &path, const QString &target, QString &reason)
{
    struct stat link = {};
    if (::lstat(QFile::encodeName(path).constData(), &link) != 0) {
        reason = tr("cannot look at %1: %2").arg(path, systemReason(errno));
        return false;
    }
    if (link.st_uid != ::geteuid()) {
        reason = tr("%1 is a link of another user (uid %2); it is not followed")
                     .arg(path)
                     .arg(link.st_uid);
        return false;
    }
    struct stat file = {};
    if (::stat(QFile::encodeName(target).constData(), &file) != 0)
        return errno == ENOENT;
    if (file.st_uid != ::geteuid()) {
        reason = tr("%1 leads to %2, a file of another user (uid %3); it is not followed")
                     .arg(path, target)
                     .arg(file.st_uid);
        return false;
    }
    return true;
}

ReadOutcome readBoundedFile(const QString &path, qint64 maxBytes, QByteArray &content,
                            QString &reason)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat named = {};
    if (::lstat(name.constData(), &named) != 0) {
        if (errno == ENOENT)
            return ReadOutcome::Missing;
        reason = tr("cannot look at %1: %2").arg(path, systemReason(errno));
        return ReadOutcome::Refused;
    }
    if (S_ISLNK(named.st_mode) &&
        !mayFollowLink(path, QFileInfo(path).symLinkTarget(), reason))
        return ReadOutcome::Refused;
    // Opened without waiting for a writer, so that a pipe in the file's place
    // cannot hold the program; what is checked below is the open file itself.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    struct stat opened = {};
    if (file.get() < 0 || ::fstat(file.get(), &opened) != 0) {
        reason = tr("cannot read %1: %2").arg(path, systemReason(errno));
        return ReadOutcome::Refused;
    }
    if (!S_ISREG(opened.st_mode)) {
        reason = tr("%1 is not a regular file").arg(path);
        return ReadOutcome::Refused;
    }
    const QString tooLarge = tr("%1 is larger than %2 bytes").arg(path).arg(maxBytes);
    if (opened.st_size > maxBytes) {
        reason = tooLarge;
        return ReadOutcome::Refused;
    }
    // The size may grow while it is read; the bound holds all the same.
    content.resize(qsizetype(maxBytes) + 1);
    qsizetype total = 0;
    while (total < content.size()) {
        const ssize_t got = ::read(file.get(), content.data() + total, size_t(content.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = tr("cannot read %1: %2").arg(path, systemReason(errno));
            content.clear();
            return ReadOutcome::Refused;
        }
        if (got == 0)
            break;
        total += got;
    }
    content.truncate(total);
    if (total > maxBytes) {
        reason = tooLarge;
        content.clear();
        return ReadOutcome::Refused;
    }
    return ReadOutcome::Read;
}

} // namespace FileSystemCalls
