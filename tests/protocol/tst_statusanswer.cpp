#include "protocol/StatusAnswer.h"

#include <QRandomGenerator>
#include <QtTest>

#include <vector>

namespace {

// The answer as the format describes it, worked out byte by byte without the
// code under test: the first answer mark 0xE0, then a signed count of the
// piece's bytes from the mark on (a negative one: all that came), kind and
// state at 3 and 4 from the mark, the digits at 5 in a piece of at least
// seven bytes. A piece not wholly here, shorter than five bytes, or with a
// kind or state outside 0 to 3 or negative digits is no answer.
std::optional<StatusAnswer> statusAnswerByHand(const std::vector<char> &bytes)
{
    const auto signedAt = [&bytes](std::size_t at) {
        return int(static_cast<signed char>(bytes[at]));
    };
    std::size_t mark = 0;
    while (mark < bytes.size() && static_cast<unsigned char>(bytes[mark]) != 0xE0)
        ++mark;
    if (mark + 1 >= bytes.size())
        return std::nullopt;
    const std::size_t here = bytes.size() - mark;
    const int count = signedAt(mark + 1);
    const std::size_t size = count < 0 ? here : std::size_t(count);
    if (size < 5 || size > here)
        return std::nullopt;
    StatusAnswer answer;
    answer.type = signedAt(mark + 3);
    answer.status = signedAt(mark + 4);
    answer.length = size >= 7 ? signedAt(mark + 5) : 0;
    if (answer.type < 0 || answer.type > 3 || answer.status < 0 || answer.status > 3 ||
        answer.length < 0)
        return std::nullopt;
    return answer;
}

} // namespace

class TestStatusAnswer : public QObject
{
    Q_OBJECT

private slots:
    void readsTheAnswerPiece_data();
    void readsTheAnswerPiece();
    void randomBytesNeverReadPastThePiece();
};

// Kind is byte 3 of the piece, state byte 4 and digits byte 5, counted from the mark at 0; byte 2
// is not judged. Five bytes are the least that hold kind and state. For rows without an answer the
// three numbers are fillers that are not compared.
void TestStatusAnswer::readsTheAnswerPiece_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("length");

    auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    QTest::newRow("nothing arrived") << QByteArray() << false << 0 << 0 << 0;
    QTest::newRow("no answer mark") << hex("110203010108") << false << 0 << 0 << 0;
    QTest::newRow("static board behind a noise byte")
        << hex("11E0070301010802 99") << true << 1 << 1 << 8;
    QTest::newRow("full answer of the simulator") << hex("E0070002020600") << true << 2 << 2 << 6;
    // Byte 5 is there and holds 05, yet digits are taken only from a piece of seven bytes or more;
    // below that they read as 0.
    QTest::newRow("piece of six bytes has no digits") << hex("E00600030105") << true << 3 << 1 << 0;
    QTest::newRow("piece of five bytes is the shortest read")
        << hex("E005000201") << true << 2 << 1 << 0;
    QTest::newRow("count of four with a full answer behind it")
        << hex("E00400010108 00") << false << 0 << 0 << 0;
    QTest::newRow("count of zero") << hex("E00000010108") << false << 0 << 0 << 0;
    QTest::newRow("answer cut off after the kind") << hex("E0070001") << false << 0 << 0 << 0;
    QTest::newRow("mark and count only") << hex("E007") << false << 0 << 0 << 0;
    QTest::newRow("mark as the last byte") << hex("1122E0") << false << 0 << 0 << 0;
    // Only a whole piece is an answer: its tail may still be on its way.
    QTest::newRow("seven announced, six arrived") << hex("E00700010208") << false << 0 << 0 << 0;
    // FF is -1 and announces no length, so the piece cannot be waiting for more and counts as
    // whole. With six bytes it still has no digits.
    QTest::newRow("negative count takes every byte") << hex("E0FF00030108") << true << 3 << 1 << 0;
    // What no board reports is no board talking: a line stuck on the answer
    // mark reads as kind, state and digits -32.
    QTest::newRow("bytes are signed, and negative ones are no answer")
        << hex("E00700FF80F000") << false << 0 << 0 << 0;
    QTest::newRow("second mark inside the piece is data")
        << hex("E00700E0E0E000") << false << 0 << 0 << 0;
    // 7F is the largest digit count, since 80 would already read as -128.
    QTest::newRow("highest kind, state and digits")
        << hex("E0070003037F00") << true << 3 << 3 << 127;
    QTest::newRow("kind beyond a clock") << hex("E0070004010800") << false << 0 << 0 << 0;
    QTest::newRow("state beyond off") << hex("E0070001040800") << false << 0 << 0 << 0;
}

void TestStatusAnswer::readsTheAnswerPiece()
{
    QFETCH(QByteArray, received);
    QFETCH(bool, answered);
    QFETCH(int, type);
    QFETCH(int, status);
    QFETCH(int, length);

    const std::optional<StatusAnswer> answer = readStatusAnswer(received);
    QCOMPARE(answer.has_value(), answered);
    // Without an answer there is nothing to dereference below.
    if (!answer)
        return;
    QCOMPARE(answer->type, type);
    QCOMPARE(answer->status, status);
    QCOMPARE(answer->length, length);
}

void TestStatusAnswer::randomBytesNeverReadPastThePiece()
{
    // Every run of bytes sits in a buffer of exactly its size and is handed
    // over without a copy, so a read beyond it trips the sanitizers.
    QRandomGenerator random(20261215);
    for (int run = 0; run < 20000; ++run) {
        std::vector<char> bytes(random.bounded(12));
        for (char &byte : bytes)
            byte = char(random.bounded(4) == 0 ? 0xE0 : random.bounded(256));
        const QByteArray received = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
        const std::optional<StatusAnswer> answer = readStatusAnswer(received);
        const std::optional<StatusAnswer> expected = statusAnswerByHand(bytes);
        QVERIFY2(answer.has_value() == expected.has_value(),
                 qPrintable(QString::fromLatin1(received.toHex(' '))));
        if (!answer)
            continue;
        QCOMPARE(answer->type, expected->type);
        QCOMPARE(answer->status, expected->status);
        QCOMPARE(answer->length, expected->length);
    }
}

QTEST_GUILESS_MAIN(TestStatusAnswer)
#include "tst_statusanswer.moc"
