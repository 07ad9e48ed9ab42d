#pragma once

#include <QString>

#include <cstdio>

class DataSender;
class SettingsStorage;

// What every command of one run shares: where its lines and its errors go,
// the configuration of the working folder, and the line to the boards.
class CliRun
{
public:
    CliRun(std::FILE *out, std::FILE *err);

    // One line on standard output.
    void say(const QString &line);
    // One error on standard error, after the program's name.
    void complain(const QString &text);
    // Tells the error and gives the exit code of bad usage.
    int badUsage(const QString &text);

    SettingsStorage *settings = nullptr;
    DataSender *sender = nullptr;
    // Set when the port could not be opened or the line was lost since the
    // command last cleared it; the line's own reporter tells why.
    bool portFailed = false;

private:
    std::FILE *out;
    std::FILE *err;
};
