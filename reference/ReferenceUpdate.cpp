/*
 * Runs one update from fetch to result and holds the helpers that describe it, apply it and find
 * the next time for one. start() hands the address to the fetcher, and fetched() passes the bytes
 * through readReference(), which reads the feed, judges its age and applies the rules. The outcome
 * leaves as ready() or failed(). Nothing is written to the currency list until
 * applyReferenceRates() is called.
 */
#include "reference/ReferenceUpdate.h"

#include "data/CurrencyNamesValues.h"
#include "reference/ReferenceFetch.h"

ReferenceUpdate::ReferenceUpdate(const ReferenceSettings &settings,
                                 const CurrencyNamesValues *currencies, QObject *parent)
    : QObject(parent), settings(settings), currencies(currencies),
      fetch(new ReferenceFetch(this))
{
    connect(fetch, &ReferenceFetch::finished, this, &ReferenceUpdate::fetched);
}

bool ReferenceUpdate::start()
{
    // A second call joins the fetch under way: it returns true, and that fetch's single ready() or
    // failed() serves both callers.
    if (running)
        return true;
    if (!settings.isConfigured() || settings.rules.isEmpty()) {
        // This is emitted before start() returns, so failed() must be connected beforehand.
        emit failed(tr("No reference is set up: main.ini needs url= and format= in the group "
                       "[Reference] and the office's rules in [ReferenceRules]."));
        return false;
    }
    running = true;
    fetch->start(settings.url, settings.timeoutSeconds);
    return true;
}

void ReferenceUpdate::fetched(const QByteArray &bytes, const QString &problem)
{
    // Cleared before any signal goes out, so a slot may call start() again at once.
    running = false;
    if (!problem.isEmpty()) {
        emit failed(problem);
        return;
    }
    QDate date;
    const ReferenceRates rates =
        readReference(settings, bytes, guardedRates(*currencies), QDate::currentDate(), date);
    if (!rates.ok()) {
        emit failed(tr("The rates of the reference from %1 cannot be used: %2.")
                        .arg(settings.url, rates.problem));
        return;
    }
    emit ready(rates, date);
}

ReferenceRates readReference(const ReferenceSettings &settings, const QByteArray &bytes,
                             const QList<GuardedRate> &current, const QDate &today, QDate &date)
{
    const ReferenceFeed feed = readReferenceFeed(settings.format, bytes);
    // Set even when the feed is then refused for its age; a feed that could not be read leaves it
    // invalid.
    date = feed.date;
    ReferenceRates refused;
    refused.problem = feed.ok() ? referenceAgeProblem(feed.date, today, settings.maxAgeDays)
                                : feed.problem;
    if (!refused.ok())
        return refused;
    return referenceRates(feed, settings.rules, current);
}

QStringList referenceChangeLines(const ReferenceRates &rates)
{
    QStringList lines;
    for (const ReferenceChange &row : rates.rows) {
        if (row.changes())
            lines << ReferenceUpdate::tr("%1: buy %2 -> %3, sell %4 -> %5")
                         .arg(row.currency, row.oldBuy, row.buy, row.oldSell, row.sell);
    }
    for (const QString &currency : rates.missing)
        lines << ReferenceUpdate::tr("%1: not in the reference; its rates stay as they are")
                     .arg(currency);
    // This line may follow lines about missing currencies, as those do not count as changes.
    if (rates.changeCount() == 0)
        lines << ReferenceUpdate::tr("The rates are those of the reference already.");
    return lines;
}

int applyReferenceRates(const ReferenceRates &rates, CurrencyNamesValues &currencies)
{
    int changed = 0;
    for (const ReferenceChange &row : rates.rows) {
        // The list may have been edited since the feed arrived: a row that
        // now holds another currency is left alone.
        if (currencies.nameAt(row.row) != row.currency)
            continue;
        const QModelIndex buy = currencies.index(row.row, CurrencyNamesValues::ColBuy);
        const QModelIndex sell = currencies.index(row.row, CurrencyNamesValues::ColSell);
        // Compared with what the list holds now, not with oldBuy and oldSell, which may be out of
        // date; a row already holding both rates is not counted.
        if (buy.data().toString() == row.buy && sell.data().toString() == row.sell)
            continue;
        currencies.setData(buy, row.buy);
        currencies.setData(sell, row.sell);
        ++changed;
    }
    return changed;
}

// The order of the times does not matter. With 09:00 and 13:00 at 10:00, the first moves to
// tomorrow and the second stays today, so today 13:00 wins.
QDateTime nextReferenceTime(const QList<QTime> &times, const QDateTime &now)
{
    QDateTime next;
    for (const QTime &time : times) {
        QDateTime candidate(now.date(), time);
        // A time equal to now counts as past; otherwise a schedule that rearms exactly at 13:00
        // would get 13:00 again and fire twice.
        if (candidate <= now)
            candidate = QDateTime(now.date().addDays(1), time);
        if (!next.isValid() || candidate < next)
            next = candidate;
    }
    return next;
}
