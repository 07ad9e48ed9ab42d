#pragma once

#include "cli/CliRun.h"
#include "cli/ExitCode.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// The panel's operations for scripts: one command per run on the
// configuration of one working folder, the log entries on standard output and
// every error on standard error. The commands themselves are those of
// BoardCommands, RateCommands and OfficeCommands.
class RateboardCli
{
    Q_DECLARE_TR_FUNCTIONS(RateboardCli)

public:
    RateboardCli(std::FILE *out, std::FILE *err);

    // The arguments without the program's name; the result is the exit code.
    int run(const QStringList &arguments);

    static QString usage();

private:
    // The options of the run; the command and its arguments stay apart.
    struct Options
    {
        QString folder;
        bool save = false;
        bool dropSilent = false;
        QString branch;
        QString branchList;
        bool yes = false;
        bool force = false;
        bool dryRun = false;
        QString from;
        QString to;
    };

    // Fills `options` and `positional` from the arguments; an exit code when
    // the run ends with them (help asked for, or bad usage told).
    std::optional<int> readArguments(const QStringList &arguments, QStringList &positional);
    int runCommand(const QString &command, const QStringList &arguments);
    void connectLog();
    void warnLoadProblems();

    CliRun cli;
    Options options;
};
