/*
 * Runs the command-line program as a separate process and checks what its fetch command prints,
 * how it exits and what it leaves in main.ini. Each test row starts in a fresh folder made by
 * init, and writeMainIni fills in the rates, the source and the margins. Tests that use the feed
 * server first set the answer for a path, then point main.ini at its address. The server is shared
 * by the whole class and has to be listening before an address is taken from it. Refused and dry
 * runs are judged by comparing main.ini byte for byte with a copy read before the run.
 */
#include "cli/ExitCode.h"
#include "tests/support/FeedServer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Lets an Answer travel through a test data column to QFETCH. The macro has to stand at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(FeedServer::Answer)

namespace {

// Bounds for a machine under load; a run ends far sooner.
constexpr int RunBoundMs = 60000;

struct Run
{
    // -1 stays when the program did not start or ran past its bound, and runCli sets -2 for a
    // crash, so neither can pass for an ordinary exit code.
    int exitCode = -1;
    QString out;
    QString err;
};

QByteArray contentsOf(const QString &path)
{
    // A file that cannot be opened reads as empty, so a main.ini that vanished during a run still
    // differs from the copy taken before it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray today(const char *format)
{
    return QDate::currentDate().toString(QString::fromLatin1(format)).toLatin1();
}

// The date is a parameter so that the same feed can be current or stale. The yen is quoted per
// 100, with VunitRate the price of one: 61,2345 / 100 = 0,612345. The names go in as raw bytes
// because the declared encoding is not that of this source text.
QByteArray cbrFeed(const QByteArray &date)
{
    // The names in windows-1251: "Доллар США", "Иена".
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ValCurs Date=\"" + date +
           "\" name=\"Foreign Currency Market\">"
           "<Valute ID=\"R01235\"><NumCode>840</NumCode><CharCode>USD</CharCode>"
           "<Nominal>1</Nominal><Name>" +
           QByteArray::fromHex("c4eeebebe0f020d1d8c0") +
           "</Name><Value>92,5000</Value><VunitRate>92,5</VunitRate></Valute>"
           "<Valute ID=\"R01820\"><NumCode>392</NumCode><CharCode>JPY</CharCode>"
           "<Nominal>100</Nominal><Name>" +
           QByteArray::fromHex("c8e5ede0") +
           "</Name><Value>61,2345</Value><VunitRate>0,612345</VunitRate></Valute></ValCurs>\n";
}

} // namespace

// fetch against a local server: each format to the rates stored, and every
// way a feed can fail storing nothing.
class TestCliFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void eachFormatGivesTheOfficesRates_data();
    void eachFormatGivesTheOfficesRates();
    void dryRunStoresNothing();
    void aFailedFeedStoresNothing_data();
    void aFailedFeedStoresNothing();
    void theRateGuardHoldsUnlessForced();

private:
    void writeMainIni(const QByteArray &format, const QByteArray &url, const QByteArray &extra);
    Run runCli(const QStringList &arguments);
    QString mainIni() const { return QDir(folder->path()).filePath(QStringLiteral("main.ini")); }

    // One server for all rows: an answer set for a path stays until it is set again, so tests keep
    // to paths of their own.
    FeedServer server;
    std::unique_ptr<QTemporaryDir> folder;
};

void TestCliFetch::initTestCase()
{
    QVERIFY(server.listen());
}

// Qt Test calls this before every data row, not just every function. Replacing the pointer deletes
// the previous folder, so no stored rate reaches the next row.
void TestCliFetch::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
}

