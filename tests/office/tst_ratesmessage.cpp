/*
 * Checks how RatesMessage reads a JSON payload of currency rates and writes one back. Tests hand
 * bytes to `parse`, which returns whether it took them, fills the message on success and puts a
 * sentence in `problem` on failure. Table-driven tests take their rows from the `_data` slot of
 * the same name. The last test goes the other way, through `toJson` and back into `parse`. Each
 * test builds its own messages, so none depends on another having run.
 */
#include "office/RatesMessage.h"

#include <QTest>

namespace {

// The argument is spliced in unquoted as raw JSON, so a caller can pass an array, an object or
// something malformed. Version 7 and the time are fixed, and the tests that expect 7 rely on that.
QByteArray withRates(const QByteArray &rates)
{
    return R"({"version": 7, "time": "2026-12-15T09:00:00Z", "rates": )" + rates + "}";
}

} // namespace

// Qt Test calls the private slots by itself and pairs `refuses_data` with `refuses` by name, so
// both must be renamed together. As Q_OBJECT stands in a .cpp file, the moc output has to be
// included after the class, at the end.
class TestRatesMessage : public QObject
{
    Q_OBJECT

private slots:
    void readsAWellFormedMessage();
    void takesAFullStopAsTheDecimalComma();
    void refuses_data();
    void refuses();
    void refusesAnOversizedMessageEvenWhenItIsValid();
    void takesAMessageOfExactlyTheLimit();
    void documentedLimits_data();
    void documentedLimits();
    void leavesTheMessageAloneOnFailure();
    void readsBackWhatItWrites_data();
    void readsBackWhatItWrites();
};

void TestRatesMessage::readsAWellFormedMessage()
{
    RatesMessage message;
    QString problem;
    QVERIFY2(RatesMessage::parse(withRates(R"([{"currency": "USD", "buy": "41,25", "sell": "41,80"},
                                                {"currency": "EUR", "buy": "", "sell": "45"}])"),
                                 message, problem),
             qPrintable(problem));
    QCOMPARE(message.version, 7);
    QCOMPARE(message.time, QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC));
    QCOMPARE(message.rates.size(), 2);
    QCOMPARE(message.rates.at(0).currency, QStringLiteral("USD"));
    QCOMPARE(message.rates.at(0).buy, QStringLiteral("41,25"));
    QCOMPARE(message.rates.at(0).sell, QStringLiteral("41,80"));
    QCOMPARE(message.rates.at(1).currency, QStringLiteral("EUR"));
    // An empty price is accepted and stays empty. QString's comparison treats null and empty as
    // equal, so this doesn't tell the two apart.
    QCOMPARE(message.rates.at(1).buy, QString());
    QCOMPARE(message.rates.at(1).sell, QStringLiteral("45"));
}

void TestRatesMessage::takesAFullStopAsTheDecimalComma()
{
    RatesMessage message;
    QString problem;
    QVERIFY2(
        RatesMessage::parse(withRates(R"([{"currency": "USD", "buy": "41.25", "sell": "1.0825"}])"),
                            message, problem),
        qPrintable(problem));
    // The stored price always has a comma here, whichever separator came in: "41.25" becomes
    // "41,25", and four decimals survive.
    QCOMPARE(message.rates.at(0).buy, QStringLiteral("41,25"));
    QCOMPARE(message.rates.at(0).sell, QStringLiteral("1,0825"));
}

