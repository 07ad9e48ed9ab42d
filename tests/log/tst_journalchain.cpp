/*
 * Checks that each journal line is bound by its digest to the line before it, across files,
 * restarts and writers. A fixed journal of three days is written through Journal itself, then read
 * raw, altered in one place and written back, after which verifyJournal has to name the file and
 * line where the chain breaks. The line numbers expected by the tests depend on the exact order of
 * entries in that journal. Old lines without digests and the reading back of board records are
 * tested on data of their own.
 */
#include "log/Journal.h"
#include "log/JournalChain.h"
#include "log/JournalReader.h"
#include "log/JournalRecords.h"
#include "log/LogModel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Keeps the digests on the lines, since the tests compare them and put altered lines back. An
// unreadable file gives an empty list.
QStringList rawLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// Replaces the whole file and ends it with a line break, as a line appended later would otherwise
// join the last one. A short write counts as failure.
bool writeLines(const QString &path, const QStringList &lines)
{
    QFile file(path);
    const QByteArray text = (lines.join(u'\n') + u'\n').toUtf8();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

} // namespace

// The journal's chain of digests: whole across days, restarts and two
// writers, and broken by any line edited, inserted or removed.
class TestJournalChain : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void digestsFollowTheDocumentedRule();
    void aJournalWrittenByTurnsIsWhole();
    void tamperingIsFoundAndNamed_data();
    void tamperingIsFoundAndNamed();
    void journalsOfEarlierVersionsAreNotBroken();
    void verifyFromADayTakesTheChainAsItStands();
    void boardRecordsReadBack();

private:
    // Three days, a restart and a second writer (a script beside the panel).
    void writeJournal();
    // The number is the last digit of a date from the 10th to the 19th, so it must be a single
    // digit: 5 gives 2026-12-15.log.
    QString day(int number) const
    {
        return folder->filePath(QStringLiteral("journal/2026-12-1%1.log").arg(number));
    }

    // Owned through a pointer so that it can be replaced for each test; the old folder is deleted
    // from disk when that happens.
    std::unique_ptr<QTemporaryDir> folder;
    QDateTime now;
};

