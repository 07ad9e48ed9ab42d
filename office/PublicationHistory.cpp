/*
 * Keeps a bounded list of past publications and moves it to and from a JSON file. load() reads the
 * file up to a limit and hands it to parse(), which has readEntry() judge each entry; one unsound
 * entry refuses the whole file. save() writes what toJson() builds. Both directions use the same
 * keys and the time and version rules of the office messages, so a change to the format has to be
 * made in toJson() and readEntry() together.
 */
#include "office/PublicationHistory.h"

#include "office/OfficeMessageHeader.h"
#include "office/OfficeSettings.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QSaveFile>

namespace {

const QString PublicationsKey = QStringLiteral("publications");
const QString TimeKey = QStringLiteral("time");
const QString VersionsKey = QStringLiteral("versions");
const QString RatesKey = QStringLiteral("rates");
const QString CurrencyKey = QStringLiteral("currency");
const QString BuyKey = QStringLiteral("buy");
const QString SellKey = QStringLiteral("sell");

// Reads one entry; an empty text when it is sound, otherwise why not.
QString readEntry(const QJsonValue &value, Publication &entry)
{
    // The entry may be half filled when a reason is returned; parse() then drops it.
    if (!value.isObject())
        return PublicationHistory::tr("it is not an object");
    const QJsonObject object = value.toObject();
    const QJsonValue timeValue = object.value(TimeKey);
    entry.time = QDateTime::fromString(timeValue.toString(), Qt::ISODateWithMs);
    if (!timeValue.isString() || !entry.time.isValid())
        return PublicationHistory::tr("\"time\" is not a date and time in ISO 8601");

    const QJsonValue versionsValue = object.value(VersionsKey);
    if (!versionsValue.isObject() || versionsValue.toObject().isEmpty())
        return PublicationHistory::tr("\"versions\" is not an object naming at least one branch");
    const QJsonObject versions = versionsValue.toObject();
    for (auto it = versions.constBegin(); it != versions.constEnd(); ++it) {
        // The keys are branch names and must pass the same check as a configured one.
        if (const QString problem = branchNameProblem(it.key()); !problem.isEmpty())
            return problem;
        // Only a JSON number will do: 12 passes, while 12.5 and the text "12" both give -1.
        const qint64 version = officeVersion(it.value());
        if (version < 0)
            return PublicationHistory::tr("the version of %1 is not a whole number from 0 to %2")
                .arg(it.key())
                .arg(MaxOfficeVersion);
        entry.versions.insert(it.key(), version);
    }

    const QJsonValue ratesValue = object.value(RatesKey);
    if (!ratesValue.isArray())
        return PublicationHistory::tr("\"rates\" is not a list");
    const QJsonArray rates = ratesValue.toArray();
    // An empty list of rates passes, unlike an empty object of versions.
    for (qsizetype index = 0; index < rates.size(); ++index) {
        // toObject() gives an empty object for a value of another type; its currency is then no
        // string, and the check below refuses it.
        const QJsonObject rate = rates.at(index).toObject();
        const QJsonValue currency = rate.value(CurrencyKey);
        const QJsonValue buy = rate.value(BuyKey);
        const QJsonValue sell = rate.value(SellKey);
        // Buy and sell may be empty texts, the currency may not. The prices stay texts throughout,
        // so "1.10" keeps its last digit, which a JSON number would lose.
        if (!currency.isString() || currency.toString().isEmpty() || !buy.isString() ||
            !sell.isString())
            return PublicationHistory::tr(
                       "rate %1 is not an object with the texts \"currency\", \"buy\" and "
                       "\"sell\"")
                .arg(index + 1);
        entry.rates.append({currency.toString(), buy.toString(), sell.toString()});
    }
    return QString();
}

} // namespace

void PublicationHistory::add(const Publication &publication)
{
    entries.append(publication);
    // The oldest entries stand in front and go first: with one entry too many, just the first is
    // removed.
    if (entries.size() > MaxEntries)
        entries.remove(0, entries.size() - MaxEntries);
}