// Values go in pairs, buy then sell, in the order of the names: 3 and 4 are the yen's 60,00 and
// 62,00. EUR has no entry under [ReferenceRules], so a fetch is expected to leave its 99,00 and
// 101,00 alone. The extra text lands between two sections, so it may open a section of its own.
void TestCliFetch::writeMainIni(const QByteArray &format, const QByteArray &url,
                                const QByteArray &extra)
{
    // The file is flushed and closed when this object goes out of scope, before a caller can start
    // the program.
    QFile main(mainIni());
    QVERIFY(main.open(QIODevice::WriteOnly));
    main.write("[names]\n1\\name=USD\n2\\name=JPY\n3\\name=EUR\nsize=3\n\n"
               "[values]\n1\\value=\"90,00\"\n2\\value=\"95,00\"\n3\\value=\"60,00\"\n"
               "4\\value=\"62,00\"\n5\\value=\"99,00\"\n6\\value=\"101,00\"\nsize=6\n\n"
               "[Reference]\nformat=" +
               format + "\nurl=" + url + "\ntimeoutSeconds=2\n" + extra +
               "\n[ReferenceRules]\n"
               "USD\\buyMarginPercent=1,5\nUSD\\sellMarginPercent=1,5\n"
               "JPY\\buyMarginPercent=1\nJPY\\sellMarginPercent=1\nJPY\\nominal=100\n");
}

Run TestCliFetch::runCli(const QStringList &arguments)
{
    // The server answers from this event loop, so the program runs beside it.
    QProcess process;
    process.start(QStringLiteral(RATEBOARD_CLI_PATH),
                  QStringList{QStringLiteral("--config"), folder->path()} + arguments);
    Run run;
    if (!process.waitForStarted(RunBoundMs))
        return run;
    // A run past the bound is killed and waited for, and its Run keeps -1 and empty texts. The
    // caller then fails on the exit code instead of hanging.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, RunBoundMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The expected buy rates are rounded down and the sell rates up to the hundredth, not to the
// nearest. In the nbu-json row USD 41,2345 less 1,5 % is 40,61598 and gives 40,61, while 41,2345
// plus 1,5 % is 41,85302 and gives 41,86. Each feed dated in its text carries today's date, since
// an old one is refused.
void TestCliFetch::eachFormatGivesTheOfficesRates_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("rates"); // `rates` after the fetch
    const QString eur = QStringLiteral("EUR,\"99,00\",\"101,00\"\n");
    // USD 92,5: 91,1125 and 93,8875; 100 yen 61,2345: 60,622155 and 61,846845.
    QTest::newRow("cbr-xml") << QByteArray("cbr-xml") << cbrFeed(today("dd.MM.yyyy"))
                             << "USD,\"91,11\",\"93,89\"\nJPY,\"60,62\",\"61,85\"\n" + eur;
    // A dollar 1/1,0856 = 0,92115 euro; 100 yen 100/160,25 = 0,62402.
    QTest::newRow("ecb-xml")
        << QByteArray("ecb-xml")
        << "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
           "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\"><Cube><Cube time=\"" +
               today("yyyy-MM-dd") +
               "\"><Cube currency=\"USD\" rate=\"1.0856\"/><Cube currency=\"JPY\" "
               "rate=\"160.25\"/></Cube></Cube></gesmes:Envelope>"
        << "USD,\"0,90\",\"0,94\"\nJPY,\"0,61\",\"0,64\"\n" + eur;
    // The scale of 100 belongs to the yen's rate as quoted: 2,0417 less and plus 1 % is 2,021283
    // and 2,062117, hence 2,02 and 2,07.
    QTest::newRow("nbrb-json")
        << QByteArray("nbrb-json")
        << "[{\"Date\":\"" + today("yyyy-MM-dd") +
               "T00:00:00\",\"Cur_Abbreviation\":\"USD\",\"Cur_Scale\":1,"
               "\"Cur_OfficialRate\":3.2765},{\"Date\":\"" +
               today("yyyy-MM-dd") +
               "T00:00:00\",\"Cur_Abbreviation\":\"JPY\",\"Cur_Scale\":100,"
               "\"Cur_OfficialRate\":2.0417}]"
        << "USD,\"3,22\",\"3,33\"\nJPY,\"2,02\",\"2,07\"\n" + eur;
    // This feed has no scale and quotes one yen, so JPY\nominal=100 comes into play: 0,26148
    // becomes 26,148, then 25,88652 and 26,40948 with the margins.
    QTest::newRow("nbu-json")
        << QByteArray("nbu-json")
        << "[{\"cc\":\"USD\",\"rate\":41.2345,\"exchangedate\":\"" + today("dd.MM.yyyy") +
               "\"},{\"cc\":\"JPY\",\"rate\":0.26148,\"exchangedate\":\"" + today("dd.MM.yyyy") +
               "\"}]"
        << "USD,\"40,61\",\"41,86\"\nJPY,\"25,88\",\"26,41\"\n" + eur;
    // The price of one yen times the nominal of 100 is 61,2345, so this row must end in the same
    // rates as cbr-xml.
    QTest::newRow("csv") << QByteArray("csv") << QByteArray("USD;92,50\nJPY;0,612345\n")
                         << "USD,\"91,11\",\"93,89\"\nJPY,\"60,62\",\"61,85\"\n" + eur;
}

