/*
 * Runs the program's import command on rates given through a pipe or a file and checks its exit
 * code, its message and the rates left in main.ini. Before each data row init stores known prices
 * for USD and EUR and blanks for GBP, and the guard tests measure the new rates against those. The
 * blanking test needs two runs in order, because the second is judged by a price the first has
 * overwritten. Refusals are checked to leave the stored rates as they were. The remaining tests
 * cover where --force is allowed and how much input is read.
 */
#include "cli/ExitCode.h"
#include "tests/support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The program reads `input` from a pipe.
ProgramRun runCli(const QStringList &arguments, const QByteArray &input = QByteArray())
{
    return runProgram(QStringLiteral(RATEBOARD_CLI_PATH), arguments, input);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// import against the rates already stored: the rate guard and the bound of
// its input.
class TestCliImport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void rateGuard_data();
    void rateGuard();
    void ratesMainIniNeverHeldPass();
    void blankedRateKeepsItsPrice_data();
    void blankedRateKeepsItsPrice();
    void forceBelongsToImportAndPublish();
    void inputIsBounded_data();
    void inputIsBounded();

private:
    QString mainIni() const { return QDir(folder->path()).filePath(QStringLiteral("main.ini")); }

    std::unique_ptr<QTemporaryDir> folder;
};

// Currency n has its buy rate at value 2n-1 and its sell rate at 2n, so values/4 is the sell rate
// of EUR that rateGuard reads back. The prices are quoted because QSettings would take a bare
// comma as a list separator. GBP is named but blank, which gives a currency with no price to move
// from.
void TestCliImport::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QFile main(mainIni());
    QVERIFY(main.open(QIODevice::WriteOnly));
    main.write("[names]\n1\\name=USD\n2\\name=EUR\n3\\name=GBP\nsize=3\n\n"
               "[values]\n1\\value=\"41,25\"\n2\\value=\"41,80\"\n3\\value=\"44,90\"\n"
               "4\\value=\"45,60\"\n5\\value=\n6\\value=\nsize=6\n");
}

void TestCliImport::rateGuard_data()
{
    // The literals of the input column are wrapped in QByteArray because Qt Test stores a plain
    // string literal as a QString, which would not match the column's type.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("guard");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    // What values/4/value holds after the run, refused or not. Digits are kept as given with a
    // decimal comma: 41.04 is stored as 41,04 and 50 as 50.
    QTest::addColumn<QString>("eurSell");

    // The download breaks off inside 45.60 and still reads as a valid rate of 4, a fall of about
    // 91,2 %. That is why a share of 95 lets the same input through further down.
    const QByteArray truncated = "USD,41.25,41.80\nEUR,44.90,4";
    QTest::newRow("truncated download")
        << truncated << "" << false << 3
        << "standard input, line 2: the sell rate of EUR moves from 45,60 to 4, more than 10 %"
        << "45,60";
    QTest::newRow("slipped digit in a buy rate")
        << QByteArray("currency,buy,sell\nUSD,4.125,41.80\n") << "" << false << 3
        << "standard input, line 2: the buy rate of USD moves from 41,25 to 4,125"
        << "45,60";
    // 50,20 / 45,60 is about 1,1009, just over the default of 10 %; the 50 of the next row is
    // about 1,0965.
    QTest::newRow("10.1 % is more than the default")
        << QByteArray("EUR,44.90,50.20\n") << "" << false << 3 << "from 45,60 to 50,20"
        << "45,60";
    QTest::newRow("9.6 % passes") << QByteArray("EUR,44.90,50\n") << "" << false << 0 << ""
                                  << "50";
    QTest::newRow("--force stores it") << truncated << "" << true << 0 << ""
                                       << "4";
    QTest::newRow("a wider share set in main.ini") << truncated << "95" << false << 0 << ""
                                                   << "4";
    // 47 is about 3,1 % above 45,60: within the default but over the 2 % set here.
    QTest::newRow("a narrower share set in main.ini")
        << QByteArray("EUR,44.90,47\n") << "2" << false << 3 << "more than 2 %"
        << "45,60";
    QTest::newRow("0 turns the guard off") << truncated << "0" << false << 0 << ""
                                           << "4";
    QTest::newRow("a zero over a price") << QByteArray("EUR;0;0\n") << "" << false << 3
                                         << "the buy rate of EUR moves from 44,90 to 0, more "
                                            "than 10 %"
                                         << "45,60";
    QTest::newRow("a blank over a price") << QByteArray("EUR,44.90,\n") << "" << false << 3
                                          << "the sell rate of EUR moves from 45,60 to , more "
                                             "than 10 %"
                                          << "45,60";
    // 45,60 less its tenth, 4,56, is 41,04. A change equal to the share passes, and the check must
    // not be tipped over by a binary rounding error.
    QTest::newRow("exactly ten percent in decimal")
        << QByteArray("EUR,44.90,41.04\n") << "" << false << 0 << ""
        << "41,04";
    QTest::newRow("a currency without a stored rate passes")
        << QByteArray("GBP,1,2\n") << "" << false << 0 << ""
        << "45,60";
}

