/*
 * Keeps a bounded list of publications, oldest first, and moves it between memory and a JSON file.
 * load() reads the file through parse(), which checks each entry and collects the list with add();
 * save() writes what toJson() builds. confirm() marks in an entry when a branch's boards took its
 * version, and two functions word these marks for display. A file that cannot be read is renamed
 * aside, or, where that fails, load() returns a history whose saveRefusal makes save() decline. A
 * history to be saved should therefore be the one load() returned, not a fresh one.
 */
#include "office/PublicationHistory.h"

#include "data/FileSystemCalls.h"
#include "data/StagedFiles.h"
#include "office/OfficeMessageHeader.h"
#include "office/OfficeSettings.h"
#include "office/VisibleText.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>

namespace {

const QString PublicationsKey = QStringLiteral("publications");
const QString TimeKey = QStringLiteral("time");
const QString VersionsKey = QStringLiteral("versions");
const QString RatesKey = QStringLiteral("rates");
const QString CurrencyKey = QStringLiteral("currency");
const QString BuyKey = QStringLiteral("buy");
const QString SellKey = QStringLiteral("sell");
const QString ConfirmedKey = QStringLiteral("confirmed");

// Reads the optional confirmations of an entry; empty when sound.
QString readConfirmations(const QJsonObject &object, Publication &entry)
{
    // An entry without the key is sound and has no confirmations; toJson() leaves the key out in
    // that case.
    if (!object.contains(ConfirmedKey))
        return QString();
    const QJsonValue value = object.value(ConfirmedKey);
    if (!value.isObject())
        return PublicationHistory::tr("\"confirmed\" is not an object");
    const QJsonObject confirmed = value.toObject();
    for (auto it = confirmed.constBegin(); it != confirmed.constEnd(); ++it) {
        const QDateTime time = QDateTime::fromString(it.value().toString(), Qt::ISODateWithMs);
        // A confirmation counts only for a branch in entry.versions, so the versions must have
        // been read before this runs. The same rule keeps the count in confirmationsText() from
        // exceeding its total.
        if (!entry.versions.contains(it.key()) || !it.value().isString() || !time.isValid())
            return PublicationHistory::tr("the confirmation of %1 is not a date and time in ISO "
                                          "8601 for a branch the publication went to")
                .arg(visibleText(it.key()));
        entry.confirmed.insert(it.key(), time);
    }
    return QString();
}

// Reads one entry; an empty text when it is sound, otherwise why not.
QString readEntry(const QJsonValue &value, Publication &entry)
{
    if (!value.isObject())
        return PublicationHistory::tr("it is not an object");
    const QJsonObject object = value.toObject();
    const QJsonValue timeValue = object.value(TimeKey);
    entry.time = QDateTime::fromString(timeValue.toString(), Qt::ISODateWithMs);
    // toString() gives an empty text for a value that is not a string, and that is no valid time;
    // the time is therefore parsed first and judged here.
    if (!timeValue.isString() || !entry.time.isValid())
        return PublicationHistory::tr("\"time\" is not a date and time in ISO 8601");

    const QJsonValue versionsValue = object.value(VersionsKey);
    if (!versionsValue.isObject() || versionsValue.toObject().isEmpty())
        return PublicationHistory::tr("\"versions\" is not an object naming at least one branch");
    const QJsonObject versions = versionsValue.toObject();
    for (auto it = versions.constBegin(); it != versions.constEnd(); ++it) {
        // The names follow the same rule as those in topics, so an empty name or one with a slash
        // makes the entry unsound.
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
        // toObject() gives an empty object for anything else, whose members are not strings, so
        // the one check below also catches a list item that is no object. Buy and sell may be
        // empty texts, the currency may not.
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
        // Buy and sell stay texts and are never turned into numbers, so they are written back with
        // the same digits.
        entry.rates.append({currency.toString(), buy.toString(), sell.toString()});
    }
    // Last, since the confirmations are checked against the versions filled in above.
    return readConfirmations(object, entry);
}

} // namespace

void PublicationHistory::add(const Publication &publication)
{
    // The new entry goes to the end and the surplus leaves from the front, so the oldest are
    // dropped. Callers have to add in order of publication, because confirm() and this trimming
    // take the end for the newest.
    entries.append(publication);
    if (entries.size() > MaxEntries)
        entries.remove(0, entries.size() - MaxEntries);
}

namespace {

QString confirmationTime(const QDateTime &time, const QDateTime &published)
{
    const QDateTime local = time.toLocalTime();
    const QString clock = local.toString(QStringLiteral("HH:mm:ss"));
    // Both days are compared in local time. Rates published at 23:58 and confirmed at 00:03 show
    // the date with the clock time; a confirmation on the same day shows the clock time alone.
    if (local.date() == published.toLocalTime().date())
        return clock;
    return QLocale().toString(local.date(), QLocale::ShortFormat) + u' ' + clock;
}

} // namespace

QString confirmationsText(const Publication &publication)
{
    QStringList confirmed;
    for (auto it = publication.confirmed.cbegin(); it != publication.confirmed.cend(); ++it)
        confirmed << QStringLiteral("%1 %2").arg(visibleText(it.key()),
                                                 confirmationTime(it.value(), publication.time));
    // The total is the number of branches the publication went to, which gives for example "2 of
    // 3: north 09:15:02, south 09:16:40", or just "0 of 3".
    const QString count = PublicationHistory::tr("%1 of %2")
                              .arg(publication.confirmed.size())
                              .arg(publication.versions.size());
    if (confirmed.isEmpty())
        return count;
    return count + QStringLiteral(": ") + confirmed.join(QStringLiteral(", "));
}

