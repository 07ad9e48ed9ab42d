#pragma once

#include <QString>
#include <QtGlobal>

// A TCP port of the loopback interface held for one test server for as long
// as this object lives, on 127.0.0.1 and on ::1 alike (a client given
// "localhost" tries ::1 first). The sockets are bound with SO_REUSEADDR and
// never listen, so the server itself can still bind the port, while the
// system hands it to no one else: neither to another suite asking for a free
// port nor to a client's outgoing connection. A server stopped and started
// again therefore finds its port still free, and no other suite's server
// can stand on it in between.
class PortReservation
{
public:
    PortReservation() = default;
    PortReservation(const PortReservation &) = delete;
    PortReservation &operator=(const PortReservation &) = delete;
    ~PortReservation();

    // Takes a port on first use; false with the reason in `error`.
    bool reserve(QString &error);
    quint16 port() const { return reservedPort; }

private:
    bool tryReserve(QString &error);
    void release();

    int ipv4 = -1;
    int ipv6 = -1;
    quint16 reservedPort = 0;
};
