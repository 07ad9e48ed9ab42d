#include "tests/support/PortReservation.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Another process may hold the IPv6 side of a port the system handed out
// for IPv4; a few tries find one free on both.
constexpr int Tries = 20;

int reusableSocket(int family)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    if (family == AF_INET6)
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof(on));
    return fd;
}

// Binds 127.0.0.1:`port` (0: the system picks) and returns the socket and
// the port it got, or -1 with errno set.
int bindIpv4(quint16 &port)
{
    const int fd = reusableSocket(AF_INET);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof(address);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

int bindIpv6(quint16 port)
{
    const int fd = reusableSocket(AF_INET6);
    if (fd < 0)
        return -1;
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    address.sin6_port = htons(port);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0) {
        const int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

// A machine without IPv6 on its loopback has no ::1 that a client could
// reach instead of the server.
bool noIpv6Loopback(int error)
{
    return error == EAFNOSUPPORT || error == EADDRNOTAVAIL;
}

} // namespace

PortReservation::~PortReservation()
{
    release();
}

bool PortReservation::reserve(QString &error)
{
    if (reservedPort != 0)
        return true;
    for (int i = 0; i < Tries; ++i) {
        if (tryReserve(error))
            return true;
    }
    return false;
}

bool PortReservation::tryReserve(QString &error)
{
    quint16 port = 0;
    ipv4 = bindIpv4(port);
    if (ipv4 < 0) {
        error = QStringLiteral("no free port on 127.0.0.1: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ipv6 = bindIpv6(port);
    if (ipv6 < 0 && !noIpv6Loopback(errno)) {
        error = QStringLiteral("port %1 is taken on ::1: %2")
                    .arg(port)
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        release();
        return false;
    }
    reservedPort = port;
    return true;
}

void PortReservation::release()
{
    for (int *fd : {&ipv4, &ipv6}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    reservedPort = 0;
}
