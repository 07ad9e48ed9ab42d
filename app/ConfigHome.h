#pragma once

#include <QString>

// The folder under which --desktop keeps the user's own working folders:
// the XDG configuration home on Linux, the roaming application data folder
// (%APPDATA%) on Windows (ConfigHome_unix.cpp, ConfigHome_win.cpp). Empty
// when the system names none.
QString userConfigHome();
