#pragma once

#include <QString>
#include <QVariant>

// The most elements of an INI array this program reads. A hand-edited "size"
// of millions would otherwise have the start-up create that many currencies
// or displays and never come up.
inline constexpr int MaxIniArraySize = 4096;

// A text value as the operator wrote it. QSettings reads an unquoted value
// with commas ("value=27,5") as a list of texts; the list is joined with
// commas again. Blanks around the commas are trimmed by QSettings before this
// sees them, so "27, 5" comes back as "27,5".
QString iniText(const QVariant &value);

// An array size read from a file, clamped to 0 .. MaxIniArraySize.
int boundedArraySize(int size);