QByteArray PublicationHistory::toJson() const
{
    QJsonArray list;
    // Applies the limit of add() once more on writing: with MaxEntries + 2 entries it starts at
    // index 2. max() keeps a shorter list from starting below 0.
    for (qsizetype index = std::max<qsizetype>(0, entries.size() - MaxEntries);
         index < entries.size(); ++index) {
        const Publication &entry = entries.at(index);
        QJsonObject versions;
        // A JSON number is a double, which is exact up to MaxOfficeVersion, the largest version
        // readEntry() accepts.
        for (auto it = entry.versions.cbegin(); it != entry.versions.cend(); ++it)
            versions.insert(it.key(), double(it.value()));
        QJsonArray rates;
        for (const OfficeRate &rate : entry.rates)
            rates.append(QJsonObject{
                {CurrencyKey, rate.currency}, {BuyKey, rate.buy}, {SellKey, rate.sell}});
        list.append(QJsonObject{
            {TimeKey, officeTimeText(entry.time)}, {VersionsKey, versions}, {RatesKey, rates}});
    }
    return QJsonDocument(QJsonObject{{PublicationsKey, list}}).toJson(QJsonDocument::Indented);
}

bool PublicationHistory::parse(const QByteArray &json, PublicationHistory &history,
                               QString &problem)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        problem = tr("it is not JSON (%1 at byte %2)").arg(error.errorString()).arg(error.offset);
        return false;
    }
    // object() is empty for a document that holds something else, so the list can be asked for
    // before the check below judges both.
    const QJsonValue list = document.object().value(PublicationsKey);
    if (!document.isObject() || !list.isArray()) {
        problem = tr("it holds no list \"publications\"; it is not a history of publications");
        return false;
    }
    const QJsonArray array = list.toArray();
    // Gathered apart, so that the caller's history stays as it was when a later entry turns out
    // unsound.
    PublicationHistory read;
    for (qsizetype index = 0; index < array.size(); ++index) {
        Publication entry;
        if (const QString why = readEntry(array.at(index), entry); !why.isEmpty()) {
            problem = tr("publication %1: %2").arg(index + 1).arg(why);
            return false;
        }
        // Going through add() cuts a file with too many entries down to the last ones, which are
        // the newest.
        read.add(entry);
    }
    history = read;
    return true;
}

PublicationHistory PublicationHistory::load(const QString &path, QString &problem)
{
    problem.clear();
    QFile file(path);
    // No file yet is a fresh start, not a failure. Both return an empty history, and only
    // `problem` tells them apart: look at it before saving, or the empty history replaces a file
    // that merely could not be read.
    if (!file.exists())
        return PublicationHistory();
    if (!file.open(QIODevice::ReadOnly)) {
        problem = tr("cannot read %1: %2").arg(path, file.errorString());
        return PublicationHistory();
    }
    // Asks for one byte past the limit, so that a file too large gives itself away by the size of
    // the content without being read whole.
    const QByteArray content = file.read(MaxFileBytes + 1);
    // read() may return part of the content when it fails, so the error is looked at before the
    // content counts.
    if (file.error() != QFileDevice::NoError) {
        problem = tr("cannot read %1: %2").arg(path, file.errorString());
        return PublicationHistory();
    }
    if (content.size() > MaxFileBytes) {
        problem = tr("%1 is larger than %2 bytes; it is not a history this program wrote")
                      .arg(path)
                      .arg(MaxFileBytes);
        return PublicationHistory();
    }
    PublicationHistory history;
    QString why;
    if (!parse(content, history, why)) {
        problem = tr("%1 cannot be read: %2").arg(path, why);
        return PublicationHistory();
    }
    return history;
}

bool PublicationHistory::save(const QString &path, QString &problem) const
{
    QSaveFile file(path);
    // The steps stop at the first failure. The file at `path` is replaced only by commit(); before
    // that the bytes go to a temporary file, so a failed write leaves the old history in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(toJson()) < 0 || !file.commit()) {
        problem = tr("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
