// Judges arbitrary received bytes the way the link judges a board's reply.

#include "protocol/FrameCodec.h"
#include "tools/fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Raw data without a copy: a read past the received bytes lands outside
    // libFuzzer's exactly sized buffer, where AddressSanitizer sees it.
    const QByteArray received =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const bool answered = isAnswered(received);
    const QByteArray piece = answerPiece(received);

    const uint8_t *const end = data + size;
    const uint8_t *const mark = std::find(data, end, AnswerMark);
    fuzzCheck(answered == (mark != end), "answered exactly when a mark was received");
    if (mark == end) {
        fuzzCheck(piece.isEmpty(), "no piece without a mark");
        return 0;
    }

    const size_t rest = size_t(end - mark);
    size_t expected = rest;
    if (rest > 1 && mark[1] < 0x80)
        expected = std::min<size_t>(mark[1], rest);
    fuzzCheck(size_t(piece.size()) == expected, "piece has the announced length, cut to what came");
    fuzzCheck(std::memcmp(piece.constData(), mark, expected) == 0, "piece is the received bytes");
    return 0;
}
