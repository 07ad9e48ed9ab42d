#include "office/PublicationHistory.h"

#include "data/FileSystemCalls.h"
#include "data/StagedFiles.h"
#include "office/OfficeMessageHeader.h"
#include "office/OfficeSettings.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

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
        if (const QString problem = branchNameProblem(it.key()); !problem.isEmpty())
            return problem;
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
    for (qsizetype index = 0; index < rates.size(); ++index) {
        const QJsonObject rate = rates.at(index).toObject();
        const QJsonValue currency = rate.value(CurrencyKey);
        const QJsonValue buy = rate.value(BuyKey);
        const QJsonValue sell = rate.value(SellKey);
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
    if (entries.size() > MaxEntries)
        entries.remove(0, entries.size() - MaxEntries);
}

QByteArray PublicationHistory::toJson() const
{
    QJsonArray list;
    for (qsizetype index = std::max<qsizetype>(0, entries.size() - MaxEntries);
         index < entries.size(); ++index) {
        const Publication &entry = entries.at(index);
        QJsonObject versions;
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
    const QJsonValue list = document.object().value(PublicationsKey);
    if (!document.isObject() || !list.isArray()) {
        problem = tr("it holds no list \"publications\"; it is not a history of publications");
        return false;
    }
    const QJsonArray array = list.toArray();
    PublicationHistory read;
    for (qsizetype index = 0; index < array.size(); ++index) {
        Publication entry;
        if (const QString why = readEntry(array.at(index), entry); !why.isEmpty()) {
            problem = tr("publication %1: %2").arg(index + 1).arg(why);
            return false;
        }
        read.add(entry);
    }
    history = read;
    return true;
}

namespace {

// A free name beside path for keeping an unreadable file: never one taken.
QString asideName(const QString &path)
{
    constexpr int Candidates = 100;
    for (int n = 0; n < Candidates; ++n) {
        const QString suffix =
            n == 0 ? QStringLiteral(".unreadable") : QStringLiteral(".%1.unreadable").arg(n);
        const QString candidate = siblingPath(path, suffix);
        const QFileInfo info(candidate);
        if (!info.exists() && !info.isSymLink())
            return candidate;
    }
    return QString();
}

} // namespace

PublicationHistory PublicationHistory::load(const QString &path, QString &problem)
{
    problem.clear();
    QByteArray content;
    QString why;
    PublicationHistory history;
    switch (FileSystemCalls::readBoundedFile(path, MaxFileBytes, content, why)) {
    case FileSystemCalls::ReadOutcome::Missing:
        return history;
    case FileSystemCalls::ReadOutcome::Read:
        if (parse(content, history, why))
            return history;
        why = tr("%1 cannot be read: %2").arg(path, why);
        break;
    case FileSystemCalls::ReadOutcome::Refused:
        why = tr("%1 cannot be read as a history of publications: %2").arg(path, why);
        break;
    }
    // Renamed, not copied: a name takes no room on a full disk, and a pipe
    // or a link is moved as it is, without being read.
    const QString aside = asideName(path);
    QString reason = tr("no free name beside it");
    if (!aside.isEmpty() && FileSystemCalls::replaceFile(path, aside, reason)) {
        problem = tr("%1. It is kept as %2; the next publication starts a new history.")
                      .arg(why, aside);
        return PublicationHistory();
    }
    PublicationHistory refused;
    refused.saveRefusal =
        tr("%1, which cannot be read, could not be kept aside (%2); it is not written over")
            .arg(path, reason);
    problem = tr("%1. It could not be kept aside (%2), so no publication is added to it.")
                  .arg(why, reason);
    return refused;
}

bool PublicationHistory::save(const QString &path, QString &problem) const
{
    if (!saveRefusal.isEmpty()) {
        problem = saveRefusal;
        return false;
    }
    return saveFileWhole(path, toJson(), problem);
}
