/*
 * Turns unit prices into the buy and sell texts a board shows and matches them to the rows of the
 * currency list. referenceRates() goes rule by rule, computes both texts, checks them and adds an
 * entry for each row of that currency. A missing currency is only noted, while one unusable rate
 * refuses the whole result.
 */
#include "reference/ReferenceRates.h"

#include "data/RateRules.h"

namespace {

const Decimal Hundred = Decimal::fromInteger(100);

// The reference for as many units as the board shows a rate for.
Decimal shownUnits(const Decimal &perUnit, const ReferenceRule &rule)
{
    return perUnit * rule.nominal;
}

} // namespace

int ReferenceRates::changeCount() const
{
    return int(std::count_if(rows.begin(), rows.end(),
                             [](const ReferenceChange &row) { return row.changes(); }));
}

// The margins lower the price and the result is rounded down to the step: 41.50 for nominal 1,
// less 1 percent, is 41.085, which a step of 0.01 makes 41,08.
QString referenceBuy(const Decimal &perUnit, const ReferenceRule &rule)
{
    const Decimal rate = shownUnits(perUnit, rule) * (Hundred - rule.buyMarginPercent) / Hundred -
                         rule.buyMarginAbs;
    return rate.floorTo(rule.step).toText(rule.stepDecimals);
}

QString referenceSell(const Decimal &perUnit, const ReferenceRule &rule)
{
    const Decimal rate = shownUnits(perUnit, rule) * (Hundred + rule.sellMarginPercent) / Hundred +
                         rule.sellMarginAbs;
    return rate.ceilTo(rule.step).toText(rule.stepDecimals);
}

ReferenceRates referenceRates(const ReferenceFeed &feed, const QList<ReferenceRule> &rules,
                              const QList<GuardedRate> &current)
{
    ReferenceRates result;
    for (const ReferenceRule &rule : rules) {
        const auto price = feed.perUnit.constFind(rule.currency);
        if (price == feed.perUnit.constEnd()) {
            result.missing.append(rule.currency);
            continue;
        }
        const QString buy = referenceBuy(*price, rule);
        const QString sell = referenceSell(*price, rule);
        for (const QString &rate : {buy, sell}) {
            const QString problem = rate.isEmpty() ? ReferenceRates::tr("too large to compute")
                                                   : rateTextProblem(rate);
            // A margin larger than the price gives zero or less, which is refused even if the text
            // itself could be shown.
            const bool positive = !rate.isEmpty() && Decimal::parse(rate) &&
                                  Decimal::fromInteger(0) < *Decimal::parse(rate);
            if (!problem.isEmpty() || !positive) {
                // Rows gathered from earlier rules go too, so a caller cannot apply half a
                // reference.
                result.rows.clear();
                result.problem =
                    ReferenceRates::tr("the rate %1 of %2 is not one a board can show (%3)")
                        .arg(rate, rule.currency,
                             problem.isEmpty() ? ReferenceRates::tr("not above 0") : problem);
                return result;
            }
        }
        for (int row = 0; row < current.size(); ++row) {
            if (current.at(row).name != rule.currency)
                continue;
            result.rows.append({row, rule.currency, current.at(row).buy, current.at(row).sell, buy,
                                sell});
        }
    }
    // Entries were added in the order of the rules; callers are promised row order.
    std::sort(result.rows.begin(), result.rows.end(),
              [](const ReferenceChange &a, const ReferenceChange &b) { return a.row < b.row; });
    return result;
}
