// The journal as an auditor and a head office read it through rateboard-cli:
// what each board showed at a moment, an export for a spreadsheet, and the
// check that no line was changed.

#include "cli/ExitCode.h"
#include "data/RateSource.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SimulatedBus.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Bound for a loaded machine; the clock moves on within a second.
constexpr int ClockBoundMs = 5000;

// Puts --config and the test folder ahead of the subcommand. Runs are separate processes, so one
// run leaves the next only what it wrote to disk.
ProgramRun runCli(const QString &folder, const QStringList &arguments)
{
    return runProgram(QStringLiteral(RATEBOARD_CLI_PATH),
                      QStringList{QStringLiteral("--config"), folder} + arguments);
}

// The devices folder must exist already, since opening a QFile for writing creates no folders;
// initTestCase makes it first. Type 1 gives a board that answers, type 0 one that never does.
void writeBoard(const QString &folder, const QString &name, int address, int type)
{
    QFile file(QDir(folder).filePath(QStringLiteral("devices/%1.ini").arg(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Parameters]\nenabled=true\nname=%1\naddress=%2\nstatus=1\n"
                              "length=8\ntype=%3\nswap=false\n\n[currencies]\n"
                              "1\\id=0\n1\\length=4\nsize=1\n")
                   .arg(name)
                   .arg(address)
                   .arg(type)
                   .toUtf8());
}

QString journalFile(const QString &folder)
{
    const QDir journal(QDir(folder).filePath(QStringLiteral("journal")));
    const QStringList days = journal.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    return days.isEmpty() ? QString() : journal.filePath(days.last());
}

// The stamp of the last BOARD line.
QDateTime lastSend(const QString &folder)
{
    // With no journal the path is empty and the open fails, so the caller gets an invalid time;
    // initTestCase checks for that after the first send.
    QFile file(journalFile(folder));
    if (!file.open(QIODevice::ReadOnly))
        return QDateTime();
    const QStringList boards =
        QString::fromUtf8(file.readAll()).split(u'\n').filter(QStringLiteral(" BOARD "));
    // A stamp such as "2026-12-16 10:21:36" is 19 characters long, and "hh" counts 0 to 23 because
    // the format has no AM/PM part.
    return boards.isEmpty() ? QDateTime()
                            : QDateTime::fromString(boards.last().left(19),
                                                    QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString stamp(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

// The slots share one bus, one folder and one journal, built once by initTestCase with two sends
// in it. Later slots must leave that journal as it is, since the exact row and file counts depend
// on it; the edit in the verify test is made on a copy.
class TestCliJournal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void atTellsWhatEachBoardShowed();
    void exportGivesOneRowPerBoardAndCurrency();
    void verifyPassesTheJournalAndFindsAnEdit();
    void badArgumentsAreRefused_data();
    void badArgumentsAreRefused();

private:
    SimulatedBus bus;
    QTemporaryDir folder;
    QDateTime first;
    QDateTime second;
};

// Leaves two sends with different rates and different stamps, so that the tests can ask about
// moments before the first, between the two and at the second. Both sends end with BoardFailed
// because nothing answers at Gone's address 2.
void TestCliJournal::initTestCase()
{
    // Hall answers; Gone is listed but not on the line; Old is of the kind
    // that never answers.
    QVERIFY(bus.start({QStringLiteral("1:static:8")}));
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("devices")));
    QFile main(QDir(folder.path()).filePath(QStringLiteral("main.ini")));
    QVERIFY(main.open(QIODevice::WriteOnly));
    // The two values are the buy and sell rate of USD. They are quoted because QSettings reads a
    // bare comma in an INI value as a list separator.
    main.write(QStringLiteral("[StaticSettings]\nport=%1\n\n[Tranmission]\nmaxTries=1\n\n"
                              "[names]\n1\\name=USD\nsize=1\n\n"
                              "[values]\n1\\value=\"41,25\"\n2\\value=\"41,80\"\nsize=2\n\n"
                              "[Devices]\n1\\name=Hall\n2\\name=Gone\n3\\name=Old\nsize=3\n")
                   .arg(bus.path)
                   .toUtf8());
    main.close();
    writeBoard(folder.path(), QStringLiteral("Hall"), 1, 1);
    writeBoard(folder.path(), QStringLiteral("Gone"), 2, 1);
    writeBoard(folder.path(), QStringLiteral("Old"), 5, 0);

    QCOMPARE(runCli(folder.path(), {QStringLiteral("set-rate"), QStringLiteral("USD"),
                                    QStringLiteral("41,30"), QStringLiteral("41,85")})
                 .exitCode,
             0);
    QCOMPARE(runCli(folder.path(), {QStringLiteral("send")}).exitCode, int(ExitCode::BoardFailed));
    // Read before the second send, because lastSend finds the latest BOARD line.
    first = lastSend(folder.path());
    QVERIFY(first.isValid());
    // The second send must carry a later stamp than the first.
    QVERIFY(QTest::qWaitFor([this] { return QDateTime::currentDateTime() >= first.addSecs(1); },
                            ClockBoundMs));
    // The path becomes part of the journal's source text, so atTellsWhatEachBoardShowed has to
    // build the same path again.
    const QString rates = folder.filePath(QStringLiteral("today.csv"));
    QFile file(rates);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("USD;42,00;42,50\n");
    file.close();
    QCOMPARE(runCli(folder.path(), {QStringLiteral("import"), rates}).exitCode, 0);
    QCOMPARE(runCli(folder.path(), {QStringLiteral("send")}).exitCode, int(ExitCode::BoardFailed));
    second = lastSend(folder.path());
    QVERIFY(second > first);
}

