/*
 * Drives Journal against real temporary folders and compares the files it leaves, line by line,
 * with the expected text. Time comes from a clock that reads the fixture's own moment, so a test
 * moves to another hour or day by assigning to it between entries. Entries reach the journal
 * either directly or through the shared LogModel once the journal follows it. That same model is
 * where a failed write is reported, so its row count shows how many reports were made. The model
 * outlives each test and has to be emptied before the next one.
 */
#include "log/Journal.h"
#include "log/JournalChain.h"
#include "log/LogModel.h"
#include "tests/support/LogMessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace {

// The lines' texts, without the digests that chain them (tst_journalchain).
QStringList fileLines(const QString &path)
{
    // A file that cannot be opened gives an empty list, so a journal that wrote nothing fails the
    // comparison with the expected lines rather than stopping here.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Skipping empty parts drops the piece after the last line break. It also means that a blank
    // line in the file would go unnoticed by the tests using this.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (QString &line : lines)
        line = splitJournalLine(line).content;
    return lines;
}

// How the folder or the day's file is kept from being written.
enum class Obstacle
{
    FileInPlaceOfFolder,
    FolderInPlaceOfDayFile,
    FullDisk
};

} // namespace

// Lets a QVariant carry the enum, which the test's data column relies on. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Obstacle)

class TestJournal : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts with an empty log at 09:05:07 on 15 December 2026.
    void init()
    {
        LogModel::instance()->clear();
        now = QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7));
    }

    void entryLines_data();
    void entryLines();
    void oneFileADayAcrossMidnight();
    void laterRunsAppend();
    void followsTheLog();
    void failureIsReportedOnceUntilItWorksAgain_data();
    void failureIsReportedOnceUntilItWorksAgain();
    void failureWhileFollowingTheLogIsReportedOnce();
    void fullDiskNeverTearsALine();

private:
    QDateTime now;
    // Captures the fixture, not the time: a later change to the moment is seen by journals that
    // already exist.
    JournalClock clock = [this] { return now; };
};

void TestJournal::entryLines_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("line");

    QTest::newRow("success") << int(LogKind::Success) << "Hall 1 Success."
                             << "2026-12-15 09:05:07 SUCCESS Hall 1 Success.";
    QTest::newRow("error") << int(LogKind::Error) << "Hall 1 Failed. Try 0."
                           << "2026-12-15 09:05:07 ERROR Hall 1 Failed. Try 0.";
    QTest::newRow("info") << int(LogKind::Info) << "Port COM3 opened."
                          << "2026-12-15 09:05:07 INFO Port COM3 opened.";
    QTest::newRow("sent to a board that never answers")
        << int(LogKind::Sent) << "Old_board 5 sent, no answer expected."
        << "2026-12-15 09:05:07 SENT Old_board 5 sent, no answer expected.";
    // A number outside the named kinds must still give a readable line, with the number itself as
    // part of the tag: 7 becomes KIND7.
    QTest::newRow("kind no writer uses") << 7 << "odd"
                                         << "2026-12-15 09:05:07 KIND7 odd";
    // Each line break character turns into one blank, so "\r\n" leaves two blanks before the 1
    // while the lone "\n" leaves one. Were a break kept, one entry would read as several lines.
    QTest::newRow("line breaks stay on one line")
        << int(LogKind::Success) << "Hall\nupstairs\r\n1 Success."
        << "2026-12-15 09:05:07 SUCCESS Hall upstairs  1 Success.";
    QTest::newRow("names beyond Latin-1") << int(LogKind::Info) << "Зал 2 Success."
                                          << "2026-12-15 09:05:07 INFO Зал 2 Success.";
}

// The journal folder does not exist when the first entry is recorded, so a passing row also shows
// that recording creates it. The rate goes in after the entry to check that both kinds of line
// share the day's file in the order written, with the decimal comma kept.
void TestJournal::entryLines()
{
    QFETCH(int, kind);
    QFETCH(QString, message);
    QFETCH(QString, line);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Journal journal(folder.filePath(QStringLiteral("journal")), clock);
    journal.recordEntry(kind, message);
    journal.recordRate(QStringLiteral("USD"), QStringLiteral("27,5"), QStringLiteral("28"));

    const QString day = folder.filePath(QStringLiteral("journal/2026-12-15.log"));
    QCOMPARE(journal.fileFor(now.date()), day);
    QCOMPARE(fileLines(day),
             QStringList({line, QStringLiteral("2026-12-15 09:05:07 RATE USD buy 27,5 sell 28")}));
    // Recording directly does not echo the entry into the window's log, and a write that works
    // reports nothing there.
    QCOMPARE(LogModel::instance()->rowCount(), 0);
}

