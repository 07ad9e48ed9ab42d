#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

#include "log/JournalRecords.h"

#include <functional>

class LogModel;

// Supplies the local date and time that journal lines are stamped with.
using JournalClock = std::function<QDateTime()>;

// One journal line: date and time, a tag in capitals, the text on one line
// (line breaks in names or rates would split an entry and defeat grep).
QString journalLine(const QDateTime &when, const QString &tag, const QString &text);

// The tag of a log entry of the given kind.
QString journalTag(int kind);

// The lasting record of what the panel did and which rates it sent, so that
// an office can tell later what its boards showed and when: one plain-text
// file a day in a folder of the working folder, appended to line by line.
// Writing it never holds up an operation; a failure reaches the operator
// through the operation log, once, and again only after writing worked in
// between.
class Journal : public QObject
{
    Q_OBJECT

public:
    // The process's journal: the folder "journal" of the working folder,
    // following the operation log from its creation on.
    static Journal *instance();

    // An empty clock is the system's local time.
    explicit Journal(const QString &folder, JournalClock clock = {}, QObject *parent = nullptr);

    // Also records every entry the log receives from now on.
    void follow(LogModel *log);

    void recordEntry(int kind, const QString &message);
    // The rates of one currency as a Send takes them.
    void recordRate(const QString &currency, const QString &buy, const QString &sell);
    // What one board was sent and whether it took it.
    void recordBoard(const JournalBoardRecord &record);
    // A mode (day, night, off) sent to the boards, and by whom.
    void recordMode(const QString &mode, const QString &user, bool ok);

    // The file that holds the lines of the given day.
    QString fileFor(const QDate &day) const;

private:
    void append(const QString &tag, const QString &text);
    // The digest the next line of the file at path chains from.
    QString previousDigest(const QString &path) const;
    bool write(const QString &path, const QByteArray &line, QString &reason) const;
    void reportFailure(const QString &path, const QString &reason);

    QString folder;
    JournalClock clock;
    bool failureReported = false;
    // The last line this journal wrote, and the size it left the file at.
    QString lastDigest;
    QString lastPath;
    qint64 lastSize = -1;
};
