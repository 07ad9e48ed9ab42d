/*
 * Checks how raw bank feeds turn into prices per unit of a currency, and how unusable ones are
 * turned down. Byte strings held in constants or built by small helpers go through
 * readReferenceFeed with a format name, and the date, prices and problem text that come back are
 * compared. A slot with a _data twin runs once per row of the twin's table, so a new case is a new
 * row. Smaller checks cover the age limit and the windows-1251 decoder.
 */
#include "reference/ReferenceFeed.h"
#include "reference/Windows1251.h"

#include <QtTest>

// Feeds as the central banks publish them, and the ways a download breaks.
class TestReferenceFeed : public QObject
{
    Q_OBJECT

private slots:
    void readsEachFormat_data();
    void readsEachFormat();
    void refusesABrokenFeedAsAWhole_data();
    void refusesABrokenFeedAsAWhole();
    void judgesTheFeedsAge_data();
    void judgesTheFeedsAge();
    void decodesWindows1251();
};

namespace {

// "Доллар США" and "Иена" in windows-1251.
const QByteArray DollarName = QByteArray::fromHex("c4eeebebe0f020d1d8c0");
const QByteArray YenName = QByteArray::fromHex("c8e5ede0");

QByteArray cbrFeed(const QByteArray &valutes)
{
    // The declared encoding has to match the bytes: the markup is plain ASCII, while the names
    // passed in are windows-1251 already.
    return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
           "<ValCurs Date=\"02.01.2027\" name=\"Foreign Currency Market\">" +
           valutes + "</ValCurs>";
}

QByteArray valute(const QByteArray &code, const QByteArray &nominal, const QByteArray &name,
                  const QByteArray &value)
{
    // VunitRate is 0 in every entry, so the expected prices can only come from Value divided by
    // Nominal: 61,2345 for 100 yen is 0,612345 for one.
    return "<Valute ID=\"R0\"><NumCode>1</NumCode><CharCode>" + code + "</CharCode><Nominal>" +
           nominal + "</Nominal><Name>" + name + "</Name><Value>" + value +
           "</Value><VunitRate>0</VunitRate></Valute>";
}

// Stays below DollarName and YenName: constants of one file are set up in the order of their
// definition, and this one copies their bytes.
const QByteArray CbrFeed = cbrFeed(valute("USD", "1", DollarName, "92,5000") +
                                   valute("JPY", "100", YenName, "61,2345"));

// Rates here are units of a currency for one euro, so the price of one unit is the inverse: 1 /
// 1.0856 = 0,92114959 and 1 / 160.25 = 0,00624025. Just the innermost Cube elements carry a
// currency; the one around them carries the date.
const QByteArray EcbFeed =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gesmes:Envelope xmlns:gesmes=\"http://www.gesmes.org/xml/2002-08-01\" "
    "xmlns=\"http://www.ecb.int/vocabulary/2002-08-01/eurofxref\">\n"
    "<gesmes:subject>Reference rates</gesmes:subject>\n"
    "<Cube><Cube time=\"2027-01-02\">\n"
    "<Cube currency=\"USD\" rate=\"1.0856\"/>\n<Cube currency=\"JPY\" rate=\"160.25\"/>\n"
    "</Cube></Cube></gesmes:Envelope>\n";

// Cur_Scale plays the part of the nominal: 2.0417 for 100 yen is 0,020417 for one. The first name
// is UTF-8 written as byte escapes.
const QByteArray NbrbFeed =
    "[{\"Cur_ID\":431,\"Date\":\"2027-01-02T00:00:00\",\"Cur_Abbreviation\":\"USD\","
    "\"Cur_Scale\":1,\"Cur_Name\":\"\xd0\x94\xd0\xbe\xd0\xbb\xd0\xbb\xd0\xb0\xd1\x80\","
    "\"Cur_OfficialRate\":3.2765},"
    "{\"Cur_ID\":508,\"Date\":\"2027-01-02T00:00:00\",\"Cur_Abbreviation\":\"JPY\","
    "\"Cur_Scale\":100,\"Cur_Name\":\"Jen\",\"Cur_OfficialRate\":2.0417}]";

const QByteArray NbuFeed =
    "[{\"r030\":840,\"txt\":\"Dollar\",\"rate\":41.2345,\"cc\":\"USD\","
    "\"exchangedate\":\"02.01.2027\"},"
    "{\"r030\":392,\"txt\":\"Yen\",\"rate\":0.26148,\"cc\":\"JPY\","
    "\"exchangedate\":\"02.01.2027\"}]";

const QByteArray CsvFeed = "currency;value\r\nUSD;92,50\r\n\"JPY\";\"0,612345\"\r\n";

} // namespace

