#pragma once

#include "data/Decimal.h"

#include <QCoreApplication>
#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// How far a feed's date may lie behind today before its rates are refused:
// a feed that stopped updating over a long weekend still holds Friday's
// rates, one that stopped a week ago is broken.
inline constexpr int DefaultReferenceMaxAgeDays = 4;
// How long a server may take before a fetch gives up: a central bank's
// server answers in well under a second, a hung one never.
inline constexpr int DefaultReferenceTimeoutSeconds = 20;

// How an office turns one currency's reference into its buy and sell rates.
// With R the reference for `nominal` units:
//   buy  = R * (1 - buyMarginPercent / 100) - buyMarginAbs, rounded down to step
//   sell = R * (1 + sellMarginPercent / 100) + sellMarginAbs, rounded up to step
// so that rounding never moves a rate in the customer's favour past the margin.
struct ReferenceRule
{
    QString currency;
    Decimal buyMarginPercent = Decimal::fromInteger(0);
    Decimal sellMarginPercent = Decimal::fromInteger(0);
    Decimal buyMarginAbs = Decimal::fromInteger(0);
    Decimal sellMarginAbs = Decimal::fromInteger(0);
    Decimal nominal = Decimal::fromInteger(1);
    Decimal step = Decimal::fromInteger(1) / Decimal::fromInteger(100);
    // The rates are written with as many decimals as the step has.
    int stepDecimals = 2;
};

// The groups "Reference" and "ReferenceRules" of main.ini: where the feed is,
// its format, how old it may be, when it is fetched by itself, and the rules.
struct ReferenceSettings
{
    Q_DECLARE_TR_FUNCTIONS(ReferenceSettings)

public:
    QString format;
    QString url;
    int maxAgeDays = DefaultReferenceMaxAgeDays;
    // How long a server may take to send the feed.
    int timeoutSeconds = DefaultReferenceTimeoutSeconds;
    QList<QTime> times;
    QList<ReferenceRule> rules;

    bool isConfigured() const { return !url.isEmpty(); }
};

// Reads both groups. Every value that cannot be used is named in `problems`
// with what is done instead; a currency whose rules cannot all be read gets
// no rules at all (it keeps its rate), since a margin silently read as 0
// would put the bare reference on the board. A rule for a currency that
// `currencies` does not hold is a problem too: a misspelt name would
// otherwise never be used.
ReferenceSettings readReferenceSettings(QSettings &file, const QStringList &currencies,
                                        QStringList &problems);

// The names readReferenceSettings() takes for format=.
QStringList referenceFormatNames();
