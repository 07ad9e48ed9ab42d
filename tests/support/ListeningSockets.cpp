/*
 * Ties a listening port to its process by joining two views of /proc on the socket inode: the TCP
 * table says which inodes listen on the endpoint, and the links in a process's fd folder say which
 * inodes it holds. Parsing takes the table as text, apart from the reading of live files.
 */
#include "tests/support/ListeningSockets.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

namespace {

constexpr int LocalAddressField = 1;
constexpr int StateField = 3;
constexpr int InodeField = 9;
constexpr char ListenState[] = "0A";

// The kernel prints the address as the 32-bit word it stores, in network
// order read as a host number.
QByteArray loopbackEndpoint(quint16 port)
{
    // Port 8080 gives "0100007F:1F90" on a little-endian machine.
    const quint32 stored = htonl(INADDR_LOOPBACK);
    return QByteArray::number(stored, 16).rightJustified(8, '0').toUpper() + ':' +
           QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
}

QByteArray socketLink(const QString &path)
{
    // readlink adds no terminating zero, so the returned length bounds the text; "socket:[" with a
    // 20-digit inode and "]" needs only 29 bytes.
    char target[64];
    const ssize_t length = ::readlink(QFile::encodeName(path).constData(), target, sizeof(target));
    return length > 0 ? QByteArray(target, int(length)) : QByteArray();
}

} // namespace

QList<quint64> loopbackListeners(const QByteArray &table, quint16 port)
{
    const QByteArray endpoint = loopbackEndpoint(port);
    QList<quint64> inodes;
    for (const QByteArray &line : table.split('\n')) {
        // Rows are padded with spaces; simplified() keeps the field numbers fixed.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() <= InodeField || fields.at(LocalAddressField).toUpper() != endpoint ||
            fields.at(StateField) != ListenState)
            continue;
        bool number = false;
        const quint64 inode = fields.at(InodeField).toULongLong(&number);
        if (number && inode != 0)
            inodes.append(inode);
    }
    return inodes;
}

bool listensOnLoopback(qint64 pid, quint16 port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (pid <= 0 || !table.open(QIODevice::ReadOnly))
        return false;
    // A file of /proc reports no size; read to its end.
    const QList<quint64> inodes = loopbackListeners(table.readAll(), port);
    if (inodes.isEmpty())
        return false;
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // The link targets are no real paths, so QDir lists them as broken links, only with
    // QDir::System.
    const QStringList entries =
        QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const QByteArray link = socketLink(fds + u'/' + entry);
        for (const quint64 inode : inodes) {
            if (link == "socket:[" + QByteArray::number(inode) + ']')
                return true;
        }
    }
    // An unreadable or vanished fd folder yields no entries and ends here too.
    return false;
}
