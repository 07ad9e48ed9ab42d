#include "office/RatesMessage.h"

#include "data/RateRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSet>

#include <cmath>

namespace {

const QString VersionKey = QStringLiteral("version");
const QString TimeKey = QStringLiteral("time");
const QString RatesKey = QStringLiteral("rates");
const QString CurrencyKey = QStringLiteral("currency");
const QString BuyKey = QStringLiteral("buy");
const QString SellKey = QStringLiteral("sell");

} // namespace

qint64 officeVersion(const QJsonValue &value)
{
    if (!value.isDouble())
        return -1;
    const double number = value.toDouble();
    if (!(number >= 0) || number > double(MaxOfficeVersion) || std::floor(number) != number)
        return -1;
    return qint64(number);
}

QString officeTimeText(const QDateTime &time)
{
    return time.toString(Qt::ISODateWithMs);
}

QByteArray RatesMessage::toJson() const
{
    QJsonArray list;
    for (const OfficeRate &rate : rates)
        list.append(
            QJsonObject{{CurrencyKey, rate.currency}, {BuyKey, rate.buy}, {SellKey, rate.sell}});
    const QJsonObject document{
        {VersionKey, double(version)}, {TimeKey, officeTimeText(time)}, {RatesKey, list}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

bool RatesMessage::parse(const QByteArray &payload, RatesMessage &message, QString &problem)
{
    if (payload.size() > MaxOfficeMessageBytes) {
        problem = tr("the message has %1 bytes, more than the %2 allowed")
                      .arg(payload.size())
                      .arg(MaxOfficeMessageBytes);
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError) {
        problem = tr("the message is not JSON (%1 at byte %2)")
                      .arg(error.errorString())
                      .arg(error.offset);
        return false;
    }
    if (!document.isObject()) {
        problem = tr("the message is not a JSON object");
        return false;
    }
    const QJsonObject object = document.object();

    RatesMessage read;
    read.version = officeVersion(object.value(VersionKey));
    if (read.version < 0) {
        problem = tr("\"version\" is not a whole number from 0 to %1").arg(MaxOfficeVersion);
        return false;
    }
    const QJsonValue time = object.value(TimeKey);
    read.time = QDateTime::fromString(time.toString(), Qt::ISODateWithMs);
    if (!time.isString() || !read.time.isValid()) {
        problem = tr("\"time\" is not a date and time in ISO 8601");
        return false;
    }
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
            problem = tr("the currency %1 is given twice").arg(rate.currency);
            return false;
        }
        seen.insert(rate.currency);
        for (QString *side : {&rate.buy, &rate.sell}) {
            const QString sideProblem = rateTextProblem(*side);
            if (!sideProblem.isEmpty()) {
                problem = tr("%1 %2 \"%3\": %4")
                              .arg(rate.currency, side == &rate.buy ? tr("buy") : tr("sell"), *side,
                                   sideProblem);
                return false;
            }
            *side = storedRateText(*side);
        }
        read.rates.append(rate);
    }
    message = read;
    return true;
}