// Creates the temporary folder alone. A test that needs the three days has to call writeJournal
// itself, and one that needs older files can lay them down first.
void TestJournalChain::init()
{
    LogModel::instance()->clear();
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

// Leaves five lines on the 15th, two on the 16th and one on the 17th. Adding or moving an entry
// here shifts the counts and the broken line numbers that other tests expect.
void TestJournalChain::writeJournal()
{
    const QString path = folder->filePath(QStringLiteral("journal"));
    const JournalClock clock = [this] { return now; };
    now = QDateTime(QDate(2026, 12, 15), QTime(9, 0, 0));
    {
        Journal panel(path, clock);
        panel.recordRate(QStringLiteral("USD"), QStringLiteral("41,25"), QStringLiteral("41,80"));
        panel.recordEntry(LogKind::Success, QStringLiteral("Hall 1 Success."));
        now = now.addSecs(60);
        Journal script(path, clock);
        script.recordEntry(LogKind::Info, QStringLiteral("Port COM3 opened."));
        panel.recordEntry(LogKind::Info, QStringLiteral("Port COM3 closed."));
        script.recordEntry(LogKind::Error, QStringLiteral("Hall 1 Failed. Try 1."));
    }
    // The next day, after a restart.
    now = QDateTime(QDate(2026, 12, 16), QTime(8, 0, 0));
    // This object also writes the 17th, so the chain crosses one midnight with a restart and one
    // without.
    Journal restarted(path, clock);
    restarted.recordRate(QStringLiteral("USD"), QStringLiteral("41,30"), QStringLiteral("41,85"));
    restarted.recordEntry(LogKind::Success, QStringLiteral("Hall 1 Success."));
    now = QDateTime(QDate(2026, 12, 17), QTime(8, 0, 0));
    restarted.recordEntry(LogKind::Info, QStringLiteral("Programm Started"));
}

void TestJournalChain::digestsFollowTheDocumentedRule()
{
    // SHA-256 of "0" * 64 + "\n" + the text, as the README tells an auditor
    // to check it with sha256sum.
    const QString first = QStringLiteral("2026-12-15 09:00:00 INFO Programm Started");
    // A fixed value rather than one computed here, so a change to the rule is noticed even if
    // writer and checker change together.
    QCOMPARE(journalDigest(journalGenesisDigest(), first),
             QStringLiteral("67b70bb93229707e7e11cd550297df55e96ff2f852ae3b53d79c4f1a00480287"));
    const QString line = chainedJournalLine(first, journalGenesisDigest());
    QCOMPARE(splitJournalLine(line).content, first);
    QCOMPARE(splitJournalLine(line).digest, journalDigest(journalGenesisDigest(), first));
    // A line that merely ends in something like a digest is an old line.
    QVERIFY(!splitJournalLine(QStringLiteral("x #") + QString(64, u'G')).hasDigest());
    // A line with no digest at all has to be told apart too, or journals with old lines could not
    // be accepted.
    QVERIFY(!splitJournalLine(first).hasDigest());
}

void TestJournalChain::aJournalWrittenByTurnsIsWhole()
{
    writeJournal();
    const JournalVerdict verdict = verifyJournal(folder->filePath(QStringLiteral("journal")));
    QVERIFY2(verdict.ok(), qPrintable(verdict.problem + u' ' + verdict.brokenFile + u' ' +
                                      QString::number(verdict.brokenLine)));
    QCOMPARE(verdict.files, 3);
    // 5 + 2 + 1 lines over the three files.
    QCOMPARE(verdict.lines, 8);
    QCOMPARE(verdict.withoutDigests, QStringList());
    // The digest of the journal's very last line, on the 17th, stands for everything before it.
    QCOMPARE(verdict.lastDigest, splitJournalLine(rawLines(day(7)).last()).digest);
    // The first line of a day chains from the last line of the day before.
    QCOMPARE(splitJournalLine(rawLines(day(6)).first()).digest,
             journalDigest(splitJournalLine(rawLines(day(5)).last()).digest,
                           splitJournalLine(rawLines(day(6)).first()).content));
}

// The file column is the day's last digit and brokenLine counts from 1, in the file as it stands
// after the change.
void TestJournalChain::tamperingIsFoundAndNamed_data()
{
    QTest::addColumn<int>("file");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("brokenLine");
    QTest::newRow("a rate edited") << 5 << "edit" << 1;
    QTest::newRow("a line removed") << 5 << "remove" << 3;
    QTest::newRow("a line inserted") << 5 << "insert" << 4;
    // The 16th has two chained lines, so the added one is the third. Once a chain has begun, a
    // line without a digest breaks it.
    QTest::newRow("a line without digest added") << 6 << "append" << 3;
    // The second line moves up to first place, where it is held against the last digest of the
    // 15th and does not fit.
    QTest::newRow("the first line of a day removed") << 6 << "removeFirst" << 1;
    QTest::newRow("digest and text both edited") << 5 << "rechain" << 2;
}

void TestJournalChain::tamperingIsFoundAndNamed()
{
    QFETCH(int, file);
    QFETCH(QString, change);
    QFETCH(int, brokenLine);
    writeJournal();
    QStringList lines = rawLines(day(file));
    if (change == QLatin1String("edit"))
        lines[0].replace(QStringLiteral("41,25"), QStringLiteral("41,52"));
    else if (change == QLatin1String("remove"))
        lines.removeAt(2);
    else if (change == QLatin1String("insert"))
        lines.insert(3, lines.at(1));
    else if (change == QLatin1String("append"))
        lines.append(QStringLiteral("2026-12-16 09:00:00 RATE USD buy 1 sell 2"));
    else if (change == QLatin1String("removeFirst"))
        lines.removeFirst();
    else {
        // Whoever edits the text and writes a fitting digest for it still
        // breaks the next line, which chains from the old digest.
        const JournalLineParts parts = splitJournalLine(lines.at(0));
        // The parts are const, and replace changes a string in place, so a copy is edited.
        const QString edited = QString(parts.content).replace(QStringLiteral("41,25"), QStringLiteral("4"));
        lines[0] = chainedJournalLine(edited, journalGenesisDigest());
    }
    QVERIFY(writeLines(day(file), lines));
    const JournalVerdict verdict = verifyJournal(folder->filePath(QStringLiteral("journal")));
    QVERIFY(!verdict.ok());
    QCOMPARE(verdict.brokenFile, day(file));
    QCOMPARE(verdict.brokenLine, brokenLine);
}

void TestJournalChain::journalsOfEarlierVersionsAreNotBroken()
{
    QVERIFY(QDir().mkpath(folder->filePath(QStringLiteral("journal"))));
    QVERIFY(writeLines(day(3), {QStringLiteral("2026-12-13 09:00:00 INFO Programm Started"),
                                QStringLiteral("2026-12-13 09:00:05 RATE USD buy 41 sell 42")}));
    // The day of the update: old lines first, then the chain.
    QVERIFY(writeLines(day(4), {QStringLiteral("2026-12-14 09:00:00 INFO Programm Started")}));
    now = QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0));
    Journal journal(folder->filePath(QStringLiteral("journal")), [this] { return now; });
    journal.recordEntry(LogKind::Info, QStringLiteral("Port COM3 opened."));
    const JournalVerdict verdict = verifyJournal(folder->filePath(QStringLiteral("journal")));
    QVERIFY2(verdict.ok(), qPrintable(verdict.problem));
    // The 14th is not listed, as it holds one chained line besides its old one. The count below is
    // 2 + 1 + 1 = 4.
    QCOMPARE(verdict.withoutDigests, QStringList{day(3)});
    QCOMPARE(verdict.lines, 4);
}

