// rateboard-cli runs the panel's own operations on the line: its scan gives
// boards what the panel's gives them, and its sends keep the journal and warn
// of cut rates as the panel does.

#include "tests/support/ProgramRun.h"
#include "data/RateSource.h"
#include "log/JournalChain.h"
#include "tests/support/SimulatedBus.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

ProgramRun runCli(const QString &folder, const QStringList &arguments)
{
    return runProgram(QStringLiteral(RATEBOARD_CLI_PATH),
                      QStringList{QStringLiteral("--config"), folder} + arguments);
}

// Two currencies and, unless given, no boards yet.
void writeMain(const QString &folder, const QString &port, const QString &devices = QString())
{
    // Made here, so writeMain must come before writeBoard, which opens files in this folder and
    // does not create it.
    QDir(folder).mkpath(QStringLiteral("devices"));
    QFile main(QDir(folder).filePath(QStringLiteral("main.ini")));
    QVERIFY(main.open(QIODevice::WriteOnly));
    // Values come in pairs, buy then sell, in the order of the names: 1 and 2 belong to USD, 3 and
    // 4 to EUR. Quotes keep the decimal comma from being read as a list separator. %2 is the place
    // for a [Devices] section; left empty, the folder has no boards listed.
    main.write(QStringLiteral("[StaticSettings]\nport=%1\n\n[Tranmission]\nmaxTries=1\n\n"
                              "[Brightness]\nday=9\nnight=3\n\n"
                              "[names]\n1\\name=USD\n2\\name=EUR\nsize=2\n\n"
                              "[values]\n1\\value=\"41,25\"\n2\\value=\"41,80\"\n"
                              "3\\value=\"44,90\"\n4\\value=\"45,60\"\nsize=4\n\n%2")
                   .arg(port, devices)
                   .toUtf8());
}

// The length is written both as the board's digits and as the field length of both currencies, so
// a test can see later which of the two a scan replaced. Type 1, the default, is a board that
// answers; 0 is the old kind that does not.
void writeBoard(const QString &folder, const QString &name, int address, int length, int type = 1)
{
    QFile file(QDir(folder).filePath(QStringLiteral("devices/%1.ini").arg(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Parameters]\nenabled=true\nname=%1\naddress=%2\nstatus=1\n"
                              "length=%3\ntype=%4\nswap=false\n\n[currencies]\n"
                              "1\\id=0\n1\\length=%3\n2\\id=1\n2\\length=%3\nsize=2\n")
                   .arg(name)
                   .arg(address)
                   .arg(length)
                   .arg(type)
                   .toUtf8());
}

