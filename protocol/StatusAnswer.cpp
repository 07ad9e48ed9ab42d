#include "protocol/StatusAnswer.h"

#include "protocol/FrameCodec.h"

std::optional<StatusAnswer> readStatusAnswer(const QByteArray &received)
{
    if (received.isEmpty() || !isAnswered(received))
        return std::nullopt;
    const QByteArray piece = answerPiece(received);
    if (piece.size() <= StatusStateOffset)
        return std::nullopt;

    StatusAnswer answer;
    answer.type = qint8(piece.at(StatusKindOffset));
    answer.status = qint8(piece.at(StatusStateOffset));
    if (piece.size() >= StatusDigitsPieceSize)
        answer.length = qint8(piece.at(StatusDigitsOffset));
    return answer;
}
