#include "data/RateGuard.h"

#include "data/CurrencyNamesValues.h"

#include <QHash>

#include <optional>

namespace {

// Rates and shares are judged as the decimals they are written as: in binary
// floating point 0,3 -> 0,33 is a hair more than 10 % and would be refused.
// A value is kept as a whole number of billionths; nine digits on either
// side of the separator are far beyond any rate a board shows or any share
// that means something, and keep every product below within 128 bits.
constexpr int DecimalPlaces = 9;
constexpr int IntegerDigits = 9;
using Billionths = __int128;
constexpr Billionths One = 1'000'000'000;

// The value of a plain decimal ("41,25", "41,", "41.25", "0"); none for a
// blank, a sign, an exponent or anything else that is not digits with at
// most one separator.
std::optional<Billionths> decimalValue(const QString &text)
{
    const QString plain = text.trimmed();
    Billionths whole = 0;
    Billionths fraction = 0;
    int wholeDigits = 0;
    int fractionDigits = 0;
    bool separated = false;
    for (const QChar character : plain) {
        if (character == u',' || character == u'.') {
            if (separated || wholeDigits == 0)
                return std::nullopt;
            separated = true;
            continue;
        }
        if (character < u'0' || character > u'9')
            return std::nullopt;
        const int digit = character.unicode() - u'0';
        if (separated) {
            if (++fractionDigits > DecimalPlaces)
                return std::nullopt;
            fraction = fraction * 10 + digit;
        } else {
            if (++wholeDigits > IntegerDigits)
                return std::nullopt;
            whole = whole * 10 + digit;
        }
    }
    if (wholeDigits == 0)
        return std::nullopt;
    for (int place = fractionDigits; place < DecimalPlaces; ++place)
        fraction *= 10;
    return whole * One + fraction;
}

// A price to move from: a rate that is there and above zero.
std::optional<Billionths> priceValue(const QString &text)
{
    const std::optional<Billionths> value = decimalValue(text);
    if (!value || *value <= 0)
        return std::nullopt;
    return value;
}

// The share as the decimal it was written as; a double carries a share
// written by hand (10, 2,5, 0,1) exactly enough to give it back at nine
// places. None for a share of a billion percent or more, which no move
// between two rates reaches.
std::optional<Billionths> shareValue(double percent)
{
    return decimalValue(QString::number(percent, 'f', DecimalPlaces));
}

} // namespace

bool isRateJump(const QString &stored, const QString &next, double maxChangePercent)
{
    if (!(maxChangePercent > 0.0))
        return false;
    const std::optional<Billionths> before = priceValue(stored);
    const std::optional<Billionths> share = shareValue(maxChangePercent);
    if (!before || !share)
        return false;
    // A blank or a zero where a price stood is a move to nothing, and a text
    // that is no rate is no better: either would put the board at nothing
    // without a question, and then count as no rate to move from.
    const Billionths after = priceValue(next).value_or(0);
    const Billionths move = after > *before ? after - *before : *before - after;
    // move / before > percent / 100, without a division.
    return move * 100 * One > *before * *share;
}

bool isPrice(const QString &rate)
{
    return priceValue(rate).has_value();
}

std::optional<double> guardShare(const QString &text)
{
    if (!decimalValue(text))
        return std::nullopt;
    QString plain = text.trimmed();
    return plain.replace(u',', u'.').toDouble();
}

QString guardShareText(double percent)
{
    QString text = QString::number(percent, 'f', DecimalPlaces);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

QList<RateJump> rateJumps(const QList<GuardedRate> &stored, const QList<GuardedRate> &next,
                          double maxChangePercent)
{
    // The pointers refer into `stored`, which must stay unchanged while the map is in use.
    QHash<QString, QList<const GuardedRate *>> storedByName;
    for (const GuardedRate &rate : stored)
        storedByName[rate.name].append(&rate);
    QHash<QString, int> seen;
    QList<RateJump> jumps;
    for (const GuardedRate &rate : next) {
        // A name's first use inserts 0, so this counts from 0: with two stored entries of a name,
        // its third appearance gets 2 and is skipped below.
        const int occurrence = seen[rate.name]++;
        const QList<const GuardedRate *> candidates = storedByName.value(rate.name);
        if (occurrence >= candidates.size())
            continue;
        const GuardedRate &before = *candidates.at(occurrence);
        if (isRateJump(before.buy, rate.buy, maxChangePercent))
            jumps.append({rate.name, false, before.buy, rate.buy});
        if (isRateJump(before.sell, rate.sell, maxChangePercent))
            jumps.append({rate.name, true, before.sell, rate.sell});
    }
    return jumps;
}

QList<GuardedRate> guardedRates(const CurrencyNamesValues &currencies)
{
    QList<GuardedRate> rates;
    for (int row = 0; row < currencies.rowCount(); ++row) {
        const auto cell = [&](int column) {
            return currencies.index(row, column).data(Qt::EditRole).toString();
        };
        rates.append({cell(CurrencyNamesValues::ColName), cell(CurrencyNamesValues::ColBuy),
                      cell(CurrencyNamesValues::ColSell)});
    }
    return rates;
}
