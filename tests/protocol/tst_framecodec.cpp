/*
 * Pins down, byte for byte, the frames sent to the boards and the way an answer is cut out of
 * received bytes. The encoder tests pass address, command and payload to the two frame builders
 * and compare the result with known frames; the answer tests go the other way and search raw input
 * for the answer mark. A slot with a _data partner runs once for each row the partner adds. The
 * tests share no state, so each can run alone.
 */
#include "protocol/CommandCode.h"
#include "protocol/FrameCodec.h"

#include <QRandomGenerator>
#include <QtTest>

class TestFrameCodec : public QObject
{
    Q_OBJECT

private slots:
    void crcCheckValue();
    void crcFrames_data();
    void crcFrames();
    void plainFrames_data();
    void plainFrames();
    void addressIsNotCoveredByCrc();
    void oversizedPayloadsAreNotFramed_data();
    void oversizedPayloadsAreNotFramed();
    void answered_data();
    void answered();
    void answerPiece_data();
    void answerPiece();
    void answerPieceOfRandomBytesStaysInside();
};

void TestFrameCodec::crcCheckValue()
{
    // The customary CRC check string. 0x29B1 belongs to the variant with polynomial 0x1021, start
    // value 0xFFFF and no bit reflection, so a change to any of these shows up here.
    QCOMPARE(crc16(QByteArrayLiteral("123456789")), quint16(0x29B1));
    // With no bytes to process, the start value itself comes out.
    QCOMPARE(crc16(QByteArray()), quint16(0xFFFF));
}

// Layout of a CRC frame: AA, address, length, command, payload, CRC. The length counts everything
// after the AA, which is the payload size plus 5: eight bytes of rates give 0D.
void TestFrameCodec::crcFrames_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");

    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    // The CRC runs over length, command and payload. Here the bytes 05 05 give B25F, which is sent
    // low byte first as 5F B2.
    QTest::newRow("AA0305055FB2 status to 3")
        << 3 << int(CommandCode::QueryStatus) << QByteArray() << hex("AA0305055FB2");
    QTest::newRow("AA010601012C5D day to 1")
        << 1 << int(CommandCode::SetMode) << hex("01") << hex("AA010601012C5D");
    QTest::newRow("AA01060104890D night to 1")
        << 1 << int(CommandCode::SetMode) << hex("04") << hex("AA01060104890D");
    QTest::newRow("AA02060104890D night to 2")
        << 2 << int(CommandCode::SetMode) << hex("04") << hex("AA02060104890D");
    QTest::newRow("AA0106010805CC off to 1")
        << 1 << int(CommandCode::SetMode) << hex("08") << hex("AA0106010805CC");
    QTest::newRow("AA010904000CF80D50F1 brightness 10/5 to 1")
        << 1 << int(CommandCode::SetBrightness) << hex("000CF80D") << hex("AA010904000CF80D50F1");
    QTest::newRow("AAFF0606077DA4 force address 7")
        << int(AnyAddress) << int(CommandCode::SetAddress) << hex("07") << hex("AAFF0606077DA4");
    QTest::newRow("AA0306060C1615 address 3 to 12")
        << 3 << int(CommandCode::SetAddress) << hex("0C") << hex("AA0306060C1615");
    QTest::newRow("AA020D03...4B0C static rates to 2")
        << 2 << int(CommandCode::SendData) << hex("0A0217050A0A0208")
        << hex("AA020D030A0217050A0A02084B0C");
    QTest::newRow("AA040F03...8F78 dynamic rates to 4")
        << 4 << int(CommandCode::SendData) << hex("0A0A0217050A0A0A0208")
        << hex("AA040F030A0A0217050A0A0A02088F78");
    QTest::newRow("AA070B03...DE75 clock to 7")
        << 7 << int(CommandCode::SendData) << hex("18030E090507")
        << hex("AA070B0318030E090507DE75");
}

void TestFrameCodec::crcFrames()
{
    QFETCH(int, address);
    QFETCH(int, command);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);

    // Both overloads must build the same bytes. They are compared as hex so that a failure prints
    // a readable frame.
    QCOMPARE(encodeFrame(quint8(address), quint8(command), payload).toHex(), frame.toHex());
    QCOMPARE(encodeFrame(Frame{quint8(address), quint8(command), payload}).toHex(), frame.toHex());
}

// A plain frame has neither command nor CRC. Its length byte counts itself and the payload, so the
// 17 bytes of rates give 12 hex (18) and an empty payload gives 01.
void TestFrameCodec::plainFrames_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");

    const QByteArray rates = QByteArray::fromHex("0A0A0A0217050A0A0A02080A0A0A0A0A0A");
    QTest::newRow("AA0512... unknown rates to 5")
        << 5 << rates << QByteArray::fromHex("AA0512") + rates;
    QTest::newRow("AA030201 day to 3")
        << 3 << QByteArray::fromHex("01") << QByteArray::fromHex("AA030201");
    QTest::newRow("AA0901 empty payload") << 9 << QByteArray() << QByteArray::fromHex("AA0901");
}

void TestFrameCodec::plainFrames()
{
    QFETCH(int, address);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);

    QCOMPARE(encodePlainFrame(quint8(address), payload).toHex(), frame.toHex());
}

