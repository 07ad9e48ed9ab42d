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
#include <QSettings>

namespace {

const QString MainFileName = QStringLiteral("main.ini");
const QString DevicesFolder = QStringLiteral("devices");

QString devicePath(const QString &name)
{
    return DevicesFolder + QLatin1Char('/') + deviceFileName(name);
}

void writeDevice(QSettings &file, const DeviceRecord &record)
{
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
    static SettingsStorage *const storage = new SettingsStorage;
    return storage;
}

SettingsStorage::SettingsStorage(QObject *parent) : QObject(parent)
{
    loadStaticSettings();
    {
        QSettings file(MainFileName, QSettings::IniFormat);
        loadCurrencies(file);
        loadTimerAndBrightness(file);
    }
    loadDisplays();
}

void SettingsStorage::loadStaticSettings()
{
    QSettings file(MainFileName, QSettings::IniFormat);
    file.beginGroup(QStringLiteral("StaticSettings"));
    port = iniText(file.value(QStringLiteral("port"), QStringLiteral("COM1")));
    speed = file.value(QStringLiteral("speed"), 9600).toInt();
    file.endGroup();
    file.beginGroup(QStringLiteral("Tranmission"));
    timeout = file.value(QStringLiteral("timeout"), 1).toInt();
    maxTries = quint8(file.value(QStringLiteral("maxTries"), 1).toInt());
    transControl = file.value(QStringLiteral("transControl"), false).toBool();
    file.endGroup();
}

void SettingsStorage::loadCurrencies(QSettings &file)
{
    currencyModel = new CurrencyNamesValues(this);
    int count = boundedArraySize(file.beginReadArray(QStringLiteral("names")));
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
            const int element = 2 * row + column - CurrencyNamesValues::ColBuy;
            file.setArrayIndex(element);
            const QVariant value = file.value(QStringLiteral("value"), QString::number(element));
            currencyModel->setData(currencyModel->index(row, column), iniText(value), Qt::EditRole);
        }
    }
    file.endArray();
}

void SettingsStorage::loadTimerAndBrightness(QSettings &file)
{
    file.beginGroup(QStringLiteral("Timer"));
    timerEnabled = file.value(QStringLiteral("enabled"), false).toBool();
    file.beginGroup(QStringLiteral("Day"));
    dayHours = quint8(file.value(QStringLiteral("hours"), 8).toInt());
    dayMinutes = quint8(file.value(QStringLiteral("minutes"), 0).toInt());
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
    expertMode = file.value(QStringLiteral("StaticSettings/ExpertMode"), false).toBool();
    deviceModel = new DeviceModel(this);
    deviceModel->setCurrencyNames(currencyModel);
    const int count = boundedArraySize(file.beginReadArray(QStringLiteral("Devices")));
    for (int row = 0; row < count; ++row) {
        file.setArrayIndex(row);
        const QVariant fallback = QStringLiteral("Device_%1").arg(row);
        loadDevice(iniText(file.value(QStringLiteral("name"), fallback)));
    }
    file.endArray();
}

void SettingsStorage::loadDevice(const QString &name)
{
    QSettings file(devicePath(name), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Parameters"));
    const bool enabled = file.value(QStringLiteral("enabled"), true).toBool();
    const int address = file.value(QStringLiteral("address"), 0).toInt();
    const int type = file.value(QStringLiteral("type"), 0).toInt();
    const int status = file.value(QStringLiteral("status"), 0).toInt();
    const int length = file.value(QStringLiteral("length"), 0).toInt();
    const bool swap = file.value(QStringLiteral("swap"), false).toBool();
    const QString port = iniText(file.value(QStringLiteral("port"), 0));
    file.endGroup();

    DeviceController controller(deviceModel);
    const QModelIndex row = controller.addDevice(enabled, address, name, type, 0, port);
    controller.setStatus(row, status);
    controller.setLength(row, length);
    controller.setSwap(row, swap);

    // The file alone decides the currencies, even when new rows would start
    // with a default list.
    const std::shared_ptr<DisplayCurrencyList> list = deviceModel->currencies(row.row());
    list->removeRows(0, list->rowCount());
    const int count = boundedArraySize(file.beginReadArray(QStringLiteral("currencies")));
    for (int element = 0; element < count; ++element) {
        file.setArrayIndex(element);
        list->appendCurrency(file.value(QStringLiteral("id"), element).toInt(),
                             file.value(QStringLiteral("length"), 5).toInt());
    }
    file.endArray();
}

bool SettingsStorage::saveStaticSettings()
{
    const bool written = writeIniFile(MainFileName, IniStart::FromExisting,
                                      [this](QSettings &file) { writeStaticSettings(file); });
    if (!written)
        qCWarning(lcSettings) << "Port, transmission settings and rates were not saved";
    return written;
}

void SettingsStorage::writeStaticSettings(QSettings &file) const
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
    file.beginWriteArray(QStringLiteral("values"));
    const QStringList rates = currencyModel->values();
    for (int element = 0; element < rates.size(); ++element) {
        file.setArrayIndex(element);
        file.setValue(QStringLiteral("value"), rates.at(element));
    }
    file.endArray();
}

bool SettingsStorage::saveMainSettings()
{
    const bool written = writeIniFile(MainFileName, IniStart::FromExisting,
                                      [this](QSettings &file) { writeMainSettings(file); });
    if (!written)
        qCWarning(lcSettings) << "Display list, names, timer and brightness were not saved";
    return saveDevices() && written;
}

void SettingsStorage::writeMainSettings(QSettings &file) const
{
    file.beginWriteArray(QStringLiteral("Devices"));
    const QList<DeviceRecord> records = deviceModel->devices();
    for (int row = 0; row < records.size(); ++row) {
        file.setArrayIndex(row);
        file.setValue(QStringLiteral("name"), records.at(row).name);
    }
    file.endArray();
    file.beginWriteArray(QStringLiteral("names"));
    for (int row = 0; row < currencyModel->rowCount(); ++row) {
        file.setArrayIndex(row);
        file.setValue(QStringLiteral("name"), currencyModel->nameAt(row));
    }
    file.endArray();
    file.beginGroup(QStringLiteral("Timer"));
    file.setValue(QStringLiteral("enabled"), timerEnabled);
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
    if (!QDir().mkpath(DevicesFolder)) {
        qCWarning(lcSettings) << "Cannot create the folder" << DevicesFolder;
        return false;
    }
    QStringList current;
    bool written = true;
    for (const DeviceRecord &record : deviceModel->devices()) {
        current << deviceFileName(record.name);
        const bool ok = writeIniFile(devicePath(record.name), IniStart::Empty,
                                     [&record](QSettings &file) { writeDevice(file, record); });
        if (!ok)
            qCWarning(lcSettings) << "The file of display" << record.name << "was not saved";
        written = written && ok;
    }
    // With a display unwritten, its older file under another name may be the
    // only copy of its currencies left; keep everything until a save succeeds.
    return written && removeStaleDeviceFiles(current);
}

bool SettingsStorage::removeStaleDeviceFiles(const QStringList &current) const
{
    const QDir folder(DevicesFolder);
    const QStringList entries =
        folder.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Hidden | QDir::System);
    bool removed = true;
    for (const QString &entry : entries) {
        if (current.contains(entry))
            continue;
        if (!QFile::remove(folder.absoluteFilePath(entry))) {
            qCWarning(lcSettings) << "Cannot remove the stale display file" << entry;
            removed = false;
        }
    }
    return removed;
}