void TestCliJournal::atTellsWhatEachBoardShowed()
{
    const QString user = systemUserName().isEmpty() ? QStringLiteral("unknown") : systemUserName();
    const QString importOf = QStringLiteral("import of ") + folder.filePath(QStringLiteral("today.csv"));

    // Stamps are whole seconds, so one second before the second send is never earlier than the
    // first. With sends at 10:00:00 and 10:00:01 this asks for 10:00:00, and the first send must
    // already count.
    ProgramRun run = runCli(folder.path(), {QStringLiteral("journal"), QStringLiteral("at"),
                                            stamp(second.addSecs(-1))});
    QCOMPARE(run.exitCode, 0);
    // The full list is compared, which also fixes the order of the boards as that of [Devices].
    // Hall's time is taken from the last BOARD line, so the lines of one send must share a stamp.
    QCOMPARE(run.out.split(u'\n', Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("Hall (address 1): since %1, set-rate by %2, answered: "
                                         "USD 41,30 / 41,85")
                              .arg(stamp(first), user),
                          QStringLiteral("Gone (address 2): no rates taken before %1")
                              .arg(stamp(second.addSecs(-1))),
                          QStringLiteral("Old (address 5): since %1, set-rate by %2, sent, no "
                                         "answer expected: USD 41,30 / 41,85")
                              .arg(stamp(first), user)}));

    run = runCli(folder.path(), {QStringLiteral("journal"), QStringLiteral("at"), stamp(second)});
    QVERIFY2(run.out.contains(QStringLiteral("Hall (address 1): since %1, %2 by %3, answered: USD "
                                             "42,00 / 42,50")
                                  .arg(stamp(second), importOf, user)),
             qPrintable(run.out));

    // Before the first send nothing was shown; minutes are enough.
    run = runCli(folder.path(), {QStringLiteral("journal"), QStringLiteral("at"),
                                 first.addSecs(-60).toString(QStringLiteral("yyyy-MM-dd HH:mm"))});
    QCOMPARE(run.out.count(QLatin1String("no rates taken before")), 3);
}