// Gathers the lines of the journal files in the order of their names. Every test works in a fresh
// folder, so the lines are those of its own runs. A folder without a journal gives an empty list.
QStringList journalLines(const QString &folder)
{
    QStringList lines;
    const QDir journal(QDir(folder).filePath(QStringLiteral("journal")));
    for (const QString &name : journal.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(journal.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            lines += QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
    return lines;
}

// The journal lines without their date and time ("2026-12-16 10:21:36 ") and
// digest; the chain has suites of its own.
QStringList withoutStamps(const QStringList &lines)
{
    QStringList texts;
    // splitJournalLine takes the digest off first. The 20 characters cut after that are the 19 of
    // the stamp and the space behind it, so what is left starts with the kind of the line, such as
    // "RATE".
    for (const QString &line : lines)
        texts << splitJournalLine(line).content.mid(20);
    return texts;
}

} // namespace

// The slots share no members: each builds its own bus and folder, and each data row gets new ones,
// so their order does not matter and a saved scan cannot reach another test.
class TestCliOperations : public QObject
{
    Q_OBJECT

private slots:
    void scanSaveThenSendReachesEveryBoard();
    void scanSaveKeepsTheConfiguredBoards_data();
    void scanSaveKeepsTheConfiguredBoards();
    void scanOnANoisyLineSavesNothing();
    void boardCommandsKeepTheJournal_data();
    void boardCommandsKeepTheJournal();
    void cutRatesAreWarnedOf();
    void boardsThatNeverAnswerAreNoConfirmedSuccess();
};

// Starts with no boards listed, so the send can reach the two only through what the scan saved.
void TestCliOperations::scanSaveThenSendReachesEveryBoard()
{
    SimulatedBus bus;
    // A bus entry gives address, kind and digits: "3:static:8" is a board at address 3 that
    // reports 8 digits.
    QVERIFY(bus.start({QStringLiteral("2:static:4"), QStringLiteral("3:static:8")}));
    QTemporaryDir folder;
    writeMain(folder.path(), bus.path);

    const ProgramRun scan = runCli(folder.path(), {QStringLiteral("scan"), QStringLiteral("--save")});
    QVERIFY2(scan.exitCode == 0, qPrintable(scan.out + scan.err));
    const ProgramRun send = runCli(folder.path(), {QStringLiteral("send")});
    QVERIFY2(send.exitCode == 0, qPrintable(send.out + send.err));
    QVERIFY(send.out.contains(QStringLiteral("Display_2 2 Success.")));
    QVERIFY(send.out.contains(QStringLiteral("Display_3 3 Success.")));

    // As after the panel's scan: one currency per name, the board's digits.
    QSettings board(QDir(folder.path()).filePath(QStringLiteral("devices/Display_3.ini")),
                    QSettings::IniFormat);
    QCOMPARE(board.value(QStringLiteral("currencies/size")).toInt(), 2);
    QCOMPARE(board.value(QStringLiteral("Parameters/length")).toInt(), 8);
}

void TestCliOperations::scanSaveKeepsTheConfiguredBoards_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("files");
    // The bus has boards at 1 and 2. Hall is listed at 1, so 2 is new and becomes Display_2;
    // nothing answers for Gone at 7, and a plain save keeps its file all the same.
    QTest::newRow("silent board stays")
        << QStringList{QStringLiteral("--save")}
        << QStringList{QStringLiteral("Display_2.ini"), QStringLiteral("Gone.ini"),
                       QStringLiteral("Hall.ini")};
    QTest::newRow("silent board dropped when asked")
        << QStringList{QStringLiteral("--save"), QStringLiteral("--drop-silent")}
        << QStringList{QStringLiteral("Display_2.ini"), QStringLiteral("Hall.ini")};
}

void TestCliOperations::scanSaveKeepsTheConfiguredBoards()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, files);
    SimulatedBus bus;
    QVERIFY(bus.start({QStringLiteral("1:static:6"), QStringLiteral("2:static:8")}));
    QTemporaryDir folder;
    writeMain(folder.path(), bus.path,
              QStringLiteral("[Devices]\n1\\name=Hall\n2\\name=Gone\nsize=2\n"));
    // Written with 4 digits while the bus reports 6, so the checks below can tell the stored value
    // from the scanned one.
    writeBoard(folder.path(), QStringLiteral("Hall"), 1, 4);
    writeBoard(folder.path(), QStringLiteral("Gone"), 7, 4);

    const ProgramRun scan = runCli(folder.path(), QStringList{QStringLiteral("scan")} + options);
    QVERIFY2(scan.exitCode == 0, qPrintable(scan.out + scan.err));

    const QDir devices(QDir(folder.path()).filePath(QStringLiteral("devices")));
    QCOMPARE(devices.entryList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name), files);
    // The board found where Hall is listed is Hall: its name and currencies
    // stay, its digits are what it reported.
    QSettings hall(devices.filePath(QStringLiteral("Hall.ini")), QSettings::IniFormat);
    QCOMPARE(hall.value(QStringLiteral("Parameters/address")).toInt(), 1);
    QCOMPARE(hall.value(QStringLiteral("Parameters/length")).toInt(), 6);
    QCOMPARE(hall.value(QStringLiteral("currencies/size")).toInt(), 2);
    // The field keeps its 4 digits though the board now has 6: the scan must not undo a layout the
    // folder already had.
    QCOMPARE(hall.value(QStringLiteral("currencies/1/length")).toInt(), 4);
}

