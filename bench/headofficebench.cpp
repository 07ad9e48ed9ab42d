// rateboard-headoffice-bench: figures of the head office's window over a real
// Mosquitto broker with TLS, a password file and an ACL, and many branches,
// each a `rateboard-cli follow` process with a bus of its own.
//  1. Publish: from the click on Publish to the moment the publication call
//     returns (the broker acknowledged every branch's message), and to every
//     row of the branches table showing the new version as applied (median of
//     a few rounds).
//  2. The window idle: `rateboard --head-office` as a process of its own,
//     connected and watching every branch, its processor time over a minute.
// Reports figures; it has no pass or fail.

#include "app/HeadOfficeWindow.h"
#include "bench/BenchStats.h"
#include "bench/OfficeBenchOptions.h"
#include "bench/RunUntil.h"
#include "data/ConfigLock.h"
#include "data/CurrencyNamesValues.h"
#include "data/SettingsStorage.h"
#include "office/BranchesTableModel.h"
#include "office/HeadOffice.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/FollowingBranch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Three minutes, in milliseconds. The limit applies to each wait on its own, so a run with several
// rounds can take much longer in all.
constexpr int WaitMs = 180000;

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    // When stdout is a pipe or a file it is fully buffered, so without the flush a figure would
    // stay hidden while the next step runs.
    std::fflush(stdout);
}

// Waits for `done`, looking every 10 ms, well below the figures measured.
bool waitFor(const std::function<bool()> &done, int ms = WaitMs)
{
    return runUntil(done, ms, 10);
}

QString spread(const QList<double> &values, const char *what)
{
    return BenchStats::spreadText(BenchStats::spreadOf(values), "ms", 0, what);
}

// Fills the folder that both measurements use as their configuration: the branch list, the head
// office's credentials and main.ini, which refers to the other two. Stops with false at the first
// step that fails, leaving the files already written in place.
bool writeHeadFolder(const QString &folder, const BrokerFixture &broker,
                     const QStringList &branches)
{
    QFile list(QDir(folder).filePath(QStringLiteral("branches.txt")));
    if (!list.open(QIODevice::WriteOnly) || list.write(branches.join(u'\n').toUtf8()) < 0)
        return false;
    list.close();
    const QString credentials = QDir(folder).filePath(QStringLiteral("head.cred"));
    if (!broker.writeCredentials(credentials, QString::fromLatin1(BrokerFixture::HeadUser)))
        return false;
    QFile ini(QDir(folder).filePath(QStringLiteral("main.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    // The arrays count from 1 and each ends with its size: three names, and six values, two for
    // each name. The rates are quoted because Qt's INI format splits an unquoted value at its
    // commas into a list.
    const QByteArray text = "[names]\n1\\name=USD\n2\\name=EUR\n3\\name=GBP\nsize=3\n\n"
                            "[values]\n1\\value=\"41,25\"\n2\\value=\"41,80\"\n"
                            "3\\value=\"44,90\"\n4\\value=\"45,60\"\n5\\value=\"52,10\"\n"
                            "6\\value=\"53,40\"\nsize=6\n\n[Office]\nbroker=" +
                            broker.url().toUtf8() + "\nca=" + broker.caFile().toUtf8() +
                            "\ncredentials=" + credentials.toUtf8() + "\nbranches=branches.txt\n";
    return ini.write(text) == text.size();
}

// Whether every row of the table shows `column` as `text`.
bool everyRow(const QAbstractItemModel *model, int column, const QString &text)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, column).data().toString() != text)
            return false;
    }
    // A table without rows counts as not ready; otherwise a wait could end before any branch is
    // listed.
    return model->rowCount() > 0;
}

// Drives a real window inside this process, finding its table and button by object name, so those
// names must match the ones the window sets. A wait that runs out ends the function without any
// figures, even if earlier rounds succeeded.
void publishRounds(const OfficeBenchOptions &options)
{
    // Declared before the window, which receives it, so it is destroyed after the window. Both are
    // gone when this function returns, before idleWindow starts another process on the same
    // folder.
    ConfigLock lock(QDir::currentPath());
    if (!lock.tryLock(0)) {
        say(QStringLiteral("publish: %1").arg(lock.refusal()));
        return;
    }
    HeadOfficeWindow window(lock);
    window.show();
    const QAbstractItemModel *model =
        window.findChild<QTableView *>(QStringLiteral("branchesTable"))->model();
    auto *publish = window.findChild<QPushButton *>(QStringLiteral("pbPublish"));
    // Waiting here keeps the time the branches need to connect out of the first round.
    if (!waitFor([&] { return everyRow(model, BranchesTableModel::ColOnline, "yes"); })) {
        say(QStringLiteral("publish: not every branch came online"));
        return;
    }
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    QList<double> toReturn;
    QList<double> toApplied;
    // The round number serves twice: it makes the rate, 41,21 in round 1 and 41,25 in round 5, and
    // it is the version expected in the table. This relies on a new folder whose first publication
    // is version 1, and on one publication per round.
    for (int round = 1; round <= options.rounds; ++round) {
        // A different rate every round, within the rate guard.
        currencies->setData(currencies->index(0, CurrencyNamesValues::ColBuy),
                            QStringLiteral("41,%1").arg(20 + round));
        QElapsedTimer clock;
        clock.start();
        // The click runs directly connected slots before it returns, so the next reading includes
        // the work they do.
        publish->click();
        toReturn << double(clock.nsecsElapsed()) / 1e6;
        const QString version = QString::number(round);
        if (!waitFor([&] { return everyRow(model, BranchesTableModel::ColApplied, version); })) {
            say(QStringLiteral("publish: round %1 was not applied everywhere").arg(round));
            return;
        }
        // The clock is not restarted after the click, so this figure includes the one in toReturn:
        // 40 ms in the click and 60 ms more until the last row give 100.
        toApplied << double(clock.nsecsElapsed()) / 1e6;
    }
    say(QStringLiteral("Publish to %1 branches, click to the broker's acknowledgements: %2")
            .arg(model->rowCount())
            .arg(spread(toReturn, "rounds")));
    say(QStringLiteral("Publish to %1 branches, click to every row applied: %2")
            .arg(model->rowCount())
            .arg(spread(toApplied, "rounds")));
}

