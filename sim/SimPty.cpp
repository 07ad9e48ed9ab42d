/*
 * Opens a pseudo-terminal pair, sets it raw so that no byte is echoed or translated, and moves
 * bytes through the master side. open comes first, since link needs the slave name it stores and
 * the reads and writes need its descriptor. The destructor undoes what was done: link, slave,
 * master.
 */
#include "sim/SimPty.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int ReadChunk = 512;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

SimPty::~SimPty()
{
    if (!linkPath.isEmpty()) {
        // linkPath is set only after symlink worked, so a file that link refused to replace is
        // left alone.
        const QByteArray path = QFile::encodeName(linkPath);
        ::unlink(path.constData());
    }
    if (slave >= 0)
        ::close(slave);
    if (master >= 0)
        ::close(master);
}

bool SimPty::open(QString &error)
{
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        error = QStringLiteral("openpty failed: %1").arg(systemError());
        return false;
    }
    termios raw{};
    if (::tcgetattr(slave, &raw) != 0) {
        error = QStringLiteral("tcgetattr failed: %1").arg(systemError());
        return false;
    }
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B9600);
    if (::tcsetattr(slave, TCSANOW, &raw) != 0) {
        error = QStringLiteral("tcsetattr failed: %1").arg(systemError());
        return false;
    }
    slaveName = QString::fromLocal8Bit(name);
    return true;
}

bool SimPty::link(const QString &path, QString &error)
{
    const QByteArray target = QFile::encodeName(slaveName);
    const QByteArray where = QFile::encodeName(path);
    struct stat existing
    {
    };
    // lstat looks at the link itself, so one left over with its old terminal gone is found and
    // replaced as well.
    if (::lstat(where.constData(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            error = QStringLiteral("%1 exists and is not a symlink").arg(path);
            return false;
        }
        ::unlink(where.constData());
    }
    if (::symlink(target.constData(), where.constData()) != 0) {
        error = QStringLiteral("cannot link %1: %2").arg(path, systemError());
        return false;
    }
    linkPath = path;
    return true;
}

QByteArray SimPty::readAvailable(bool &ok)
{
    char buffer[ReadChunk];
    const ssize_t count = ::read(master, buffer, sizeof buffer);
    // A read that was merely interrupted or found nothing yet counts as ok; end of file does not.
    ok = count > 0 || (count < 0 && (errno == EAGAIN || errno == EINTR));
    return count > 0 ? QByteArray(buffer, int(count)) : QByteArray();
}

bool SimPty::writeAll(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count =
            ::write(master, bytes.constData() + done, size_t(bytes.size() - done));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        // A write may take only part of the bytes; the next round goes on from here with the rest.
        done += count;
    }
    return true;
}

void SimPty::offer(const QByteArray &bytes)
{
    pollfd writable = {master, POLLOUT, 0};
    if (::poll(&writable, 1, 0) == 1 && (writable.revents & POLLOUT))
        writeAll(bytes);
}
