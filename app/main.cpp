#include "app/ConfigHome.h"
#include "app/HeadOfficeWindow.h"
#include "app/MainForm.h"
#include "app/Translations.h"
#include "app/WorkingFolder.h"
#include "data/ConfigLock.h"
#include "log/Journal.h"
#include "log/LogModel.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QTextStream>

#include <memory>

namespace {

// Long enough for a script's write of the folder to finish; a panel or a
// follower holds the lock for as long as it runs and is not waited out.
constexpr int ConfigLockWaitMs = 5000;

// Exit codes of a start that never shows the window.
constexpr int BadUsageExit = 2;
constexpr int NoFolderExit = 1;
constexpr int FolderInUseExit = 3;

// The arguments as the command line gave them, before the window system
// takes out options of its own.
QStringList commandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The usage needs no display, so that it can be read over a remote shell or
// on an office computer whose screen has not started yet.
bool asksOnlyForUsage(int argc, char *argv[])
{
    return WorkingFolder::choose(commandLine(argc, argv), QString(), QString()).request ==
           WorkingFolder::Request::Help;
}

int printUsage(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    installTranslations(app, QLocale::system().name(),
                        installedTranslationsFolder(QCoreApplication::applicationDirPath()));
    QTextStream(stdout) << WorkingFolder::usage();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (asksOnlyForUsage(argc, argv))
        return printUsage(argc, argv);

    QApplication app(argc, argv);

    // The folder comes first: its own translation wins over the installed one.
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    const WorkingFolder::Choice choice = WorkingFolder::choose(
        arguments, QDir::currentPath(),
        userConfigHome());
    const WorkingFolder::Entry entry = choice.request == WorkingFolder::Request::Run
                                           ? WorkingFolder::enter(choice)
                                           : WorkingFolder::Entry::Entered;
    installTranslations(app, QLocale::system().name(),
                        installedTranslationsFolder(QCoreApplication::applicationDirPath()));

    if (choice.request == WorkingFolder::Request::Help) {
        QTextStream(stdout) << WorkingFolder::usage();
        return 0;
    }
    if (choice.request == WorkingFolder::Request::BadUsage) {
        QTextStream(stderr) << "rateboard: " << WorkingFolder::badUsageText(choice) << "\n\n"
                            << WorkingFolder::usage();
        return BadUsageExit;
    }
    if (entry != WorkingFolder::Entry::Entered) {
        // Started from the menu there is no terminal to read; the box says it.
        const QString problem = WorkingFolder::entryProblemText(entry, choice.folder);
        QTextStream(stderr) << "rateboard: " << problem << '\n';
        QMessageBox::critical(nullptr, QCoreApplication::translate("WorkingFolder", "Error"),
                              problem, QMessageBox::Ok);
        return NoFolderExit;
    }

    // The panel writes its rates back when it closes: run beside another
    // writer, one of the two would silently undo what the other stored.
    ConfigLock configLock(QDir::currentPath());
    if (!configLock.tryLock(0) && configLock.error() == QLockFile::LockFailedError) {
        QTextStream(stderr) << "rateboard: " << configLock.refusal() << '\n'
                            << "rateboard: "
                            << QCoreApplication::translate("WorkingFolder",
                                                           "waiting up to %1 s for it to end")
                                   .arg(ConfigLockWaitMs / 1000)
                            << Qt::endl;
        configLock.tryLock(ConfigLockWaitMs);
    }
    if (!configLock.isLocked()) {
        const QString problem =
            (choice.headOffice
                 ? QCoreApplication::translate("WorkingFolder",
                                               "The head office's window cannot work on this "
                                               "folder: %1. Close that program first, then "
                                               "start the window again.")
                 : QCoreApplication::translate("WorkingFolder",
                                               "The panel cannot work on this folder: %1. Close "
                                               "that program first, then start the panel again."))
                .arg(configLock.refusal());
        QTextStream(stderr) << "rateboard: " << problem << Qt::endl;
        QMessageBox::critical(nullptr, QCoreApplication::translate("WorkingFolder", "Error"),
                              problem, QMessageBox::Ok);
        return FolderInUseExit;
    }

    // Before the window: its first log entry belongs in the journal too.
    Journal::instance();
    if (!configLock.takenOver().isEmpty())
        LogModel::instance()->addItem(LogKind::Info, configLock.takenOver());
    // The head office's window holds the same lock: its Publish counts the
    // versions of the folder, and it stores the published rates.
    std::unique_ptr<QMainWindow> window;
    if (choice.headOffice)
        window = std::make_unique<HeadOfficeWindow>(configLock);
    else
        window = std::make_unique<MainForm>();
    window->show();
    return app.exec();
}
