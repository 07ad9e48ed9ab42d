/*
 * Keeps two lists of rates apart: the reference, in which a side that isPrice() refuses leaves the
 * older price standing, and the rates last taken, copied as they are. The functions pair two lists
 * through ByName, which counts its requests, so each walk makes its own. A SentRates starts from
 * the stored rates, read() lays the file's values over them, sent() and stored() move them on, and
 * write() puts them out.
 */
#include "data/SentRates.h"

#include "data/IniDocument.h"
#include "data/IniValues.h"

#include <QHash>
#include <QSettings>

namespace {

const QString ReferenceArray = QStringLiteral("RateGuard/reference");
const QString SentArray = QStringLiteral("Sent/rates");
const QString SentTimeKey = QStringLiteral("Sent/time");
const QString CurrencyKey = QStringLiteral("currency");
const QString BuyKey = QStringLiteral("buy");
const QString SellKey = QStringLiteral("sell");

// The rate of the same currency in `among`, occurrence by occurrence: the
// list may name a currency twice.
class ByName
{
public:
    explicit ByName(const QList<GuardedRate> &among)
    {
        // Only pointers into `among` are kept, so that list must outlive this object and stay
        // unchanged meanwhile.
        for (const GuardedRate &rate : among)
            rates[rate.name].append(&rate);
    }

    const GuardedRate *next(const QString &name)
    {
        // A name not asked for before starts at 0. With USD listed twice, the first request gives
        // the first entry, the second the other, and a third gives null.
        const int occurrence = seen[name]++;
        const QList<const GuardedRate *> candidates = rates.value(name);
        return occurrence < candidates.size() ? candidates.at(occurrence) : nullptr;
    }

private:
    QHash<QString, QList<const GuardedRate *>> rates;
    QHash<QString, int> seen;
};

QString lastPrice(const QString &before, const QString &now)
{
    return isPrice(now) ? now : before;
}

// The currencies of `base`, each side with the price `over` gives it where
// it gives one.
QList<GuardedRate> pricesOver(const QList<GuardedRate> &base, const QList<GuardedRate> &over)
{
    // The walk goes over `base`, so a currency that only `over` names is dropped, and one that
    // `over` lacks passes through unchanged.
    ByName preferred(over);
    QList<GuardedRate> merged;
    for (const GuardedRate &rate : base) {
        const GuardedRate *better = preferred.next(rate.name);
        merged.append(better ? GuardedRate{rate.name, lastPrice(rate.buy, better->buy),
                                           lastPrice(rate.sell, better->sell)}
                             : rate);
    }
    return merged;
}

bool readRates(QSettings &file, const QString &array, QList<GuardedRate> &rates)
{
    // Without the size key `rates` is left alone, so a file that lacks the array does not empty
    // the caller's list.
    if (!file.contains(array + QStringLiteral("/size")))
        return false;
    QList<GuardedRate> read;
    const int count = file.beginReadArray(array);
    for (int element = 0; element < count; ++element) {
        file.setArrayIndex(element);
        read.append({iniText(file.value(CurrencyKey)), iniText(file.value(BuyKey)),
                     iniText(file.value(SellKey))});
    }
    file.endArray();
    rates = read;
    return true;
}

void writeRates(IniDocument &file, const QString &array, const QList<GuardedRate> &rates)
{
    file.beginWriteArray(array);
    for (int element = 0; element < rates.size(); ++element) {
        file.setArrayIndex(element);
        file.setValue(CurrencyKey, rates.at(element).name);
        file.setValue(BuyKey, rates.at(element).buy);
        file.setValue(SellKey, rates.at(element).sell);
    }
    file.endArray();
}

} // namespace

QList<GuardedRate> keepPrices(const QList<GuardedRate> &reference, const QList<GuardedRate> &rates)
{
    // With a reference of 10.50 / 11.00 and new rates of blank / 11.20, the result is 10.50 /
    // 11.20.
    ByName before(reference);
    QList<GuardedRate> kept;
    for (const GuardedRate &rate : rates) {
        const GuardedRate *old = before.next(rate.name);
        kept.append(old ? GuardedRate{rate.name, lastPrice(old->buy, rate.buy),
                                      lastPrice(old->sell, rate.sell)}
                        : rate);
    }
    return kept;
}

QList<UnsentRate> unsentRates(const QList<GuardedRate> &typed, const QList<GuardedRate> &sent)
{
    ByName boards(sent);
    QList<UnsentRate> unsent;
    for (int row = 0; row < typed.size(); ++row) {
        const GuardedRate &rate = typed.at(row);
        const GuardedRate *shown = boards.next(rate.name);
        // Prices are compared as text, so 1.5 against 1.50 counts as unsent.
        if (!shown || shown->buy != rate.buy)
            unsent.append({row, false});
        if (!shown || shown->sell != rate.sell)
            unsent.append({row, true});
    }
    return unsent;
}

QStringList sentValues(const QList<GuardedRate> &list, const QList<GuardedRate> &sent)
{
    ByName boards(sent);
    QStringList values;
    for (const GuardedRate &rate : list) {
        const GuardedRate *shown = boards.next(rate.name);
        // Two values go in even for an unknown currency; otherwise all later rates would move to
        // the wrong places.
        values << (shown ? shown->buy : QString()) << (shown ? shown->sell : QString());
    }
    return values;
}

SentRates::SentRates(const QList<GuardedRate> &storedRates)
    : guardReference(storedRates), taken(storedRates)
{}

void SentRates::read(QSettings &file)
{
    // A currency added by hand since has its stored rate to be judged against.
    QList<GuardedRate> reference;
    if (readRates(file, ReferenceArray, reference))
        guardReference = pricesOver(guardReference, reference);
    readRates(file, SentArray, taken);
    const QDateTime time = file.value(SentTimeKey).toDateTime();
    // A missing or unreadable time leaves `when` as it was.
    if (time.isValid())
        when = time;
}

void SentRates::write(IniDocument &file) const
{
    writeRates(file, ReferenceArray, guardReference);
    writeRates(file, SentArray, taken);
    if (when.isValid())
        file.setValue(SentTimeKey, when.toString(Qt::ISODateWithMs));
}

void SentRates::sent(const QList<GuardedRate> &rates, const QDateTime &sentAt)
{
    guardReference = keepPrices(guardReference, rates);
    taken = rates;
    when = sentAt;
}

void SentRates::stored(const QList<GuardedRate> &rates)
{
    // `taken` and `when` stay untouched, because no board received these rates.
    guardReference = keepPrices(guardReference, rates);
}
