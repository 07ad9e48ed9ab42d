#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringList>

class CliRun;

// The commands on the journal for an auditor or a head office: verify, at
// and export. Each returns the program's exit code.
class JournalCommands
{
    Q_DECLARE_TR_FUNCTIONS(RateboardCli)

public:
    explicit JournalCommands(CliRun &run);

    // The subcommand and its arguments; `from` and `to` as given to --from
    // and --to ("" when not given).
    int run(const QStringList &arguments, const QString &from, const QString &to);

private:
    int verify(const QDate &from);
    int at(const QString &moment);
    int exportCsv(const QDate &from, const QDate &to);
    bool readDay(const QString &text, const QString &option, QDate &day);

    CliRun &cli;
    QString folder;
};
