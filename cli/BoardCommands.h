#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

class CliRun;

// The commands that talk to the boards: send, mode, brightness, status and
// scan. Each returns the program's exit code.
class BoardCommands
{
    // The texts keep the translation context they have always had.
    Q_DECLARE_TR_FUNCTIONS(RateboardCli)

public:
    explicit BoardCommands(CliRun &run);

    int send();
    int mode(const QString &mode);
    // No levels for the stored ones, or the day and the night level.
    int brightness(const QStringList &levels);
    int status();
    // `save` takes the boards that answered into the board list, as the
    // panel's scan does; `dropSilent` removes the listed ones that did not.
    int scan(bool save, bool dropSilent);

private:
    int sendCommand(quint8 command, const QByteArray &payload);
    // The exit code of a command sent to every enabled board.
    int exitCode(bool allAnswered) const;

    CliRun &run;
};