// Runs the window as a process of its own, so its processor time is not mixed with that of this
// bench. The number of branches is used only in the printed text.
void idleWindow(const OfficeBenchOptions &options, int branches)
{
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("rateboard.*.debug=false"));
    window.setProcessEnvironment(environment);
    // Merging lets the one readAll below see what the child writes to stderr as well as to stdout.
    window.setProcessChannelMode(QProcess::MergedChannels);
    window.start(
        QStringLiteral(RATEBOARD_APP_PATH),
        {QStringLiteral("--head-office"), QStringLiteral("--config"), QDir::currentPath()});
    if (!window.waitForStarted(10000)) {
        say(QStringLiteral("idle: the window did not start: %1").arg(window.errorString()));
        return;
    }
    QByteArray output;
    // The output is collected across reads, since the awaited text may arrive in pieces, and it is
    // printed if the wait fails.
    const bool connected = waitFor([&] {
        output += window.readAll();
        return output.contains("Connected to the broker");
    });
    if (!connected) {
        say(QStringLiteral("idle: the window did not connect: %1").arg(QString::fromUtf8(output)));
        window.kill();
        window.waitForFinished();
        return;
    }
    // Every retained message has come and been shown before the minute
    // starts.
    QThread::sleep(3);
    const double start = BenchStats::processorMs(window.processId());
    QElapsedTimer idle;
    idle.start();
    QThread::sleep(options.idleSeconds);
    // The processor time is a running total, so the share comes from a difference: 30 ms used over
    // 60000 ms prints as 0.050 %.
    const double used = BenchStats::processorMs(window.processId()) - start;
    const double elapsed = double(idle.elapsed());
    // The child must still be running here, as its resident memory is read by process id. With 100
    // clock ticks a second, the tick prints as 10 ms.
    say(QStringLiteral("the window idle for %1 s watching %2 branches: %3 ms CPU (%4 %), "
                       "resident memory %5 KiB (CPU time is counted in ticks of %6 ms)")
            .arg(elapsed / 1000, 0, 'f', 1)
            .arg(branches)
            .arg(used, 0, 'f', 0)
            .arg(100 * used / elapsed, 0, 'f', 3)
            .arg(BenchStats::residentKiB(window.processId()))
            .arg(1000.0 / double(sysconf(_SC_CLK_TCK)), 0, 'f', 0));
    window.terminate();
    if (!window.waitForFinished(10000)) {
        window.kill();
        window.waitForFinished();
    }
}


} // namespace

int main(int argc, char *argv[])
{
    // The window is measured, not looked at.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform plugin while this object is constructed, so the variable has to be set
    // before it.
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("rateboard.*.debug=false\n"
                                                    "rateboard.*.info=false"));
    const OfficeBenchOptions options =
        readOfficeBenchOptions(app.arguments().mid(1), {5, 50, 60});
    const QString missing = BrokerFixture::unavailableReason();
    if (!missing.isEmpty()) {
        say(missing);
        return 1;
    }

    // Numbers are padded to two digits: branch00, branch07, branch12. The same list goes to the
    // broker, branches.txt and the followers, so all three agree on the names.
    QStringList names;
    for (int i = 0; i < options.branches; ++i)
        names << QStringLiteral("branch%1").arg(i, 2, 10, QLatin1Char('0'));
    BrokerFixture broker(names);
    QString error;
    QTemporaryDir head;
    // The order matters: the broker starts before the folder is written from its details, and the
    // folder becomes current last, because both measurements take their configuration from the
    // current path.
    if (!broker.start(error) || !head.isValid() || !writeHeadFolder(head.path(), broker, names) ||
        !QDir::setCurrent(head.path())) {
        say(error.isEmpty() ? QStringLiteral("cannot prepare the head office's folder") : error);
        return 1;
    }
    // Declared after the broker and the folder, so the followers are destroyed before either of
    // them, on the early returns too.
    std::vector<std::unique_ptr<FollowingBranch>> branches;
    for (const QString &name : std::as_const(names)) {
        branches.push_back(std::make_unique<FollowingBranch>(broker, name));
        if (!branches.back()->start()) {
            say(QStringLiteral("the follower of %1 did not start").arg(name));
            return 1;
        }
    }
    say(QStringLiteral("Mosquitto on 127.0.0.1:%1 with TLS, password file and ACL; %2 branches "
                       "following (rateboard-cli follow); %3 cores")
            .arg(broker.port())
            .arg(names.size())
            .arg(QThread::idealThreadCount()));
    // Publishing comes first because its rounds count versions from 1 in a fresh folder. Each
    // measurement prints its own failure, so the exit code stays 0 and the second runs even if the
    // first gave up.
    publishRounds(options);
    idleWindow(options, int(names.size()));
    // Leave the folder before it goes.
    QDir::setCurrent(QDir::tempPath());
    return 0;
}
