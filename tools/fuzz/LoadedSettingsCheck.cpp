/*
 * Drives loaded settings through the payload, framing, file name and saving code and ends the run
 * through fuzzCheck() at the first result that breaks a rule. Checking a load bounds the lists
 * first, then builds payloads for each display from the shared rates and its own fields. The
 * reload check writes the settings and compares a second SettingsStorage with the first. Saving
 * may change the input files, so the check for backup copies belongs before it, while the working
 * folder is still current.
 */
#include "tools/fuzz/LoadedSettingsCheck.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceFileName.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "protocol/CommandCode.h"
#include "protocol/FrameCodec.h"
#include "protocol/Payloads.h"
#include "tools/fuzz/FuzzSupport.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// Builds the static, dynamic and unknown payloads without looking at record.type, so one display
// exercises all three builders.
void checkDisplay(const DeviceRecord &record, const QStringList &values)
{
    fuzzCheck(record.currencies != nullptr, "every display has a currency list");
    const DisplayCurrencyList &list = *record.currencies;
    // A field of a removed currency stays blank in its place, so a display
    // may hold more fields than the list has names; never more than the
    // largest list.
    fuzzCheck(list.rowCount() <= SettingsStorage::MaxCurrencies,
              "a display shows no more fields than the largest currency list");

    QList<CurrencyField> fields;
    for (int row = 0; row < list.rowCount(); ++row)
        fields.append({list.currencyIndex(row), list.currencyLength(row)});
    const QByteArray payloads[] = {buildStaticPayload(values, fields, record.swap),
                                   buildDynamicPayload(values, fields)};
    // The comparison works both ways: a payload that fits must give a non-empty frame, and one
    // that doesn't must give an empty one. A fitting payload with an empty frame reads true !=
    // true, which ends the run.
    for (const QByteArray &payload : payloads)
        fuzzCheck(encodeFrame(record.address, CommandCode::SendData, payload).isEmpty() !=
                      fitsFrame(payload),
                  "a payload is framed exactly when it fits");
    const QByteArray unknown = buildUnknownPayload(values, fields);
    fuzzCheck(encodePlainFrame(record.address, unknown).isEmpty() != fitsPlainFrame(unknown),
              "a plain payload is framed exactly when it fits");
}

void checkFileNames(const QList<DeviceRecord> &records)
{
    QStringList names;
    for (const DeviceRecord &record : records)
        names.append(record.name);
    // The suffix alone is four characters, so more than four means a name comes before it: "a.ini"
    // has five and passes, ".ini" fails. A slash would lead into another folder, and a null
    // character would cut the name short in system calls.
    for (const QString &file : deviceFileNames(names))
        fuzzCheck(file.size() > 4 && file.endsWith(QLatin1String(".ini")) && !file.contains(u'/') &&
                      !file.contains(QChar::Null),
                  "a display's file stays inside the displays' folder");
}

QStringList currencyNames(const SettingsStorage &settings)
{
    QStringList names;
    for (int row = 0; row < settings.currencyModel->rowCount(); ++row)
        names.append(settings.currencyModel->nameAt(row));
    return names;
}

bool sameDisplay(const DeviceRecord &a, const DeviceRecord &b)
{
    if (a.enabled != b.enabled || a.address != b.address || a.type != b.type || a.name != b.name ||
        a.status != b.status || a.length != b.length || a.port != b.port || a.swap != b.swap)
        return false;
    // Lists are compared by content, row for row, so the same fields in another order count as
    // different. Both pointers must be set, as they are dereferenced untested.
    const DisplayCurrencyList &x = *a.currencies;
    const DisplayCurrencyList &y = *b.currencies;
    if (x.rowCount() != y.rowCount())
        return false;
    for (int row = 0; row < x.rowCount(); ++row) {
        if (x.currencyIndex(row) != y.currencyIndex(row) ||
            x.currencyLength(row) != y.currencyLength(row))
            return false;
    }
    return true;
}

} // namespace

void checkLoadedSettings(const SettingsStorage &settings)
{
    const int currencies = settings.currencyModel->rowCount();
    fuzzCheck(currencies >= 1 && currencies <= SettingsStorage::MaxCurrencies,
              "the currency list is bounded");
    const QStringList values = settings.currencyModel->values();
    // Three currencies must give exactly six values. This is settled before checkDisplay() hands
    // the values to the payload builders.
    fuzzCheck(values.size() == 2 * currencies, "two rates per currency");
    fuzzCheck(settings.deviceModel->rowCount() <= SettingsStorage::MaxDisplays,
              "the display list is bounded");
    const QList<DeviceRecord> records = settings.deviceModel->devices();
    for (const DeviceRecord &record : records)
        checkDisplay(record, values);
    checkFileNames(records);
}

void checkSavedSettingsReload(SettingsStorage &settings)
{
    // The scratch folder is always writable, so whatever was read, even from
    // a file with unreadable lines, must save and come back.
    fuzzCheck(settings.saveStaticSettings(), "port, transmission settings and rates save");
    fuzzCheck(settings.saveMainSettings(), "names, displays, timer and brightness save");
    // Both saves have to come first, because this object reads its state from the files they
    // wrote.
    const SettingsStorage again;
    fuzzCheck(again.port == settings.port && again.speed == settings.speed &&
                  again.timeout == settings.timeout && again.maxTries == settings.maxTries &&
                  again.transControl == settings.transControl,
              "port and transmission settings come back");
    fuzzCheck(again.timerEnabled == settings.timerEnabled && again.dayHours == settings.dayHours &&
                  again.dayMinutes == settings.dayMinutes &&
                  again.nightHours == settings.nightHours &&
                  again.nightMinutes == settings.nightMinutes &&
                  again.dayBrightness == settings.dayBrightness &&
                  again.nightBrightness == settings.nightBrightness,
              "timer and brightness come back");
    fuzzCheck(currencyNames(again) == currencyNames(settings), "currency names come back");
    fuzzCheck(again.currencyModel->values() == settings.currencyModel->values(), "rates come back");
    const QList<DeviceRecord> before = settings.deviceModel->devices();
    const QList<DeviceRecord> after = again.deviceModel->devices();
    fuzzCheck(before.size() == after.size(), "every display comes back");
    for (qsizetype row = 0; row < before.size(); ++row)
        fuzzCheck(sameDisplay(before.at(row), after.at(row)), "each display comes back as it was");
}

void checkLoadWroteOnlyBackups(const QStringList &files, const QMap<QString, QByteArray> &inputs)
{
    // The first group is lazy so that a number before .bak lands in the second: "a.ini.2.bak" and
    // "a.ini.bak" both give "a.ini". A greedy group would keep the ".2" and the lookup in inputs
    // would miss.
    static const QRegularExpression backup(QStringLiteral("^(.*?)(\\.[0-9]+)?\\.bak$"));
    for (const QString &file : files) {
        QFile content(file);
        fuzzCheck(content.open(QIODevice::ReadOnly), "every file of the folder can be read");
        const QByteArray bytes = content.readAll();
        // Inputs are recognised first, so an input whose own name ends in .bak is compared with
        // its own bytes rather than taken for a copy.
        if (inputs.contains(file)) {
            fuzzCheck(bytes == inputs.value(file), "loading leaves its files as they were");
            continue;
        }
        const QRegularExpressionMatch match = backup.match(file);
        fuzzCheck(match.hasMatch() && inputs.contains(match.captured(1)),
                  "loading writes nothing but backup copies");
        fuzzCheck(bytes == inputs.value(match.captured(1)), "a backup copy holds the original");
    }
}
