#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

class DataSender;
class SettingsStorage;
struct RateImport;

// What the program tells its caller through its exit status.
namespace ExitCode {
enum Code : int
{
    Success = 0,
    BoardFailed = 1,
    PortFailed = 2,
    BadUsage = 3,
    NotWritten = 4,
    BrokerFailed = 5,
};
}

// The panel's operations for scripts: one command per run on the
// configuration of one working folder, the log entries on standard output and
// every error on standard error.
class RateboardCli
{
    Q_DECLARE_TR_FUNCTIONS(RateboardCli)

public:
    RateboardCli(std::FILE *out, std::FILE *err);

    // The arguments without the program's name; the result is the exit code.
    int run(const QStringList &arguments);

    static QString usage();

private:
    int runCommand(const QString &command, const QStringList &arguments);
    int sendCommand(quint8 command, QByteArray payload);
    int sendBrightness(const QStringList &arguments);
    int sendMode(const QStringList &arguments);
    int status();
    int scan();
    int printRates();
    int setRate(const QStringList &arguments);
    int importRates(const QString &fileName);
    int publishRates(const QString &fileName);
    // Reads a rate file (or standard input for "-") against the currency
    // list; false, with the reason told, for an unreadable file, a bad line
    // or a file without any rate.
    bool readRateFile(const QString &fileName, RateImport &rates, QString &source,
                      bool forPublishing);
    int storeRates(const RateImport &rates, const QString &source);
    int follow();
    bool openLine();
    void connectLog();
    void warnLoadProblems();
    int badUsage(const QString &text);
    void say(const QString &line);
    void complain(const QString &text);

    std::FILE *out;
    std::FILE *err;
    QString folder;
    bool save = false;
    QString branch;
    QString branchList;
    bool yes = false;
    bool portFailed = false;
    SettingsStorage *settings = nullptr;
    DataSender *sender = nullptr;
};
