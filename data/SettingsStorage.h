#pragma once

#include "data/PortEntry.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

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

    // More currencies or displays than an office ever has (one line has 32
    // bus addresses), few enough that the largest configuration (every
    // display showing every currency) loads and saves within a second even
    // though every file is synced to disk. Longer lists in the files are cut.
    static constexpr int MaxCurrencies = 256;
    static constexpr int MaxDisplays = 64;

    // Loads the configuration of the current working directory. Only the
    // process-wide instance is used by the program; tests make their own to
    // read a freshly written configuration.
    explicit SettingsStorage(QObject *parent = nullptr);

    // What the operator should hear about the files read at creation:
    // unreadable lines skipped (the original kept beside it as a copy), lists
    // cut or counted anew. Empty when everything was read as it stands.
    QStringList loadProblems() const;

    // Port, transmission settings and rates; written when the main window
    // closes. "main.ini" is either replaced as a whole or left as it was.
    bool saveStaticSettings();
    // Display and currency names, timer, brightness, and every display file,
    // as one step: every file is written aside first and replaces the old one
    // only when all were written; on any failure every file stays as it was.
    // Files of displays no longer listed go once the new "main.ini" is in
    // place.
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
    void checkMainFile();
    void loadStaticSettings();
    void loadCurrencies(QSettings &file);
    void loadTimerAndBrightness(QSettings &file);
    void loadDisplays();
    void loadDeviceFile(const QString &name, const QString &fileName);
    int mainArrayCount(QSettings &file, const QString &array, int limit);
    bool readFlag(QSettings &file, const QString &key, bool fallback, const QString &fileName);
    QString keepBackup(const QString &path);
    void reportDisplayCuts();
    void writeStaticSettings(QSettings &file) const;
    void writeMainSettings(QSettings &file) const;
    bool removeStaleDeviceFiles(const QStringList &current) const;

    QStringList problems;
    // Displays whose files listed more currencies than the list holds.
    QStringList cutDisplays;
};
