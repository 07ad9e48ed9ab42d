/*
 * Loads the toolkit's and the program's texts as two independent lookups, so one may succeed while
 * the other finds nothing. The program's texts are tried in a second folder only after the first
 * attempt fails.
 */
#include "app/Translations.h"

#include "log/LoggingCategories.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

bool install(QCoreApplication &app, const QString &baseName, const QString &folder)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(baseName, folder) && app.installTranslator(translator))
        return true;
    qCDebug(lcApp) << "no translation" << baseName << "in" << folder;
    // The application is already its parent, so without this a failed translator would linger
    // until exit.
    delete translator;
    return false;
}

} // namespace

int installTranslations(QCoreApplication &app, const QString &localeName,
                        const QString &installedFolder)
{
    int installed = 0;
    if (install(app, QStringLiteral("qt_") + localeName,
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        ++installed;
    const QString programTexts = QStringLiteral("velmo_") + localeName;
    // Short-circuiting installs at most one program catalogue, so the result ranges from 0 to 2.
    if (install(app, programTexts, QStringLiteral(".")) ||
        (!installedFolder.isEmpty() && install(app, programTexts, installedFolder)))
        ++installed;
    return installed;
}

QString installedTranslationsFolder(const QString &executableFolder)
{
    return QDir::cleanPath(executableFolder + QStringLiteral("/../share/rateboard/translations"));
}