void TestCliOperations::scanOnANoisyLineSavesNothing()
{
    SimulatedBus bus;
    QVERIFY(bus.start({QStringLiteral("--noisy-line"), QStringLiteral("1:static:6")}));
    QTemporaryDir folder;
    writeMain(folder.path(), bus.path, QStringLiteral("[Devices]\n1\\name=Hall\nsize=1\n"));
    writeBoard(folder.path(), QStringLiteral("Hall"), 1, 4);
    QFile main(QDir(folder.path()).filePath(QStringLiteral("main.ini")));
    QVERIFY(main.open(QIODevice::ReadOnly));
    // Taken as bytes, so that even a rewrite with the same settings in another layout would fail
    // the test.
    const QByteArray before = main.readAll();
    main.close();

    const ProgramRun scan = runCli(folder.path(), {QStringLiteral("scan"), QStringLiteral("--save")});

    // The README's code for a line that cannot be used.
    QCOMPARE(scan.exitCode, 2);
    QVERIFY2(scan.out.contains(QStringLiteral("Line noise: ")), qPrintable(scan.out));
    QVERIFY(main.open(QIODevice::ReadOnly));
    QCOMPARE(main.readAll(), before);
    QCOMPARE(QDir(QDir(folder.path()).filePath(QStringLiteral("devices")))
                 .entryList({QStringLiteral("*.ini")}, QDir::Files),
             QStringList{QStringLiteral("Hall.ini")});
}

void TestCliOperations::boardCommandsKeepTheJournal_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    // The %1 stays open here: the port's path is known only once the bus runs, and the data
    // function runs before that.
    const QStringList portLines = {QStringLiteral("INFO Port %1 opened."),
                                   QStringLiteral("SUCCESS Hall 1 Success."),
                                   QStringLiteral("INFO Port %1 closed.")};
    // Who set the rates: nobody since the folder was written, so the system
    // user who sent them.
    const QString user = systemUserName();
    // A send journals the rates first, then the port and the board's result, and the BOARD line
    // after the port has closed. The user's name is filled in here, so the %1 that remains is the
    // port. The source is "stored rates" when no set-rate or import came before.
    QTest::newRow("send") << QStringList{QStringLiteral("send")}
                          << (QStringList{QStringLiteral("RATE USD buy 41,25 sell 41,80"),
                                          QStringLiteral("RATE EUR buy 44,90 sell 45,60")} +
                              portLines +
                              QStringList{QStringLiteral(
                                              "BOARD {\"address\":1,\"board\":\"Hall\","
                                              "\"outcome\":\"answered\",\"rates\":[[\"USD\","
                                              "\"41,25\",\"41,80\"],[\"EUR\",\"44,90\",\"45,60\"]],"
                                              "\"source\":\"stored rates\",\"user\":\"%1\"}")
                                              .arg(user)});
    // A mode change gives the port lines and one MODE line, with no RATE or BOARD line, as no
    // rates were sent.
    QTest::newRow("mode night")
        << QStringList{QStringLiteral("mode"), QStringLiteral("night")}
        << (portLines + QStringList{QStringLiteral("MODE {\"mode\":\"night\",\"ok\":true,"
                                                   "\"user\":\"%1\"}")
                                        .arg(user)});
    // Brightness is journaled by the port lines alone, with no line of its own kind.
    QTest::newRow("brightness") << QStringList{QStringLiteral("brightness")} << portLines;
}

void TestCliOperations::boardCommandsKeepTheJournal()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    SimulatedBus bus;
    QVERIFY(bus.start({QStringLiteral("1:static:4")}));
    QTemporaryDir folder;
    writeMain(folder.path(), bus.path, QStringLiteral("[Devices]\n1\\name=Hall\nsize=1\n"));
    writeBoard(folder.path(), QStringLiteral("Hall"), 1, 4);

    const ProgramRun run = runCli(folder.path(), arguments);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));

    // QFETCH gives a local copy, so the lines can be changed here. The check for %1 is needed
    // because arg() on a text without a place marker prints a warning.
    for (QString &line : expected) {
        if (line.contains(QLatin1String("%1")))
            line = line.arg(bus.path);
    }
    // Whole lists are compared, so an extra, missing or misplaced journal line fails too.
    QCOMPARE(withoutStamps(journalLines(folder.path())), expected);
}