// One Journal object lives through the change of day, so the file has to be chosen anew for each
// entry. One second apart, 23:59:59 and 00:00:00 must land in two files.
void TestJournal::oneFileADayAcrossMidnight()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Journal journal(folder.path(), clock);

    now = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59));
    journal.recordEntry(LogKind::Info, QStringLiteral("Port COM3 opened."));
    now = QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0));
    journal.recordEntry(LogKind::Success, QStringLiteral("Hall 1 Success."));
    journal.recordEntry(LogKind::Info, QStringLiteral("Port COM3 closed."));

    // QDir sorts by name unless told otherwise, and names starting with the year sort by date, so
    // the order of this list is fixed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files),
             QStringList({"2026-12-31.log", "2027-01-01.log"}));
    QCOMPARE(fileLines(folder.filePath(QStringLiteral("2026-12-31.log"))),
             QStringList{"2026-12-31 23:59:59 INFO Port COM3 opened."});
    QCOMPARE(fileLines(folder.filePath(QStringLiteral("2027-01-01.log"))),
             QStringList({"2027-01-01 00:00:00 SUCCESS Hall 1 Success.",
                          "2027-01-01 00:00:00 INFO Port COM3 closed."}));
}

void TestJournal::laterRunsAppend()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The Journal is a temporary that is gone at the end of the statement. The second one
    // therefore meets a file left by an earlier run and must add to it, not start it over.
    Journal(folder.path(), clock).recordEntry(LogKind::Info, QStringLiteral("Programm Started"));
    now = now.addSecs(3600);
    Journal(folder.path(), clock).recordEntry(LogKind::Info, QStringLiteral("Programm Started"));

    QCOMPARE(fileLines(folder.filePath(QStringLiteral("2026-12-15.log"))),
             QStringList({"2026-12-15 09:05:07 INFO Programm Started",
                          "2026-12-15 10:05:07 INFO Programm Started"}));
}

// The file is read straight after the last call with no event loop running in between, so this
// also requires that a followed entry is written before addItem returns.
void TestJournal::followsTheLog()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Journal journal(folder.path(), clock);
    journal.follow(LogModel::instance());

    LogModel::instance()->addItem(LogKind::Info, QStringLiteral("Port COM3 opened."));
    LogModel::instance()->addItem(LogKind::Error, QStringLiteral("Hall 1 Failed. Try 0."));
    // Clearing the window's log takes nothing from the journal.
    LogModel::instance()->clear();

    QCOMPARE(fileLines(journal.fileFor(now.date())),
             QStringList({"2026-12-15 09:05:07 INFO Port COM3 opened.",
                          "2026-12-15 09:05:07 ERROR Hall 1 Failed. Try 0."}));
}

void TestJournal::failureIsReportedOnceUntilItWorksAgain_data()
{
    QTest::addColumn<Obstacle>("obstacle");

    QTest::newRow("a file where the folder should be") << Obstacle::FileInPlaceOfFolder;
    QTest::newRow("a folder where the day's file should be") << Obstacle::FolderInPlaceOfDayFile;
    QTest::newRow("full disk") << Obstacle::FullDisk;
}

