#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class CliRun;
struct RateImport;

// The commands on the stored rates: rates, set-rate and import. Each
// returns the program's exit code.
class RateCommands
{
    // The texts keep the translation context they have always had.
    Q_DECLARE_TR_FUNCTIONS(RateboardCli)

public:
    explicit RateCommands(CliRun &run);

    int printRates();
    // The currency, its buy and its sell rate.
    int setRate(const QStringList &arguments);
    // With `force` the rate guard is passed over.
    int importRates(const QString &fileName, bool force);

    // Reads a rate file (or standard input for "-") against the currency
    // list; false, with the reason told, for an unreadable file, a bad line
    // or a file without any rate.
    bool readRateFile(const QString &fileName, RateImport &rates, QString &source,
                      bool forPublishing);
    // Whether no rate read moves further from the one stored in the currency
    // list than main.ini's [RateGuard] allows; otherwise every such rate is
    // told with its line and both values.
    bool passesRateGuard(const RateImport &rates, const QString &source, bool forPublishing);
    // Stores the rates, all or none, and tells each; `source` names where
    // they came from ("" for rates given on the command line), and `origin`
    // is what the journal says of them when they are sent.
    int storeRates(const RateImport &rates, const QString &source, const QString &origin);

private:

    CliRun &run;
};
