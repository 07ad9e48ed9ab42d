#include "app/Translations.h"

#include "log/LoggingCategories.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

bool install(QCoreApplication &app, const QString &baseName, const QString &folder)
{
    auto *translator = new QTranslator(&app);
    if (translator->load(baseName, folder) && app.installTranslator(translator))
        return true;
    qCDebug(lcApp) << "no translation" << baseName << "in" << folder;
    delete translator;
    return false;
}

} // namespace

int installTranslations(QCoreApplication &app, const QString &localeName)
{
    int installed = 0;
    if (install(app, QStringLiteral("qt_") + localeName,
                QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        ++installed;
    if (install(app, QStringLiteral("velmo_") + localeName, QStringLiteral(".")))
        ++installed;
    return installed;
}