void TestCliFetch::eachFormatGivesTheOfficesRates()
{
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, feed);
    QFETCH(QString, rates);
    const QString path = QStringLiteral("/") + QString::fromLatin1(format);
    server.answer(path, {200, feed});
    // The guard is turned off because the feeds are in different currencies: the ecb-xml row takes
    // USD from 90,00 to 0,90, far past any ordinary change.
    writeMainIni(format, server.url(path).toLatin1(), "[RateGuard]\nmaxChangePercent=0\n");
    const Run fetched = runCli({QStringLiteral("fetch")});
    QVERIFY2(fetched.exitCode == ExitCode::Success, qPrintable(fetched.err));
    // EUR is listed in main.ini but has no rule and is in none of the feeds; the fetch must not
    // report it as missing.
    QVERIFY2(fetched.out.contains(QLatin1String("EUR: not in the reference")) == false,
             qPrintable(fetched.out));
    const Run shown = runCli({QStringLiteral("rates")});
    QCOMPARE(shown.out, QStringLiteral("currency,buy,sell\n") + rates);
}

void TestCliFetch::dryRunStoresNothing()
{
    const QString file = QDir(folder->path()).filePath(QStringLiteral("daily.xml"));
    QFile feed(file);
    QVERIFY(feed.open(QIODevice::WriteOnly));
    feed.write(cbrFeed(today("dd.MM.yyyy")));
    feed.close();
    // The .invalid domain is reserved and never resolves, so the run can succeed only if --from
    // really takes the place of this address.
    writeMainIni("cbr-xml", "https://nowhere.invalid/daily.xml", "");
    const QByteArray before = contentsOf(mainIni());
    // --from replaces the configured address; a file path is a source too.
    const Run run = runCli({QStringLiteral("fetch"), QStringLiteral("--dry-run"),
                            QStringLiteral("--from"), file});
    QVERIFY2(run.exitCode == ExitCode::Success, qPrintable(run.err));
    QVERIFY2(run.out.contains(QLatin1String("USD: buy 90,00 -> 91,11, sell 95,00 -> 93,89")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QLatin1String("JPY: buy 60,00 -> 60,62, sell 62,00 -> 61,85")),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QLatin1String("Nothing was stored")), qPrintable(run.out));
    QCOMPARE(contentsOf(mainIni()), before);
}