void TestCliOperations::cutRatesAreWarnedOf()
{
    SimulatedBus bus;
    QVERIFY(bus.start({QStringLiteral("1:static:4")}));
    QTemporaryDir folder;
    writeMain(folder.path(), bus.path, QStringLiteral("[Devices]\n1\\name=Hall\nsize=1\n"));
    writeBoard(folder.path(), QStringLiteral("Hall"), 1, 4);
    QVERIFY(runCli(folder.path(), {QStringLiteral("set-rate"), QStringLiteral("USD"),
                                   QStringLiteral("141.25"), QStringLiteral("41.80")})
                .exitCode == 0);

    const ProgramRun send = runCli(folder.path(), {QStringLiteral("send")});

    // The board's fields have 4 digits and the decimal comma takes none of them, so "141,2" fills
    // the field and the last 5 is cut. A rate typed with a point is reported with a comma.
    const QString warning = QStringLiteral(
        "Warning: Hall will show USD buy as \"141,2\"; the typed \"141,25\" does not fit its "
        "field.");
    QVERIFY2(send.out.contains(warning), qPrintable(send.out));
    // Exactly one entry, written as an ERROR: the sell rate 41,80 fits its field, and the one cut
    // rate is noted once.
    QVERIFY(journalLines(folder.path()).filter(QStringLiteral("ERROR ") + warning).size() == 1);
}

void TestCliOperations::boardsThatNeverAnswerAreNoConfirmedSuccess()
{
    // No board at address 5: the old kind never answers, so nothing can tell.
    SimulatedBus bus;
    QVERIFY(bus.start({QStringLiteral("1:static:4")}));
    QTemporaryDir folder;
    writeMain(folder.path(), bus.path,
              QStringLiteral("[Devices]\n1\\name=Hall\n2\\name=Old_board\nsize=2\n"));
    writeBoard(folder.path(), QStringLiteral("Hall"), 1, 4);
    writeBoard(folder.path(), QStringLiteral("Old_board"), 5, 5, 0);

    const ProgramRun send = runCli(folder.path(), {QStringLiteral("send")});
    // Nothing failed as far as can be known, so the exit code is 0 and the difference shows in the
    // wording of the journal.
    QCOMPARE(send.exitCode, 0);
    // The log keeps the entry it always had ...
    QVERIFY2(send.out.contains(QStringLiteral("Old_board 5 Success.")), qPrintable(send.out));
    // ... while the journal claims no more than is known.
    const QStringList journal = withoutStamps(journalLines(folder.path()));
    QVERIFY2(journal.contains(QStringLiteral("SUCCESS Hall 1 Success.")),
             qPrintable(journal.join(u'\n')));
    QVERIFY2(journal.contains(QStringLiteral("SENT Old_board 5 sent, no answer expected.")),
             qPrintable(journal.join(u'\n')));
    // filter() finds the text anywhere in a line, so a SUCCESS entry for this board fails the test
    // whatever follows its name.
    QVERIFY2(journal.filter(QStringLiteral("SUCCESS Old_board")).isEmpty(),
             qPrintable(journal.join(u'\n')));
    // The send held the folder's lock, so what the boards took is noted.
    QSettings main(QDir(folder.path()).filePath(QStringLiteral("main.ini")), QSettings::IniFormat);
    QCOMPARE(main.value(QStringLiteral("Sent/rates/1/buy")).toString(), QStringLiteral("41,25"));
    QVERIFY(main.value(QStringLiteral("Sent/time")).toDateTime().isValid());
}

QTEST_GUILESS_MAIN(TestCliOperations)
#include "tst_clioperations.moc"
