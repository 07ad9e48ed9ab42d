/*
 * Checks how rates, clock and brightness become payload bytes, and how a stored port name becomes
 * a path. A rate passes through two steps that are tested alone first: fitField pads or cuts the
 * text to a number of positions, and encodeDigits turns it into one code per position. The static,
 * dynamic and unknown builders are then tested on whole lists of rates, where they differ in field
 * width, order and framing. The expected bytes are written out by hand in each row, so a change in
 * one step shows in its own test as well as in the builders.
 */
#include "protocol/Payloads.h"
#include "protocol/SerialPortPath.h"

#include <QtTest>

using Fields = QList<CurrencyField>;

class TestPayloads : public QObject
{
    Q_OBJECT

private slots:
    void fitting_data();
    void fitting();
    void digits_data();
    void digits();
    void staticPayloads_data();
    void staticPayloads();
    void dynamicPayloads_data();
    void dynamicPayloads();
    void unknownPayloads_data();
    void unknownPayloads();
    void clock_data();
    void clock();
    void brightness_data();
    void brightness();
    void portPaths_data();
    void portPaths();
};

// Decimal commas are left out of the count because they share a position with the digit before
// them. "1234,5" therefore fits five positions, and "27,5" in four needs one pad. Padding goes in
// front and is a newline, not a space, because encodeDigits turns a newline into the blank code 0A
// but a space into 0, a real digit.
void TestPayloads::fitting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("positions");
    QTest::addColumn<QString>("fitted");

    QTest::newRow("comma takes no position") << "27,5" << 4 << "\n27,5";
    QTest::newRow("short text right-aligned") << "28" << 4 << "\n\n28";
    QTest::newRow("long text keeps its start") << "12345" << 4 << "1234";
    QTest::newRow("exact width unchanged") << "12345" << 5 << "12345";
    QTest::newRow("exact width with comma") << "1234,5" << 5 << "1234,5";
    QTest::newRow("empty text all padding") << "" << 3 << "\n\n\n";
    QTest::newRow("negative positions give nothing") << "12" << -3 << "";
}

void TestPayloads::fitting()
{
    QFETCH(QString, text);
    QFETCH(int, positions);
    QFETCH(QString, fitted);
    QCOMPARE(fitField(text, positions), fitted);
}

// In these rows a code equals the low four bits of the character: '7' (37 hex) gives 07, '-' (2D)
// gives 0D. A separator adds no code but sets bit 10 hex in the previous one, so "7," gives 17.
// With no previous code it has nothing to mark and disappears.
void TestPayloads::digits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("codes");

    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    QTest::newRow("comma lights the point before it") << "\n27,5" << hex("0A021705");
    QTest::newRow("full stop lights the point too") << "1.25" << hex("110205");
    QTest::newRow("minus gives 13, space gives 0") << "- 1" << hex("0D0001");
    QTest::newRow("leading comma is dropped") << ",25" << hex("0205");
    QTest::newRow("lone full stop gives nothing") << "." << QByteArray();
    // The point is a bit that is set, not a number that is added: adding twice would give 21
    // instead of 11.
    QTest::newRow("double comma keeps one point") << "1,,2" << hex("1102");
}

void TestPayloads::digits()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, codes);
    QCOMPARE(encodeDigits(text).toHex(), codes.toHex());
}

// A field names a currency by index and gives its width in positions. Currency i takes its buy
// rate from values[2 * i] and its sell rate from the next entry, and both are fitted to that
// width. Swapping exchanges the two fields of a currency, not their contents.
void TestPayloads::staticPayloads_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<bool>("swap");
    QTest::addColumn<QByteArray>("payload");

    const QStringList rates = {"27,5", "28"};
    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    QTest::newRow("0A0217050A0A0208 buy then sell")
        << rates << Fields{{0, 4}} << false << hex("0A0217050A0A0208");
    QTest::newRow("0A0A02080A021705 swapped")
        << rates << Fields{{0, 4}} << true << hex("0A0A02080A021705");
    QTest::newRow("01020304 long text cut")
        << QStringList{"12345", "9"} << Fields{{0, 4}} << false << hex("010203040A0A0A09");
    QTest::newRow("blank fields for empty rates")
        << QStringList{"", ""} << Fields{{0, 2}} << false << hex("0A0A0A0A");
    // Index 5 would need entries 10 and 11 of a list of two. Its fields must stay in place as
    // blanks, 2 + 2 codes, or the following currency would move up on the board.
    QTest::newRow("blank fields for a currency past the list")
        << rates << Fields{{5, 2}, {0, 3}} << false
        << hex("0A0A0A0A021705"
               "0A0208");
    QTest::newRow("blank fields for a negative currency index")
        << rates << Fields{{-1, 2}} << false << hex("0A0A0A0A");
    QTest::newRow("no currency rows give nothing") << rates << Fields{} << false << QByteArray();
    // The comma takes no position, so fitting keeps all of ",1234"; the encoder then drops it and
    // four codes remain.
    QTest::newRow("leading comma of a full field dropped")
        << QStringList{",1234", "1"} << Fields{{0, 4}} << false << hex("010203040A0A0A01");
}

void TestPayloads::staticPayloads()
{
    QFETCH(QStringList, values);
    QFETCH(Fields, fields);
    QFETCH(bool, swap);
    QFETCH(QByteArray, payload);
    QCOMPARE(buildStaticPayload(values, fields, swap).toHex(), payload.toHex());
}

