#include "app/ConfigHome.h"

#include <QDir>

// Qt's generic configuration folder is the local one, which stays on this
// computer; the settings of an office's panel belong with the user's roaming
// profile, where Windows programs keep them.
QString userConfigHome()
{
    const QString appData = qEnvironmentVariable("APPDATA");
    return appData.isEmpty() ? QString() : QDir::fromNativeSeparators(appData);
}