void TestRatesMessage::refuses_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("problemPart");

    // A valid rate, so that in the rows using it the refusal must come from what is put beside it.
    const QByteArray usd = R"({"currency": "USD", "buy": "41,25", "sell": "41,80"})";
    QTest::newRow("not JSON") << QByteArray("{\"version\": 1,") << "not JSON";
    QTest::newRow("empty payload") << QByteArray() << "not JSON";
    QTest::newRow("an array") << QByteArray("[1, 2]") << "not a JSON object";
    QTest::newRow("no version") << QByteArray(R"({"time": "2026-12-15T09:00:00Z", "rates": []})")
                                << "\"version\"";
    QTest::newRow("version as text")
        << QByteArray(R"({"version": "7", "time": "2026-12-15T09:00:00Z", "rates": []})")
        << "\"version\"";
    QTest::newRow("negative version")
        << QByteArray(R"({"version": -1, "time": "2026-12-15T09:00:00Z", "rates": []})")
        << "\"version\"";
    QTest::newRow("fractional version")
        << QByteArray(R"({"version": 1.5, "time": "2026-12-15T09:00:00Z", "rates": []})")
        << "\"version\"";
    // 1e300 has no fractional part as a double, so a check for whole numbers alone would let it
    // through; the range has to be checked too.
    QTest::newRow("version beyond exact integers")
        << QByteArray(R"({"version": 1e300, "time": "2026-12-15T09:00:00Z", "rates": []})")
        << "\"version\"";
    QTest::newRow("no time") << QByteArray(R"({"version": 1, "rates": []})") << "\"time\"";
    QTest::newRow("time as number")
        << QByteArray(R"({"version": 1, "time": 1734253200, "rates": []})") << "\"time\"";
    QTest::newRow("time not ISO 8601")
        << QByteArray(R"({"version": 1, "time": "15.12.2026 09:00", "rates": []})") << "\"time\"";
    QTest::newRow("no rates") << QByteArray(R"({"version": 1, "time": "2026-12-15T09:00:00Z"})")
                              << "\"rates\"";
    QTest::newRow("rates an object")
        << withRates(R"({"currency": "USD", "buy": "1", "sell": "2"})") << "\"rates\"";
    // Rates are counted from 1 in the problem text. The trailing blank keeps "rate 1 " from also
    // matching "rate 10".
    QTest::newRow("rate not an object") << withRates(R"(["USD"])") << "rate 1 ";
    QTest::newRow("second rate without sell")
        << withRates("[" + usd + R"(, {"currency": "EUR", "buy": "1"}])") << "rate 2 ";
    QTest::newRow("buy as number")
        << withRates(R"([{"currency": "USD", "buy": 41.25, "sell": "41,80"}])") << "rate 1 ";
    QTest::newRow("currency as number")
        << withRates(R"([{"currency": 840, "buy": "41,25", "sell": "41,80"}])") << "rate 1 ";
    // A name made of a single blank counts as no name.
    QTest::newRow("empty currency")
        << withRates(R"([{"currency": " ", "buy": "41,25", "sell": "41,80"}])")
        << "names no currency";
    QTest::newRow("currency twice")
        << withRates("[" + usd + ", " + usd + "]") << "USD is given twice";
    QTest::newRow("six digits") << withRates(
                                       R"([{"currency": "USD", "buy": "123456", "sell": "41,80"}])")
                                << "USD buy \"123456\"";
    // The second character of the sell price is a lower-case letter L, not the digit 1.
    QTest::newRow("letters in sell")
        << withRates(R"([{"currency": "USD", "buy": "41,25", "sell": "4l,80"}])")
        << "USD sell \"4l,80\"";
    QTest::newRow("two separators")
        << withRates(R"([{"currency": "USD", "buy": "4.1,2", "sell": "41,80"}])") << "USD buy";
    QTest::newRow("leading separator")
        << withRates(R"([{"currency": "USD", "buy": ",5", "sell": "41,80"}])") << "USD buy";
    // What the log shows of a message, `follow` writes to a terminal.
    const QByteArray broken = R"({"currency": "US\nD", "buy": "1", "sell": "2"})";
    QTest::newRow("a line break in a currency named")
        << withRates("[" + broken + ", " + broken + "]") << "US\\u000AD is given twice";
    // The JSON escape is decoded to the control character 1B, and the problem must spell it out
    // again, with upper-case hex digits.
    QTest::newRow("an escape sequence in a rate named")
        << withRates(R"([{"currency": "USD", "buy": "4\u001b[2J", "sell": "41,80"}])")
        << "USD buy \"4\\u001B[2J\"";
}

void TestRatesMessage::refuses()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, problemPart);

    RatesMessage message;
    QString problem;
    QVERIFY(!RatesMessage::parse(payload, message, problem));
    QVERIFY2(problem.contains(problemPart), qPrintable(problem));
    // One sentence, one log entry.
    QVERIFY(!problem.contains(QLatin1Char('\n')));
}

void TestRatesMessage::refusesAnOversizedMessageEvenWhenItIsValid()
{
    // Valid JSON padded with blanks past the limit: the size alone decides.
    QByteArray payload = withRates("[]");
    // The blanks bring the total to the limit plus one byte, the smallest size that must be
    // refused.
    payload.append(QByteArray(MaxOfficeMessageBytes - payload.size() + 1, ' '));
    RatesMessage message;
    QString problem;
    QVERIFY(!RatesMessage::parse(payload, message, problem));
    QVERIFY2(problem.contains(QString::number(MaxOfficeMessageBytes)), qPrintable(problem));
}

void TestRatesMessage::takesAMessageOfExactlyTheLimit()
{
    QByteArray payload = withRates("[]");
    payload.append(QByteArray(MaxOfficeMessageBytes - payload.size(), ' '));
    // Confirms the padding first, so that a pass below really shows the limit to be inclusive.
    QCOMPARE(payload.size(), MaxOfficeMessageBytes);
    RatesMessage message;
    QString problem;
    QVERIFY2(RatesMessage::parse(payload, message, problem), qPrintable(problem));
}

