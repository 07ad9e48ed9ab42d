/*
 * Builds request frames and picks the answer out of received bytes. Both encoders refuse an
 * oversized payload with an empty array, since its length would not fit the single length byte.
 * isAnswered looks only for the mark, while the other two answer functions also read the signed
 * count behind it.
 */
#include "protocol/FrameCodec.h"

quint16 crc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char byte : bytes) {
        // Each byte enters at the high end, as bits leave the register from the top.
        crc ^= quint16(quint8(byte) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

bool fitsFrame(const QByteArray &payload)
{
    return payload.size() <= MaxFramePayload;
}

bool fitsPlainFrame(const QByteArray &payload)
{
    return payload.size() <= MaxPlainFramePayload;
}

QByteArray encodeFrame(quint8 address, quint8 command, const QByteArray &payload)
{
    if (!fitsFrame(payload))
        return QByteArray();

    QByteArray body;
    body.reserve(payload.size() + 2);
    // A one-byte payload gives 6: address, this byte, command, payload and two CRC bytes. The full
    // 250 give 255.
    body.append(char(payload.size() + 5));
    body.append(char(command));
    body.append(payload);
    const quint16 crc = crc16(body);

    QByteArray frame;
    frame.reserve(body.size() + 4);
    frame.append(char(StartByte));
    frame.append(char(address));
    frame.append(body);
    frame.append(char(crc & 0xFF));
    frame.append(char(crc >> 8));
    return frame;
}

QByteArray encodeFrame(const Frame &frame)
{
    return encodeFrame(frame.address, frame.command, frame.payload);
}

QByteArray encodePlainFrame(quint8 address, const QByteArray &payload)
{
    if (!fitsPlainFrame(payload))
        return QByteArray();

    QByteArray frame;
    frame.reserve(payload.size() + 3);
    frame.append(char(StartByte));
    frame.append(char(address));
    frame.append(char(payload.size() + 1));
    frame.append(payload);
    return frame;
}

bool isAnswered(const QByteArray &received)
{
    return received.contains(char(AnswerMark));
}

QByteArray answerPiece(const QByteArray &received)
{
    const qsizetype mark = received.indexOf(char(AnswerMark));
    if (mark < 0)
        return QByteArray();
    if (mark + 1 >= received.size())
        return received.mid(mark);

    // Boards send the count as a signed byte; a negative one means "all of it".
    const qint8 count = qint8(received.at(mark + 1));
    // The count includes the mark itself: E0 03 01 02 yields E0 03 01. A count of 0 yields nothing
    // even though the mark is there.
    return count < 0 ? received.mid(mark) : received.mid(mark, count);
}

bool answerPieceOpen(const QByteArray &received)
{
    const qsizetype mark = received.indexOf(char(AnswerMark));
    if (mark < 0)
        return false;
    if (mark + 1 >= received.size())
        return true;
    const qint8 count = qint8(received.at(mark + 1));
    // E0 05 01 is open, with 3 of 5 bytes counted from the mark; a negative count announces no
    // length and is not waited for.
    return count >= 0 && received.size() - mark < count;
}
