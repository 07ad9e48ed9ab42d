#pragma once

#include <QString>

class QCoreApplication;

// Installs the toolkit's texts ("qt_<locale>" from the toolkit's translations
// folder) and the program's texts ("velmo_<locale>" from the working
// directory) for the given locale name, such as "ru_RU". The usual search
// applies: ".qm" is added and the name is shortened at its underscores until a
// file is found. A missing file leaves the texts as they are and is not an
// error. The translators live as long as the application. Returns how many
// were installed.
int installTranslations(QCoreApplication &app, const QString &localeName);
