#pragma once

#include "data/RateGuard.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

class IniDocument;
class QSettings;

// One rate of the currency list that is not what the boards last took.
struct UnsentRate
{
    int row = 0;
    bool sell = false; // otherwise the buy rate
};

// Per currency, the last price of each side: a side of `rates` that is a
// price replaces the one of `reference`, a blank or zero keeps it, so that a
// rate blanked on the way is still judged against the price it stood at.
// Currencies are matched by name, occurrence by occurrence, as the guard
// matches them; the result has the currencies of `rates`, in their order.
QList<GuardedRate> keepPrices(const QList<GuardedRate> &reference, const QList<GuardedRate> &rates);

// The rates of `typed` that differ from the same currency's in `sent`; a
// currency `sent` does not have was never sent, so both its sides count.
QList<UnsentRate> unsentRates(const QList<GuardedRate> &typed, const QList<GuardedRate> &sent);

// The rates of `sent` in the places of the currencies of `list`, buy and
// sell row after row as CurrencyNamesValues::values() lays them out; blanks
// for a currency `sent` does not have.
QStringList sentValues(const QList<GuardedRate> &list, const QList<GuardedRate> &sent);

// What the rate guard compares with, and what the boards last took, kept in
// main.ini across restarts. The table's rates are typed into directly and
// written back when the panel closes, so they cannot tell either: a rate
// refused at the guard's question would come back after a restart as if it
// had been sent.
class SentRates
{
public:
    SentRates() = default;
    // Before either was ever written, the rates main.ini held stand for both,
    // as they always did.
    explicit SentRates(const QList<GuardedRate> &storedRates);

    // Reads what write() wrote; what is not there keeps the value it had,
    // and a currency the reference written lacks keeps its price.
    void read(QSettings &file);
    void write(IniDocument &file) const;

    // The boards took these rates (the whole list, as sent) at that moment.
    void sent(const QList<GuardedRate> &rates, const QDateTime &when);
    // These rates became the folder's own without a send: a script stored
    // them, past the guard or forced by its caller.
    void stored(const QList<GuardedRate> &rates);

    // What a rate is judged against: the last price of each side.
    QList<GuardedRate> reference() const { return guardReference; }
    // The rates as the boards last took them, blanks and zeros included.
    QList<GuardedRate> lastSent() const { return taken; }
    // When they took them; invalid while nothing was sent.
    QDateTime sentAt() const { return when; }

private:
    QList<GuardedRate> guardReference;
    QList<GuardedRate> taken;
    QDateTime when;
};
