// Feeds an arbitrary line, in arbitrary pieces, to the simulator's boards'
// frame parser: every frame it reports must have been on the line as sent.

#include "protocol/FrameCodec.h"
#include "sim/SimFrameParser.h"
#include "tools/fuzz/FuzzSupport.h"

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace {

bool onLine(const QByteArray &line, const QByteArray &frame)
{
    return std::search(line.cbegin(), line.cend(), frame.cbegin(), frame.cend()) != line.cend();
}

} // namespace

// Input: 32 bytes naming the addresses of plain-frame boards (bit n of the
// bytes is address n), a byte whose low seven bits give the size of the pieces
// the line arrives in (0: all at once) and whose high bit makes the line go
// quiet after every piece, then the line itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr size_t MapBytes = 32;
    if (size < MapBytes + 1)
        return 0;
    std::bitset<256> plainAddresses;
    for (size_t address = 0; address < 256; ++address)
        plainAddresses[address] = (data[address / 8] >> (address % 8)) & 1;
    const size_t pieceSize = data[MapBytes] & 0x7F;
    const bool quietAfterPiece = data[MapBytes] & 0x80;
    const QByteArray line(reinterpret_cast<const char *>(data) + MapBytes + 1,
                          qsizetype(size - MapBytes - 1));

    SimFrameParser parser([&](quint8 address) { return plainAddresses.test(address); });
    const qsizetype step = pieceSize == 0 ? qMax<qsizetype>(line.size(), 1) : qsizetype(pieceSize);
    qsizetype framedBytes = 0;
    for (qsizetype at = 0; at < line.size(); at += step) {
        parser.feed(line.mid(at, step));
        SimFrame frame;
        while (parser.next(frame)) {
            fuzzCheck(frame.plain == plainAddresses.test(frame.address),
                      "the frame form follows the address");
            const QByteArray sent = frame.plain
                                        ? encodePlainFrame(frame.address, frame.payload)
                                        : encodeFrame(frame.address, frame.command, frame.payload);
            fuzzCheck(!sent.isEmpty(), "a parsed frame fits a frame");
            fuzzCheck(onLine(line.left(at + step), sent),
                      "a parsed frame was on the line as it is sent");
            framedBytes += sent.size();
        }
        if (quietAfterPiece) {
            parser.clear();
            fuzzCheck(!parser.hasPartial(), "nothing left after the line went quiet");
        }
    }
    fuzzCheck(framedBytes <= line.size(), "frames never overlap");
    fuzzCheck(parser.rejectedFrames() <= line.count(char(StartByte)),
              "a rejection costs a start byte");
    return 0;
}
