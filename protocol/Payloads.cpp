/*
 * Turns rate texts, the date and time, and brightness levels into payload bytes, and finds the
 * rates too long for their field. Each rate text is fitted to its field by fitField, the fields
 * are joined, and encodeDigits turns the whole into one code per position. The cut check goes
 * through the same fitField as the builders, so warnings and frames agree as long as both use the
 * same widths: each field's own length for static boards, FixedFieldWidth for dynamic and unknown
 * ones.
 */
#include "protocol/Payloads.h"

#include "log/LoggingCategories.h"

namespace {

// digitCode turns this into code 10, so padding travels as a code of its own and not as a digit.
constexpr char Padding = '\n';
constexpr quint8 CommaCode = 12;
constexpr quint8 FullStopCode = 14;
constexpr int DynamicBlock = 10;
constexpr int UnknownBlock = 8;
constexpr quint8 DayMarker = 0x0C;
constexpr quint8 NightMarker = 0x0D;

// No frame carries more than 254 bytes, so a wider field can only ever be
// refused; capping it keeps an absurd stored length from allocating gigabytes.
constexpr int MaxFieldPositions = 256;

QString fittedPair(const QStringList &values, const CurrencyField &field, int positions, bool swap)
{
    const QString buy = fitField(buyText(values, field.currency), positions);
    const QString sell = fitField(sellText(values, field.currency), positions);
    return swap ? sell + buy : buy + sell;
}

QString joinedFixedFields(const QStringList &values, const QList<CurrencyField> &fields)
{
    QString text;
    for (const CurrencyField &field : fields) {
        qCDebug(lcProtocol) << "currency" << field.currency << buyText(values, field.currency)
                            << sellText(values, field.currency);
        text += fittedPair(values, field, FixedFieldWidth, false);
    }
    return text;
}

void appendIfCut(QList<CutRate> &cuts, int currency, bool sell, const QString &typed, int positions)
{
    const QString fitted = fitField(typed, positions);
    // Padding only ever goes in front, so a fitted text that no longer ends
    // with the typed one has lost its tail.
    if (!fitted.endsWith(typed))
        cuts.append({currency, sell, typed, fitted});
}

QList<CutRate> cutRates(const QStringList &values, const QList<CurrencyField> &fields,
                        int fixedPositions)
{
    QList<CutRate> cuts;
    for (const CurrencyField &field : fields) {
        // A negative fixedPositions selects each field's own length; staticCutRates passes -1 for
        // this.
        const int positions = fixedPositions >= 0 ? fixedPositions : field.length;
        appendIfCut(cuts, field.currency, false, buyText(values, field.currency), positions);
        appendIfCut(cuts, field.currency, true, sellText(values, field.currency), positions);
    }
    return cuts;
}

void padToMultiple(QByteArray &codes, int block)
{
    // With blocks of 10, 12 codes become 20; a full block or an empty array stays as it is.
    while (codes.size() % block != 0)
        codes.append(char(BlankCode));
}

QByteArray brightnessPair(int level, quint8 marker)
{
    const quint16 value = brightnessValue(level);
    QByteArray pair;
    // The low ten bits of the value are split, the upper eight into the first byte and the lower
    // two into bits 4 and 5 beside the marker. Level 3 gives 1016, so the day pair is FE 0C.
    pair.append(char((value >> 2) & 0xFF));
    pair.append(char(((value & 3) << 4) | marker));
    return pair;
}

} // namespace

quint8 digitCode(char character)
{
    // The low four bits turn the character 7 (0x37) into 7, the comma (0x2C) into 12 and the full
    // stop (0x2E) into 14, the last two being the point codes.
    return quint8(character) & 0x0F;
}

bool isPointCode(quint8 code)
{
    return code == CommaCode || code == FullStopCode;
}

