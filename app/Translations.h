#pragma once

#include <QString>

class QCoreApplication;

// Installs the toolkit's texts ("qt_<locale>" from the toolkit's translations
// folder) and the program's texts ("velmo_<locale>") for the given locale
// name, such as "ru_RU". The program's texts come from the working directory
// and, when it has none, from `installedFolder` (where the package puts them;
// empty: nowhere else). The usual search applies: ".qm" is added and the name
// is shortened at its underscores until a file is found. A missing file leaves
// the texts as they are and is not an error. The translators live as long as
// the application. Returns how many were installed.
int installTranslations(QCoreApplication &app, const QString &localeName,
                        const QString &installedFolder = QString());

// Where an installation keeps the program's translations, found from the
// folder of the executable (share/rateboard/translations beside its bin
// folder), so that an installation moved to another prefix still finds them.
QString installedTranslationsFolder(const QString &executableFolder);
