#pragma once

#include "data/ReferenceSettings.h"
#include "reference/ReferenceRates.h"

#include <QDate>
#include <QObject>
#include <QString>

class CurrencyNamesValues;
class ReferenceFetch;

// One taking of rates from the reference for a window: fetched without
// blocking, read, judged for its age and turned into the office's rates for
// the currency list as it stands when the feed arrives. What is done with
// them (shown, sent, published) is the window's.
class ReferenceUpdate : public QObject
{
    Q_OBJECT

public:
    ReferenceUpdate(const ReferenceSettings &settings, const CurrencyNamesValues *currencies,
                    QObject *parent = nullptr);

    // Starts a fetch unless one is under way; false (with failed() emitted)
    // when no reference is configured.
    bool start();
    bool isRunning() const { return running; }

signals:
    // The office's rates and the day the feed is for (invalid for a CSV).
    void ready(const ReferenceRates &rates, const QDate &date);
    // Why nothing can be taken, for the operator.
    void failed(const QString &problem);

private:
    void fetched(const QByteArray &bytes, const QString &problem);

    ReferenceSettings settings;
    const CurrencyNamesValues *currencies;
    ReferenceFetch *fetch;
    bool running = false;
};

// What the bytes of a feed come to under `settings` for the currency list
// `current` on `today`: the feed read, its age judged, the rules applied.
// A problem with any of them is the result's problem; `date` is the day the
// feed is for.
ReferenceRates readReference(const ReferenceSettings &settings, const QByteArray &bytes,
                             const QList<GuardedRate> &current, const QDate &today, QDate &date);
// What the rates change, for the operator: "USD: buy 41,25 -> 41,08, sell
// 41,80 -> 41,92" for every currency they change, a line for every currency
// the feed lacks, and one line saying so when nothing changes.
QStringList referenceChangeLines(const ReferenceRates &rates);

// Puts the rates into the currency list where it holds others; returns how
// many rows changed.
int applyReferenceRates(const ReferenceRates &rates, CurrencyNamesValues &currencies);

// The moment after `now` at which the next of `times` comes, today or on a
// later day; invalid when there are no times.
QDateTime nextReferenceTime(const QList<QTime> &times, const QDateTime &now);
