#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// One byte per display position: 0 to 9 a digit, BlankCode an empty position,
// PointFlag added when the decimal point after that position is lit.
inline constexpr quint8 BlankCode = 0x0A;
inline constexpr quint8 PointFlag = 0x10;

// Rate fields on dynamic and unknown boards always have five positions.
inline constexpr int FixedFieldWidth = 5;

// One currency row of a board: which currency (its row in the global currency
// list) and how many positions each of its two fields has.
struct CurrencyField
{
    int currency = 0;
    int length = 0;
};

// The code of one 8-bit character: its low four bits. Digits give 0 to 9, the
// line feed used as padding gives BlankCode, a comma 12 and a full stop 14.
quint8 digitCode(char character);

// True for the codes that light the point of the previous position instead of
// taking a position of their own (comma and full stop).
bool isPointCode(quint8 code);

// Fits a rate text to a field of the given positions: a comma does not take a
// position, shorter texts are right-aligned with line feeds, longer ones keep
// their first characters.
QString fitField(const QString &text, int positions);

// Turns text into digit codes, merging every comma or full stop into the code
// before it. A point with no code before it has nowhere to go and is dropped.
QByteArray encodeDigits(const QString &text);

// The buy and sell texts of a currency, blank for a currency index that is not
// a row of the list (values holds buy0, sell0, buy1, sell1, ...).
QString buyText(const QStringList &values, int currency);
QString sellText(const QStringList &values, int currency);

// A rate too long for its field: the board shows only its first characters.
struct CutRate
{
    int currency = 0;
    bool sell = false;
    QString typed;
    QString shown;
};

// The rates that the fields of a board cut, buy before sell, in the order of
// its currency rows. Built on fitField like the payloads, so a rate is listed
// exactly when its payload loses characters: static boards with each row's
// own length, dynamic and unknown ones with FixedFieldWidth.
QList<CutRate> staticCutRates(const QStringList &values, const QList<CurrencyField> &fields);
QList<CutRate> fixedCutRates(const QStringList &values, const QList<CurrencyField> &fields);

QByteArray buildStaticPayload(const QStringList &values, const QList<CurrencyField> &fields,
                              bool swap);
QByteArray buildDynamicPayload(const QStringList &values, const QList<CurrencyField> &fields);
QByteArray buildUnknownPayload(const QStringList &values, const QList<CurrencyField> &fields);

// Year within the century, month, day, hour, minute, second: plain binary.
QByteArray buildClockPayload(const QDateTime &now);

// The 16-bit value v = 1024 - 2^level that a board takes for a brightness
// level; levels 0 to 10 are the usable range.
quint16 brightnessValue(int level);

// Day pair then night pair; the low nibble 0x0C or 0x0D tells them apart.
QByteArray brightnessPayload(int dayLevel, int nightLevel);
