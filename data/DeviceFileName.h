#pragma once

#include <QString>
#include <QStringList>

// The longest file name, in bytes of its encoded form, that the file systems
// the program runs on accept (NAME_MAX on Linux, 255 UTF-16 units on Windows).
inline constexpr int MaxFileNameBytes = 255;

// True when "<name>.ini" can name a file inside the displays' folder as it
// stands on the running system. Everywhere, the empty name, "." and "..",
// a path separator, a NUL character, text that is not valid UTF-16 and names
// too long for the file system are refused; on Windows also what that system
// forbids in file names (reserved device names such as COM1, a trailing dot or
// blank, control characters and <>:"/\|?*).
bool isPlainDeviceName(const QString &name);

// The file names, inside the displays' folder, of the displays called names,
// in the same order. Loading and saving both go through here, so a name can
// never address a file elsewhere. A plain name maps unchanged ("Kasse~1" gives
// "Kasse~1.ini", as files have always been named). Any other name is spelt
// as "~" and the hexadecimal UTF-16 code units of the name ("~~" and their
// SHA-256 when that would be too long), followed by "~1", "~2", ... when that
// spelling is the file of another name of the list; so a spelt name never
// takes the file of another listed display. The same name always gets the
// same file within one list.
QStringList deviceFileNames(const QStringList &names);
