// Draws the settings dialog, the details of a board, and the main window and
// the log window after a Send into PNG files, from the program's own widgets in
// the current working folder, so that the README's pictures follow the code.
//
//   rateboard-screenshots OUTPUT_FOLDER
//
// The language follows the locale (LANG), the scale QT_SCALE_FACTOR.

#include "app/MainForm.h"
#include "app/Translations.h"
#include "config/SettingsDialog.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "editors/DialogDetails.h"
#include "log/Log.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTextStream>
#include <QThread>

namespace {

bool save(QWidget *widget, const QDir &folder, const QString &name)
{
    widget->show();
    widget->raise();
    // Lets the window system map the window and the layouts settle.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    if (widget->grab().save(path))
        return true;
    QTextStream(stderr) << "cannot write " << path << '\n';
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    installTranslations(app, QLocale::system().name(), QString());
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        QTextStream(stderr) << "usage: rateboard-screenshots OUTPUT_FOLDER\n";
        return 2;
    }
    QDir folder(arguments.at(1));
    if (!folder.mkpath(QStringLiteral("."))) {
        QTextStream(stderr) << "cannot create " << arguments.at(1) << '\n';
        return 1;
    }

    bool ok = true;
    MainForm window;
    window.move(40, 40);

    {
        SettingsDialog settings(&window);
        auto *tabs = settings.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
        ok = save(&settings, folder, QStringLiteral("settings-timer")) && ok;
        tabs->setCurrentIndex(1);
        ok = save(&settings, folder, QStringLiteral("settings-boards")) && ok;
        SettingsStorage *storage = SettingsStorage::instance();
        if (storage->deviceModel->rowCount() > 0) {
            DialogDetails details(storage->currencyModel, storage->deviceModel,
                                  storage->deviceModel->index(0, 0), &settings);
            ok = save(&details, folder, QStringLiteral("details")) && ok;
        }
    }

    window.findChild<QPushButton *>(QStringLiteral("pbSend"))->click();
    // The main window after the Send, with what its status line keeps.
    ok = save(&window, folder, QStringLiteral("main")) && ok;
    // A clean Send closes its log window; the log shows what it wrote.
    window.findChild<QAction *>(QStringLiteral("actionLogWindow"))->trigger();
    if (Log *log = window.findChild<Log *>())
        ok = save(log, folder, QStringLiteral("log")) && ok;
    else
        ok = false;
    return ok ? 0 : 1;
}