// Goes through three stages with the same Journal object: three failed entries, one that works,
// then two that fail again. The object has to remember across calls that it has already reported,
// and forget it after a success.
void TestJournal::failureIsReportedOnceUntilItWorksAgain()
{
    QFETCH(Obstacle, obstacle);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString folder = base.filePath(QStringLiteral("journal"));
    Journal journal(folder, clock);
    const QString day = journal.fileFor(now.date());
    // Returns whether the obstacle was really put in place, so that a test never passes merely
    // because nothing stood in the journal's way.
    const auto block = [&] {
        switch (obstacle) {
        case Obstacle::FileInPlaceOfFolder: {
            // Opening for writing creates the file, and the destructor closes it on return. An
            // empty file stays behind under the folder's name.
            QFile file(folder);
            return file.open(QIODevice::WriteOnly);
        }
        case Obstacle::FolderInPlaceOfDayFile:
            return QDir().mkpath(day);
        case Obstacle::FullDisk:
            // Writes to /dev/full fail with "no space left" although opening it succeeds, so this
            // case fails later than the other two, at the write itself.
            return QDir().mkpath(folder) && QFile::link(QStringLiteral("/dev/full"), day);
        }
        return false;
    };
    const auto unblock = [&] {
        if (obstacle == Obstacle::FileInPlaceOfFolder)
            return QFile::remove(folder);
        if (obstacle == Obstacle::FolderInPlaceOfDayFile)
            return QDir(day).removeRecursively();
        // Removes the link, not the device it points to.
        return QFile::remove(day);
    };
    if (obstacle == Obstacle::FullDisk && !QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("this system has no /dev/full");

    QVERIFY(block());
    // Three failures in a row must leave a single report, hence the row count of 1 below.
    for (int entry = 0; entry < 3; ++entry)
        journal.recordEntry(LogKind::Success, QStringLiteral("Hall 1 Success."));
    QCOMPARE(LogModel::instance()->rowCount(), 1);
    // The system's reason follows in the brackets and differs with the obstacle, so the comparison
    // stops at the opening bracket.
    QVERIFY2(
        logMessages().constFirst().startsWith(QStringLiteral("Journal not written: %1 (").arg(day)),
        qPrintable(logMessages().constFirst()));
    QCOMPARE(LogModel::instance()->index(0).data(Qt::BackgroundRole).value<QColor>(),
             logKindBackground(LogKind::Error));

    QVERIFY(unblock());
    journal.recordEntry(LogKind::Info, QStringLiteral("Port COM3 closed."));
    // Exactly one line: the three entries that failed earlier are not kept back and written later.
    QCOMPARE(fileLines(day), QStringList{"2026-12-15 09:05:07 INFO Port COM3 closed."});

    // Once it has worked again, a new failure is news again.
    QVERIFY(QDir(folder).removeRecursively());
    // The folder had to go first, because the day's file now exists and would be in the way of
    // each of the obstacles.
    QVERIFY(block());
    journal.recordEntry(LogKind::Info, QStringLiteral("Port COM3 opened."));
    journal.recordEntry(LogKind::Info, QStringLiteral("Port COM3 closed."));
    QCOMPARE(LogModel::instance()->rowCount(), 2);
}

// Here a report could feed itself: it is added to the log that the journal follows, fails to be
// written too, and must not cause another report.
void TestJournal::failureWhileFollowingTheLogIsReportedOnce()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString blocker = base.filePath(QStringLiteral("journal"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    Journal journal(blocker, clock);
    journal.follow(LogModel::instance());

    // The report is itself a log entry that the journal cannot write either.
    LogModel::instance()->addItem(LogKind::Info, QStringLiteral("Port COM3 opened."));
    LogModel::instance()->addItem(LogKind::Success, QStringLiteral("Hall 1 Success."));
    LogModel::instance()->addItem(LogKind::Info, QStringLiteral("Port COM3 closed."));

    const QStringList messages = logMessages();
    // Three entries plus one report. The place of the report is left open except that it may not
    // come last.
    QCOMPARE(messages.size(), 4);
    QCOMPARE(messages.filter(QStringLiteral("Journal not written")).size(), 1);
    QCOMPARE(messages.constLast(), QStringLiteral("Port COM3 closed."));
}

void TestJournal::fullDiskNeverTearsALine()
{
#ifndef Q_OS_LINUX
    QSKIP("Mounting a small file system is a Linux test");
#else
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString disk = base.filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(disk));
    // The user is checked first, so the mount is not even tried without root. A mount that fails
    // for another reason skips the test as well.
    if (geteuid() != 0 ||
        ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP("Mounting a small file system needs root");
    // Declared after the temporary folder, so it runs before that folder is deleted, also when a
    // failed check returns early. MNT_DETACH lets go of the mount even if a file on it is still
    // open.
    const auto unmount =
        qScopeGuard([&] { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });

    const QString folder = QDir(disk).filePath(QStringLiteral("journal"));
    Journal journal(folder, clock);
    const QString day = journal.fileFor(now.date());
    // The day's file ends 11 bytes before its block is full, so the next
    // entry fits only as far as its date and a blank ("2026-12-15 ").
    constexpr int Block = 4096;
    constexpr int Room = 11;
    {
        QFile file(day);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 - 11 - 1 = 4084 letters and a line break make 4085 bytes, which leaves 11 free in
        // the block.
        const QByteArray first = QByteArray(Block - Room - 1, 'x') + '\n';
        QCOMPARE(file.write(first), first.size());
    }
    // Then the disk is filled up to its last block.
    const QString filler = QDir(disk).filePath(QStringLiteral("filler"));
    {
        QFile file(filler);
        // Without a buffer, each write meets the disk at once, so the loop ends at the first block
        // that does not fit rather than running on into memory.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(Block, 'f');
        while (file.write(block) == block.size()) {
        }
    }

    journal.recordEntry(LogKind::Success, QStringLiteral("Hall 1 Success."));
    QCOMPARE(LogModel::instance()->rowCount(), 1);
    QCOMPARE(logMessages().constFirst(),
             QStringLiteral("Journal not written: %1 (No space left on device)").arg(day));
    // Back to 4085 bytes: the 11 that did fit must not stay behind as half a line.
    QCOMPARE(QFileInfo(day).size(), qint64(Block - Room));

    // Once there is room again, the next entry starts a line of its own.
    QVERIFY(QFile::remove(filler));
    journal.recordEntry(LogKind::Info, QStringLiteral("Port COM3 closed."));
    const QStringList lines = fileLines(day);
    // The long line of letters and the new entry. A leftover "2026-12-15 " would have run together
    // with the new entry and spoilt the last line.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.constLast(), QStringLiteral("2026-12-15 09:05:07 INFO Port COM3 closed."));
#endif
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
