/*
 * Computes with exact fractions and turns them into decimal text only at the end. Results pass
 * through the private constructor, which brings them to one normal form: lowest terms with a
 * positive denominator. Comparison, rounding and output rely on that form. An invalid operand is
 * caught at the start of each operation and passed on as an invalid result, a false comparison or
 * an empty text.
 */
#include "data/Decimal.h"

namespace {

using Wide = __int128;

// Far below the 1.7e38 a 128-bit integer holds, so that one product of two
// values in range never overflows before it is checked.
constexpr Wide Limit = Wide(1000000000000000000LL) * Wide(1000000000000000000LL);

// Caps both the digits parse() accepts, leading zeros included, and the decimals toText() writes.
constexpr int MaxDigits = 18;

Wide absolute(Wide value)
{
    return value < 0 ? -value : value;
}

// Euclid's algorithm on the magnitudes. It returns 1 when both are zero, so callers can divide by
// the result.
Wide greatestCommonDivisor(Wide a, Wide b)
{
    a = absolute(a);
    b = absolute(b);
    while (b != 0) {
        const Wide rest = a % b;
        a = b;
        b = rest;
    }
    return a == 0 ? 1 : a;
}

// Division rounding towards minus infinity, for a positive divisor.
Wide floorDivide(Wide dividend, Wide divisor)
{
    // C++ division cuts towards zero, so a negative quotient with a remainder is one too high: -7
    // / 2 gives -3 and is corrected to -4.
    Wide quotient = dividend / divisor;
    if (dividend % divisor != 0 && dividend < 0)
        --quotient;
    return quotient;
}

} // namespace

// Moves the sign to the numerator and reduces before checking the range, so 4125/100 is kept as
// 165/4 and any zero as 0/1. A zero denominator, or a reduced part that reaches Limit, makes the
// number invalid.
Decimal::Decimal(Wide numerator, Wide denominator)
{
    if (denominator == 0) {
        valid = false;
        return;
    }
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    const Wide divisor = greatestCommonDivisor(numerator, denominator);
    this->numerator = numerator / divisor;
    this->denominator = denominator / divisor;
    valid = absolute(this->numerator) < Limit && this->denominator < Limit;
}

Decimal Decimal::invalid()
{
    Decimal result;
    result.valid = false;
    return result;
}

Decimal Decimal::fromInteger(long long value)
{
    return Decimal(Wide(value), 1);
}

// Collects all digits as one integer and counts the places after the separator in scale: "41,25"
// gives 4125 and 100. ",5" and "5," are accepted, while a lone "-" or "," has no digit and is
// refused.
std::optional<Decimal> Decimal::parse(QStringView text)
{
    bool negative = false;
    if (text.startsWith(u'-')) {
        negative = true;
        text = text.mid(1);
    }
    Wide digits = 0;
    Wide scale = 1;
    int count = 0;
    bool separatorSeen = false;
    for (const QChar c : text) {
        if (c == u',' || c == u'.') {
            if (separatorSeen)
                return std::nullopt;
            separatorSeen = true;
            continue;
        }
        if (c < u'0' || c > u'9' || ++count > MaxDigits)
            return std::nullopt;
        digits = digits * 10 + (c.unicode() - u'0');
        if (separatorSeen)
            scale *= 10;
    }
    if (count == 0)
        return std::nullopt;
    return Decimal(negative ? -digits : digits, scale);
}

// Does not check the text, which should be one that parse() accepts.
int Decimal::decimalsOf(QStringView text)
{
    const qsizetype separator = text.indexOf(u',') >= 0 ? text.indexOf(u',') : text.indexOf(u'.');
    return separator < 0 ? 0 : int(text.size() - separator - 1);
}

Decimal Decimal::operator+(const Decimal &other) const
{
    if (!valid || !other.valid)
        return invalid();
    return Decimal(numerator * other.denominator + other.numerator * denominator,
                   denominator * other.denominator);
}

Decimal Decimal::operator-(const Decimal &other) const
{
    if (!valid || !other.valid)
        return invalid();
    return Decimal(numerator * other.denominator - other.numerator * denominator,
                   denominator * other.denominator);
}

// For 3/4 * 2/9, a is 3 and b is 2, which leaves 1/6 without forming 6/36.
Decimal Decimal::operator*(const Decimal &other) const
{
    if (!valid || !other.valid)
        return invalid();
    // Cross-reduced first, so that the products stay as small as they can.
    const Wide a = greatestCommonDivisor(numerator, other.denominator);
    const Wide b = greatestCommonDivisor(other.numerator, denominator);
    return Decimal((numerator / a) * (other.numerator / b),
                   (denominator / b) * (other.denominator / a));
}

// Multiplies by the reciprocal; for a negative divisor the constructor moves the sign back to the
// numerator.
Decimal Decimal::operator/(const Decimal &other) const
{
    if (!valid || !other.valid || other.numerator == 0)
        return invalid();
    return *this * Decimal(other.denominator, other.numerator);
}

// Cross-multiplying keeps the direction of the comparison because denominators are positive.
bool Decimal::operator<(const Decimal &other) const
{
    return valid && other.valid &&
           numerator * other.denominator < other.numerator * denominator;
}

// Comparing the parts is enough because both are in lowest terms: "2,5" and "2,50" are both 5/2.
bool Decimal::operator==(const Decimal &other) const
{
    return valid && other.valid && numerator == other.numerator &&
           denominator == other.denominator;
}

// For 41,27 and a step of 0,05 there are 825,4 steps, floored to 825, which gives 41,25. Negative
// numbers go down as well: -0,07 becomes -0,10.
Decimal Decimal::floorTo(const Decimal &step) const
{
    if (!valid || !step.valid || step.numerator <= 0)
        return invalid();
    // this / step = (n * sd) / (d * sn); its floor, times the step.
    const Decimal steps = *this / step;
    if (!steps.valid)
        return invalid();
    return Decimal(floorDivide(steps.numerator, steps.denominator), 1) * step;
}

Decimal Decimal::ceilTo(const Decimal &step) const
{
    if (!valid || !step.valid || step.numerator <= 0)
        return invalid();
    const Decimal steps = *this / step;
    if (!steps.valid)
        return invalid();
    // The ceiling is the negated floor of the negated value: 825,4 steps become 826, so 41,27
    // rises to 41,30.
    return Decimal(-floorDivide(-steps.numerator, steps.denominator), 1) * step;
}

QString Decimal::toText(int decimals, QChar separator) const
{
    if (!valid || decimals < 0 || decimals > MaxDigits)
        return QString();
    Wide scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    const Wide scaled = absolute(numerator) * scale;
    Wide whole = scaled / denominator;
    // Rounding works on the magnitude, which sends halves away from zero for both signs. 41,25
    // with one decimal gives 412 and a remainder of 2 out of 4, so 413 and "41,3".
    if ((scaled % denominator) * 2 >= denominator)
        ++whole;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(whole % 10)));
        whole /= 10;
    } while (whole != 0);
    // Leaves at least one digit before the separator: 0,05 with two decimals is "5", padded to
    // "005" and written as "0,05".
    while (digits.size() <= decimals)
        digits.prepend(u'0');
    if (decimals > 0)
        digits.insert(digits.size() - decimals, separator);
    // A negative number that rounds to zero loses its minus, so -0,004 with two decimals reads
    // "0,00". The separator is left out of the count of characters that must be zeros.
    const bool shownZero = digits.count(u'0') == digits.size() - (decimals > 0 ? 1 : 0);
    return numerator < 0 && !shownZero ? u'-' + digits : digits;
}
