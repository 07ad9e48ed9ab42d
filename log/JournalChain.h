#pragma once

#include <QString>

// Each journal line ends with a digest that chains it to every line before
// it: the SHA-256, in hex, of the previous line's digest, a line feed and
// this line's own text. Editing a line's text breaks its own digest; removing
// or inserting a line breaks the digest of the line after it; the chain runs
// on across days and restarts, from the last line of the newest file. (A
// digest needs no key: it shows an edit by hand, and a copy of the newest
// digest kept elsewhere, such as the head office's, shows a journal rewritten
// from the start.)

// The digest the first line of a journal chains from.
QString journalGenesisDigest();

// The digest of a line with the text `content` after a line of digest
// `previous`.
QString journalDigest(const QString &previous, const QString &content);

// The line as written: its text, " #" and its digest.
QString chainedJournalLine(const QString &content, const QString &previous);

// A journal line taken apart. Lines written before the journal carried
// digests have none; their text is the whole line.
struct JournalLineParts
{
    QString content;
    QString digest;

    bool hasDigest() const { return !digest.isEmpty(); }
};

JournalLineParts splitJournalLine(const QString &line);
