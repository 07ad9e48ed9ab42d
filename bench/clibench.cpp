// rateboard-cli-bench: what a send costs through rateboard-cli, a process per
// send, against the panel's own path (sendCommand in a running program), on
// the demo's five boards behind rateboard-sim. Reports figures; it has no pass
// or fail.

#include "bench/BenchStats.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Starts the simulator, has a script write a demo configuration for the port it announces, and
// enters that folder before the settings are first used. Each round then times one send in this
// process and one through a new process, so both sets of samples are gathered side by side under
// the same load. A failed send is counted, but its time stays among the samples.
constexpr int Sends = 20;

void report(const char *what, const QList<double> &ms)
{
    std::printf("%s: %s\n", what,
                qPrintable(BenchStats::spreadText(BenchStats::spreadOf(ms), "ms", 0, "sends")));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("rateboard.*.debug=false"));

    QProcess bus;
    bus.start(QStringLiteral(RATEBOARD_SIM_PATH),
              {"--quiet", "1:static:16", "2:static:16", "3:dynamic", "4:clock", "5:unknown"});
    // Being started is not enough: the port is read from the first line of output, so that must
    // have arrived too.
    if (!bus.waitForStarted(5000) || !bus.waitForReadyRead(5000)) {
        std::fprintf(stderr, "rateboard-cli-bench: the simulator did not start\n");
        return 1;
    }
    // The first five characters of the line are a prefix; the rest is the port handed to the
    // script.
    const QString port = QString::fromLocal8Bit(bus.readLine().trimmed().mid(5));

    QTemporaryDir folder;
    if (!folder.isValid() ||
        QProcess::execute(QStringLiteral("sh"),
                          {QStringLiteral(RATEBOARD_DEMO_CONFIG), folder.path(), port}) != 0) {
        std::fprintf(stderr, "rateboard-cli-bench: no demo configuration\n");
        return 1;
    }
    QDir::setCurrent(folder.path());

    QList<double> panel;
    QList<double> cli;
    int failures = 0;
    for (int i = 0; i < Sends; ++i) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        QByteArray payload;
        if (!LineOperations::instance()->sendCommand(CommandCode::SendData, payload))
            ++failures;
        // The stopwatch counts whole milliseconds, which is why the report prints no decimals.
        panel.append(double(stopwatch.elapsed()));

        // Restarted before the process object is built, so that the sample covers process start,
        // send and exit.
        stopwatch.start();
        QProcess cliSend;
        cliSend.setStandardOutputFile(QProcess::nullDevice());
        cliSend.start(QStringLiteral(RATEBOARD_CLI_PATH),
                      {QStringLiteral("--config"), folder.path(), QStringLiteral("send")});
        // A process still running after a minute counts as a failed send, and its QProcess kills
        // it at the end of the round.
        if (!cliSend.waitForFinished(60000) || cliSend.exitCode() != 0)
            ++failures;
        cli.append(double(stopwatch.elapsed()));
    }
    std::printf("send to %d boards (maxTries %d) on rateboard-sim\n",
                SettingsStorage::instance()->deviceModel->rowCount(),
                int(SettingsStorage::instance()->maxTries));
    report("panel (sendCommand in process)", panel);
    report("rateboard-cli send (process start to exit)", cli);
    std::printf("failed sends: %d\n", failures);
    bus.terminate();
    bus.waitForFinished(3000);
    return 0;
}
