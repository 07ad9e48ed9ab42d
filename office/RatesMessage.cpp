/*
 * Turns a set of rates into the JSON a branch is sent, and back. Writing starts from the header's
 * own object and adds the list; reading has the header check its part first, then takes the list
 * entry by entry and stops at the first bad one. Both directions share the keys below, so renaming
 * one cuts off programs that still use the old name.
 */
#include "office/RatesMessage.h"

#include "data/RateRules.h"
#include "office/VisibleText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace {

const QString RatesKey = QStringLiteral("rates");
const QString CurrencyKey = QStringLiteral("currency");
const QString BuyKey = QStringLiteral("buy");
const QString SellKey = QStringLiteral("sell");

} // namespace

QByteArray RatesMessage::toJson() const
{
    QJsonArray list;
    for (const OfficeRate &rate : rates)
        list.append(
            QJsonObject{{CurrencyKey, rate.currency}, {BuyKey, rate.buy}, {SellKey, rate.sell}});
    QJsonObject document = toJsonObject();
    document.insert(RatesKey, list);
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

bool RatesMessage::parse(const QByteArray &payload, RatesMessage &message, QString &problem)
{
    // Filled apart from the caller's message and assigned only at the end, so a bad third rate
    // cannot leave two new ones behind in it.
    RatesMessage read;
    QJsonObject object;
    if (!OfficeMessageHeader::read(payload, read, object, problem))
        return false;
    const QJsonValue rates = object.value(RatesKey);
    if (!rates.isArray()) {
        problem = tr("\"rates\" is not a list");
        return false;
    }
    QSet<QString> seen;
    const QJsonArray list = rates.toArray();
    for (qsizetype index = 0; index < list.size(); ++index) {
        const QJsonValue entry = list.at(index);
        const QJsonValue currency = entry.toObject().value(CurrencyKey);
        const QJsonValue buy = entry.toObject().value(BuyKey);
        const QJsonValue sell = entry.toObject().value(SellKey);
        // The lookups above are harmless on an entry that is no object: toObject() then gives an
        // empty one. Rates must be texts, so a JSON number such as 41.5 is refused.
        if (!entry.isObject() || !currency.isString() || !buy.isString() || !sell.isString()) {
            problem = tr("rate %1 is not an object with the texts \"currency\", \"buy\" and "
                         "\"sell\"")
                          .arg(index + 1);
            return false;
        }
        OfficeRate rate{currency.toString(), buy.toString(), sell.toString()};
        if (rate.currency.trimmed().isEmpty()) {
            problem = tr("rate %1 names no currency").arg(index + 1);
            return false;
        }
        if (seen.contains(rate.currency)) {
            problem = tr("the currency %1 is given twice").arg(visibleText(rate.currency));
            return false;
        }
        seen.insert(rate.currency);
        // Pointers, so that the stored form replaces the text in the rate itself; this has to come
        // before the append, which copies the rate.
        for (QString *side : {&rate.buy, &rate.sell}) {
            const QString sideProblem = rateTextProblem(*side);
            if (!sideProblem.isEmpty()) {
                problem =
                    tr("%1 %2 \"%3\": %4")
                        .arg(visibleText(rate.currency), side == &rate.buy ? tr("buy") : tr("sell"),
                             visibleText(*side), sideProblem);
                return false;
            }
            *side = storedRateText(*side);
        }
        read.rates.append(rate);
    }
    message = read;
    return true;
}