void TestCliImport::rateGuard()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, guard);
    QFETCH(bool, force);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QFETCH(QString, eurSell);

    // An empty guard column leaves the key out, so the default applies. The braces matter:
    // QSettings writes the file when it is destroyed, which has to happen before the copy below is
    // read and the program starts.
    if (!guard.isEmpty()) {
        QSettings main(mainIni(), QSettings::IniFormat);
        main.setValue(QStringLiteral("RateGuard/maxChangePercent"), guard);
    }
    const QByteArray before = contentsOf(mainIni());
    QStringList arguments{"--config", folder->path(), "import", "-"};
    if (force)
        arguments.insert(2, QStringLiteral("--force"));
    const ProgramRun run = runCli(arguments, input);
    QCOMPARE(run.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(run.err, QString());
    } else {
        QVERIFY2(run.err.contains(error), qPrintable(run.err));
        QVERIFY2(run.err.contains(QLatin1String("nothing was stored")) &&
                     run.err.contains(QLatin1String("--force")),
                 qPrintable(run.err));
        // Even the valid USD line before a refused EUR line must not have been stored: an import
        // is taken whole or not at all.
        QCOMPARE(contentsOf(mainIni()), before);
    }
    QSettings main(mainIni(), QSettings::IniFormat);
    QCOMPARE(main.value(QStringLiteral("values/4/value")).toString(), eurSell);
}

void TestCliImport::blankedRateKeepsItsPrice_data()
{
    QTest::addColumn<QStringList>("blanking");
    QTest::addColumn<QByteArray>("blankingInput");
    QTest::addColumn<QByteArray>("next");
    QTest::addColumn<int>("exitCode");
    // What the blanking stored, and a refusal leaves.
    QTest::addColumn<QString>("blankedBuy");

    const QStringList forced{"import", "--force", "-"};
    QTest::newRow("a forced zero, then ten times the price")
        << forced << QByteArray("USD;0;0\n") << QByteArray("USD;412,5;418\n") << 3 << "0";
    QTest::newRow("a forced blank, then ten times the price")
        << forced << QByteArray("USD;;\n") << QByteArray("USD;412,5;418\n") << 3 << "";
    // Here set-rate does the blanking; it takes a zero without --force and reads no input.
    QTest::newRow("set-rate to zero, then ten times the price")
        << QStringList{"set-rate", "USD", "0", "0"} << QByteArray() << QByteArray("USD;412,5;418\n")
        << 3 << "0";
    // The one row that passes: 41,30 is about 0,1 % from the 41,25 held before the zero. Its last
    // column is therefore the new rate, not what the blanking left.
    QTest::newRow("a forced zero, then back near the price")
        << forced << QByteArray("USD;0;0\n") << QByteArray("USD;41,30;41,85\n") << 0 << "41,30";
}

// A rate stored as 0 or blank on the way is no step around the guard: the
// next rate is still judged against the price before it.
void TestCliImport::blankedRateKeepsItsPrice()
{
    QFETCH(QStringList, blanking);
    QFETCH(QByteArray, blankingInput);
    QFETCH(QByteArray, next);
    QFETCH(int, exitCode);
    QFETCH(QString, blankedBuy);

    // The blanking has to succeed first, or the second run would merely be compared with the rates
    // from init.
    const ProgramRun blanked =
        runCli(QStringList{"--config", folder->path()} + blanking, blankingInput);
    QCOMPARE(blanked.exitCode, int(ExitCode::Success));
    const ProgramRun run = runCli({"--config", folder->path(), "import", "-"}, next);
    QCOMPARE(run.exitCode, exitCode);
    QSettings main(mainIni(), QSettings::IniFormat);
    if (exitCode == 0) {
        QCOMPARE(main.value(QStringLiteral("values/1/value")).toString(), blankedBuy);
        return;
    }
    // 41,25 is no longer among the stored values at this point, so the message shows that the
    // program remembered it from before the blanking.
    QVERIFY2(run.err.contains(QLatin1String("the buy rate of USD moves from 41,25 to 412,5")),
             qPrintable(run.err));
    QVERIFY2(run.err.contains(QLatin1String("the sell rate of USD moves from 41,80 to 418")),
             qPrintable(run.err));
    QCOMPARE(main.value(QStringLiteral("values/1/value")).toString(), blankedBuy);
}

