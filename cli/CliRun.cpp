/*
 * Writes a run's lines and errors to the two streams it was given, encoded for the console and
 * flushed after each one so that none waits in a buffer.
 */
#include "cli/CliRun.h"

#include "cli/ConsoleText.h"
#include "cli/ExitCode.h"

CliRun::CliRun(std::FILE *out, std::FILE *err) : out(out), err(err) {}

void CliRun::say(const QString &line)
{
    std::fprintf(out, "%s\n", ConsoleText::encode(line).constData());
    std::fflush(out);
}

void CliRun::complain(const QString &text)
{
    std::fprintf(err, "rateboard-cli: %s\n", ConsoleText::encode(text).constData());
    std::fflush(err);
}

int CliRun::badUsage(const QString &text)
{
    complain(text);
    return ExitCode::BadUsage;
}
