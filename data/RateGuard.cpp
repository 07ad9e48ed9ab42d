/*
 * Finds rates that moved too far between two snapshots of the currency list. guardedRates() takes
 * a snapshot as text, rateJumps() pairs the entries of two snapshots by name, and isRateJump()
 * turns each pair of texts into numbers and compares them. Text that gives no usable price is
 * passed over, not reported.
 */
#include "data/RateGuard.h"

#include "data/CurrencyNamesValues.h"

#include <QHash>

#include <cmath>
#include <optional>

namespace {

// The value of a rate as the field stores it ("41,25", "41,", "41.25"); none
// for a blank or unreadable rate, or for zero, which is no price to move from.
std::optional<double> rateValue(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(u',', u'.');
    if (plain.endsWith(u'.'))
        plain.chop(1);
    bool number = false;
    const double value = plain.toDouble(&number);
    if (!number || !std::isfinite(value) || value <= 0.0)
        return std::nullopt;
    return value;
}

} // namespace

bool isRateJump(const QString &stored, const QString &next, double maxChangePercent)
{
    // Written as a negation so that a NaN limit turns the guard off too.
    if (!(maxChangePercent > 0.0))
        return false;
    const std::optional<double> before = rateValue(stored);
    const std::optional<double> after = rateValue(next);
    if (!before || !after)
        return false;
    // A change of exactly the limit passes: at 10 percent, 40 to 44 is no jump, while 40 to 44,5
    // is.
    return std::abs(*after - *before) > *before * maxChangePercent / 100.0;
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
