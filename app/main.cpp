#include "app/MainForm.h"
#include "app/Translations.h"
#include "log/Journal.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installTranslations(app, QLocale::system().name());

    // Before the window: its first log entry belongs in the journal too.
    Journal::instance();
    MainForm window;
    window.show();
    return app.exec();
}
