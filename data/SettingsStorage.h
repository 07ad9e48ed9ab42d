#pragma once

#include "data/PortEntry.h"
#include "data/RateGuard.h"
#include "data/RateSource.h"
#include "data/ReferenceSettings.h"
#include "data/SentRates.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class CurrencyNamesValues;
class DeviceModel;
class IniDocument;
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

    // Port, transmission settings, and the currency names with their rates;
    // written when the main window closes. "main.ini" is either replaced as a
    // whole or left as it was.
    bool saveStaticSettings();
    // The guard's reference and the rates the boards last took (sentRates)
    // alone, for the moment they change; the rest of "main.ini" stays as it
    // is on disk. saveStaticSettings() writes them too.
    bool saveSentRates();
    // Display list, currency names with their rates, timer, brightness, and
    // every display file, as one step: every file is written aside first and
    // replaces the old one only when all were written; on any failure every
    // file stays as it was. Files of displays that the previous list named
    // and the new one does not go once the new "main.ini" is in place; no
    // other file of the folder is touched.
    bool saveMainSettings();
    // Writes a display's new bus address into its file at once, leaving the
    // rest of the file as it is: the board answers nowhere else now, whatever
    // becomes of the other changes of the session. A display the files do
    // not list has nothing stored to follow. False only when the file could
    // not be written.
    bool saveDisplayAddress(const QString &name, quint8 address);
    // Appends the display of this name as read from its file; defaults for
    // anything missing.
    void loadDevice(const QString &name);
    // Writes the current displays' files and removes those of displays the
    // previous list named and the current one does not. Older files are
    // removed only once every display is written, so a failed write never
    // costs a display its last good file.
    bool saveDevices();
    // Why the last of the saves above failed, with the system's reason (a
    // full disk, a file that may not be replaced); empty after a success.
    QString saveProblem() const;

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
    // How far a rate may move from the stored one before it has to be
    // confirmed, in percent; 0 turns the check off. Set by hand in the file.
    double rateGuardPercent = DefaultRateGuardPercent;
    // Seconds between two checks of the boards while the line is free
    // ("Watch", "intervalSeconds"); 0 turns the watch off. Set by hand.
    int watchIntervalSeconds = DefaultWatchSeconds;
    static constexpr int DefaultWatchSeconds = 60;
    QList<PortEntry> portList;
    // Where rates come from besides the operator's hands, and the office's
    // margins and rounding for them. Set by hand in the file.
    ReferenceSettings reference;
    // Who set the rates now in the currency list, and how.
    RateSource rateSource;
    // What the rate guard judges against, and what the boards last took.
    SentRates sentRates;

    // The rate (column ColBuy or ColSell) as it stands if main.ini held it
    // when it was read, or empty: a missing one is given a placeholder, which
    // is no price to guard.
    QString storedRate(int row, int column) const;
    // Every currency with its storedRate()s.
    QList<GuardedRate> storedRates() const;

private:
    void checkMainFile();
    void loadStaticSettings();
    void loadCurrencies(QSettings &file);
    void loadWatch(QSettings &file);
    void loadTimerAndBrightness(QSettings &file);
    void loadDisplays();
    void loadDeviceFile(const QString &name, const QString &fileName);
    int mainArrayCount(QSettings &file, const QString &array, int limit);
    bool readFlag(QSettings &file, const QString &key, bool fallback, const QString &fileName);
    QString keepBackup(const QString &path);
    void reportDisplayCuts();
    void writeStaticSettings(IniDocument &file) const;
    void writeMainSettings(IniDocument &file) const;
    void writeCurrencies(IniDocument &file) const;
    bool makeDevicesFolder();
    bool removeStaleDeviceFiles(const QStringList &currentNames);

    QStringList problems;
    QString lastSaveProblem;
    // The displays whose files the folder holds for this program: those read
    // at creation, then those of the last save.
    QStringList listedNames;
    // Per rate, buy and sell of each row in turn: read from main.ini.
    QList<bool> ratesInFile;
    // Displays whose files listed more currencies than the list holds.
    QStringList cutDisplays;
};