void TestFrameCodec::addressIsNotCoveredByCrc()
{
    const QByteArray payload = QByteArray::fromHex("0102030405");
    const QByteArray to3 = encodeFrame(3, CommandCode::SendData, payload);
    const QByteArray to200 = encodeFrame(200, CommandCode::SendData, payload);
    QCOMPARE(to3.size(), to200.size());
    for (int i = 0; i < to3.size(); ++i) {
        // Index 1 holds the address. The last two bytes are the CRC and must match although the
        // addresses differ.
        if (i != 1)
            QCOMPARE(to3.at(i), to200.at(i));
    }
    QVERIFY(to3.at(1) != to200.at(1));
}

void TestFrameCodec::oversizedPayloadsAreNotFramed_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("crcFrame");
    QTest::addColumn<bool>("plainFrame");

    // The length is a single byte. A CRC frame adds 5, so 250 gives 255 and 251 would give 256,
    // stored as 0; a plain frame adds 1, which moves its limit to 254. Beyond the limit the
    // builders return an empty array.
    QTest::newRow("250 bytes fit both") << 250 << true << true;
    QTest::newRow("251 bytes would wrap the CRC length byte") << 251 << false << true;
    QTest::newRow("254 bytes fit a plain frame") << 254 << false << true;
    QTest::newRow("255 bytes would wrap the plain length byte") << 255 << false << false;
}

void TestFrameCodec::oversizedPayloadsAreNotFramed()
{
    QFETCH(int, size);
    QFETCH(bool, crcFrame);
    QFETCH(bool, plainFrame);

    const QByteArray payload(size, '\x05');
    const QByteArray crc = encodeFrame(1, CommandCode::SendData, payload);
    const QByteArray plain = encodePlainFrame(1, payload);
    QCOMPARE(!crc.isEmpty(), crcFrame);
    QCOMPARE(!plain.isEmpty(), plainFrame);
    // The length byte can be read only when a frame exists. The quint8 cast keeps FF from
    // comparing as -1 where char is signed.
    if (crcFrame)
        QCOMPARE(quint8(crc.at(2)), quint8(size + 5));
    if (plainFrame)
        QCOMPARE(quint8(plain.at(2)), quint8(size + 1));
}

// One mark anywhere is enough here, even in the last place; nothing behind it is examined.
void TestFrameCodec::answered_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("answered");

    QTest::newRow("nothing") << QByteArray() << false;
    QTest::newRow("E00600050000 plain answer") << QByteArray::fromHex("E00600050000") << true;
    QTest::newRow("1122E0 mark behind junk") << QByteArray::fromHex("1122E0") << true;
    QTest::newRow("AA0305055FB2 echo without mark") << QByteArray::fromHex("AA0305055FB2") << false;
    QTest::newRow("0102E0 mark as a checksum byte") << QByteArray::fromHex("0102E0") << true;
}

void TestFrameCodec::answered()
{
    QFETCH(QByteArray, received);
    QFETCH(bool, answered);
    QCOMPARE(isAnswered(received), answered);
}

// The piece starts at the first mark, and the byte after it counts the whole piece, mark and count
// included: E0 07 takes seven bytes and leaves the 99. The count is signed, so 80 is -128 and FF
// is -1, and a negative one sets no limit.
void TestFrameCodec::answerPiece_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("piece");

    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    QTest::newRow("11E007030101080299 cut at the count")
        << hex("11E007030101080299") << hex("E0070301010802");
    QTest::newRow("E0090301 fewer than announced") << hex("E0090301") << hex("E0090301");
    QTest::newRow("E0800102 negative count takes the rest") << hex("E0800102") << hex("E0800102");
    QTest::newRow("33E0FF44 count FF takes the rest") << hex("33E0FF44") << hex("E0FF44");
    QTest::newRow("1122E0 mark as the last byte") << hex("1122E0") << hex("E0");
    QTest::newRow("E002E00705 first mark counts") << hex("E002E00705") << hex("E002");
    QTest::newRow("no mark") << hex("010203") << QByteArray();
}

void TestFrameCodec::answerPiece()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, piece);
    // The slot has the same name as the function under test and hides it, hence the leading
    // colons.
    QCOMPARE(::answerPiece(received).toHex(), piece.toHex());
}

void TestFrameCodec::answerPieceOfRandomBytesStaysInside()
{
    // The sanitizer build turns any read past the received bytes into a failure.
    QRandomGenerator random(20240314);
    for (int round = 0; round < 20000; ++round) {
        const int size = int(random.bounded(12));
        QByteArray received(size, Qt::Uninitialized);
        // About a quarter of the bytes are marks, so that marks at the end, repeated marks and
        // marks used as a count turn up often. The fixed seed repeats the same input in every run.
        for (char &byte : received)
            byte = random.bounded(4) == 0 ? char(AnswerMark) : char(random.bounded(256));
        // A copy with no spare capacity, so that any overrun leaves the heap block.
        const QByteArray exact(received.constData(), received.size());
        const QByteArray piece = ::answerPiece(exact);
        const qsizetype mark = exact.indexOf(char(AnswerMark));
        // The piece is empty in two cases: no mark, or a count of zero behind it. A mark as the
        // last byte has no count and still yields itself.
        QCOMPARE(piece.isEmpty(), mark < 0 || (mark + 1 < size && exact.at(mark + 1) == 0));
        QVERIFY(piece.size() <= size - qMax<qsizetype>(mark, 0));
        // Without a mark the index is -1, which qMax lifts to 0; the piece is then empty and any
        // array starts with it.
        QVERIFY(exact.mid(qMax<qsizetype>(mark, 0)).startsWith(piece));
    }
}

QTEST_GUILESS_MAIN(TestFrameCodec)
#include "tst_framecodec.moc"
