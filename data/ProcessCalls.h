#pragma once

#include <QString>

// What the program asks of the system about processes, one platform file
// each.
namespace ProcessCalls {

// Keeps this process out of core dumps and from being attached to by other
// programs of the same user, for as long as it runs: it holds a password.
// False, with the system's reason, when the system refuses; true where the
// system has no such switch.
bool keepMemoryPrivate(QString &reason);

// The name of the program a process of this computer runs, as its file is
// named; empty when the system does not tell (the process is gone, or it is
// another user's).
QString programOf(qint64 pid);

} // namespace ProcessCalls
