#pragma once

#include <QByteArray>
#include <QtGlobal>

inline constexpr quint8 StartByte = 0xAA;
inline constexpr quint8 AnswerMark = 0xE0;
inline constexpr quint8 AnyAddress = 0xFF;

// The length byte counts everything after the start byte, so it caps what one
// frame can carry: a longer payload would wrap it and corrupt the frame.
inline constexpr int MaxFramePayload = 250;
inline constexpr int MaxPlainFramePayload = 254;

// One request to a board. Built, written and dropped; nothing keeps frames.
struct Frame
{
    quint8 address = 0;
    quint8 command = 0;
    QByteArray payload;
};

// CRC-16/CCITT-FALSE: width 16, polynomial 0x1021, initial value 0xFFFF, no
// reflection of input or output, no final XOR. Check value over the ASCII
// digits "123456789": 0x29B1.
quint16 crc16(const QByteArray &bytes);

bool fitsFrame(const QByteArray &payload);
bool fitsPlainFrame(const QByteArray &payload);

// AA, address, n + 5, command, payload, CRC low, CRC high; the CRC covers the
// length byte, the command and the payload. Empty for a payload that does not
// fit (see fitsFrame).
QByteArray encodeFrame(quint8 address, quint8 command, const QByteArray &payload);
QByteArray encodeFrame(const Frame &frame);

// AA, address, n + 1, payload: the form boards of unknown type take. Empty for
// a payload that does not fit (see fitsPlainFrame).
QByteArray encodePlainFrame(quint8 address, const QByteArray &payload);

// True when the answer mark is anywhere among the received bytes.
bool isAnswered(const QByteArray &received);

// The board's answer inside the received bytes: from the first answer mark on,
// as many bytes as the byte after the mark announces, cut to what arrived. A
// count of 0x80 or more takes everything to the end; a mark with nothing
// behind it is returned alone. Empty when there is no mark.
QByteArray answerPiece(const QByteArray &received);

// True while the received bytes hold an answer mark whose piece has not fully
// arrived: its count byte is missing, or it announces more bytes than came.
bool answerPieceOpen(const QByteArray &received);
