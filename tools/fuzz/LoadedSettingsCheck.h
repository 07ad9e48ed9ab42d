#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class SettingsStorage;

// Checks what loading left behind and sends it on the way a send would: every
// display's payload for each board type, framed when it fits. Loaded data
// must bound every later use, so a stored value that would make a payload,
// a file name or a loop run wild shows up here too.
void checkLoadedSettings(const SettingsStorage &settings);

// Saves the loaded settings the way the program does at its two saving
// moments and loads them again: whatever was read once must come back
// unchanged (expert mode excepted, which lasts one run by design).
void checkSavedSettingsReload(SettingsStorage &settings);

// Loading writes nothing but backup copies of files it could not read whole:
// every file of the folder is one of the inputs, as written, or a ".bak" copy
// of one of them with the input's bytes.
void checkLoadWroteOnlyBackups(const QStringList &files, const QMap<QString, QByteArray> &inputs);
