#include "log/Journal.h"

#include "log/LogModel.h"
#include "log/LoggingCategories.h"

#include <QDir>
#include <QFile>

namespace {

const char *const JournalFolder = "journal";
const char *const LineStampFormat = "yyyy-MM-dd hh:mm:ss";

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

QString Journal::fileFor(const QDate &day) const
{
    return QDir(folder).filePath(day.toString(QStringLiteral("yyyy-MM-dd")) +
                                 QLatin1String(".log"));
}

void Journal::append(const QString &tag, const QString &text)
{
    const QDateTime now = clock();
    const QString path = fileFor(now.date());
    QString reason;
    if (!write(path, journalLine(now, tag, text).toUtf8() + '\n', reason)) {
        reportFailure(path, reason);
        return;
    }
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