void TestCliJournal::exportGivesOneRowPerBoardAndCurrency()
{
    const QString day = first.date().toString(Qt::ISODate);
    // The same day at both ends must give that day's rows, so the range includes its last day.
    const ProgramRun run = runCli(folder.path(), {QStringLiteral("journal"), QStringLiteral("export"),
                                                  QStringLiteral("--from"), day,
                                                  QStringLiteral("--to"), day});
    QCOMPARE(run.exitCode, 0);
    const QStringList rows = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.first(), QStringLiteral("time,board,address,currency,buy,sell,source,user,outcome"));
    // One heading and six rows: two sends to three boards with one currency.
    QCOMPARE(rows.size(), 1 + 6);
    // The rates are quoted because their decimal comma would split the CSV field; the same holds
    // for the outcome of Old.
    QCOMPARE(rows.at(1), QStringLiteral("%1,Hall,1,USD,\"41,30\",\"41,85\",set-rate,%2,answered")
                             .arg(stamp(first), systemUserName()));
    // A failed send has its row here, although "journal at" reports no rates for Gone.
    QCOMPARE(rows.at(2), QStringLiteral("%1,Gone,2,USD,\"41,30\",\"41,85\",set-rate,%2,failed")
                             .arg(stamp(first), systemUserName()));
    QCOMPARE(rows.at(3), QStringLiteral("%1,Old,5,USD,\"41,30\",\"41,85\",set-rate,%2,"
                                        "\"sent, no answer expected\"")
                             .arg(stamp(first), systemUserName()));
    // A day with no journal gives the heading alone.
    const ProgramRun empty = runCli(folder.path(), {QStringLiteral("journal"), QStringLiteral("export"),
                                                    QStringLiteral("--from"), QStringLiteral("2001-01-01"),
                                                    QStringLiteral("--to"), QStringLiteral("2001-01-02")});
    QCOMPARE(empty.out.split(u'\n', Qt::SkipEmptyParts).size(), 1);
}

void TestCliJournal::verifyPassesTheJournalAndFindsAnEdit()
{
    ProgramRun run = runCli(folder.path(), {QStringLiteral("journal"), QStringLiteral("verify")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.startsWith(QLatin1String("The journal is whole: 1 files, ")), qPrintable(run.out));

    // A copy for an auditor is checked with --config, as anywhere else.
    QTemporaryDir copy;
    // The copy holds nothing but the journal folder, so the check must work without main.ini or
    // board files.
    QVERIFY(QDir(copy.path()).mkpath(QStringLiteral("journal")));
    const QString copied = QDir(copy.path()).filePath(QStringLiteral("journal/") +
                                                      QFileInfo(journalFile(folder.path())).fileName());
    QVERIFY(QFile::copy(journalFile(folder.path()), copied));
    QFile file(copied);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Empty parts are kept, so that an index in the list matches its line in the file and the join
    // below gives back the other lines unchanged.
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    file.close();
    // indexOf matches the expression against the whole line, hence the ".*" at both ends.
    const qsizetype edited = lines.indexOf(QRegularExpression(QStringLiteral(".* BOARD .*42,00.*")));
    // Fails both for -1, no match, and for 0; the lines of the first send must stand before it.
    QVERIFY(edited > 0);
    // One digit of the amount changes while the digest of the line stays, so the two no longer
    // agree.
    lines[edited].replace(QStringLiteral("42,00"), QStringLiteral("40,00"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join(u'\n').toUtf8());
    file.close();
    run = runCli(copy.path(), {QStringLiteral("journal"), QStringLiteral("verify")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(QStringLiteral("%1, line %2").arg(copied).arg(edited + 1)),
             qPrintable(run.err));
}

void TestCliJournal::badArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("no subcommand") << QStringList{QStringLiteral("journal")};
    QTest::newRow("unknown subcommand") << QStringList{QStringLiteral("journal"), QStringLiteral("show")};
    QTest::newRow("at without a moment") << QStringList{QStringLiteral("journal"), QStringLiteral("at")};
    // A moment needs a time of day as well; atTellsWhatEachBoardShowed shows that hours and
    // minutes are enough.
    QTest::newRow("at a day only") << QStringList{QStringLiteral("journal"), QStringLiteral("at"),
                                                  QStringLiteral("2027-01-02")};
    QTest::newRow("from not a day") << QStringList{QStringLiteral("journal"), QStringLiteral("verify"),
                                                   QStringLiteral("--from"), QStringLiteral("yesterday")};
    QTest::newRow("to with verify") << QStringList{QStringLiteral("journal"), QStringLiteral("verify"),
                                                   QStringLiteral("--to"), QStringLiteral("2027-01-02")};
    QTest::newRow("to elsewhere") << QStringList{QStringLiteral("rates"), QStringLiteral("--to"),
                                                 QStringLiteral("2027-01-02")};
}

void TestCliJournal::badArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    const ProgramRun run = runCli(folder.path(), arguments);
    QCOMPARE(run.exitCode, int(ExitCode::BadUsage));
    QVERIFY(!run.err.isEmpty());
}

// The guiless main creates a QCoreApplication, which is enough for the event handling in qWaitFor,
// so the suite needs no display.
QTEST_GUILESS_MAIN(TestCliJournal)
#include "tst_clijournal.moc"
