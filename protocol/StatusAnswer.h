#pragma once

#include <QByteArray>

#include <optional>

// Offsets in a board's status answer, counted from its answer mark.
inline constexpr int StatusKindOffset = 3;
inline constexpr int StatusStateOffset = 4;
inline constexpr int StatusDigitsOffset = 5;
// The digit count is only trusted when the piece is at least this long.
inline constexpr int StatusDigitsPieceSize = 7;

// What a board tells about itself when asked for its status. The bytes are
// signed on the board's side and handed on as such.
struct StatusAnswer
{
    int type = 0;
    int status = 0;
    int length = 0;
};

// The status in the bytes received for a status request. Nothing when no board
// answered, and nothing either when the answer piece is too short to carry the
// kind and the state, has not fully arrived, or holds a kind, state or digit
// count that no board reports: such a board is taken as silent instead of
// being given what it never sent. Never reads beyond the received bytes.
std::optional<StatusAnswer> readStatusAnswer(const QByteArray &received);
