#pragma once

#include <QString>

// The device path to open for a port name as the operator stored it. The
// stored name itself is never changed: the log and main.ini quote it as given.
// On Windows this is the device namespace ("\\.\COM12" reaches ports above 9).
// Elsewhere a name with a slash is already a path (a pseudo-terminal, a
// symlink) and any other name lives under /dev.
QString serialPortPath(const QString &portName);
