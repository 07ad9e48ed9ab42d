#include "protocol/StatusAnswer.h"

#include "protocol/FrameCodec.h"

namespace {

// What boards report: kinds 0 (unknown) to 3 (clock), states 0 (offline) to
// 3 (off), and a digit count that a signed byte holds. Anything beyond is not
// a board talking.
constexpr int HighestKind = 3;
constexpr int HighestState = 3;
constexpr int HighestDigits = 127;

bool inRange(int value, int highest)
{
    return value >= 0 && value <= highest;
}

} // namespace

std::optional<StatusAnswer> readStatusAnswer(const QByteArray &received)
{
    if (received.isEmpty() || !isAnswered(received) || answerPieceOpen(received))
        return std::nullopt;
    const QByteArray piece = answerPiece(received);
    if (piece.size() <= StatusStateOffset)
        return std::nullopt;

    StatusAnswer answer;
    answer.type = qint8(piece.at(StatusKindOffset));
    answer.status = qint8(piece.at(StatusStateOffset));
    if (piece.size() >= StatusDigitsPieceSize)
        answer.length = qint8(piece.at(StatusDigitsOffset));
    if (!inRange(answer.type, HighestKind) || !inRange(answer.status, HighestState) ||
        !inRange(answer.length, HighestDigits))
        return std::nullopt;
    return answer;
}
