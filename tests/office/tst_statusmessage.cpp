/*
 * Pins the JSON form of a branch's status from both sides: a filled message is written and parsed
 * back, one message is compared byte for byte, and an older payload without the newer keys must
 * still parse. A table of bad payloads then drives a single refusal test, where each row pairs a
 * payload with a piece of the problem text that has to point at the key or board at fault. The
 * tests share no state. parse() answers with a bool and fills the message and the problem text
 * through its reference arguments.
 */
#include "office/RatesMessage.h"
#include "office/StatusMessage.h"

#include <QTest>

class TestStatusMessage : public QObject
{
    Q_OBJECT

private slots:
    void readsBackWhatItWrites();
    void writesTheDocumentedForm();
    void olderStatusReadsAsAnswered();
    void refuses_data();
    void refuses();
};

void TestStatusMessage::readsBackWhatItWrites()
{
    StatusMessage written;
    written.version = 41;
    written.time = QDateTime(QDate(2026, 12, 15), QTime(9, 0, 1, 500), Qt::UTC);
    // The first three boards leave answerExpected at its default, true, and Old_board sets it to
    // false, so both values make the round trip. Address 255 is the highest that parse() accepts;
    // refuses_data() has 256 refused.
    written.boards = {{QStringLiteral("Hall 1"), 3, true},
                      {QStringLiteral("Window"), 7, false},
                      {QStringLiteral("New"), 255, false},
                      {QStringLiteral("Old_board"), 5, true, false}};
    // A silent board travels as address and name only, so the other members have to come back
    // without help from the JSON.
    written.silentBoards = {{QStringLiteral("Window"), 7, false}};
    StatusMessage read;
    QString problem;
    QVERIFY2(StatusMessage::parse(written.toJson(), read, problem), qPrintable(problem));
    QCOMPARE(read.version, 41);
    QCOMPARE(read.time, written.time);
    QCOMPARE(read.boards, written.boards);
    QCOMPARE(read.silentBoards, written.silentBoards);
    // -1 means that no older rates were met. The key is then left out of the JSON, and the reader
    // has to end up at -1 by itself.
    QCOMPARE(read.olderRatesVersion, -1);

    // A branch that met older rates on the broker than it applied says so.
    written.olderRatesVersion = 10;
    QVERIFY(written.toJson().contains(R"("olderRates":10)"));
    QVERIFY2(StatusMessage::parse(written.toJson(), read, problem), qPrintable(problem));
    QCOMPARE(read.olderRatesVersion, 10);
    // Back to "none", so that the next round trips differ from the first in one point at a time.
    written.olderRatesVersion = -1;

    // When the boards took it, to the millisecond.
    written.tookEffect = QDateTime(QDate(2026, 12, 15), QTime(9, 0, 0, 250), Qt::UTC);
    QVERIFY(written.toJson().contains(R"("tookEffect":"2026-12-15T09:00:00.250Z")"));
    QVERIFY2(StatusMessage::parse(written.toJson(), read, problem), qPrintable(problem));
    QCOMPARE(read.tookEffect, written.tookEffect);
    written.tookEffect = QDateTime();

    // The longest name a display may have, in characters as seen.
    const QString longest = QString(99, u'x') + QString::fromUtf8("\xF0\x9F\x92\xB1");
    // The last character lies outside the 16-bit range and takes two QString units: the name is
    // 101 units long but 100 characters. A limit checked against QString::size() would refuse it.
    written.boards = {{longest, 1, true}};
    QVERIFY2(StatusMessage::parse(written.toJson(), read, problem), qPrintable(problem));
    QCOMPARE(read.boards.first().name, longest);
}

void TestStatusMessage::writesTheDocumentedForm()
{
    // The expected text has its keys in alphabetical order and the time with three decimals even
    // for a whole second. olderRates and tookEffect stay at their defaults here, so this also pins
    // that unset values write no key at all.
    StatusMessage status;
    status.version = 2;
    status.time = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
    status.boards = {{QStringLiteral("Hall"), 1, true},
                     {QStringLiteral("Old_board"), 5, true, false}};
    status.silentBoards = {{QStringLiteral("Window"), 3, false}};
    // "ok" stays true for a board that never answers, so that a reader that
    // knows only "ok" reads the status as it always did.
    QCOMPARE(status.toJson(),
             QByteArray(R"({"boards":[{"address":1,"answerExpected":true,"name":"Hall","ok":true},)"
                        R"({"address":5,"answerExpected":false,"name":"Old_board","ok":true}],)"
                        R"("silentBoards":[{"address":3,"name":"Window"}],)"
                        R"("time":"2026-12-15T09:00:00.000Z","version":2})"));
}

