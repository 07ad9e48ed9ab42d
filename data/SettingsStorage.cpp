/*
 * Loads the program's settings from main.ini and one file per display, and writes them back in
 * separate saves. Loading runs in a fixed order, because the sent rates, the reference rules and
 * the displays build on the currency list. Values found unusable are noted in `problems` while
 * loading goes on with a substitute; a failed save leaves its reason in `lastSaveProblem`.
 * `listedNames` holds the display names the files on disk belong to, and it decides which file an
 * address goes to and which files are stale.
 */
#include "data/SettingsStorage.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceFileName.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/IniFileWriter.h"
#include "data/IniValues.h"
#include "log/LoggingCategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

// Both names are relative, so they are looked up in the working directory of the process. Changing
// that directory between loading and saving would make the save write to another place.
const QString MainFileName = QStringLiteral("main.ini");
const QString DevicesFolder = QStringLiteral("devices");

// Names beyond these in the operator's message stand for "and more".
constexpr int NamesShownAtMost = 5;

QString devicePath(const QString &fileName)
{
    return DevicesFolder + QLatin1Char('/') + fileName;
}

// The order of the records is kept, since callers pick the result of deviceFileNames() by row
// number.
QStringList recordNames(const QList<DeviceRecord> &records)
{
    QStringList names;
    names.reserve(records.size());
    for (const DeviceRecord &record : records)
        names << record.name;
    return names;
}

void writeDevice(IniDocument &file, const DeviceRecord &record)
{
    // loadDeviceFile() reads these same groups and keys. A key renamed on one side only would
    // silently load as its default.
    file.beginGroup(QStringLiteral("Parameters"));
    file.setValue(QStringLiteral("enabled"), record.enabled);
    file.setValue(QStringLiteral("name"), record.name);
    file.setValue(QStringLiteral("address"), int(record.address));
    file.setValue(QStringLiteral("status"), int(record.status));
    file.setValue(QStringLiteral("length"), record.length);
    file.setValue(QStringLiteral("type"), int(record.type));
    file.setValue(QStringLiteral("port"), record.port);
    file.setValue(QStringLiteral("swap"), record.swap);
    file.endGroup();
    file.beginWriteArray(QStringLiteral("currencies"));
    const DisplayCurrencyList *list = record.currencies.get();
    // A record without a currency list writes no entries, and neither does one whose list is
    // empty.
    for (int row = 0; list && row < list->rowCount(); ++row) {
        file.setArrayIndex(row);
        file.setValue(QStringLiteral("id"), list->currencyIndex(row));
        file.setValue(QStringLiteral("length"), list->currencyLength(row));
    }
    file.endArray();
}

} // namespace

SettingsStorage *SettingsStorage::instance()
{
    // Made at the first call and not deleted, so the pointer stays good until the process ends,
    // also for code that runs late during shutdown.
    static SettingsStorage *const storage = new SettingsStorage;
    return storage;
}

SettingsStorage::SettingsStorage(QObject *parent) : QObject(parent)
{
    // Comes before any loading, so that the copy holds the file as the last run or the operator
    // left it.
    checkMainFile();
    loadStaticSettings();
    {
        QSettings file(MainFileName, QSettings::IniFormat);
        loadCurrencies(file);
        // Needs loadCurrencies() to have run, since storedRates() reads both the currency model
        // and `ratesInFile`. The stored rates are the starting values, and read() then replaces
        // what the file has noted separately.
        sentRates = SentRates(storedRates());
        sentRates.read(file);
        loadWatch(file);
        loadTimerAndBrightness(file);
        // The names must be loaded by now: a rule is checked against them, and with an empty list
        // each rule would be reported as naming an unknown currency.
        reference = readReferenceSettings(file, currencyModel->names(), problems);
        rateSource.text = iniText(file.value(QStringLiteral("RateSource/text")));
        rateSource.user = iniText(file.value(QStringLiteral("RateSource/user")));
    }
    loadDisplays();
    for (const QString &problem : std::as_const(problems))
        qCWarning(lcSettings) << problem;
}

QStringList SettingsStorage::loadProblems() const
{
    return problems;
}

