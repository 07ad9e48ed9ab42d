#pragma once

#include "data/RateGuard.h"
#include "data/ReferenceSettings.h"
#include "reference/ReferenceFeed.h"

#include <QList>
#include <QString>
#include <QStringList>

// One currency row whose rates the reference sets.
struct ReferenceChange
{
    int row = 0;
    QString currency;
    QString oldBuy;
    QString oldSell;
    QString buy;
    QString sell;

    bool changes() const { return buy != oldBuy || sell != oldSell; }
};

// What a feed and the office's rules make of the currency list.
struct ReferenceRates
{
    Q_DECLARE_TR_FUNCTIONS(ReferenceRates)

public:
    // Every row of a currency that has rules and that the feed holds, in row
    // order, whether its rates change or not.
    QList<ReferenceChange> rows;
    // Currencies with rules that the feed does not hold: they keep their rates.
    QStringList missing;
    // Why the rates cannot be used (a rate the board's field cannot show), or
    // "": then nothing of them may be stored.
    QString problem;

    bool ok() const { return problem.isEmpty(); }
    int changeCount() const;
};

// The buy and sell rates for one unit price of a currency under its rule,
// with the comma and as many decimals as the step has.
QString referenceBuy(const Decimal &perUnit, const ReferenceRule &rule);
QString referenceSell(const Decimal &perUnit, const ReferenceRule &rule);

// Applies `rules` to `feed` for the currency list `current` (row by row).
// A currency the list holds more than once gets the same rates in each row.
ReferenceRates referenceRates(const ReferenceFeed &feed, const QList<ReferenceRule> &rules,
                              const QList<GuardedRate> &current);
