/*
 * Answers the broker client's questions about sockets, host names and certificates with POSIX
 * calls and OpenSSL. Looking at a socket takes no data from it: one function polls, the other
 * peeks, and the bytes stay for the real read. Nothing is kept between calls, and a failure comes
 * back as the system's own text.
 */
#include "office/SocketSystem.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Where Debian keeps the system's trusted CAs, hashed for OpenSSL.
const char *const SystemCaPath = "/etc/ssl/certs";

QStringList addressesOf(const addrinfo *found)
{
    QStringList addresses;
    for (const addrinfo *entry = found; entry; entry = entry->ai_next) {
        // Stays null for an entry of another address family, which is then skipped.
        const void *address = nullptr;
        if (entry->ai_family == AF_INET)
            address = &reinterpret_cast<const sockaddr_in *>(entry->ai_addr)->sin_addr;
        else if (entry->ai_family == AF_INET6)
            address = &reinterpret_cast<const sockaddr_in6 *>(entry->ai_addr)->sin6_addr;
        char text[INET6_ADDRSTRLEN] = {};
        if (address && ::inet_ntop(entry->ai_family, address, text, sizeof text)) {
            const QString shown = QString::fromLatin1(text);
            if (!addresses.contains(shown))
                addresses << shown;
        }
    }
    return addresses;
}

QString lastSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

bool socketHasData(int socket)
{
    pollfd entry = {socket, POLLIN, 0};
    // The timeout of 0 makes poll() return at once. A connection the peer has closed also counts
    // as readable, and the read then gives 0 bytes.
    return ::poll(&entry, 1, 0) > 0 && (entry.revents & POLLIN) != 0;
}

bool isAddressLiteral(const QByteArray &host)
{
    // Its 16 bytes also have room for the 4 of an IPv4 address, so one buffer serves both tries.
    in6_addr address = {};
    return ::inet_pton(AF_INET, host.constData(), &address) == 1 ||
           ::inet_pton(AF_INET6, host.constData(), &address) == 1;
}

HostLookup lookUpHost(const QByteArray &name)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the resolver may list an address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo *found = nullptr;
    const int result = ::getaddrinfo(name.constData(), nullptr, &hints, &found);
    HostLookup lookup;
    // Only for this result is the reason in errno, so it is read before another call can change
    // it.
    if (result == EAI_SYSTEM)
        lookup.problem = lastSystemError();
    else if (result != 0)
        lookup.problem = QString::fromLocal8Bit(::gai_strerror(result));
    lookup.addresses = addressesOf(found);
    if (found)
        ::freeaddrinfo(found);
    return lookup;
}

PendingSocket pendingSocketState(int socket, QString &reason)
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so the reason has to be taken here: a second look would not
    // find it.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) {
        reason = QString::fromLocal8Bit(std::strerror(error));
        return PendingSocket::Failed;
    }
    char byte = 0;
    const ssize_t peeked = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // Data that has arrived, nothing yet and an interrupted call all mean that the connection
    // still stands.
    if (peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)))
        return PendingSocket::Waiting;
    if (peeked == 0)
        return PendingSocket::Closed;
    reason = lastSystemError();
    return PendingSocket::Failed;
}

bool trustSystemAuthorities(SSL_CTX *context)
{
    return SSL_CTX_load_verify_locations(context, nullptr, SystemCaPath) == 1;
}

QString systemAuthoritiesPlace()
{
    return QString::fromLatin1(SystemCaPath);
}
