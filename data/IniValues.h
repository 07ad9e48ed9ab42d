#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

// A text value as the operator wrote it. QSettings reads an unquoted value
// with commas ("value=27,5") as a list of texts; the list is joined with
// commas again. Blanks around the commas are trimmed by QSettings before this
// sees them, so "27, 5" comes back as "27,5".
QString iniText(const QVariant &value);

// A true/false key as written by hand: exactly true/false, yes/no, on/off or
// 1/0, in any case; nothing for anything else. QVariant::toBool() takes every
// text but "false" and "0" for true, so "no" or "off" would switch a thing on,
// and a misspelt word must rather be refused and named than guessed.
std::optional<bool> iniFlag(const QVariant &value);

// The words iniFlag() takes, for the operator's message.
QString iniFlagWords();

// How many elements of an INI array are read, and why that may differ from
// its stored "size".
struct ArraySize
{
    enum Note
    {
        AsStored,
        // "size" is not a number or negative: the elements present are read.
        Unreadable,
        // "size" is above the limit: the elements present, at most the limit.
        Cut
    };

    int count = 0;
    Note note = AsStored;
    // The stored text of "size", for the operator's message.
    QString stored;
};

// The number of elements to read from the array of this name. A size within
// 0 .. limit is taken as stored, since missing elements have defaults. A hand
// edit such as "size=2000000000", "size=-4" or "size=many" is not: then only
// the elements actually present count (up to the limit), so a bad count
// neither invents elements nor drops those that are there.
ArraySize readArraySize(QSettings &file, const QString &array, int limit);

// The number of tries stored as "maxTries", kept in 8 bits as it always was
// (300 reads as 44), then brought into the range 1 .. 100 that the settings
// dialog offers: text, 0 and 256 read as 1, and 101 .. 255 as 100.
quint8 triesFromIni(const QVariant &value);

// True when the INI file at path holds text that QSettings skips, reads
// differently from what is there, or refuses to write back: a line without
// "=", an unclosed "[", a line ending in a lone backslash (which swallows the
// next line) or bytes that are not UTF-8.
bool hasUnreadableLines(const QString &path);
