// rateboard-cli: the panel's operations for scripts, cron jobs and remote
// shells, on the panel's own configuration and link.

#include "cli/ConsoleText.h"
#include "cli/RateboardCli.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    ConsoleText::prepare();
    // Standard error is for the caller's errors; developer diagnostics stay
    // off unless QT_LOGGING_RULES asks for them.
    QLoggingCategory::setFilterRules(QStringLiteral("rateboard.*.debug=false"));
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    RateboardCli cli(stdout, stderr);
    return cli.run(arguments);
}