void TestReferenceFeed::readsEachFormat_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("usd"); // one unit, eight decimals
    QTest::addColumn<QString>("jpy");
    const QDate day(2027, 1, 2);
    QTest::newRow("cbr-xml, yen per 100") << "cbr-xml" << CbrFeed << day << "92,50000000"
                                          << "0,61234500";
    QTest::newRow("ecb-xml, units per euro")
        << "ecb-xml" << EcbFeed << day << "0,92114959" << "0,00624025";
    QTest::newRow("nbrb-json, yen per 100") << "nbrb-json" << NbrbFeed << day << "3,27650000"
                                            << "0,02041700";
    QTest::newRow("nbu-json") << "nbu-json" << NbuFeed << day << "41,23450000" << "0,26148000";
    // A csv feed carries no date, so the reader must leave an invalid QDate and still count as ok.
    QTest::newRow("csv, no date") << "csv" << CsvFeed << QDate() << "92,50000000"
                                  << "0,61234500";
}

void TestReferenceFeed::readsEachFormat()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, feed);
    QFETCH(QDate, date);
    QFETCH(QString, usd);
    QFETCH(QString, jpy);
    const ReferenceFeed read = readReferenceFeed(format, feed);
    QVERIFY2(read.ok(), qPrintable(read.problem));
    QCOMPARE(read.date, date);
    // Compares the whole key list, so a currency too many, such as one made of the csv heading,
    // fails as surely as one missing.
    QCOMPARE(read.perUnit.keys(), (QStringList{QStringLiteral("JPY"), QStringLiteral("USD")}));
    QCOMPARE(read.perUnit.value(QStringLiteral("USD")).toText(8), usd);
    QCOMPARE(read.perUnit.value(QStringLiteral("JPY")).toText(8), jpy);
}

