#pragma once

#include <QList>
#include <QString>

#include <optional>

class CurrencyNamesValues;

// The most a rate may move from the stored one before somebody has to confirm
// it, in percent of the stored rate: a truncated download ("4" for "44,90") or
// a slipped digit moves a rate far more than a market does in a day.
inline constexpr double DefaultRateGuardPercent = 10.0;

// One currency's rates as the currency list holds them.
struct GuardedRate
{
    QString name;
    QString buy;
    QString sell;
};

// A rate that moved further than the guard allows.
struct RateJump
{
    QString currency;
    bool sell = false; // otherwise the buy rate
    QString before;
    QString after;
};

// Whether `next` differs from `stored` by more than `maxChangePercent` of
// `stored`, judged in decimal (a move of exactly the share passes). A guard
// of 0 (or less) is off. A stored rate that is blank, zero or not a plain
// decimal is no price to move from, so anything passes it (a new currency).
// Against a price, a blank, a zero or a text that is no rate is a move to
// nothing and is judged like any other move.
bool isRateJump(const QString &stored, const QString &next, double maxChangePercent);

// A rate that is a price to move from: a plain decimal above zero.
bool isPrice(const QString &rate);

// The share of a guard as written by hand: a plain decimal from 0 up to nine
// digits before and after the separator (a comma or a full stop). None for
// anything else, "1e3", "-5", "10 %" or "ten" among them, so that a value is
// never read as something its writer did not see.
std::optional<double> guardShare(const QString &text);
// The share as guardShare() reads it back: a plain decimal, never an
// exponent ("0.00001", not "1e-05").
QString guardShareText(double percent);

// Every rate of `next` that jumps from the same currency's rate in `stored`,
// in the order of `next`, buy before sell. Currencies are matched by name; a
// name given twice is matched occurrence by occurrence, and a currency that
// `stored` does not have passes.
QList<RateJump> rateJumps(const QList<GuardedRate> &stored, const QList<GuardedRate> &next,
                          double maxChangePercent);

// The rates of the currency list, row by row.
QList<GuardedRate> guardedRates(const CurrencyNamesValues &currencies);
