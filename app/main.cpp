#include "app/MainForm.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);

    // A missing translation leaves the texts as they are; that is not worth
    // troubling the operator with.
    const QString locale = QLocale::system().name();
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qt_") + locale,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);
    QTranslator appTranslator;
    if (appTranslator.load(QStringLiteral("velmo_") + locale, QStringLiteral(".")))
        app.installTranslator(&appTranslator);

    MainForm window;
    window.show();
    return app.exec();
}