QString fitField(const QString &text, int positions)
{
    // The comma takes no position of its own because encodeDigits folds it into the digit before.
    // In 4 positions 12,345 has width 5 and is cut to 12,34, while 12,5 gets one padding character
    // in front.
    const int width = qBound(0, positions, MaxFieldPositions) + (text.contains(u',') ? 1 : 0);
    if (text.size() >= width)
        return text.left(width);
    return QString(width - text.size(), QLatin1Char(Padding)) + text;
}

QByteArray encodeDigits(const QString &text)
{
    const QByteArray characters = text.toLatin1();
    QByteArray codes;
    codes.reserve(characters.size());
    for (const char character : characters) {
        const quint8 code = digitCode(character);
        // A point adds no byte but sets PointFlag on the code before it: 12,5 becomes three codes
        // with the flag on the 2. A point with nothing before it is dropped.
        if (!isPointCode(code))
            codes.append(char(code));
        else if (!codes.isEmpty())
            codes.back() = char(quint8(codes.back()) | PointFlag);
    }
    return codes;
}

QString buyText(const QStringList &values, int currency)
{
    // The list holds buy and sell texts in turn, so currency 3 is at 6 and 7. An index beyond the
    // list gives an empty text, which fitField turns into padding.
    return currency >= 0 ? values.value(qsizetype(currency) * 2) : QString();
}

QString sellText(const QStringList &values, int currency)
{
    return currency >= 0 ? values.value(qsizetype(currency) * 2 + 1) : QString();
}

QList<CutRate> staticCutRates(const QStringList &values, const QList<CurrencyField> &fields)
{
    return cutRates(values, fields, -1);
}

QList<CutRate> fixedCutRates(const QStringList &values, const QList<CurrencyField> &fields)
{
    return cutRates(values, fields, FixedFieldWidth);
}

QByteArray buildStaticPayload(const QStringList &values, const QList<CurrencyField> &fields,
                              bool swap)
{
    QString text;
    for (const CurrencyField &field : fields)
        text += fittedPair(values, field, field.length, swap);
    return encodeDigits(text);
}

QByteArray buildDynamicPayload(const QStringList &values, const QList<CurrencyField> &fields)
{
    QByteArray codes = encodeDigits(joinedFixedFields(values, fields));
    padToMultiple(codes, DynamicBlock);
    return codes;
}

QByteArray buildUnknownPayload(const QStringList &values, const QList<CurrencyField> &fields)
{
    QByteArray codes = encodeDigits(joinedFixedFields(values, fields));
    // Taken before padding, so that it counts only the real codes: 12 codes are padded to 16 and
    // go out as 17 bytes. A count above 255 would wrap, but such a payload is too long for a plain
    // frame anyway.
    const char count = char(codes.size() & 0xFF);
    padToMultiple(codes, UnknownBlock);
    codes.prepend(count);
    return codes;
}

QByteArray buildClockPayload(const QDateTime &now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    QByteArray payload;
    // The fields are plain binary numbers, not digit codes: 14:05:09 on a day in 2031 gives 31
    // first and 14, 5, 9 last.
    payload.append(char(date.year() % 100));
    payload.append(char(date.month()));
    payload.append(char(date.day()));
    payload.append(char(time.hour()));
    payload.append(char(time.minute()));
    payload.append(char(time.second()));
    return payload;
}

quint16 brightnessValue(int level)
{
    // Exact arithmetic modulo 2^16: from level 16 on 2^level vanishes in 16
    // bits, and a negative level is a fraction that cuts 1024 down to 1023.
    if (level < 0)
        return 1023;
    const quint32 power = level < 16 ? (quint32(1) << level) : 0;
    // Level 0 gives 1023, level 3 gives 1016 and level 10 gives 0; from 11 to 15 the unsigned
    // subtraction wraps, and from 16 on the result is 1024.
    return quint16((1024u - power) & 0xFFFF);
}

QByteArray brightnessPayload(int dayLevel, int nightLevel)
{
    return brightnessPair(dayLevel, DayMarker) + brightnessPair(nightLevel, NightMarker);
}
