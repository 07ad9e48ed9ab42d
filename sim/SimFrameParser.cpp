/*
 * Collects line bytes in a buffer and cuts request frames from its front. feed only appends; next
 * is called until it returns false, and leaves an unfinished frame in place for the following
 * feed. Whether a frame is plain is asked once its header is there, since the two forms count
 * their length differently.
 */
#include "sim/SimFrameParser.h"

namespace {

constexpr char Start = char(0xAA);
constexpr int HeaderBytes = 3;
// Address, length, command and the two CRC bytes: the least a length byte of a
// CRC frame can announce.
constexpr int MinCrcLength = 5;

} // namespace

quint16 simCrc16(const QByteArray &bytes)
{
    quint16 crc = 0xFFFF;
    for (const char byte : bytes) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

SimFrameParser::SimFrameParser(PlainAddress plainAddress) : plainAddress(std::move(plainAddress)) {}

void SimFrameParser::feed(const QByteArray &bytes)
{
    buffer.append(bytes);
}

void SimFrameParser::clear()
{
    buffer.clear();
}

void SimFrameParser::skipToStart()
{
    const qsizetype start = buffer.indexOf(Start);
    buffer.remove(0, start < 0 ? buffer.size() : start);
}

void SimFrameParser::dropStartByte()
{
    buffer.remove(0, 1);
}

bool SimFrameParser::next(SimFrame &frame)
{
    for (;;) {
        skipToStart();
        if (buffer.size() < HeaderBytes)
            return false;

        const quint8 address = quint8(buffer.at(1));
        const int length = quint8(buffer.at(2));
        const bool plain = plainAddress(address);
        if (length < (plain ? 1 : MinCrcLength)) {
            ++rejected;
            dropStartByte();
            continue;
        }
        // A plain length leaves out the start and address bytes, a CRC length only the start byte:
        // 0x1A makes 28 bytes plain, 0x15 makes 22 with CRC.
        const int total = plain ? length + 2 : length + 1;
        if (buffer.size() < total)
            return false;

        const QByteArray bytes = buffer.left(total);
        if (plain) {
            frame = {address, true, 0, bytes.mid(HeaderBytes)};
            buffer.remove(0, total);
            return true;
        }
        // The check covers length, command and payload, not start or address; it travels low byte
        // first.
        const quint16 crc = simCrc16(bytes.mid(2, total - 4));
        const quint16 sent =
            quint16(quint8(bytes.at(total - 2)) | (quint8(bytes.at(total - 1)) << 8));
        if (crc != sent) {
            ++rejected;
            // Only the start byte goes, so a real frame beginning inside the bad one is still
            // found.
            dropStartByte();
            continue;
        }
        frame = {address, false, quint8(bytes.at(3)), bytes.mid(4, total - 6)};
        buffer.remove(0, total);
        return true;
    }
}
