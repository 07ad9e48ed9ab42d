#include "app/MainForm.h"
#include "app/Translations.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installTranslations(app, QLocale::system().name());

    MainForm window;
    window.show();
    return app.exec();
}
