/*
 * Turns the bytes sent to a board back into text and levels for display. The functions keep no
 * state, and input that does not fit gives an empty string, -1 or false. A brightness payload
 * passes from brightnessLevels() through levelOfPair() to brightnessLevel().
 */
#include "sim/BoardText.h"

#include <QDateTime>

namespace {

constexpr quint8 Blank = 0x0A;
constexpr quint8 Minus = 0x0D;
constexpr quint8 Point = 0x10;
constexpr int MaxLevel = 10;

QChar positionChar(quint8 code)
{
    // The mask drops the point flag, which digitsText() tests itself: 0x15 is '5' here and "5."
    // there.
    const quint8 digit = code & 0x0F;
    if (digit <= 9)
        return QChar(u'0' + digit);
    if (digit == Blank)
        return QLatin1Char(' ');
    return QLatin1Char(digit == Minus ? '-' : '?');
}

bool levelOfPair(char high, char low, quint8 marker, int &level)
{
    if ((quint8(low) & 0x0F) != marker)
        return false;
    // Ten bits, eight from the first byte and two from bits 4 and 5 of the second: 0xFE 0x0C gives
    // 1016, which is level 3. A value of no level still returns true, with -1 in level.
    const quint16 value = quint16((quint8(high) << 2) | ((quint8(low) >> 4) & 0x03));
    level = brightnessLevel(value);
    return true;
}

} // namespace

QString digitsText(const QByteArray &codes)
{
    QString text;
    for (const char code : codes) {
        text += positionChar(quint8(code));
        if (quint8(code) & Point)
            text += QLatin1Char('.');
    }
    return text;
}

QStringList fieldTexts(const QByteArray &codes, int positions)
{
    QStringList fields;
    // A step of zero would keep the loop below from ending.
    if (positions <= 0)
        return fields;
    for (qsizetype start = 0; start < codes.size(); start += positions)
        fields.append(digitsText(codes.mid(start, positions)));
    return fields;
}

QString clockText(const QByteArray &payload)
{
    if (payload.size() != 6)
        return QString();
    const QDate date(2000 + quint8(payload.at(0)), quint8(payload.at(1)), quint8(payload.at(2)));
    const QTime time(quint8(payload.at(3)), quint8(payload.at(4)), quint8(payload.at(5)));
    if (!date.isValid() || !time.isValid())
        return QString();
    return QDateTime(date, time).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

int brightnessLevel(quint16 value)
{
    for (int level = 0; level <= MaxLevel; ++level) {
        if (1024 - (1 << level) == value)
            return level;
    }
    return -1;
}

bool brightnessLevels(const QByteArray &payload, int &day, int &night)
{
    return payload.size() == 4 && levelOfPair(payload.at(0), payload.at(1), 0x0C, day) &&
           levelOfPair(payload.at(2), payload.at(3), 0x0D, night);
}

QString modeName(quint8 mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("day");
    case 4:
        return QStringLiteral("night");
    case 8:
        return QStringLiteral("off");
    default:
        return QString();
    }
}
