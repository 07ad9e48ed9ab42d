// Builds every payload and frame from arbitrary rates, field widths and
// currency lists, and checks the builders against each other and against the
// simulator's independent decoding.

#include "protocol/CommandCode.h"
#include "protocol/FrameCodec.h"
#include "protocol/Payloads.h"
#include "sim/SimFrameParser.h"
#include "tools/fuzz/FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QDateTime>

#include <cstddef>
#include <cstdint>

namespace {

// The widest field the builders honour; wider stored lengths are capped.
constexpr int WidestField = 256;

// Takes at least one byte whenever any remain, which is what ends the loop that collects the
// values. Latin-1 turns each byte into one character, while UTF-8 also yields characters beyond
// that range and replacement characters for malformed bytes.
QString consumeText(FuzzedDataProvider &input)
{
    const std::string bytes = input.ConsumeRandomLengthString(24);
    return input.ConsumeBool() ? QString::fromLatin1(bytes.data(), qsizetype(bytes.size()))
                               : QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// Mostly the small values an operator would configure, now and then any int.
int consumeNumber(FuzzedDataProvider &input, int low, int high)
{
    return input.ConsumeBool() ? input.ConsumeIntegralInRange(low, high)
                               : input.ConsumeIntegral<int>();
}

void checkCodes(const QByteArray &codes)
{
    // The cast matters where char is signed: a code with its high bit set would compare as
    // negative and pass.
    for (const char code : codes)
        fuzzCheck(quint8(code) <= (0x0F | PointFlag), "every code is a nibble, maybe with a point");
}

// Checks the bytes one by one first, then lets the simulator's parser read the same frame, so an
// error shared by the encoder and this layout would still have to get past a second decoder. A
// three-byte payload gives nine bytes: start, address, length 8, command, the payload, and the CRC
// at offsets 7 and 8.
void checkFrame(quint8 address, quint8 command, const QByteArray &payload)
{
    const QByteArray frame = encodeFrame(address, command, payload);
    // An empty frame is how the encoder refuses a payload. Returning here also keeps the at()
    // calls below within the frame.
    if (!fitsFrame(payload)) {
        fuzzCheck(frame.isEmpty(), "an oversized payload is not framed");
        return;
    }
    const qsizetype n = payload.size();
    fuzzCheck(frame.size() == n + 6, "frame length");
    fuzzCheck(quint8(frame.at(0)) == StartByte && quint8(frame.at(1)) == address &&
                  quint8(frame.at(2)) == n + 5 && quint8(frame.at(3)) == command,
              "frame header");
    fuzzCheck(frame.mid(4, n) == payload, "frame carries the payload");
    // The sum covers the length, command and payload, n + 2 bytes from offset 2; the start byte
    // and address stay outside it.
    const quint16 crc = simCrc16(frame.mid(2, n + 2));
    fuzzCheck(quint8(frame.at(n + 4)) == (crc & 0xFF) && quint8(frame.at(n + 5)) == (crc >> 8),
              "CRC agrees with the board's, low byte first");

    // The callback tells the parser which addresses use plain frames. Answering false for all of
    // them makes it expect the form with a command and CRC.
    SimFrameParser parser([](quint8) { return false; });
    parser.feed(frame);
    SimFrame decoded;
    fuzzCheck(parser.next(decoded), "a board accepts the frame");
    fuzzCheck(!decoded.plain && decoded.address == address && decoded.command == command &&
                  decoded.payload == payload,
              "the frame decodes back");
    fuzzCheck(!parser.hasPartial(), "the frame is consumed whole");
}

// Checks no offsets of its own: the plain layout is judged only by whether the parser, told that
// every address is plain, gets back the same address and payload.
void checkPlainFrame(quint8 address, const QByteArray &payload)
{
    const QByteArray frame = encodePlainFrame(address, payload);
    if (!fitsPlainFrame(payload)) {
        fuzzCheck(frame.isEmpty(), "an oversized plain payload is not framed");
        return;
    }
    SimFrameParser parser([](quint8) { return true; });
    parser.feed(frame);
    SimFrame decoded;
    fuzzCheck(parser.next(decoded), "a board of unknown type accepts the plain frame");
    fuzzCheck(decoded.plain && decoded.address == address && decoded.payload == payload,
              "the plain frame decodes back");
    fuzzCheck(!parser.hasPartial(), "the plain frame is consumed whole");
}

// Appends blanks up to the next multiple of `block`: 12 codes become 20 for tens and 16 for
// eights. An exact multiple, and an empty array too, stays as it is.
QByteArray padded(QByteArray codes, int block)
{
    while (codes.size() % block != 0)
        codes.append(char(BlankCode));
    return codes;
}

void checkRatePayloads(const QStringList &values, const QList<CurrencyField> &fields, bool swap,
                       quint8 address)
{
    const QByteArray staticCodes = buildStaticPayload(values, fields, swap);
    checkCodes(staticCodes);
    // Two texts per field, each at most its clamped width plus one code for a comma: length 5
    // allows 12 codes, length 300 counts as 256 and allows 514, and a negative length counts as 0.
    qsizetype mostCodes = 0;
    for (const CurrencyField &field : fields)
        mostCodes += 2 * (qBound(0, field.length, WidestField) + 1);
    fuzzCheck(staticCodes.size() <= mostCodes, "a field takes at most its positions and a comma");

    // Swapping the display's two texts is the same as swapping the rates.
    QStringList swapped = values;
    // An unpaired last value needs a partner to trade places with: a, b, c becomes b, a, empty, c.
    // This also requires a missing value to build the same codes as an empty one.
    if (swapped.size() % 2 != 0)
        swapped.append(QString());
    for (qsizetype i = 0; i + 1 < swapped.size(); i += 2)
        swapped.swapItemsAt(i, i + 1);
    fuzzCheck(buildStaticPayload(swapped, fields, !swap) == staticCodes, "swap swaps the texts");

    // Dynamic and unknown boards show the same codes as a static board whose
    // fields are all five positions wide, only padded differently.
    QList<CurrencyField> fixed = fields;
    for (CurrencyField &field : fixed)
        field.length = FixedFieldWidth;
    // Built without swapping because the dynamic and unknown builders take no swap argument.
    const QByteArray fixedCodes = buildStaticPayload(values, fixed, false);
    fuzzCheck(buildDynamicPayload(values, fields) == padded(fixedCodes, 10),
              "dynamic payload is the codes padded to tens");
    const QByteArray unknown = buildUnknownPayload(values, fields);
    // The leading byte counts the codes before padding and keeps only the low eight bits: 480
    // codes are announced as 224.
    fuzzCheck(unknown == char(fixedCodes.size() & 0xFF) + padded(fixedCodes, 8),
              "unknown payload is the count and the codes padded to eights");

    // Wide or numerous fields can make these payloads too long for a frame; that is no failure
    // here, as checkFrame then expects the refusal.
    checkFrame(address, CommandCode::SendData, staticCodes);
    checkFrame(address, CommandCode::SendData, buildDynamicPayload(values, fields));
    checkPlainFrame(address, unknown);
}

void checkText(const QString &text, int positions)
{
    const QString fitted = fitField(text, positions);
    // A comma takes no position of its own, so it widens the field by one, however many there are.
    // With five positions "41,25" is fitted to six characters, a pad and the text; with three it
    // is cut to "41,2".
    const int width = qBound(0, positions, WidestField) + (text.contains(u',') ? 1 : 0);
    fuzzCheck(fitted.size() == width, "a fitted text has the field's width");
    // A text of exactly the field's width takes the first branch, where equal lengths make
    // startsWith a test for equality.
    fuzzCheck(text.size() >= width ? text.startsWith(fitted) : fitted.endsWith(text),
              "fitting cuts at the end or pads in front");
    const QByteArray codes = encodeDigits(text);
    checkCodes(codes);
    fuzzCheck(codes.size() <= text.size(), "one code per character at most");
}

// Each pair holds a ten-bit value: the upper eight bits in its first byte, the lower two above the
// marker nibble of the second. Level 4 gives 1008, or 0x3F0, sent as FC 0C for day and FC 0D for
// night.
void checkBrightness(int day, int night)
{
    const QByteArray payload = brightnessPayload(day, night);
    fuzzCheck(payload.size() == 4, "two pairs");
    fuzzCheck((quint8(payload.at(1)) & 0x0F) == 0x0C && (quint8(payload.at(3)) & 0x0F) == 0x0D,
              "day and night markers");
    const auto sent = [&](int at) {
        return quint16((quint8(payload.at(at)) << 2) | (quint8(payload.at(at + 1)) >> 4));
    };
    fuzzCheck(sent(0) == (brightnessValue(day) & 0x3FF) &&
                  sent(2) == (brightnessValue(night) & 0x3FF),
              "pairs carry the ten low bits of the value");
    // Outside 0 to 10 the formula no longer holds: level 11 would go below zero, and shifting by a
    // negative count is undefined.
    if (day >= 0 && day <= 10)
        fuzzCheck(brightnessValue(day) == 1024 - (1 << day), "usable levels follow 1024 - 2^level");
}

void checkClock(qint64 msecs)
{
    // UTC keeps the expected fields independent of the time zone of the machine running the check.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    const QByteArray payload = buildClockPayload(now);
    fuzzCheck(payload.size() == 6, "six bytes of date and time");
    const auto byte = [&](int at) { return int(quint8(payload.at(at))); };
    // The year keeps two digits, so 1970 and 2070 both send 70. Values are not BCD: 59 seconds is
    // 0x3B.
    fuzzCheck(byte(0) == now.date().year() % 100 && byte(1) == now.date().month() &&
                  byte(2) == now.date().day() && byte(3) == now.time().hour() &&
                  byte(4) == now.time().minute() && byte(5) == now.time().second(),
              "plain binary date and time");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The order and ranges of the reads below decide what an input means, so changing them makes
    // saved inputs decode to different cases.
    FuzzedDataProvider input(data, size);
    const bool swap = input.ConsumeBool();
    const quint8 address = input.ConsumeIntegral<quint8>();
    const quint8 command = input.ConsumeIntegral<quint8>();
    // Reaches past both ends of the usable levels 0 to 10, so out-of-range settings come up often.
    const int day = consumeNumber(input, -1, 16);
    const int night = consumeNumber(input, -1, 16);
    // Years 1970 to 9999: what a computer's clock can give.
    const qint64 msecs = input.ConsumeIntegralInRange<qint64>(0, Q_INT64_C(253402300799999));

    QList<CurrencyField> fields(input.ConsumeIntegralInRange(0, 48));
    for (CurrencyField &field : fields) {
        field.currency = consumeNumber(input, -1, 12);
        field.length = consumeNumber(input, -1, 10);
    }
    QStringList values;
    // Runs last because it uses up all that is left; with nothing left the value list stays empty.
    while (input.remaining_bytes() > 0)
        values.append(consumeText(input));

    checkRatePayloads(values, fields, swap, address);
    // Widths repeat when there are more values than fields: with three fields, value 4 takes the
    // width of field 1. The fallback avoids a remainder by zero.
    for (qsizetype i = 0; i < values.size(); ++i)
        checkText(values.at(i), fields.isEmpty() ? 5 : fields.at(i % fields.size()).length);
    checkBrightness(day, night);
    checkClock(msecs);

    // Reuses the whole input, including bytes already consumed above, so the input's length alone
    // decides whether the payload fits a frame.
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    fuzzCheck(crc16(raw) == simCrc16(raw), "program and board compute the same CRC");
    checkFrame(address, command, raw);
    checkPlainFrame(address, raw);
    return 0;
}
