/*
 * Asks Qt for the generic configuration folder, without an application's name appended.
 */
#include "app/ConfigHome.h"

#include <QStandardPaths>

QString userConfigHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
