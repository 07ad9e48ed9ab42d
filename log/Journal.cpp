#include "log/Journal.h"

#include "log/JournalChain.h"
#include "log/LogModel.h"
#include "log/LoggingCategories.h"
#include "log/TimeStamps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

const char *const JournalFolder = "journal";
// A day's file is a few hundred kilobytes at most; one far larger is read no
// further than its end, where the last digest is.
constexpr qint64 MaxReadBytes = 16 * 1024 * 1024;

// The digest of the last line with one in the file, or "".
QString lastDigestIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    if (file.size() > MaxReadBytes)
        file.seek(file.size() - MaxReadBytes);
    const QList<QByteArray> lines = file.read(MaxReadBytes).split('\n');
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const JournalLineParts parts = splitJournalLine(QString::fromUtf8(line->trimmed()));
        if (parts.hasDigest())
            return parts.digest;
    }
    return QString();
}

QString oneLine(QString text)
{
    for (QChar &character : text) {
        if (character.category() == QChar::Other_Control ||
            character.category() == QChar::Separator_Line ||
            character.category() == QChar::Separator_Paragraph)
            character = u' ';
    }
    return text;
}

// Whether the open file is still the file at the path, so that the next
// line may go to it without opening the path again: not when the file was
// moved, deleted or replaced meanwhile (an office archiving its journal, a
// folder removed), nor where the system cannot tell.
bool stillAt(const QFile &file, const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat open = {};
    struct stat named = {};
    return ::fstat(file.handle(), &open) == 0 &&
           ::stat(QFile::encodeName(path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
#else
    Q_UNUSED(file);
    Q_UNUSED(path);
    return false;
#endif
}

// Whether the day's file stays open between lines. Where an open file cannot
// be told from the one at its path, it is closed after every line; on
// Windows an open file could not be moved or deleted by others either.
#ifdef Q_OS_UNIX
constexpr bool KeepDayFileOpen = true;
#else
constexpr bool KeepDayFileOpen = false;
#endif

} // namespace

QString journalLine(const QDateTime &when, const QString &tag, const QString &text)
{
    return journalStamp(when) + u' ' + tag + u' ' + oneLine(text);
}

QString journalTag(int kind)
{
    switch (kind) {
    case LogKind::Success:
        return QStringLiteral("SUCCESS");
    case LogKind::Error:
        return QStringLiteral("ERROR");
    case LogKind::Info:
        return QStringLiteral("INFO");
    case LogKind::Sent:
        return QStringLiteral("SENT");
    default:
        return QStringLiteral("KIND%1").arg(kind);
    }
}

Journal *Journal::instance()
{
    // Deliberately never destroyed, like the log it follows.
    static Journal *const journal = [] {
        auto *created = new Journal(QDir::current().filePath(QLatin1String(JournalFolder)));
        created->follow(LogModel::instance());
        return created;
    }();
    return journal;
}

Journal::Journal(const QString &folder, JournalClock clock, QObject *parent)
    : QObject(parent), folder(folder),
      clock(clock ? std::move(clock) : JournalClock(&QDateTime::currentDateTime))
{}

void Journal::follow(LogModel *log)
{
    connect(log, &LogModel::entryAdded, this, &Journal::recordEntry);
}

void Journal::recordEntry(int kind, const QString &message)
{
    append(journalTag(kind), message);
}

void Journal::recordRate(const QString &currency, const QString &buy, const QString &sell)
{
    append(QStringLiteral("RATE"), tr("%1 buy %2 sell %3").arg(currency, buy, sell));
}

void Journal::recordBoard(const JournalBoardRecord &record)
{
    append(BoardRecordTag, boardRecordText(record));
}

void Journal::recordMode(const QString &mode, const QString &user, bool ok)
{
    append(ModeRecordTag, QString::fromUtf8(QJsonDocument(QJsonObject{
                                                              {QStringLiteral("mode"), mode},
                                                              {QStringLiteral("user"), user},
                                                              {QStringLiteral("ok"), ok}})
                                                .toJson(QJsonDocument::Compact)));
}

QString Journal::fileFor(const QDate &day) const
{
    return QDir(folder).filePath(dayStamp(day) + QLatin1String(".log"));
}

QString Journal::previousDigest(const QString &path) const
{
    // Nobody else wrote since this journal's last line (a script beside the
    // panel would have made the file grow): no need to read. One look at the
    // size of the open file; this runs between a board's answer and the
    // request to the next board.
    const qint64 size = dayFile.isOpen() && dayFile.fileName() == path ? dayFile.size()
                                                                       : QFileInfo(path).size();
    if (!lastDigest.isEmpty() && path == lastPath && size == lastSize)
        return lastDigest;
    const QFileInfo info(path);
    const QString today = lastDigestIn(path);
    if (!today.isEmpty())
        return today;
    // The newest earlier day that has digests; names sort by date.
    QStringList days = QDir(folder).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    const QString own = info.fileName();
    for (auto day = days.crbegin(); day != days.crend(); ++day) {
        if (*day >= own)
            continue;
        const QString digest = lastDigestIn(QDir(folder).filePath(*day));
        if (!digest.isEmpty())
            return digest;
    }
    return journalGenesisDigest();
}

void Journal::append(const QString &tag, const QString &text)
{
    const QDateTime now = clock();
    if (now.date() != pathDay) {
        pathDay = now.date();
        dayPath = fileFor(pathDay);
    }
    const QString &path = dayPath;
    QString reason;
    const QString content = journalLine(now, tag, text);
    const QString digest = journalDigest(previousDigest(path), content);
    if (!write(path, (content + QLatin1String(" #") + digest).toUtf8() + '\n', reason)) {
        reportFailure(path, reason);
        return;
    }
    lastDigest = digest;
    lastPath = path;
    lastSize = dayFile.isOpen() ? dayFile.size() : QFileInfo(path).size();
    failureReported = false;
}

bool Journal::write(const QString &path, const QByteArray &line, QString &reason)
{
    // A line is on disk as soon as it is written, even if the power goes
    // next: the file is unbuffered, which also lets a write that runs out of
    // room be seen here, where the part that did fit can still be taken back.
    // The day's file stays open from line to line while it is still the
    // file at its path: opening it for each line, as every board's entry is
    // written between its answer and the request to the next board, took
    // longer than the rest of that gap.
    if (dayFile.isOpen() && (dayFile.fileName() != path || !stillAt(dayFile, path)))
        dayFile.close();
    if (!dayFile.isOpen() && !openDayFile(path, reason))
        return false;
    // Opened for appending, the file stood at its end, and only this journal
    // writes to it (the folder's lock).
    const qint64 before = dayFile.pos();
    qint64 written = dayFile.write(line);
    if (written > 0 && written < line.size()) {
        // A write cut short by a full disk reports no error of its own;
        // writing the rest meets the system's reason, or ends the line if
        // room has come free meanwhile.
        const qint64 rest = dayFile.write(line.mid(written));
        if (rest > 0)
            written += rest;
    }
    if (written == line.size()) {
        if (!KeepDayFileOpen)
            dayFile.close();
        return true;
    }
    reason = dayFile.errorString();
    // A fragment left behind would merge with the next entry into one line
    // that no grep for an entry finds; an entry is written whole or not at all.
    if (dayFile.size() != before && !dayFile.resize(before))
        qCWarning(lcLog).noquote() << "journal fragment not removed:" << path
                                   << dayFile.errorString();
    dayFile.close();
    return false;
}

bool Journal::openDayFile(const QString &path, QString &reason)
{
    // The folder is made only when the file does not open: it is nearly
    // always there.
    dayFile.setFileName(path);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered;
    if (dayFile.open(mode))
        return true;
    if (!QDir().mkpath(folder)) {
        reason = tr("the folder cannot be created");
        return false;
    }
    if (dayFile.open(mode))
        return true;
    reason = dayFile.errorString();
    return false;
}

void Journal::reportFailure(const QString &path, const QString &reason)
{
    qCWarning(lcLog).noquote() << "journal not written:" << path << reason;
    if (failureReported)
        return;
    // Set before the entry: the entry itself comes back here and must not
    // report again.
    failureReported = true;
    LogModel::instance()->addItem(LogKind::Error,
                                  tr("Journal not written: %1 (%2)").arg(path, reason));
}