void TestReferenceFeed::refusesABrokenFeedAsAWhole_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("reason"); // a part of the problem told
    // Cutting 40 bytes ends the text inside the yen's VunitRate tag. The dollar before it is
    // complete and must still not be kept.
    QTest::newRow("cbr cut in a currency") << "cbr-xml" << CbrFeed.left(CbrFeed.size() - 40)
                                           << "XML";
    QTest::newRow("cbr value with a point and a comma")
        << "cbr-xml" << cbrFeed(valute("USD", "1", DollarName, "1.092,50")) << "\"1.092,50\"";
    QTest::newRow("cbr nominal 0") << "cbr-xml" << cbrFeed(valute("USD", "0", "", "92,5"))
                                   << "nominal of USD";
    QTest::newRow("cbr currency twice")
        << "cbr-xml" << cbrFeed(valute("USD", "1", "", "92,5") + valute("USD", "1", "", "93"))
        << "twice";
    QTest::newRow("cbr no currency") << "cbr-xml" << cbrFeed("") << "no rates";
    QTest::newRow("cbr no date") << "cbr-xml"
                                 << QByteArray("<ValCurs>" + valute("USD", "1", "", "92,5") +
                                               "</ValCurs>")
                                 << "date";
    QTest::newRow("ecb rate 0") << "ecb-xml"
                                << QByteArray("<Cube><Cube time=\"2027-01-02\"><Cube "
                                              "currency=\"USD\" rate=\"0\"/></Cube></Cube>")
                                << "rate of USD";
    QTest::newRow("ecb cut") << "ecb-xml" << EcbFeed.left(200) << "XML";
    QTest::newRow("json cut") << "nbu-json" << NbuFeed.left(60) << "JSON";
    QTest::newRow("json not a list") << "nbu-json" << QByteArray("{\"cc\":\"USD\"}") << "list";
    QTest::newRow("json two days")
        << "nbu-json"
        << QByteArray("[{\"rate\":41,\"cc\":\"USD\",\"exchangedate\":\"02.01.2027\"},"
                      "{\"rate\":44,\"cc\":\"EUR\",\"exchangedate\":\"03.01.2027\"}]")
        << "more than one day";
    QTest::newRow("json rate missing")
        << "nbrb-json"
        << QByteArray("[{\"Date\":\"2027-01-02T00:00:00\",\"Cur_Abbreviation\":\"USD\","
                      "\"Cur_Scale\":1}]")
        << "rate of USD";
    QTest::newRow("json empty list") << "nbrb-json" << QByteArray("[]") << "no rates";
    QTest::newRow("csv three fields") << "csv" << QByteArray("USD;41;42\n") << "line 1";
    QTest::newRow("csv bad code") << "csv" << QByteArray("USD;41\nus dollar;42\n") << "line 2";
    // Well-formed as XML, so it is the missing date that gives it away.
    QTest::newRow("html error page") << "cbr-xml"
                                     << QByteArray("<html><body>Service unavailable</body></html>")
                                     << "date";
    // One byte over the limit of 1024 * 1024 = 1048576, which the problem has to quote.
    QTest::newRow("over a mebibyte") << "csv" << QByteArray(1024 * 1024 + 1, '\n') << "1048576";
}

void TestReferenceFeed::refusesABrokenFeedAsAWhole()
{
    QFETCH(QString, format);
    QFETCH(QByteArray, feed);
    QFETCH(QString, reason);
    const ReferenceFeed read = readReferenceFeed(format, feed);
    QVERIFY(!read.ok());
    QVERIFY2(read.problem.contains(reason), qPrintable(read.problem));
    QVERIFY(read.perUnit.isEmpty());
}

void TestReferenceFeed::judgesTheFeedsAge_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("fresh");
    const QDate today(2027, 1, 12);
    QTest::newRow("today") << today << true;
    // The limit is 4 days and counts as inside: 8 January passes on the 12th, 7 January does not.
    QTest::newRow("4 days old") << today.addDays(-4) << true;
    QTest::newRow("5 days old") << today.addDays(-5) << false;
    // The Bank of Russia publishes the next working day's rates.
    QTest::newRow("tomorrow") << today.addDays(1) << true;
    QTest::newRow("5 days ahead") << today.addDays(5) << false;
    QTest::newRow("no date (csv)") << QDate() << true;
}

void TestReferenceFeed::judgesTheFeedsAge()
{
    QFETCH(QDate, date);
    QFETCH(bool, fresh);
    // An empty text means no objection. The day here must stay the same as today in the table,
    // whose dates are counted from it.
    QCOMPARE(referenceAgeProblem(date, QDate(2027, 1, 12), 4).isEmpty(), fresh);
}

void TestReferenceFeed::decodesWindows1251()
{
    QCOMPARE(fromWindows1251(DollarName), QStringLiteral("Доллар США"));
    // These three lie outside the run of letters from C0 to FF, so a decoder that only shifts that
    // run would miss them.
    QCOMPARE(fromWindows1251(QByteArray::fromHex("a8b8b9")), QStringLiteral("Ёё№"));
    QCOMPARE(fromWindows1251("USD 41,25"), QStringLiteral("USD 41,25"));
}

QTEST_GUILESS_MAIN(TestReferenceFeed)
#include "tst_referencefeed.moc"