// A folder whose main.ini holds no rates shows placeholders (0, 1, 2...) in
// the list; they are no prices to move from.
void TestCliImport::ratesMainIniNeverHeldPass()
{
    // Replaces the file from init with one that has names but no [values] section.
    QFile main(mainIni());
    QVERIFY(main.open(QIODevice::WriteOnly | QIODevice::Truncate));
    main.write("[names]\n1\\name=USD\n2\\name=EUR\nsize=2\n");
    // Closed by hand because the object outlives the run below; the program would otherwise find
    // text still sitting in the buffer.
    main.close();

    const ProgramRun run =
        runCli({"--config", folder->path(), "import", "-"}, "USD,41.25,41.80\nEUR,44.90,45.60\n");
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, int(ExitCode::Success));
    QSettings stored(mainIni(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("values/4/value")).toString(), QStringLiteral("45,60"));
}

void TestCliImport::forceBelongsToImportAndPublish()
{
    // The option is known to the program but not to this command, so it is a usage error and not
    // silently ignored.
    const ProgramRun run = runCli({"--config", folder->path(), "--force", "set-rate", "EUR", "1", "2"});
    QCOMPARE(run.exitCode, int(ExitCode::BadUsage));
    QVERIFY2(run.err.contains(QLatin1String("--force belongs to import, publish and fetch")),
             qPrintable(run.err));
}

void TestCliImport::inputIsBounded_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("asFile");
    QTest::addColumn<QString>("error");

    // Enough past the bound of 1 MiB to show that the rest is never read.
    const QByteArray zeros(3 * 1024 * 1024, '\0');
    QTest::newRow("endless zeros through a pipe")
        << zeros << false << "standard input, line 1: the input goes on past 1048576 bytes";
    // The message begins with the file's path, which differs from run to run, so only the part
    // after it is compared.
    QTest::newRow("endless zeros in a file") << zeros << true << ", line 1: the input goes on past";
    QTest::newRow("many short lines past the bound")
        << QByteArray("USD,41.25,41.8\n").repeated(100000) << false
        << "standard input, line 69906: the input goes on past 1048576 bytes, more than any "
           "rate file holds (the line begins \"U\")";
    // About 200 KB, well under the bound on the whole input, so only the limit on a single line
    // can refuse it.
    const QByteArray longLine = "USD,41.25,41.80\nEUR,44.90," + QByteArray(200000, '4') + "\n";
    QTest::newRow("one line of 200000 digits")
        << longLine << false
        << "standard input, line 2: longer than 1024 characters: \"EUR,44.90,4444";
    // One character over the limit of 1024.
    QTest::newRow("a line of 1025 characters") << "USD,41.25,41.80\n" + QByteArray(1025, 'x')
                                               << false << "line 2: longer than 1024 characters";
}

void TestCliImport::inputIsBounded()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, asFile);
    QFETCH(QString, error);

    const QByteArray before = contentsOf(mainIni());
    const QString fileName = QDir(folder->path()).filePath(QStringLiteral("feed.csv"));
    // The file closes at the end of this block, so it is complete on disk before the program opens
    // it.
    if (asFile) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(input), input.size());
    }
    const ProgramRun run = asFile ? runCli({"--config", folder->path(), "import", fileName})
                           : runCli({"--config", folder->path(), "import", "-"}, input);
    QCOMPARE(run.exitCode, int(ExitCode::BadUsage));
    QVERIFY2(run.err.contains(error), qPrintable(run.err.left(400)));
    QVERIFY(run.err.contains(QLatin1String("nothing was stored")));
    // A short excerpt, never the line whole.
    QVERIFY2(run.err.size() < 400, qPrintable(QString::number(run.err.size())));
    // The zeros of the input must not reach the message, even as part of the excerpt.
    QVERIFY(!run.err.contains(QChar(0)));
    QCOMPARE(contentsOf(mainIni()), before);
}

QTEST_GUILESS_MAIN(TestCliImport)
#include "tst_cliimport.moc"
