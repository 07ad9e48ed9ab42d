#pragma once

#include <QIODevice>
#include <QString>

// The most a rate file or a branch list may hold. A real one holds a few
// dozen short lines; anything near these bounds is a wrong file or a stream
// that never ends (/dev/zero), which must neither fill the memory nor keep the
// folder's lock for ever.
inline constexpr qint64 MaxInputBytes = 1024 * 1024;
inline constexpr qsizetype MaxInputLineLength = 1024;

// What was read of an input, at most MaxInputBytes; when there was more,
// `tooLarge` is set and `text` holds the first MaxInputBytes.
struct BoundedInput
{
    QString text;
    bool tooLarge = false;
    bool failed = false;
};

// Reads `device` up to its end, or to one byte past MaxInputBytes.
BoundedInput readBoundedInput(QIODevice &device);

// The number (from 1) of the first line of `text` longer than
// MaxInputLineLength characters, or of the line that reaches the end of an
// input cut off at its bound; 0 when every line is short enough.
int overlongLine(const QString &text, bool cutOff);

// The start of line `line` (from 1) of `text`, short and printable, for an
// error that must not copy a huge or binary line whole.
QString lineExcerpt(const QString &text, int line);
