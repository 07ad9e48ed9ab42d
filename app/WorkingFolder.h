#pragma once

#include <QString>
#include <QStringList>

// Where the panel keeps "main.ini", "devices" and the journal. Started from a
// shell it works in the current folder, as it always has; `--config DIR`
// names the folder, like rateboard-cli's option; the desktop entry starts it
// with `--desktop`, which picks a folder of the user's own under the XDG
// configuration home, so that a start from the menu never scatters the files
// into the home folder. `--head-office` opens the head office's window on the
// folder instead of the panel; with `--desktop` its folder is a second one,
// since a head office's folder holds no boards and follows no branch.
namespace WorkingFolder {

enum class Request
{
    Run,
    Help,
    BadUsage,
};

struct Choice
{
    Request request = Request::Run;
    // Absolute path of the folder to work in.
    QString folder;
    // Only the per-user folder is made on first start: a folder named with
    // --config that does not exist is a typing mistake, as with the CLI.
    bool create = false;
    // The argument that made the request bad usage.
    QString badArgument;
    // The head office's window, not the panel.
    bool headOffice = false;
};

// Reads the panel's arguments (without the program name and the toolkit's own
// options). `configHome` is the XDG configuration home, which may be empty
// when the system has none; a relative --config folder is taken from
// `currentFolder`. An explicit --config wins over --desktop.
Choice choose(const QStringList &arguments, const QString &currentFolder,
              const QString &configHome);

enum class Entry
{
    Entered,
    Missing,    // the named folder does not exist
    NotCreated, // the per-user folder could not be made
    NotEntered, // the folder exists but cannot be made the current one
};

// Makes the chosen folder the current one, creating it first where the
// choice says so.
Entry enter(const Choice &choice);

// The operator's texts, translated in the context "WorkingFolder".
QString usage();
QString badUsageText(const Choice &choice);
QString entryProblemText(Entry entry, const QString &folder);

} // namespace WorkingFolder