void TestRatesMessage::documentedLimits_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<qint64>("version");
    QTest::addColumn<QString>("problemPart");

    // The numbers the README gives the head office's developers.
    const auto padded = [](qsizetype size) {
        QByteArray payload = withRates("[]");
        return payload + QByteArray(size - payload.size(), ' ');
    };
    // Takes the version as text so that its digits reach the parser exactly as written.
    const auto versioned = [](const char *version) {
        return QByteArray(R"({"version": )") + version +
               R"(, "time": "2026-12-15T09:00:00Z", "rates": []})";
    };
    // Sizes are written as literals, not through MaxOfficeMessageBytes, so changing the constant
    // makes these rows fail until the documented numbers are looked at again.
    QTest::newRow("64 KiB") << padded(65536) << true << qint64(7) << "";
    QTest::newRow("a byte over 64 KiB") << padded(65537) << false << qint64(0) << "65536";
    QTest::newRow("version 2^53-1")
        << versioned("9007199254740991") << true << qint64(9007199254740991) << "";
    // From 2^53 on a double can't tell neighbouring integers apart: 2^53+1 rounds to 2^53. The
    // largest version taken is therefore one less.
    QTest::newRow("version 2^53") << versioned("9007199254740992") << false << qint64(0)
                                  << "from 0 to 9007199254740991";
}

void TestRatesMessage::documentedLimits()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, taken);
    QFETCH(qint64, version);
    QFETCH(QString, problemPart);

    RatesMessage message;
    QString problem;
    QCOMPARE(RatesMessage::parse(payload, message, problem), taken);
    // The version column counts just for rows that are taken; in the refused ones its 0 is a
    // filler.
    if (taken)
        QCOMPARE(message.version, version);
    else
        QVERIFY2(problem.contains(problemPart), qPrintable(problem));
}

void TestRatesMessage::leavesTheMessageAloneOnFailure()
{
    RatesMessage message;
    message.version = 3;
    message.rates.append({QStringLiteral("USD"), QStringLiteral("1"), QStringLiteral("2")});
    QString problem;
    // The first rate is valid and the second, a bare 5, is not, so the failure comes late. A
    // parser that filled the message as it went would leave version 7 or the EUR rate behind.
    QVERIFY(!RatesMessage::parse(withRates(R"([{"currency": "EUR", "buy": "1", "sell": "2"}, 5])"),
                                 message, problem));
    QCOMPARE(message.version, 3);
    QCOMPARE(message.rates.size(), 1);
    QCOMPARE(message.rates.at(0).currency, QStringLiteral("USD"));
}

void TestRatesMessage::readsBackWhatItWrites_data()
{
    QTest::addColumn<qint64>("version");
    QTest::addColumn<QDateTime>("time");
    // A flat list, three entries to a rate: currency, buy, sell.
    QTest::addColumn<QStringList>("fields");

    // The 250 milliseconds make sure that writing doesn't cut the time to whole seconds.
    QTest::newRow("two currencies")
        << qint64(12) << QDateTime(QDate(2026, 12, 15), QTime(9, 5, 7, 250), Qt::UTC)
        << QStringList{"USD", "41,25", "41,80", "EUR", "45", "46,5"};
    // Midnight at two hours ahead of UTC is 22:00 UTC on the day before. QDateTime compares
    // instants, so the test holds whichever offset the time is written with.
    QTest::newRow("no rates, version 0")
        << qint64(0) << QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::OffsetFromUTC, 7200)
        << QStringList{};
    // The quotes in the name must be escaped on writing, or the JSON would break. The empty buy
    // price has to survive as well.
    QTest::newRow("largest version, quote in a name")
        << MaxOfficeVersion << QDateTime(QDate(2030, 6, 30), QTime(23, 59, 59), Qt::UTC)
        << QStringList{"A \"B\"", "", "1"};
}

void TestRatesMessage::readsBackWhatItWrites()
{
    QFETCH(qint64, version);
    QFETCH(QDateTime, time);
    QFETCH(QStringList, fields);

    RatesMessage written;
    written.version = version;
    written.time = time;
    // Six fields give i = 0 and 3; an empty list gives no rates. An incomplete group at the end
    // would be dropped silently, so rows need a multiple of three.
    for (int i = 0; i + 2 < fields.size(); i += 3)
        written.rates.append({fields.at(i), fields.at(i + 1), fields.at(i + 2)});

    RatesMessage read;
    QString problem;
    QVERIFY2(RatesMessage::parse(written.toJson(), read, problem), qPrintable(problem));
    QCOMPARE(read.version, version);
    QCOMPARE(read.time, time);
    // A failed QCOMPARE leaves the function, so the loop below can index both lists with the same
    // i.
    QCOMPARE(read.rates.size(), written.rates.size());
    for (int i = 0; i < read.rates.size(); ++i) {
        QCOMPARE(read.rates.at(i).currency, written.rates.at(i).currency);
        QCOMPARE(read.rates.at(i).buy, written.rates.at(i).buy);
        QCOMPARE(read.rates.at(i).sell, written.rates.at(i).sell);
    }
}

// Supplies a main() with a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestRatesMessage)
#include "tst_ratesmessage.moc"