void TestJournalChain::verifyFromADayTakesTheChainAsItStands()
{
    writeJournal();
    QStringList first = rawLines(day(5));
    first[0].replace(QStringLiteral("41,25"), QStringLiteral("41,52"));
    QVERIFY(writeLines(day(5), first));
    const QString journal = folder->filePath(QStringLiteral("journal"));
    QVERIFY(!verifyJournal(journal).ok());
    const JournalVerdict fromTheSixteenth = verifyJournal(journal, QDate(2026, 12, 16));
    QVERIFY2(fromTheSixteenth.ok(), qPrintable(fromTheSixteenth.problem));
    QCOMPARE(fromTheSixteenth.files, 2);
}

void TestJournalChain::boardRecordsReadBack()
{
    // The values hold quotes, commas, a semicolon and Cyrillic letters, which would come back
    // changed if the text were cut at such marks or lost its encoding.
    JournalBoardRecord record;
    record.board = QStringLiteral("Hall \"left\", upstairs");
    record.address = 31;
    record.outcome = BoardOutcomeText::NoAnswerExpected;
    record.source = QStringLiteral("import of rates; today.csv");
    record.user = QStringLiteral("анна");
    record.rates = {{QStringLiteral("USD"), QStringLiteral("41,25"), QStringLiteral("41,80")},
                    {QStringLiteral("EUR"), QString(), QString()}};
    const QString line =
        journalLine(QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)), BoardRecordTag,
                    boardRecordText(record));
    const std::optional<JournalBoardRecord> back = readBoardRecord(line);
    // Has to come before the lines below, which look inside the optional and may not do so when it
    // is empty.
    QVERIFY(back);
    QCOMPARE(back->when, QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7)));
    QCOMPARE(back->board, record.board);
    QCOMPARE(back->address, 31);
    QCOMPARE(back->outcome, QStringLiteral("sent, no answer expected"));
    QCOMPARE(back->source, record.source);
    QCOMPARE(back->user, record.user);
    // The EUR entry has neither a buying nor a selling rate and must still be kept.
    QCOMPARE(back->rates.size(), 2);
    QCOMPARE(back->rates.at(0).sell, QStringLiteral("41,80"));
    // A board from which no answer is expected counts as having taken the rates.
    QVERIFY(back->tookRates());
    // In turn: JSON cut short, another kind of line, a rate with nothing but its name, and a line
    // that does not begin with a time. Each must give no record at all rather than a half-filled
    // one.
    for (const char *broken :
         {"2026-12-15 09:05:07 BOARD {\"board\":\"Hall\"", "2026-12-15 09:05:07 RATE USD",
          "2026-12-15 09:05:07 BOARD {\"board\":\"Hall\",\"rates\":[[\"USD\"]],"
          "\"outcome\":\"answered\",\"address\":1}",
          "yesterday BOARD {}"})
        QVERIFY2(!readBoardRecord(QString::fromUtf8(broken)), broken);
}

QTEST_GUILESS_MAIN(TestJournalChain)
#include "tst_journalchain.moc"