QString confirmationsDetail(const Publication &publication)
{
    QStringList lines;
    // Goes through the versions, not the confirmations, so a branch that has not confirmed gets a
    // line too.
    for (auto it = publication.versions.cbegin(); it != publication.versions.cend(); ++it) {
        const auto confirmed = publication.confirmed.constFind(it.key());
        lines << (confirmed == publication.confirmed.cend()
                      ? PublicationHistory::tr("%1: not confirmed").arg(visibleText(it.key()))
                      : PublicationHistory::tr("%1: version %2 on the boards since %3")
                            .arg(visibleText(it.key()))
                            .arg(it.value())
                            .arg(confirmationTime(*confirmed, publication.time)));
    }
    return lines.join(u'\n');
}

bool PublicationHistory::confirm(const QString &branch, qint64 version, const QDateTime &tookEffect)
{
    // An invalid time must not get into an entry: readConfirmations() accepts only valid ones, and
    // one bad confirmation makes the whole file unreadable.
    if (!tookEffect.isValid())
        return false;
    // Versions only grow, so the newest entry that gave the branch this
    // version is the one; searched from the newest, where it usually is.
    for (qsizetype index = entries.size() - 1; index >= 0; --index) {
        Publication &entry = entries[index];
        const auto given = entry.versions.constFind(branch);
        // An entry that passed the branch by, or gave it another version, does not end the search.
        // If the newest entry went only to "south", a confirmation from "north" is matched further
        // back.
        if (given == entry.versions.constEnd() || *given != version)
            continue;
        // The first confirmation stands. A repeated one returns false, which tells the caller that
        // nothing changed, and the search does not go on to older entries.
        if (entry.confirmed.contains(branch))
            return false;
        entry.confirmed.insert(branch, tookEffect);
        return true;
    }
    return false;
}

QByteArray PublicationHistory::toJson() const
{
    QJsonArray list;
    // With fewer than MaxEntries entries the difference is negative and max() starts at 0;
    // otherwise only the newest MaxEntries are written.
    for (qsizetype index = std::max<qsizetype>(0, entries.size() - MaxEntries);
         index < entries.size(); ++index) {
        const Publication &entry = entries.at(index);
        // Versions go out as doubles, which hold whole numbers exactly up to 2^53
        // (9007199254740992). A larger one could come back rounded and no longer equal the version
        // confirm() looks for.
        QJsonObject versions;
        for (auto it = entry.versions.cbegin(); it != entry.versions.cend(); ++it)
            versions.insert(it.key(), double(it.value()));
        QJsonArray rates;
        for (const OfficeRate &rate : entry.rates)
            rates.append(QJsonObject{
                {CurrencyKey, rate.currency}, {BuyKey, rate.buy}, {SellKey, rate.sell}});
        // readEntry() reads this time with Qt::ISODateWithMs, so officeTimeText() has to give a
        // text that format accepts, or the next load() would find the file unreadable.
        QJsonObject written{
            {TimeKey, officeTimeText(entry.time)}, {VersionsKey, versions}, {RatesKey, rates}};
        // Only once a branch confirmed it: a file without any reads as before.
        if (!entry.confirmed.isEmpty()) {
            QJsonObject confirmed;
            for (auto it = entry.confirmed.cbegin(); it != entry.confirmed.cend(); ++it)
                confirmed.insert(it.key(), officeTimeText(it.value()));
            written.insert(ConfirmedKey, confirmed);
        }
        list.append(written);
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
    // object() is empty when the document is a list, so `list` is then undefined and both cases
    // end in the same message.
    const QJsonValue list = document.object().value(PublicationsKey);
    if (!document.isObject() || !list.isArray()) {
        problem = tr("it holds no list \"publications\"; it is not a history of publications");
        return false;
    }
    const QJsonArray array = list.toArray();
    // Collected in a local history, so `history` stays untouched until every entry proved sound.
    PublicationHistory read;
    for (qsizetype index = 0; index < array.size(); ++index) {
        Publication entry;
        // One unsound entry refuses the whole file, even where add() would later have dropped it
        // as too old. Entries are counted from 1 in the message.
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
    // Tries ".unreadable", then ".1.unreadable" up to ".99.unreadable"; an empty result means that
    // all 100 are taken.
    constexpr int Candidates = 100;
    for (int n = 0; n < Candidates; ++n) {
        const QString suffix =
            n == 0 ? QStringLiteral(".unreadable") : QStringLiteral(".%1.unreadable").arg(n);
        const QString candidate = siblingPath(path, suffix);
        const QFileInfo info(candidate);
        // exists() follows a link and is false when its target is gone, so isSymLink() is needed
        // to see that such a name is taken as well.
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
    // No file yet is no problem: the history starts empty and `problem` stays empty, as after a
    // successful read.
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
    // This reason stands when asideName() found nothing, since replaceFile() is then not called.
    QString reason = tr("no free name beside it");
    if (!aside.isEmpty() && FileSystemCalls::replaceFile(path, aside, reason)) {
        problem = tr("%1. It is kept as %2; the next publication starts a new history.")
                      .arg(why, aside);
        return PublicationHistory();
    }
    // Empty but marked: save() fails with this text for as long as the mark is there, so a history
    // started from nothing cannot replace the file that was left in place.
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
    // Checked before anything is written, so the file at `path` is not touched.
    if (!saveRefusal.isEmpty()) {
        problem = saveRefusal;
        return false;
    }
    return saveFileWhole(path, toJson(), problem);
}
