#pragma once

#include <QCoreApplication>
#include <QString>

class CliRun;
struct ReferenceRates;

// The command that takes the rates from the reference of [Reference] in
// main.ini under the rules of [ReferenceRules]: fetch.
class ReferenceCommands
{
    Q_DECLARE_TR_FUNCTIONS(RateboardCli)

public:
    explicit ReferenceCommands(CliRun &run);

    // `from` replaces the configured address or file when not empty; with
    // `dryRun` the changes are printed and nothing is stored; `force` passes
    // over the rate guard. Returns the program's exit code.
    int fetch(const QString &from, bool dryRun, bool force);

private:
    bool fetchBytes(const QString &source, QByteArray &bytes);
    void printChanges(const ReferenceRates &rates);
    bool passesRateGuard(const ReferenceRates &rates, const QString &source);

    CliRun &run;
};
