/*
 * Reads the day files of a journal folder back in date order, either to check the digest chain or
 * to collect board records. Both paths load a file whole and split its lines. The check carries
 * one digest from line to line and from file to file and stops at the first break; the collection
 * passes over what it cannot read or parse.
 */
#include "log/JournalReader.h"

#include "log/JournalChain.h"

#include <QDir>
#include <QFile>

namespace {

// Far above a day's file; a larger one is no journal this program wrote.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;

struct DayFile
{
    QDate day;
    QString path;
};

// The chain check depends on date order, which sorting by name gives because year, month and day
// come in that order at fixed width. Other .log files are dropped.
QList<DayFile> dayFiles(const QString &folder)
{
    QList<DayFile> files;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        const QDate day = journalFileDay(name);
        if (day.isValid())
            files.append({day, QDir(folder).filePath(name)});
    }
    return files;
}

// The file's lines, or nothing (with why) when it cannot be read whole.
std::optional<QStringList> fileLines(const QString &path, QString &problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
        return std::nullopt;
    }
    if (file.size() > MaxFileBytes) {
        problem = JournalVerdict::tr("larger than %1 bytes").arg(MaxFileBytes);
        return std::nullopt;
    }
    QString text = QString::fromUtf8(file.readAll());
    // The final line feed ends the last line; left in, it would make split() add an empty line,
    // which has no digest and would count as a break.
    if (text.endsWith(u'\n'))
        text.chop(1);
    if (text.isEmpty())
        return QStringList();
    QStringList lines = text.split(u'\n');
    // A carriage return after the digest would shift the mark by one place, and splitJournalLine
    // would find no digest.
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

QString lastDigestOf(const QStringList &lines)
{
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const JournalLineParts parts = splitJournalLine(*line);
        if (parts.hasDigest())
            return parts.digest;
    }
    return QString();
}

} // namespace

QDate journalFileDay(const QString &fileName)
{
    if (!fileName.endsWith(QLatin1String(".log")) || fileName.size() != 14)
        return QDate();
    return QDate::fromString(fileName.left(10), QStringLiteral("yyyy-MM-dd"));
}

JournalVerdict verifyJournal(const QString &folder, const QDate &from)
{
    JournalVerdict verdict;
    QString previous = journalGenesisDigest();
    // Once a line with a digest was seen, every later line must have one.
    bool chained = false;
    for (const DayFile &file : dayFiles(folder)) {
        QString problem;
        const std::optional<QStringList> lines = fileLines(file.path, problem);
        const QString last = lines ? lastDigestOf(*lines) : QString();
        if (from.isValid() && file.day < from) {
            // Days before the check only give the digest to chain from.
            if (!last.isEmpty()) {
                previous = last;
                chained = true;
            }
            continue;
        }
        ++verdict.files;
        if (!lines) {
            // The line number stays 0, as the file as a whole is at fault.
            verdict.brokenFile = file.path;
            verdict.problem = JournalVerdict::tr("cannot be read: %1").arg(problem);
            return verdict;
        }
        verdict.lines += int(lines->size());
        // A whole day written by an earlier version (before an update, or
        // after going back to one) is told apart, not called broken.
        if (last.isEmpty()) {
            // The digest carried so far is left as it is, so the next day with digests must chain
            // across this one, just as the writer skips such days. An empty file ends up here too.
            verdict.withoutDigests.append(file.path);
            continue;
        }
        for (int index = 0; index < lines->size(); ++index) {
            const JournalLineParts parts = splitJournalLine(lines->at(index));
            QString why;
            // Lines without a digest pass only until the first digest is seen: in a journal that
            // starts with two plain lines and then a chained one, the two are skipped and the
            // third must chain from the genesis digest.
            if (!parts.hasDigest() && chained)
                why = JournalVerdict::tr("the line has no digest, but the lines before it have");
            else if (parts.hasDigest() && parts.digest != journalDigest(previous, parts.content))
                why = JournalVerdict::tr("the digest does not match: this line or the one "
                                         "before it was edited, inserted or removed");
            if (!why.isEmpty()) {
                verdict.brokenFile = file.path;
                verdict.brokenLine = index + 1;
                verdict.problem = why;
                return verdict;
            }
            if (parts.hasDigest()) {
                previous = parts.digest;
                chained = true;
            }
        }
    }
    // Without a single digest the result is empty rather than the genesis value, which belongs to
    // no line.
    verdict.lastDigest = chained ? previous : QString();
    return verdict;
}

QList<JournalBoardRecord> journalBoardRecords(const QString &folder, const QDate &from,
                                              const QDate &to)
{
    QList<JournalBoardRecord> records;
    for (const DayFile &file : dayFiles(folder)) {
        if ((from.isValid() && file.day < from) || (to.isValid() && file.day > to))
            continue;
        QString problem;
        const std::optional<QStringList> lines = fileLines(file.path, problem);
        if (!lines)
            continue;
        // The digest is only cut off here, not recomputed; comparing it is left to verifyJournal.
        for (const QString &line : *lines) {
            if (const std::optional<JournalBoardRecord> record =
                    readBoardRecord(splitJournalLine(line).content))
                records.append(*record);
        }
    }
    return records;
}
