/*
 * Decides which folder the program works in and makes it the process's current one. choose() only
 * reads the arguments and touches no files; enter() then checks, creates and enters the folder it
 * picked. Both report problems as values, a Request or an Entry, which the text functions at the
 * end turn into messages for the operator. A Choice should reach enter() only when its request is
 * Run, since the other two carry no folder.
 */
#include "app/WorkingFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace WorkingFolder {

namespace {

const char *const FolderName = "rateboard";
const char *const HeadOfficeFolderName = "rateboard-head";

Choice badUsage(const QString &argument)
{
    // The folder stays empty and options read earlier are dropped; only the request and the
    // argument matter to the caller.
    Choice choice;
    choice.request = Request::BadUsage;
    choice.badArgument = argument;
    return choice;
}

} // namespace

Choice choose(const QStringList &arguments, const QString &currentFolder, const QString &configHome)
{
    bool desktop = false;
    bool headOffice = false;
    QString named;
    bool folderNamed = false;
    // Arguments are read from left to right and the first help request or error ends the reading:
    // "--help --other" gives Help, while "--other --help" gives BadUsage. When --config is
    // repeated, the last folder wins.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            Choice help;
            help.request = Request::Help;
            return help;
        }
        if (argument == QLatin1String("--desktop")) {
            desktop = true;
        } else if (argument == QLatin1String("--head-office")) {
            headOffice = true;
        } else if (argument == QLatin1String("--config")) {
            if (i + 1 >= arguments.size())
                return badUsage(argument);
            // Steps over the value so that the loop does not read it as an option. Whatever
            // follows is taken as the name, so "--config --desktop" names a folder called
            // "--desktop".
            named = arguments.at(++i);
            folderNamed = true;
        } else if (argument.startsWith(QLatin1String("--config="))) {
            named = argument.mid(int(qstrlen("--config=")));
            folderNamed = true;
        } else {
            return badUsage(argument);
        }
        // Catches "--config=" as well as an empty value after "--config". The reference still
        // points at the option, not at its value, so badUsageText() can recognise it.
        if (folderNamed && named.isEmpty())
            return badUsage(argument);
    }

    Choice choice;
    choice.headOffice = headOffice;
    if (folderNamed) {
        // An absolute name is kept and a relative one is joined to the current folder: "../b" from
        // "/srv/a" becomes "/srv/b".
        choice.folder = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(named));
    } else if (desktop) {
        // Without a configuration home there is nowhere sensible to go; the
        // entry step reports the empty folder as missing.
        if (!configHome.isEmpty())
            choice.folder =
                QDir::cleanPath(QDir(configHome)
                                    .absoluteFilePath(QLatin1String(
                                        headOffice ? HeadOfficeFolderName : FolderName)));
        // Set even when the folder stayed empty; enter() tests for that before it looks at this
        // flag.
        choice.create = true;
    } else {
        choice.folder = QDir::cleanPath(currentFolder);
    }
    return choice;
}

Entry enter(const Choice &choice)
{
    // Must come before the file checks: an empty path stands for a missing configuration home, and
    // there is nothing to create.
    if (choice.folder.isEmpty())
        return Entry::Missing;
    const QFileInfo info(choice.folder);
    if (!info.exists()) {
        if (!choice.create)
            return Entry::Missing;
        // mkpath() also makes missing parents, so a configuration home that does not exist yet is
        // no obstacle.
        if (!QDir().mkpath(choice.folder))
            return Entry::NotCreated;
    } else if (!info.isDir()) {
        // Something other than a folder has the name. For the per-user folder this means it cannot
        // be made; for any other it means it cannot be entered.
        return choice.create ? Entry::NotCreated : Entry::NotEntered;
    }
    // This changes the folder of the whole process, so relative paths opened earlier and later
    // resolve differently. Anything that relies on them has to wait for Entered.
    return QDir::setCurrent(choice.folder) ? Entry::Entered : Entry::NotEntered;
}

QString usage()
{
    return QCoreApplication::translate(
        "WorkingFolder", "usage: rateboard [--head-office] [--config DIR | --desktop]\n"
                         "\n"
                         "Shows the exchange rates panel. It keeps its configuration (main.ini,\n"
                         "devices/) and the journal in one folder:\n"
                         "  (no option)   the current folder\n"
                         "  --config DIR  the folder DIR, which must exist\n"
                         "  --desktop     the folder rateboard in the user's configuration folder\n"
                         "                (~/.config/rateboard unless XDG_CONFIG_HOME says\n"
                         "                otherwise), made on first start; the menu entry uses it\n"
                         "\n"
                         "  --head-office shows the head office's window instead: the branches'\n"
                         "                state and the rates published to them, on the head\n"
                         "                office's folder (main.ini with the group Office, the\n"
                         "                branch list); with --desktop that is the folder\n"
                         "                rateboard-head of the user's configuration folder\n");
}

QString badUsageText(const Choice &choice)
{
    // The prefix covers both forms of the option, "--config" without a value and "--config=" with
    // an empty one.
    if (choice.badArgument.startsWith(QLatin1String("--config")))
        return QCoreApplication::translate("WorkingFolder", "--config needs a folder");
    return QCoreApplication::translate("WorkingFolder", "unknown argument %1")
        .arg(choice.badArgument);
}

QString entryProblemText(Entry entry, const QString &folder)
{
    // Without a default branch, a compiler that checks enum switches can point out an Entry value
    // added later. Entered leaves the switch and yields the empty text at the end.
    switch (entry) {
    case Entry::Entered:
        break;
    case Entry::Missing:
        // Missing has two causes, and only the empty path tells them apart; a message with an
        // empty folder name would explain nothing.
        if (folder.isEmpty())
            return QCoreApplication::translate(
                "WorkingFolder", "The system names no configuration folder for this user.");
        return QCoreApplication::translate("WorkingFolder", "The folder %1 does not exist.")
            .arg(QDir::toNativeSeparators(folder));
    case Entry::NotCreated:
        return QCoreApplication::translate("WorkingFolder", "The folder %1 could not be created.")
            .arg(QDir::toNativeSeparators(folder));
    case Entry::NotEntered:
        return QCoreApplication::translate("WorkingFolder", "The folder %1 cannot be opened.")
            .arg(QDir::toNativeSeparators(folder));
    }
    return QString();
}

} // namespace WorkingFolder
