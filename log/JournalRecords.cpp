/*
 * Turns a board record into one line of JSON and back again. The writer gives only the text that
 * follows the tag, while the reader takes the whole line without its digest, finds the tag behind
 * the fixed-width stamp, and fills the time from the stamp and the rest from the JSON.
 */
#include "log/JournalRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

constexpr int StampLength = 19; // "yyyy-MM-dd hh:mm:ss"

} // namespace

QString boardRecordText(const JournalBoardRecord &record)
{
    QJsonArray rates;
    // The reader takes these three by position, so their order is part of the format.
    for (const JournalRate &rate : record.rates)
        rates.append(QJsonArray{rate.currency, rate.buy, rate.sell});
    const QJsonObject object{{QStringLiteral("board"), record.board},
                             {QStringLiteral("address"), record.address},
                             {QStringLiteral("outcome"), record.outcome},
                             {QStringLiteral("source"), record.source},
                             {QStringLiteral("user"), record.user},
                             {QStringLiteral("rates"), rates}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QDateTime journalLineTime(const QString &content)
{
    return QDateTime::fromString(content.left(StampLength), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

std::optional<JournalBoardRecord> readBoardRecord(const QString &content)
{
    const QString tag = u' ' + BoardRecordTag + u' ';
    // With " BOARD " at positions 19 to 25, the JSON starts at 26; other lines are turned away
    // before any parsing.
    if (content.mid(StampLength, tag.size()) != tag)
        return std::nullopt;
    JournalBoardRecord record;
    record.when = journalLineTime(content);
    const QJsonDocument document =
        QJsonDocument::fromJson(content.mid(StampLength + tag.size()).toUtf8());
    if (!record.when.isValid() || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    record.board = object.value(QLatin1String("board")).toString();
    // A missing or non-numeric address becomes -1 and is refused below, while 0 is accepted.
    record.address = object.value(QLatin1String("address")).toInt(-1);
    record.outcome = object.value(QLatin1String("outcome")).toString();
    record.source = object.value(QLatin1String("source")).toString();
    record.user = object.value(QLatin1String("user")).toString();
    const QJsonArray rates = object.value(QLatin1String("rates")).toArray();
    for (const QJsonValue &rate : rates) {
        const QJsonArray fields = rate.toArray();
        // One malformed rate discards the whole record, so a partial list of rates is never
        // returned.
        if (fields.size() != 3)
            return std::nullopt;
        record.rates.append({fields.at(0).toString(), fields.at(1).toString(),
                             fields.at(2).toString()});
    }
    if (record.address < 0 || record.outcome.isEmpty())
        return std::nullopt;
    return record;
}
