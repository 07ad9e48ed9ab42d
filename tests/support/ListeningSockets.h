#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Which process a test server's port belongs to, from Linux's /proc: a
// client that merely reaches something on the port cannot tell its own
// server from another suite's.

// The inodes of the sockets in `table` (the text of /proc/net/tcp) that
// listen on 127.0.0.1:`port`.
QList<quint64> loopbackListeners(const QByteArray &table, quint16 port);

// Whether process `pid` itself holds a socket that listens on
// 127.0.0.1:`port`.
bool listensOnLoopback(qint64 pid, quint16 port);
