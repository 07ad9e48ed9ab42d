#pragma once

#include <QString>

// Why a name typed for a display cannot be taken. A display's name is also
// the name of its file in the displays' folder, so a new name must be one
// that names a file there and nothing else.
enum class DisplayNameProblem
{
    None,
    Empty,
    DotName,          // "." or "..": the folder itself or the one above it
    PathSeparator,    // "/" or "\" would reach into another folder
    ControlCharacter, // invisible on the operator's screen, refused by file systems
    TooLong
};

// The most characters a newly typed display name may have. Board names are
// short labels; the limit keeps the file name well inside every file system's.
inline constexpr int MaxDisplayNameLength = 100;

// The first problem the name has, or None for a name that can be taken.
// Characters are counted as the operator sees them, so a character outside
// the basic plane counts once.
DisplayNameProblem displayNameProblem(const QString &name);

// True when the two names would name the same display file: the same text, or
// on systems whose file names ignore letter case, the same text in any case.
// Two displays of one list must never share a name, or they would share a
// file and one's set-up would replace the other's at the next start.
bool isSameDisplayName(const QString &name, const QString &other);