void SettingsStorage::checkMainFile()
{
    // A missing file is no problem to report: the reads below then fall back to their defaults.
    if (!QFileInfo(MainFileName).isFile() || !hasUnreadableLines(MainFileName))
        return;
    const QString backup = keepBackup(MainFileName);
    if (backup.isEmpty())
        problems << tr("\"%1\" has lines that cannot be read; they were skipped. No copy of the "
                       "original could be kept, so the next save leaves them out.")
                        .arg(MainFileName);
    else
        problems << tr("\"%1\" has lines that cannot be read; they were skipped. The original "
                       "is kept as \"%2\", and the next save writes a clean file.")
                        .arg(MainFileName, backup);
}

// Keeps the file as it stands under a name of its own, reusing a copy with
// the same content so that restarts do not pile up copies.
QString SettingsStorage::keepBackup(const QString &path)
{
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray content = original.readAll();
    constexpr int Candidates = 100;
    // The names tried end in .bak, .1.bak, .2.bak and so on up to .99.bak. The first free one
    // takes the copy; if all hundred are taken by other content, the empty result tells the caller
    // that nothing was kept.
    for (int n = 0; n < Candidates; ++n) {
        const QString suffix = n == 0 ? QStringLiteral(".bak") : QStringLiteral(".%1.bak").arg(n);
        const QString candidate = siblingPath(path, suffix);
        const QFileInfo info(candidate);
        // exists() follows a link and is false when its target is gone, so the link is asked about
        // separately. A dangling link thus counts as a taken name and is not written through.
        if (!info.exists() && !info.isSymLink()) {
            // A copy cut short by a full disk would be told as kept.
            QString problem;
            if (saveFileWhole(candidate, content, problem))
                return candidate;
            qCWarning(lcSettings).noquote() << problem;
            // A failed write ends the search: a reason such as a full disk would hold for the next
            // name as well.
            return QString();
        }
        QFile existing(candidate);
        // A name whose content differs or cannot be read is left alone, and the loop moves on to
        // the next number.
        if (info.isFile() && existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
            return candidate;
    }
    return QString();
}

int SettingsStorage::mainArrayCount(QSettings &file, const QString &array, int limit)
{
    // The count returned is the one to loop over. It may differ from what the file claims, and
    // either kind of difference is put into words here for the operator.
    const ArraySize size = readArraySize(file, array, limit);
    if (size.note == ArraySize::Unreadable)
        problems << tr("The number of entries of the list \"%1\" in \"%2\" cannot be read "
                       "(\"%3\"); the %4 entries found were read.")
                        .arg(array, MainFileName, size.stored)
                        .arg(size.count);
    else if (size.note == ArraySize::Cut)
        problems << tr("The list \"%1\" in \"%2\" claims %3 entries; %4 were read, since at "
                       "most %5 are kept.")
                        .arg(array, MainFileName, size.stored)
                        .arg(size.count)
                        .arg(limit);
    return size.count;
}

// A true/false key of the current group; a value that is none of the words
// is reported and the default used, so that "off" never switches a thing on.
bool SettingsStorage::readFlag(QSettings &file, const QString &key, bool fallback,
                               const QString &fileName)
{
    const QVariant stored = file.value(key);
    // A key that is absent is normal and takes the default without a message; only a value that is
    // there but cannot be understood is reported.
    if (!stored.isValid())
        return fallback;
    const std::optional<bool> flag = iniFlag(stored);
    if (flag)
        return *flag;
    // group() gives nested groups joined by slashes, so "enabled" read inside "Timer" is reported
    // as "Timer/enabled", the way a reader finds it in the file.
    const QString name = file.group().isEmpty() ? key : file.group() + QLatin1Char('/') + key;
    problems << tr("The key \"%1\" in \"%2\" is \"%3\", which is not one of %4; the default "
                   "\"%5\" is used.")
                    .arg(name, fileName, iniText(stored), iniFlagWords(),
                         fallback ? QStringLiteral("true") : QStringLiteral("false"));
    return fallback;
}

void SettingsStorage::loadStaticSettings()
{
    QSettings file(MainFileName, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("StaticSettings"));
    port = iniText(file.value(QStringLiteral("port"), QStringLiteral("COM1")));
    speed = file.value(QStringLiteral("speed"), 9600).toInt();
    file.endGroup();
    // writeStaticSettings() spells this group the same way. Changing the spelling in one place, or
    // in both, would leave the values of existing files unread.
    file.beginGroup(QStringLiteral("Tranmission"));
    timeout = file.value(QStringLiteral("timeout"), 1).toInt();
    maxTries = triesFromIni(file.value(QStringLiteral("maxTries"), 1));
    transControl = readFlag(file, QStringLiteral("transControl"), false, MainFileName);
    file.endGroup();
    const QVariant guard = file.value(QStringLiteral("RateGuard/maxChangePercent"));
    const QString written = iniText(guard);
    const std::optional<double> share = guardShare(written);
    // Covers a missing key and an unusable value alike. The check that follows tells the two
    // apart, so that a file without the key raises no message.
    rateGuardPercent = share.value_or(DefaultRateGuardPercent);
    // Set by hand; a typo must not switch the guard off, or open it wide,
    // unnoticed.
    if (guard.isValid() && !share) {
        problems << tr("\"maxChangePercent\" of the group \"RateGuard\" in \"%1\" is \"%2\", "
                       "which is not a share in percent written as a plain number (such as 10 "
                       "or 2,5); it is read as %3 %, the default.")
                        .arg(MainFileName, written)
                        .arg(DefaultRateGuardPercent);
    }
}

void SettingsStorage::loadWatch(QSettings &file)
{
    // A day at most: the watch is for boards that come back within minutes.
    constexpr int LongestWatchSeconds = 86400;
    const QVariant stored = file.value(QStringLiteral("Watch/intervalSeconds"));
    // Without the key, `watchIntervalSeconds` keeps the value it was initialised with, as it does
    // after the message at the end.
    if (!stored.isValid())
        return;
    bool number = false;
    const QString written = iniText(stored);
    const int seconds = written.trimmed().toInt(&number);
    // Both ends are allowed: 0 and 86400 are taken, while -1, 86401 and "5m" are reported.
    if (number && seconds >= 0 && seconds <= LongestWatchSeconds) {
        watchIntervalSeconds = seconds;
        return;
    }
    problems << tr("\"intervalSeconds\" of the group \"Watch\" in \"%1\" is \"%2\", which is "
                   "not a number of seconds from 0 to %3; it is read as %4, the default.")
                    .arg(MainFileName, written)
                    .arg(LongestWatchSeconds)
                    .arg(DefaultWatchSeconds);
}

void SettingsStorage::loadCurrencies(QSettings &file)
{
    currencyModel = new CurrencyNamesValues(this);
    // Names and rates are both read with this one count, so that each currency gets exactly one
    // buy and one sell rate, whatever size the "values" array claims.
    int count = mainArrayCount(file, QStringLiteral("names"), MaxCurrencies);
    file.beginReadArray(QStringLiteral("names"));
    // An emptied list would leave the rates table blank and every display
    // pointing nowhere; start again from the factory list instead.
    if (count == 0)
        count = 3;
    for (int row = 0; row < count; ++row) {
        file.setArrayIndex(row);
        currencyModel->addName(iniText(file.value(QStringLiteral("name"), QStringLiteral("USD"))));
    }
    file.endArray();
    file.beginReadArray(QStringLiteral("values"));
    for (int row = 0; row < count; ++row) {
        for (int column : {CurrencyNamesValues::ColBuy, CurrencyNamesValues::ColSell}) {
            // Rates lie in one flat array, buy and sell alternating. With ColSell one above
            // ColBuy, row 2 has its buy rate at element 4 and its sell rate at element 5.
            const int element = 2 * row + column - CurrencyNamesValues::ColBuy;
            file.setArrayIndex(element);
            // One entry is added per element, in the same order, so `ratesInFile` can be indexed
            // by the element number. It remembers which rates really came from the file and which
            // were filled in.
            ratesInFile.append(file.contains(QStringLiteral("value")));
            // A rate the file lacks is filled with its own element number, so the buy rate of row
            // 2 would read "4". That is no rate, which is why storedRate() asks `ratesInFile`
            // before giving a value out.
            const QVariant value = file.value(QStringLiteral("value"), QString::number(element));
            currencyModel->setData(currencyModel->index(row, column), iniText(value), Qt::EditRole);
        }
    }
    file.endArray();
}

QString SettingsStorage::storedRate(int row, int column) const
{
    // The same formula as in loadCurrencies(), in the wider type so that a large row cannot
    // overflow the doubling.
    const qsizetype element = 2 * qsizetype(row) + column - CurrencyNamesValues::ColBuy;
    // A row added after loading lies past the end of `ratesInFile`, and a filled-in rate is marked
    // false there. Both give an empty text instead of a number that was never stored.
    if (element < 0 || element >= ratesInFile.size() || !ratesInFile.at(element))
        return QString();
    return currencyModel->index(row, column).data(Qt::EditRole).toString();
}

QList<GuardedRate> SettingsStorage::storedRates() const
{
    QList<GuardedRate> rates;
    // A currency without stored rates is still listed, with blank sides, so the result has one
    // entry per row of the model.
    for (int row = 0; row < currencyModel->rowCount(); ++row)
        rates.append({currencyModel->nameAt(row), storedRate(row, CurrencyNamesValues::ColBuy),
                      storedRate(row, CurrencyNamesValues::ColSell)});
    return rates;
}

void SettingsStorage::loadTimerAndBrightness(QSettings &file)
{
    file.beginGroup(QStringLiteral("Timer"));
    timerEnabled = readFlag(file, QStringLiteral("enabled"), false, MainFileName);
    file.beginGroup(QStringLiteral("Day"));
    dayHours = quint8(file.value(QStringLiteral("hours"), 8).toInt());
    dayMinutes = quint8(file.value(QStringLiteral("minutes"), 0).toInt());
    // Closes "Day" only, so that "Night" opens beside it inside "Timer" and not below it.
    file.endGroup();
    file.beginGroup(QStringLiteral("Night"));
    nightHours = quint8(file.value(QStringLiteral("hours"), 20).toInt());
    nightMinutes = quint8(file.value(QStringLiteral("minutes"), 0).toInt());
    file.endGroup();
    file.endGroup();
    file.beginGroup(QStringLiteral("Brightness"));
    dayBrightness = quint8(file.value(QStringLiteral("day"), 100).toInt());
    nightBrightness = quint8(file.value(QStringLiteral("night"), 15).toInt());
    file.endGroup();
}

void SettingsStorage::loadDisplays()
{
    QSettings file(MainFileName, QSettings::IniFormat);
    expertMode = readFlag(file, QStringLiteral("StaticSettings/ExpertMode"), false, MainFileName);
    deviceModel = new DeviceModel(this);
    deviceModel->setCurrencyNames(currencyModel);
    const int count = mainArrayCount(file, QStringLiteral("Devices"), MaxDisplays);
    QStringList names;
    file.beginReadArray(QStringLiteral("Devices"));
    for (int row = 0; row < count; ++row) {
        file.setArrayIndex(row);
        // An entry without a name gets one from its position: the first becomes "Device_0".
        const QVariant fallback = QStringLiteral("Device_%1").arg(row);
        names << iniText(file.value(QStringLiteral("name"), fallback));
    }
    file.endArray();
    // The whole list decides the file names, so that a spelt name never takes
    // the file of another listed display.
    const QStringList files = deviceFileNames(names);
    for (int row = 0; row < count; ++row)
        loadDeviceFile(names.at(row), files.at(row));
    // The names as the file lists them, since it is their files that exist on disk.
    // removeStaleDeviceFiles() and saveDisplayAddress() both start from this list.
    listedNames = names;
    reportDisplayCuts();
}

void SettingsStorage::loadDevice(const QString &name)
{
    // The new name goes in behind those already loaded, so its file name is chosen with theirs in
    // view and is the last of the result.
    const QStringList files = deviceFileNames(recordNames(deviceModel->devices()) << name);
    loadDeviceFile(name, files.last());
    // Noted as listed, so that a later address change finds its file, and a later save removes
    // that file once the display is gone.
    listedNames << name;
    reportDisplayCuts();
}

void SettingsStorage::loadDeviceFile(const QString &name, const QString &fileName)
{
    const QString path = devicePath(fileName);
    // Checked before the file is opened for reading, and only if it exists: a display whose file
    // is missing loads with the defaults below, enabled and at address 0.
    if (QFileInfo(path).isFile() && hasUnreadableLines(path)) {
        const QString backup = keepBackup(path);
        if (backup.isEmpty())
            problems << tr("The file \"%1\" of display \"%2\" has lines that cannot be read; "
                           "they were skipped. No copy of the original could be kept.")
                            .arg(path, name);
        else
            problems << tr("The file \"%1\" of display \"%2\" has lines that cannot be read; "
                           "they were skipped. The original is kept as \"%3\".")
                            .arg(path, name, backup);
    }
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Parameters"));
    const bool enabled = readFlag(file, QStringLiteral("enabled"), true, path);
    const int address = file.value(QStringLiteral("address"), 0).toInt();
    const int type = file.value(QStringLiteral("type"), 0).toInt();
    const int status = file.value(QStringLiteral("status"), 0).toInt();
    const int length = file.value(QStringLiteral("length"), 0).toInt();
    const bool swap = readFlag(file, QStringLiteral("swap"), false, path);
    const QString port = iniText(file.value(QStringLiteral("port"), 0));
    file.endGroup();

    DeviceController controller(deviceModel);
    const QModelIndex row = controller.addDevice(enabled, address, name, type, 0, port);
    // addDevice() takes no status, digit count or swap flag, so these follow through the index it
    // returned.
    controller.setStatus(row, status);
    controller.setLength(row, length);
    controller.setSwap(row, swap);

    // The file alone decides the currencies, even when new rows would start
    // with a default list. A display keeps every field it lists, also fields
    // left blank by a removed currency and fields naming a currency the list
    // no longer reaches: each is a place on the board's printed face, and
    // cutting one would shift nothing back but lose the last one for good.
    const std::shared_ptr<DisplayCurrencyList> list = deviceModel->currencies(row.row());
    list->removeRows(0, list->rowCount());
    const ArraySize size = readArraySize(file, QStringLiteral("currencies"), MaxCurrencies);
    if (size.note == ArraySize::Cut)
        cutDisplays << name;
    else if (size.note == ArraySize::Unreadable)
        problems << tr("The number of currencies in the file \"%1\" of display \"%2\" cannot "
                       "be read (\"%3\"); the %4 entries found were read.")
                        .arg(path, name, size.stored)
                        .arg(size.count);
    file.beginReadArray(QStringLiteral("currencies"));
    for (int element = 0; element < size.count; ++element) {
        file.setArrayIndex(element);
        // An entry without keys takes its own position as the currency and 5 digits: the third one
        // would show currency 2 in five places.
        list->appendCurrency(file.value(QStringLiteral("id"), element).toInt(),
                             file.value(QStringLiteral("length"), 5).toInt());
    }
    file.endArray();
}

void SettingsStorage::reportDisplayCuts()
{
    if (cutDisplays.isEmpty())
        return;
    // With seven names the message counts 7, but spells out five and ends in "...".
    QStringList shown = cutDisplays.mid(0, NamesShownAtMost);
    if (cutDisplays.size() > NamesShownAtMost)
        shown << QStringLiteral("...");
    problems << tr("%n display(s) listed more currencies than a display can show (%1); only "
                   "that many were loaded: %2",
                   "", int(cutDisplays.size()))
                    .arg(MaxCurrencies)
                    .arg(shown.join(QStringLiteral(", ")));
    // Emptied once reported, or the next loadDevice() would name the same displays again.
    cutDisplays.clear();
}

QString SettingsStorage::saveProblem() const
{
    return lastSaveProblem;
}

bool SettingsStorage::saveStaticSettings()
{
    // Cleared before each save, so that saveProblem() speaks of the latest attempt and not of an
    // earlier one.
    lastSaveProblem.clear();
    const bool written =
        writeIniFile(MainFileName, IniStart::FromExisting,
                     [this](IniDocument &file) { writeStaticSettings(file); }, lastSaveProblem);
    if (!written)
        qCWarning(lcSettings) << "Port, transmission settings and rates were not saved";
    return written;
}

void SettingsStorage::writeStaticSettings(IniDocument &file) const
{
    file.beginGroup(QStringLiteral("StaticSettings"));
    file.setValue(QStringLiteral("port"), port);
    file.setValue(QStringLiteral("speed"), speed);
    // Expert mode lasts one run: it is switched on by hand in the file.
    file.setValue(QStringLiteral("ExpertMode"), 0);
    file.endGroup();
    file.beginGroup(QStringLiteral("Tranmission"));
    file.setValue(QStringLiteral("timeout"), timeout);
    file.setValue(QStringLiteral("maxTries"), int(maxTries));
    file.setValue(QStringLiteral("transControl"), transControl);
    file.endGroup();
    file.setValue(QStringLiteral("RateGuard/maxChangePercent"), guardShareText(rateGuardPercent));
    writeCurrencies(file);
    // Written with the rates they describe, never apart from them.
    if (!rateSource.text.isEmpty()) {
        file.setValue(QStringLiteral("RateSource/text"), rateSource.text);
        file.setValue(QStringLiteral("RateSource/user"), rateSource.user);
    }
    // Goes out in the same write as the currency list, so the rates and what the guard compares
    // them with are saved together.
    sentRates.write(file);
}

bool SettingsStorage::saveSentRates()
{
    lastSaveProblem.clear();
    const bool written =
        writeIniFile(MainFileName, IniStart::FromExisting,
                     [this](IniDocument &file) { sentRates.write(file); }, lastSaveProblem);
    if (!written)
        qCWarning(lcSettings) << "The rates the boards took were not noted";
    return written;
}

// Rates are stored by position and names give the positions their meaning,
// so the two arrays are only ever written together: a file holding names of
// one order and rates of another would put one currency's rates under
// another's name at the next start, and the next send on the boards.
void SettingsStorage::writeCurrencies(IniDocument &file) const
{
    file.beginWriteArray(QStringLiteral("names"));
    for (int row = 0; row < currencyModel->rowCount(); ++row) {
        file.setArrayIndex(row);
        file.setValue(QStringLiteral("name"), currencyModel->nameAt(row));
    }
    file.endArray();
    file.beginWriteArray(QStringLiteral("values"));
    // values() gives buy and sell row after row, the order that loadCurrencies() takes apart again
    // by element number.
    const QStringList rates = currencyModel->values();
    for (int element = 0; element < rates.size(); ++element) {
        file.setArrayIndex(element);
        file.setValue(QStringLiteral("value"), rates.at(element));
    }
    file.endArray();
}

bool SettingsStorage::makeDevicesFolder()
{
    // mkpath() also succeeds when the folder is already there, so this can run before every save.
    if (QDir().mkpath(DevicesFolder))
        return true;
    lastSaveProblem = tr("cannot make the folder %1").arg(QDir().absoluteFilePath(DevicesFolder));
    qCWarning(lcSettings).noquote() << lastSaveProblem;
    return false;
}

bool SettingsStorage::saveMainSettings()
{
    lastSaveProblem.clear();
    if (!makeDevicesFolder())
        return false;
    const QList<DeviceRecord> records = deviceModel->devices();
    const QStringList files = deviceFileNames(recordNames(records));
    // Display files and main.ini are all staged first and take effect together in commit().
    // Otherwise the list in main.ini could name displays whose files had not been written.
    IniFileWriter writer;
    bool staged = true;
    // The first file that cannot be staged ends the loop, and main.ini is then not staged and
    // commit() not called.
    for (int row = 0; staged && row < records.size(); ++row) {
        const DeviceRecord &record = records.at(row);
        // Starts empty, so that entries of a formerly longer currency list do not stay behind in
        // the file.
        staged = writer.stage(devicePath(files.at(row)), IniStart::Empty,
                              [&record](IniDocument &file) { writeDevice(file, record); });
    }
    staged = staged && writer.stage(MainFileName, IniStart::FromExisting,
                                    [this](IniDocument &file) { writeMainSettings(file); });
    if (!staged || !writer.commit()) {
        lastSaveProblem = writer.errorString();
        qCWarning(lcSettings) << "Display list, names, timer, brightness and display files were "
                                 "not saved; every file is as it was";
        return false;
    }
    // Comes after the commit, since until then main.ini may still list the displays whose files
    // would go. A false from here means that a stale file is left over, while the settings
    // themselves are saved.
    return removeStaleDeviceFiles(recordNames(records));
}

void SettingsStorage::writeMainSettings(IniDocument &file) const
{
    file.beginWriteArray(QStringLiteral("Devices"));
    const QList<DeviceRecord> records = deviceModel->devices();
    // The order matters: at the next start the file names are worked out from this list again, and
    // must come out as they did when the files were written.
    for (int row = 0; row < records.size(); ++row) {
        file.setArrayIndex(row);
        file.setValue(QStringLiteral("name"), records.at(row).name);
    }
    file.endArray();
    writeCurrencies(file);
    file.beginGroup(QStringLiteral("Timer"));
    file.setValue(QStringLiteral("enabled"), timerEnabled);
    // The slash stands for the nested group, so this is the key that loadTimerAndBrightness()
    // reads as "hours" in "Day" inside "Timer".
    file.setValue(QStringLiteral("Day/hours"), int(dayHours));
    file.setValue(QStringLiteral("Day/minutes"), int(dayMinutes));
    file.setValue(QStringLiteral("Night/hours"), int(nightHours));
    file.setValue(QStringLiteral("Night/minutes"), int(nightMinutes));
    file.endGroup();
    file.beginGroup(QStringLiteral("Brightness"));
    file.setValue(QStringLiteral("day"), int(dayBrightness));
    file.setValue(QStringLiteral("night"), int(nightBrightness));
    file.endGroup();
}

bool SettingsStorage::saveDevices()
{
    lastSaveProblem.clear();
    if (!makeDevicesFolder())
        return false;
    const QList<DeviceRecord> records = deviceModel->devices();
    const QStringList files = deviceFileNames(recordNames(records));
    bool written = true;
    // Unlike in saveMainSettings(), the files are written one by one, and a failure does not stop
    // the rest: as many displays as possible are saved. The list in main.ini is not touched.
    for (int row = 0; row < records.size(); ++row) {
        const DeviceRecord &record = records.at(row);
        QString problem;
        const bool ok =
            writeIniFile(devicePath(files.at(row)), IniStart::Empty,
                         [&record](IniDocument &file) { writeDevice(file, record); }, problem);
        if (!ok) {
            qCWarning(lcSettings) << "The file of display" << record.name << "was not saved";
            // The first reason is kept. `problem` is a variable of its own in each round, so that
            // a later file cannot overwrite it.
            if (lastSaveProblem.isEmpty())
                lastSaveProblem = problem;
        }
        written = written && ok;
    }
    // With a display unwritten, its older file under another name may be the
    // only copy of its currencies left; keep everything until a save succeeds.
    return written && removeStaleDeviceFiles(recordNames(records));
}

bool SettingsStorage::removeStaleDeviceFiles(const QStringList &currentNames)
{
    // Only files this program wrote for the list it replaces are its own to
    // remove; anything else in the folder (a hidden file, another program's
    // files behind a linked folder, a copy kept by hand) stays.
    const QStringList current = deviceFileNames(currentNames);
    const QStringList previous = deviceFileNames(listedNames);
    const QDir folder(DevicesFolder);
    bool removed = true;
    for (const QString &file : previous) {
        const QFileInfo info(folder.filePath(file));
        // A file that is already gone is no failure, and something that is not a plain file is
        // left where it is.
        if (current.contains(file) || !info.isFile())
            continue;
        if (!QFile::remove(info.filePath())) {
            qCWarning(lcSettings) << "Cannot remove the stale display file" << file;
            lastSaveProblem = tr("cannot remove %1, the file of a display no longer listed")
                                  .arg(info.absoluteFilePath());
            removed = false;
        }
    }
    // After a failed removal the old names stay, so that the next save finds the leftover file
    // again and retries.
    if (removed)
        listedNames = currentNames;
    return removed;
}

bool SettingsStorage::saveDisplayAddress(const QString &name, quint8 address)
{
    // Looked up among the names of the files on disk, not in the model, where a display may have
    // been renamed without being saved yet. If two displays share the name, the first one is
    // meant.
    const qsizetype row = listedNames.indexOf(name);
    if (row < 0)
        return true;
    // The whole list goes in, as at loading, because the name of one file can depend on the other
    // displays.
    const QString path = devicePath(deviceFileNames(listedNames).at(row));
    lastSaveProblem.clear();
    const bool written = writeIniFile(
        path, IniStart::FromExisting,
        [address](IniDocument &file) {
            file.setValue(QStringLiteral("Parameters/address"), int(address));
        },
        lastSaveProblem);
    if (!written)
        qCWarning(lcSettings) << "The new address of display" << name << "was not saved";
    return written;
}
