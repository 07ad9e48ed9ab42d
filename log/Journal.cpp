#include "log/Journal.h"

#include "log/JournalChain.h"
#include "log/LogModel.h"
#include "log/LoggingCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>

namespace {

const char *const JournalFolder = "journal";
const char *const LineStampFormat = "yyyy-MM-dd hh:mm:ss";
// Taken around finding the last digest and appending after it, so that a
// panel and a script writing at once never both chain from the same line.
const char *const ChainLockName = ".chain.lock";
constexpr int ChainLockWaitMs = 2000;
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

} // namespace

QString journalLine(const QDateTime &when, const QString &tag, const QString &text)
{
    return when.toString(QLatin1String(LineStampFormat)) + u' ' + tag + u' ' + oneLine(text);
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
    return QDir(folder).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) +
                                 QLatin1String(".log"));
}

QString Journal::previousDigest(const QString &path) const
{
    const QFileInfo info(path);
    // Nobody else wrote since this journal's last line: no need to read.
    if (!lastDigest.isEmpty() && info.filePath() == lastPath && info.size() == lastSize)
        return lastDigest;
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
    const QString path = fileFor(now.date());
    QString reason;
    QDir().mkpath(folder);
    QLockFile chainLock(QDir(folder).filePath(QLatin1String(ChainLockName)));
    if (!chainLock.tryLock(ChainLockWaitMs))
        qCWarning(lcLog).noquote() << "journal chain lock not taken:" << chainLock.error();
    const QString previous = previousDigest(path);
    const QString line = chainedJournalLine(journalLine(now, tag, text), previous);
    if (!write(path, line.toUtf8() + '\n', reason)) {
        reportFailure(path, reason);
        return;
    }
    lastDigest = splitJournalLine(line).digest;
    lastPath = QFileInfo(path).filePath();
    lastSize = QFileInfo(path).size();
    failureReported = false;
}

bool Journal::write(const QString &path, const QByteArray &line, QString &reason) const
{
    if (!QDir().mkpath(folder)) {
        reason = tr("the folder cannot be created");
        return false;
    }
    // Opened for every line: the day's file changes at midnight, and a line
    // is on disk as soon as it is written, even if the power goes next.
    // Unbuffered, so that a write that runs out of room is seen here, where
    // the part that did fit can still be taken back.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text |
                   QIODevice::Unbuffered)) {
        reason = file.errorString();
        return false;
    }
    const qint64 before = file.size();
    qint64 written = file.write(line);
    if (written > 0 && written < line.size()) {
        // A write cut short by a full disk reports no error of its own;
        // writing the rest meets the system's reason, or ends the line if
        // room has come free meanwhile.
        const qint64 rest = file.write(line.mid(written));
        if (rest > 0)
            written += rest;
    }
    if (written == line.size())
        return true;
    reason = file.errorString();
    // A fragment left behind would merge with the next entry into one line
    // that no grep for an entry finds; an entry is written whole or not at all.
    if (file.size() != before && !file.resize(before))
        qCWarning(lcLog).noquote() << "journal fragment not removed:" << path << file.errorString();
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
