#pragma once

#include <QList>
#include <QString>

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
// `stored`. A guard of 0 (or less) is off; a rate that is blank, zero or not
// a number on either side is no rate to compare, so it always passes: a new
// currency, or a board position left blank on purpose.
bool isRateJump(const QString &stored, const QString &next, double maxChangePercent);

// Every rate of `next` that jumps from the same currency's rate in `stored`,
// in the order of `next`, buy before sell. Currencies are matched by name; a
// name given twice is matched occurrence by occurrence, and a currency that
// `stored` does not have passes.
QList<RateJump> rateJumps(const QList<GuardedRate> &stored, const QList<GuardedRate> &next,
                          double maxChangePercent);

// The rates of the currency list, row by row.
QList<GuardedRate> guardedRates(const CurrencyNamesValues &currencies);