void TestStatusMessage::olderStatusReadsAsAnswered()
{
    StatusMessage read;
    QString problem;
    // The payload has none of the later keys, and its time has no milliseconds. A missing
    // answerExpected must read as true, otherwise each board of such a branch would look like one
    // that never answers.
    QVERIFY2(StatusMessage::parse(R"({"version": 3, "time": "2026-12-15T09:00:00Z", )"
                                  R"("boards": [{"name": "Hall", "address": 1, "ok": true}]})",
                                  read, problem),
             qPrintable(problem));
    QCOMPARE(read.boards.size(), 1);
    QVERIFY(read.boards.first().answerExpected);
    QVERIFY(read.silentBoards.isEmpty());
    // Nor does it say when its boards took the version.
    QVERIFY(!read.tookEffect.isValid());
}

void TestStatusMessage::refuses_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("problemPart");

    // The object is left open on purpose: a row adds the value of "boards", any further keys and
    // the closing brace.
    const QByteArray head = R"({"version": 1, "time": "2026-12-15T09:00:00Z", "boards": )";
    QTest::newRow("not JSON") << QByteArray("{") << "not JSON";
    QTest::newRow("an array") << QByteArray("[]") << "not a JSON object";
    // Spaces after the closing brace keep this valid JSON, so its size is the one reason left to
    // refuse it.
    QTest::newRow("oversized") << head + "[]}" + QByteArray(MaxOfficeMessageBytes, ' ') << "bytes";
    QTest::newRow("version missing")
        << QByteArray(R"({"time": "2026-12-15T09:00:00Z", "boards": []})") << "\"version\"";
    QTest::newRow("time wrong") << QByteArray(
                                       R"({"version": 1, "time": "yesterday", "boards": []})")
                                << "\"time\"";
    QTest::newRow("boards missing")
        << QByteArray(R"({"version": 1, "time": "2026-12-15T09:00:00Z"})") << "\"boards\"";
    // Boards are counted from 1 in the problem text. The space after the number keeps "board 1 "
    // from also matching board 10 and up.
    QTest::newRow("ok as text") << head + R"([{"name": "A", "address": 1, "ok": "yes"}]})"
                                << "board 1 ";
    QTest::newRow("answerExpected as text")
        << head + R"([{"name": "A", "address": 1, "ok": true, "answerExpected": "no"}]})"
        << "board 1 ";
    QTest::newRow("silent boards not a list") << head + R"([], "silentBoards": 3})"
                                              << "\"silentBoards\"";
    QTest::newRow("silent board without a name")
        << head + R"([], "silentBoards": [{"address": 3}]})"
        << "silent board 1 ";
    QTest::newRow("address too high") << head + R"([{"name": "A", "address": 256, "ok": true}]})"
                                      << "board 1 ";
    // The first board is in order, so the number in the text has to come from the position of the
    // bad one.
    QTest::newRow("second board nameless")
        << head + R"([{"name": "A", "address": 1, "ok": true}, {"address": 2, "ok": true}]})"
        << "board 2 ";
    QTest::newRow("older rates as text")
        << QByteArray(R"({"version": 9, "time": "2026-12-15T09:00:00Z", "boards": [], )"
                      R"("olderRates": "3"})")
        << "\"olderRates\"";
    QTest::newRow("took effect as a number") << head + R"([], "tookEffect": 1765789200})"
                                             << "\"tookEffect\"";
    QTest::newRow("took effect not a time") << head + R"([], "tookEffect": "at nine"})"
                                            << "\"tookEffect\"";
    // Names a branch could write to wipe or forge the head office's screen.
    const auto named = [&head](const QByteArray &name) {
        return head + R"([{"name": "Hall", "address": 1, "ok": true}, {"name": ")" + name +
               R"(", "address": 2, "ok": true}]})";
    };
    QTest::newRow("escape sequence in a name") << named(R"(\u001b[2J\u001b[H)") << "board 2 ";
    QTest::newRow("line break forging a row")
        << named(R"(x\nkyiv    yes  99  99  fake)") << "board 2 ";
    QTest::newRow("carriage return") << named(R"(Hall\rWindow)") << "board 2 ";
    QTest::newRow("empty name") << named("") << "board 2 ";
    QTest::newRow("a path") << named("../Hall") << "board 2 ";
    // One character over the limit that readsBackWhatItWrites() reaches with 100.
    QTest::newRow("101 characters") << named(QByteArray(101, 'x')) << "board 2 ";
}

void TestStatusMessage::refuses()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, problemPart);
    StatusMessage message;
    QString problem;
    QVERIFY(!StatusMessage::parse(payload, message, problem));
    // The whole problem text is printed on a mismatch, as a payload may be refused for another
    // reason than the one its row is about.
    QVERIFY2(problem.contains(problemPart), qPrintable(problem));
}

QTEST_GUILESS_MAIN(TestStatusMessage)
#include "tst_statusmessage.moc"