void TestCliFetch::aFailedFeedStoresNothing_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<FeedServer::Answer>("answer");
    QTest::addColumn<QString>("reason");
    const QByteArray stale = QDate::currentDate().addDays(-10).toString(QStringLiteral("dd.MM.yyyy")).toLatin1();
    // Ten days is both the age of the feed and the number the message must give.
    QTest::newRow("stale") << QByteArray("cbr-xml") << FeedServer::Answer{200, cbrFeed(stale)}
                           << "10 days ago";
    QTest::newRow("cut short")
        << QByteArray("cbr-xml")
        << FeedServer::Answer{200, cbrFeed(today("dd.MM.yyyy")), FeedServer::Behaviour::CutShort}
        << "cannot";
    QTest::newRow("404") << QByteArray("cbr-xml") << FeedServer::Answer{404, "gone"} << "404";
    // The 2 s come from timeoutSeconds in writeMainIni; changing one means changing the other.
    QTest::newRow("never answers")
        << QByteArray("cbr-xml") << FeedServer::Answer{200, "", FeedServer::Behaviour::Silent}
        << "did not answer within 2 s";
    // 1048577 newlines, a single byte over the limit, so the refusal is tested right at its edge.
    QTest::newRow("over a mebibyte")
        << QByteArray("csv") << FeedServer::Answer{200, QByteArray(1024 * 1024 + 1, '\n')}
        << "more than 1048576 bytes";
    QTest::newRow("malformed") << QByteArray("nbu-json") << FeedServer::Answer{200, "[{\"cc\":"}
                               << "JSON";
}

void TestCliFetch::aFailedFeedStoresNothing()
{
    QFETCH(QByteArray, format);
    QFETCH(FeedServer::Answer, answer);
    QFETCH(QString, reason);
    // The row's name makes a path of its own, such as /failing/cut-short, with the spaces replaced
    // to keep the address plain.
    const QString path = QStringLiteral("/failing/") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    server.answer(path, answer);
    // With the guard off, a refusal has to come from the feed itself and not from the size of the
    // change.
    writeMainIni(format, server.url(path).toLatin1(), "[RateGuard]\nmaxChangePercent=0\n");
    const QByteArray before = contentsOf(mainIni());
    const Run run = runCli({QStringLiteral("fetch")});
    QCOMPARE(run.exitCode, int(ExitCode::BadUsage));
    QVERIFY2(run.err.contains(reason), qPrintable(run.err));
    QVERIFY2(run.err.contains(QLatin1String("nothing was stored")), qPrintable(run.err));
    QCOMPARE(contentsOf(mainIni()), before);
}

void TestCliFetch::theRateGuardHoldsUnlessForced()
{
    server.answer(QStringLiteral("/guarded"), {200, "USD;92,50\nJPY;0,612345\n"});
    // No [RateGuard] section here, so the program's default share applies.
    writeMainIni("csv", server.url(QStringLiteral("/guarded")).toLatin1(), "");
    const QByteArray before = contentsOf(mainIni());
    // 95,00 -> 93,89 is within 10 %; JPY 60,00 -> 60,62 too: the guard lets it through.
    Run run = runCli({QStringLiteral("fetch")});
    QVERIFY2(run.exitCode == ExitCode::Success, qPrintable(run.err));
    // A reference ten times off (a slipped feed) is refused as a typed rate is.
    server.answer(QStringLiteral("/guarded"), {200, "USD;925,0\nJPY;0,612345\n"});
    // The first fetch must have changed the file; otherwise the comparison after the refused one
    // would prove nothing about the rates it stored.
    const QByteArray taken = contentsOf(mainIni());
    QVERIFY(taken != before);
    run = runCli({QStringLiteral("fetch")});
    QCOMPARE(run.exitCode, int(ExitCode::BadUsage));
    QVERIFY2(run.err.contains(QLatin1String("the buy rate of USD moves from 91,11 to 911,12")),
             qPrintable(run.err));
    QCOMPARE(contentsOf(mainIni()), taken);
    // The same feed goes through once forced: 925 less 1,5 % is 911,125, down to 911,12, and plus
    // 1,5 % is 938,875, up to 938,88.
    run = runCli({QStringLiteral("fetch"), QStringLiteral("--force")});
    QVERIFY2(run.exitCode == ExitCode::Success, qPrintable(run.err));
    QVERIFY(runCli({QStringLiteral("rates")}).out.contains(QLatin1String("USD,\"911,12\",\"938,88\"")));
}

QTEST_GUILESS_MAIN(TestCliFetch)
#include "tst_clifetch.moc"
