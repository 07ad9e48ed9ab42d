#pragma once

#include <QString>

// The name of the file, inside the displays' folder, that holds the display
// called name. Loading and saving both go through here, so a name can never
// address a file elsewhere: a plain name maps unchanged ("Display_3" gives
// "Display_3.ini", as files have always been named); any other name (empty,
// "." or "..", with a path separator, a control character, a character
// Windows forbids, leading or trailing dots or blanks, a reserved device name
// such as "COM1", or too long) is spelt as "~" and the hexadecimal UTF-16
// code units of the name, which no plain name can collide with. A name whose
// spelling would make the file name too long is identified by "~~" and the
// SHA-256 of its UTF-16 code units instead.
QString deviceFileName(const QString &name);

// True when the name can serve as a file name as it stands.
bool isPlainDeviceName(const QString &name);
