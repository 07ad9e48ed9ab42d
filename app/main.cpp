#include "app/MainForm.h"
#include "app/Translations.h"
#include "data/ConfigLock.h"
#include "log/Journal.h"
#include "log/LoggingCategories.h"

#include <QApplication>
#include <QDir>
#include <QLocale>

namespace {

// Long enough for a script's write of the folder to finish.
constexpr int ConfigLockWaitMs = 5000;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installTranslations(app, QLocale::system().name());

    // Scripts that write the configuration keep off the folder while the panel
    // runs, since the panel writes its rates back when it closes.
    ConfigLock configLock(QDir::currentPath());
    if (!configLock.tryLock(ConfigLockWaitMs))
        qCWarning(lcApp) << "working folder lock not taken; held by" << configLock.holder();

    // Before the window: its first log entry belongs in the journal too.
    Journal::instance();
    MainForm window;
    window.show();
    return app.exec();
}
