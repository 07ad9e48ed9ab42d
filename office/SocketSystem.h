#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <openssl/ssl.h>

// What the broker's client needs of the system's sockets, name lookup and
// trusted certificates; each system answers its own way
// (SocketSystem_unix.cpp, SocketSystem_win.cpp).

// Something can be read from the socket right now.
bool socketHasData(int socket);

// The host is an IPv4 or IPv6 address, not a name.
bool isAddressLiteral(const QByteArray &host);

struct HostLookup
{
    // Each address once, in the order the system gave them.
    QStringList addresses;
    // Empty when the lookup worked.
    QString problem;
};
// Blocks until the system's resolver answers.
HostLookup lookUpHost(const QByteArray &name);

// A connection still being set up, as far as a look without taking data
// tells: going on, closed by the peer, or failed with the system's reason.
enum class PendingSocket
{
    Waiting,
    Closed,
    Failed
};
PendingSocket pendingSocketState(int socket, QString &reason);

// Lets the context trust the certificate authorities the system trusts.
bool trustSystemAuthorities(SSL_CTX *context);
// Where those come from, for the operator.
QString systemAuthoritiesPlace();
