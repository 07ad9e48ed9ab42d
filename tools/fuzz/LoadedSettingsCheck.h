#pragma once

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
