#pragma once

#include <QColor>

// The muted shades behind a state's text, the same in every table of the
// program: a hint beside the words, never the only sign, and light enough for
// black text.
namespace StateShade {

inline QColor good()
{
    return QColor(0xcd, 0xe8, 0xcd);
}

inline QColor waiting()
{
    return QColor(0xf5, 0xe6, 0xb0);
}

inline QColor attention()
{
    return QColor(0xf2, 0xc4, 0xc4);
}

} // namespace StateShade
