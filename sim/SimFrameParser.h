#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

// One request as a board sees it on the line.
struct SimFrame
{
    quint8 address = 0;
    bool plain = false;
    quint8 command = 0;
    QByteArray payload;
};

// Cuts the byte stream of the line into request frames. Boards of unknown type
// take plain frames (no command, no CRC); everybody else takes CRC frames, and
// a CRC frame whose check fails is dropped as a real board would drop it.
class SimFrameParser
{
public:
    // Tells whether frames for this address are plain ones.
    using PlainAddress = std::function<bool(quint8 address)>;

    explicit SimFrameParser(PlainAddress plainAddress);

    void feed(const QByteArray &bytes);
    // Takes the next complete frame out of the stream; false when none is
    // complete yet.
    bool next(SimFrame &frame);
    // Drops a started frame; the line went quiet before it was complete.
    void clear();
    bool hasPartial() const { return !buffer.isEmpty(); }
    int rejectedFrames() const { return rejected; }

private:
    void skipToStart();
    void dropStartByte();

    PlainAddress plainAddress;
    QByteArray buffer;
    int rejected = 0;
};

// The board firmware's own CRC-16/CCITT-FALSE (polynomial 0x1021, initial
// 0xFFFF, no reflection, no final XOR), kept apart from the program's so that
// the simulator checks the program rather than agreeing with it.
quint16 simCrc16(const QByteArray &bytes);
