#pragma once

#include "sim/PtyPeer.h"
#include "tests/support/Waiting.h"

#include <QByteArray>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

// Bytes no board takes for a frame (there is no start byte among them).
inline const QByteArray LineMarker = QByteArray::fromHex("5A5A5A5A");

// Once the events due have run (settle()), writes LineMarker on the
// program's side of `peer`'s line and waits until the peer has read it: the
// line keeps its order, so the peer has then read every byte the program
// wrote before, and what it received can be checked for what must not be
// there. Whether the marker came.
inline bool markLine(const PtyPeer &peer)
{
    if (!settle())
        return false;
    const int fd = ::open(QFile::encodeName(peer.slavePath()).constData(), O_WRONLY | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool written =
        ::write(fd, LineMarker.constData(), size_t(LineMarker.size())) == LineMarker.size();
    ::close(fd);
    return written && waitUntil([&peer] { return peer.received().endsWith(LineMarker); });
}