// Dynamic fields are five positions wide whatever width the currency row gives: "27,5" with width
// 4 still becomes 0A 0A 02 17 05. There is no swap argument; buy comes before sell.
void TestPayloads::dynamicPayloads_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QByteArray>("payload");

    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    QTest::newRow("0A0A0217050A0A0A0208 ten codes, no padding, length ignored")
        << QStringList{"27,5", "28"} << Fields{{0, 4}} << hex("0A0A0217050A0A0A0208");
    QTest::newRow("five characters fill the field")
        << QStringList{"12345", "1,2345"} << Fields{{0, 2}} << hex("01020304051102030405");
    // The decimal comma costs nothing here either: "1,2345" fills five positions as 11 02 03 04
    // 05.
    QTest::newRow("twenty codes need no padding")
        << QStringList{"1", "2", "3", "4"} << Fields{{0, 5}, {1, 5}}
        << hex("0A0A0A0A010A0A0A0A02"
               "0A0A0A0A030A0A0A0A04");
    QTest::newRow("no currency rows give nothing")
        << QStringList{"1", "2"} << Fields{} << QByteArray();
}

void TestPayloads::dynamicPayloads()
{
    QFETCH(QStringList, values);
    QFETCH(Fields, fields);
    QFETCH(QByteArray, payload);
    QCOMPARE(buildDynamicPayload(values, fields).toHex(), payload.toHex());
}

// The first byte is a count of codes, not a blank, although ten happens to look like one (0A). The
// codes are those of the dynamic payload, here followed by blanks up to 16, which makes 17 bytes
// with the count. Without currency rows the count 00 stands alone and no blanks follow.
void TestPayloads::unknownPayloads_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<Fields>("fields");
    QTest::addColumn<QByteArray>("payload");

    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    QTest::newRow("0A + ten codes + six blanks") << QStringList{"27,5", "28"} << Fields{{0, 4}}
                                                 << hex("0A"
                                                        "0A0A0217050A0A0A0208"
                                                        "0A0A0A0A0A0A");
    QTest::newRow("00 without currency rows") << QStringList{"1", "2"} << Fields{} << hex("00");
}

void TestPayloads::unknownPayloads()
{
    QFETCH(QStringList, values);
    QFETCH(Fields, fields);
    QFETCH(QByteArray, payload);
    QCOMPARE(buildUnknownPayload(values, fields).toHex(), payload.toHex());
}

// Six plain binary bytes: year within the century, month, day, hour, minute, second. 2024 gives
// 24, which is 18 hex, and the 14th gives 0E. They are not decimal digits packed into hex. The
// century is lost, so 2100 starts again at 00.
void TestPayloads::clock_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("18030E090507 14 March 2024 09:05:07")
        << QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7)) << QByteArray::fromHex("18030E090507");
    QTest::newRow("630C1F173B3B last second of 2099")
        << QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59)) << QByteArray::fromHex("630C1F173B3B");
    QTest::newRow("000101000000 turn of 2100")
        << QDateTime(QDate(2100, 1, 1), QTime(0, 0, 0)) << QByteArray::fromHex("000101000000");
}

void TestPayloads::clock()
{
    QFETCH(QDateTime, now);
    QFETCH(QByteArray, payload);
    QCOMPARE(buildClockPayload(now).toHex(), payload.toHex());
}

// Two 16-bit words, high byte first, day before night. The last hex digit marks the word, C for
// day and D for night; the three digits before it fall as the level rises: level 0 gives FF3, 1
// gives FF2, 5 gives F80 and 10 gives 000.
void TestPayloads::brightness_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("night");
    QTest::addColumn<QByteArray>("payload");

    QTest::newRow("000CF80D day 10 night 5") << 10 << 5 << QByteArray::fromHex("000CF80D");
    QTest::newRow("FF3CFF3D both 0") << 0 << 0 << QByteArray::fromHex("FF3CFF3D");
    QTest::newRow("FF2C000D day 1 night 10") << 1 << 10 << QByteArray::fromHex("FF2C000D");
    // The stored default day level 100 must give a defined value, not UB.
    QTest::newRow("000C000D day 100 and night 11 wrap in 16 bits")
        << 100 << 11 << QByteArray::fromHex("000C000D");
}

void TestPayloads::brightness()
{
    QFETCH(int, day);
    QFETCH(int, night);
    QFETCH(QByteArray, payload);
    QCOMPARE(brightnessPayload(day, night).toHex(), payload.toHex());
}

void TestPayloads::portPaths_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("path");

#ifdef Q_OS_WIN
    QTest::newRow("COM12 in the device namespace") << "COM12"
                                                   << "\\\\.\\COM12";
#else
    QTest::newRow("ttyUSB0 under /dev") << "ttyUSB0"
                                        << "/dev/ttyUSB0";
    QTest::newRow("COM1 under /dev") << "COM1"
                                     << "/dev/COM1";
    QTest::newRow("absolute pty path as is") << "/dev/pts/7"
                                             << "/dev/pts/7";
    QTest::newRow("relative link anchored here") << "links/bus"
                                                 << "./links/bus";
    QTest::newRow("explicit ./ kept") << "./bus"
                                      << "./bus";
#endif
}

void TestPayloads::portPaths()
{
    QFETCH(QString, stored);
    QFETCH(QString, path);
    QCOMPARE(serialPortPath(stored), path);
}

QTEST_GUILESS_MAIN(TestPayloads)
#include "tst_payloads.moc"
