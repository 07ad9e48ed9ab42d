#pragma once

#include "data/PortEntry.h"

#include <QList>
#include <QObject>
#include <QString>

class CurrencyNamesValues;
class DeviceModel;
class QSettings;

// The configuration of the installation while the program runs: port and
// transmission settings, timer and brightness, the currency list and the
// display list. It is read from "main.ini" and the per-display files in
// "devices" of the working directory when it is created, and written back
// only when asked to; members are public because the dialogs edit them in
// place and the main window copies them back on accept.
class SettingsStorage : public QObject
{
    Q_OBJECT

public:
    // The process-wide storage, created and loaded on first use and never
    // destroyed.
    static SettingsStorage *instance();

    // Loads the configuration of the current working directory. Only the
    // process-wide instance is used by the program; tests make their own to
    // read a freshly written configuration.
    explicit SettingsStorage(QObject *parent = nullptr);

    // Port, transmission settings and rates; written when the main window
    // closes.
    bool saveStaticSettings();
    // Display and currency names, timer, brightness, and every display file.
    bool saveMainSettings();
    // Appends the display of this name as read from its file; defaults for
    // anything missing.
    void loadDevice(const QString &name);
    // Rewrites the folder so that it holds exactly the current displays'
    // files. Older files are removed only once every display is written, so a
    // failed write never costs a display its last good file.
    bool saveDevices();

    bool expertMode = false;
    DeviceModel *deviceModel = nullptr;
    CurrencyNamesValues *currencyModel = nullptr;
    quint8 dayHours = 8;
    quint8 dayMinutes = 0;
    quint8 nightHours = 20;
    quint8 nightMinutes = 0;
    bool timerEnabled = false;
    QString port;
    int speed = 9600;
    int timeout = 1;
    quint8 maxTries = 1;
    bool transControl = false;
    quint8 dayBrightness = 100;
    quint8 nightBrightness = 15;
    QList<PortEntry> portList;

private:
    void loadStaticSettings();
    void loadCurrencies(QSettings &file);
    void loadTimerAndBrightness(QSettings &file);
    void loadDisplays();
    void writeStaticSettings(QSettings &file) const;
    void writeMainSettings(QSettings &file) const;
    bool removeStaleDeviceFiles(const QStringList &current) const;
};
