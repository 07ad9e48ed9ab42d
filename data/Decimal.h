#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// An exact number for money: a fraction of two integers. Rates, margins and
// steps are written in decimal and must compute without the binary rounding
// of double (0,3 + 10 % is 0,33, not 0,32999...), and a rate given per unit of
// another currency (one dollar costs 1/1,0856 euro) stays exact until it is
// rounded to the office's step. A result too large to hold is "invalid", and
// stays so through every later step, rather than wrapping around.
class Decimal
{
public:
    Decimal() = default;
    static Decimal fromInteger(long long value);

    // "41,25", "41.25", "-0,5", "100": digits with at most one decimal comma
    // or point, an optional minus in front, at most 18 digits in all; no
    // exponent, blanks or thousands separators, since a rate file with
    // "1 041,25" or "1e3" was not written for this.
    static std::optional<Decimal> parse(QStringView text);
    // The number of digits after the separator of such a text (0 without one).
    static int decimalsOf(QStringView text);

    bool isValid() const { return valid; }
    bool isZero() const { return valid && numerator == 0; }
    bool isNegative() const { return valid && numerator < 0; }

    Decimal operator+(const Decimal &other) const;
    Decimal operator-(const Decimal &other) const;
    Decimal operator*(const Decimal &other) const;
    // Invalid when other is zero.
    Decimal operator/(const Decimal &other) const;
    // Both must be valid; an invalid number is neither less nor equal.
    bool operator<(const Decimal &other) const;
    bool operator==(const Decimal &other) const;

    // The largest (smallest) multiple of step not above (below) this number.
    // step must be positive.
    Decimal floorTo(const Decimal &step) const;
    Decimal ceilTo(const Decimal &step) const;

    // Rounded half away from zero to `decimals` digits after the separator,
    // written with `separator`; "" when invalid.
    QString toText(int decimals, QChar separator = u',') const;

private:
    using Wide = __int128;
    Decimal(Wide numerator, Wide denominator);
    static Decimal invalid();

    Wide numerator = 0;
    Wide denominator = 1;
    bool valid = true;
};
