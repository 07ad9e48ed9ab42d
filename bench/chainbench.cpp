// rateboard-chain-bench: the head office with a chain of branches on one
// Mosquitto broker (TLS, a password file and an ACL generated for every
// branch's user), for 10, 100 and 1000 branches (--sizes 10,100,1000).
// Most branches are a swarm simulated in one process of its own (this
// program started again with --swarm), each with its own connection, login,
// subscription and last will, answering every publication with its status;
// a few (--real 3) are `rateboard-cli follow` with boards on a
// pseudo-terminal. Per size it reports:
//  - rateboard-cli publish --all: the run, which ends once the broker
//    acknowledged every publication;
//  - the window's Publish: click to every acknowledgement, and to every row
//    of the branches table showing the new version as applied;
//  - rateboard-cli offices: the run, with every branch's line;
//  - `rateboard --head-office` idle while watching: CPU and memory;
//  - the broker's and the swarm's memory.
// Reports figures; it has no pass or fail.

#include "app/HeadOfficeWindow.h"
#include "bench/BenchStats.h"
#include "bench/BranchSwarm.h"
#include "bench/RunUntil.h"
#include "data/ConfigLock.h"
#include "data/CurrencyNamesValues.h"
#include "data/SettingsStorage.h"
#include "office/BranchesTableModel.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/FollowingBranch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// The default limit of waitFor(), five minutes: it bounds the swarm's start, the wait for all
// branches to be online and the wait for a version to be applied everywhere.
constexpr int WaitMs = 300000;
// Bounds a single run of the command line program in cli(), which is killed when it takes longer.
constexpr int ProgramWaitMs = 120000;

// What a run without arguments uses; readOptions() replaces single values and leaves the rest.
struct Options
{
    QList<int> sizes = {10, 100, 1000};
    int rounds = 5;
    int idleSeconds = 30;
    int real = 3;
    // Simulated branches connecting at a time; 0 for all at once.
    int connecting = 100;
};

// The medians of one chain's figures, in ms; -1 where not measured.
struct Figures
{
    int branches = 0;
    double connectAll = -1;
    double cliPublish = -1;
    double publishAcknowledged = -1;
    double publishApplied = -1;
    double offices = -1;
    double idleCpuPercent = -1;
    long windowKiB = -1;
    long brokerKiB = -1;
    long swarmKiB = -1;
};

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    // A swarm writes into a pipe, where stdout is buffered in blocks: without the flush its
    // "ready" would stay in the buffer and measureChain() would wait for it in vain.
    std::fflush(stdout);
}

// Looks every 5 ms, well below the figures measured.
bool waitFor(const std::function<bool()> &done, int ms = WaitMs)
{
    return runUntil(done, ms, 5);
}

QString spread(const QList<double> &values)
{
    return BenchStats::spreadText(BenchStats::spreadOf(values), "ms", 0, "rounds");
}

double median(const QList<double> &values)
{
    // spreadOf() gives 0 for no samples, which would read as a measured figure; -1 makes cell()
    // print "-" instead.
    return values.isEmpty() ? -1 : BenchStats::spreadOf(values).median;
}

Options readOptions(const QStringList &arguments)
{
    Options options;
    // Arguments are taken in pairs of name and value. A name at the end without a value is
    // dropped, so "--rounds 3 --idle" sets the rounds and leaves the idle time at 30; an unknown
    // name is passed over together with its value.
    for (qsizetype i = 0; i + 1 < arguments.size(); i += 2) {
        const QString &name = arguments.at(i);
        const QString &value = arguments.at(i + 1);
        if (name == QLatin1String("--sizes")) {
            // Collected apart from the defaults, so that a list without one usable number changes
            // nothing: "10,x,100" gives 10 and 100, "x" keeps the three default sizes.
            QList<int> sizes;
            for (const QString &size : value.split(u',')) {
                if (size.toInt() > 0)
                    sizes << size.toInt();
            }
            if (!sizes.isEmpty())
                options.sizes = sizes;
        } else if (value.toInt() > 0 || value == u'0') {
            // toInt() gives 0 for text that is no number, so a zero is accepted only when written
            // as "0". That lets "--real 0" ask for a chain without real followers and
            // "--connecting 0" for all at once, while "--real abc" keeps 3.
            if (name == QLatin1String("--rounds"))
                options.rounds = value.toInt();
            else if (name == QLatin1String("--idle"))
                options.idleSeconds = value.toInt();
            else if (name == QLatin1String("--real"))
                options.real = value.toInt();
            else if (name == QLatin1String("--connecting"))
                options.connecting = value.toInt();
        }
    }
    return options;
}

// A thousand connections in one process, and as many in the broker, which
// inherits the limit: the soft limit of open files goes up to the hard one.
QString raiseFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return QStringLiteral("open files: limit unknown");
    const rlim_t before = limit.rlim_cur;
    // A process may raise its soft limit up to the hard one without privileges, and processes
    // started afterwards inherit it. The old value was put aside in `before` because this
    // overwrites it and the text reports both.
    limit.rlim_cur = limit.rlim_max;
    const bool raised = ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    return QStringLiteral("open files: soft limit %1, %2 (hard limit %3)")
        .arg(qulonglong(before))
        .arg(raised ? QStringLiteral("raised to %1").arg(qulonglong(limit.rlim_cur))
                    : QStringLiteral("could not be raised"))
        .arg(qulonglong(limit.rlim_max));
}

// --swarm FILE CONNECTING: the first line "host port ca", then "branch user password"
// a line. Prints "ready" once every branch is connected, subscribed and
// online, then answers publications until it is terminated.
int runSwarm(const QString &listPath, int connecting)
{
    // Done here too, so that a swarm started by hand has the higher limit as well.
    raiseFileLimit();
    QFile list(listPath);
    if (!list.open(QIODevice::ReadOnly)) {
        say(QStringLiteral("swarm: cannot read %1").arg(listPath));
        return 1;
    }
    // The fields are split at single spaces, so the path of the CA file, the names and the
    // passwords must not contain any. value() turns a missing field into an empty string where
    // at() would go out of range.
    const QStringList lines = QString::fromUtf8(list.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList broker = lines.value(0).split(u' ');
    MqttEndpoint endpoint;
    endpoint.host = broker.value(0);
    endpoint.port = quint16(broker.value(1).toUInt());
    endpoint.tls = true;
    endpoint.caFile = broker.value(2);
    QList<BranchSwarm::Member> members;
    for (const QString &line : lines.mid(1)) {
        const QStringList fields = line.split(u' ');
        members.append({fields.value(0), {fields.value(1), fields.value(2)}});
    }
    BranchSwarm swarm(endpoint, members);
    QElapsedTimer clock;
    clock.start();
    // Connected before start(), so that the signal cannot be missed. The line has to contain
    // "ready", the word measureChain() looks for. The captured references stay valid because
    // `swarm` and `clock` live until the event loop below returns.
    QObject::connect(&swarm, &BranchSwarm::allReady, [&] {
        say(QStringLiteral("ready after %1 ms; %2 connection attempts failed on the way%3")
                .arg(clock.elapsed())
                .arg(swarm.failures())
                .arg(swarm.failures() > 0 ? QStringLiteral(" (the last: %1)").arg(swarm.lastFailure())
                                          : QString()));
    });
    QString problem;
    if (!swarm.start(connecting, problem)) {
        say(QStringLiteral("swarm: %1").arg(problem));
        return 1;
    }
    return QCoreApplication::exec();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure. QFile buffers what it is given; the file is closed, and
    // so flushed, when `file` goes out of scope, so another program can read it once this function
    // has returned.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

bool writeHeadFolder(const QString &folder, const BrokerFixture &broker,
                     const QStringList &branches)
{
    const QDir dir(folder);
    const QString credentials = dir.filePath(QStringLiteral("head.cred"));
    // Two values belong to each name, buy before sell: values 1 and 2 are the 41,25 and 41,80 of
    // USD, and three names make a `size` of 6. The quotes keep the decimal comma from being read
    // as a list separator in an INI file of QSettings. The relative "branches.txt" is the file
    // written below into the same folder.
    const QByteArray ini = "[names]\n1\\name=USD\n2\\name=EUR\n3\\name=GBP\nsize=3\n\n"
                           "[values]\n1\\value=\"41,25\"\n2\\value=\"41,80\"\n"
                           "3\\value=\"44,90\"\n4\\value=\"45,60\"\n5\\value=\"52,10\"\n"
                           "6\\value=\"53,40\"\nsize=6\n\n[Office]\nbroker=" +
                           broker.url().toUtf8() + "\nca=" + broker.caFile().toUtf8() +
                           "\ncredentials=" + credentials.toUtf8() +
                           "\nbranches=branches.txt\n";
    return writeFile(dir.filePath(QStringLiteral("branches.txt")),
                     branches.join(u'\n').toUtf8() + '\n') &&
           broker.writeCredentials(credentials, QString::fromLatin1(BrokerFixture::HeadUser)) &&
           writeFile(dir.filePath(QStringLiteral("rates.csv")),
                     "currency,buy,sell\nUSD,41.3,41.9\nEUR,44.9,45.6\n") &&
           writeFile(dir.filePath(QStringLiteral("main.ini")), ini);
}

// One finished run of the command line program: its time, its result and what it printed, so that
// a failing round can show the program's own words.
struct CliRun
{
    int exitCode = -1;
    double ms = 0;
    QByteArray out;
    QByteArray err;
};

// Works on the current folder, so measureChain() must have switched to the head office's folder
// before this is called. The time includes starting the program, as someone at a shell would
// experience it.
CliRun cli(const QStringList &arguments)
{
    CliRun run;
    QProcess process;
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral(RATEBOARD_CLI_PATH),
                  QStringList{QStringLiteral("--config"), QDir::currentPath()} + arguments);
    // waitForFinished() goes on reading both pipes while it waits, so the many lines of a large
    // chain cannot fill a pipe and stall the program. The second wait, after a kill, collects the
    // dead process.
    if (!process.waitForFinished(ProgramWaitMs)) {
        process.kill();
        process.waitForFinished();
    }
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    // A crash or the kill above gives -1, which no normal exit on Unix can return, so the callers'
    // test for 0 covers these cases too.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The version the table shows as published to every branch, or -1 when the
// rows do not agree.
qint64 commonPublished(const BranchesTableModel &model, const QStringList &branches)
{
    // -2 stands for "no row read yet", since -1 is the answer for rows that differ. Rows at 7, 7
    // and 8 go from -2 to 7, pass the second row and return -1 at the third.
    qint64 version = -2;
    for (const QString &branch : branches) {
        const BranchRow *row = model.rowOf(branch);
        if (!row || (version != -2 && row->report.publishedVersion != version))
            return -1;
        version = row->report.publishedVersion;
    }
    return version;
}

bool everyRow(const BranchesTableModel &model, const QStringList &branches,
              const std::function<bool(const BranchReport &)> &test)
{
    for (const QString &branch : branches) {
        const BranchRow *row = model.rowOf(branch);
        // A branch without a row fails like one whose report does not pass, so a table that is
        // still filling never counts as complete.
        if (!row || !test(row->report))
            return false;
    }
    return true;
}

void cliPublishRounds(const Options &options, const QStringList &branches, Figures &figures)
{
    QList<double> times;
    for (int round = 1; round <= options.rounds; ++round) {
        const CliRun run = cli({QStringLiteral("publish"), QStringLiteral("--all"),
                                QStringLiteral("branches.txt"), QStringLiteral("rates.csv")});
        // One failed run ends the step and leaves the figure at -1, so that no median of fewer
        // rounds than asked for gets into the summary.
        if (run.exitCode != 0) {
            say(QStringLiteral("  publish --all failed (%1): %2")
                    .arg(run.exitCode)
                    .arg(QString::fromLocal8Bit(run.err.left(400))));
            return;
        }
        times << run.ms;
    }
    say(QStringLiteral("  rateboard-cli publish --all to %1 branches, acknowledged: %2")
            .arg(branches.size())
            .arg(spread(times)));
    figures.cliPublish = median(times);
}

void windowRounds(const Options &options, const QStringList &branches, Figures &figures)
{
    // The window is built on this lock, so it is declared first and destroyed after the window. It
    // must be free again by idleWindow(): the program started there needs the lock of the same
    // folder and exits without showing its window when it cannot get it.
    ConfigLock lock(QDir::currentPath());
    if (!lock.tryLock(0)) {
        say(QStringLiteral("  window: %1").arg(lock.refusal()));
        return;
    }
    HeadOfficeWindow window(lock);
    window.show();
    // The model is found by its type and the button by its object name. A change of either in the
    // window makes findChild() return null here, which the code below does not expect.
    const auto *model = window.findChild<BranchesTableModel *>();
    auto *publish = window.findChild<QPushButton *>(QStringLiteral("pbPublish"));
    // Publishing begins only when the link is up and every branch, the real followers included, is
    // online; otherwise the first round would also measure how long the late ones took to connect.
    if (!waitFor([&] {
            return model->isLinkUp() &&
                   everyRow(*model, branches, [](const BranchReport &report) {
                       return report.hasOnline && report.online;
                   });
        })) {
        say(QStringLiteral("  window: not every branch came online"));
        return;
    }
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    QList<double> toReturn;
    QList<double> toApplied;
    for (int round = 1; round <= options.rounds; ++round) {
        // Read before the click, because the publication raises the version by one: with 12 here,
        // every row has to reach 13. The rate set below differs in each round, "41,21" in the
        // first and "41,25" in the fifth.
        const qint64 before = commonPublished(*model, branches);
        // A different rate every round, within the rate guard.
        currencies->setData(currencies->index(0, CurrencyNamesValues::ColBuy),
                            QStringLiteral("41,%1").arg(20 + round));
        QElapsedTimer clock;
        clock.start();
        publish->click();
        // Read as soon as click() returns, so the figure rests on the button's slot staying until
        // the acknowledgements are in. The clock is not restarted: the time to every row applied,
        // taken further down, includes this one.
        toReturn << double(clock.nsecsElapsed()) / 1e6;
        const qint64 version = before + 1;
        // The version is compared for equality, so a status left from the round before does not
        // count, and a row without a status does not either.
        if (!waitFor([&] {
                return everyRow(*model, branches, [version](const BranchReport &report) {
                    return report.hasStatus && report.appliedVersion == version;
                });
            })) {
            say(QStringLiteral("  window: round %1 (version %2) was not applied everywhere")
                    .arg(round)
                    .arg(version));
            // Leaves both figures at -1, even when earlier rounds were timed.
            return;
        }
        toApplied << double(clock.nsecsElapsed()) / 1e6;
    }
    say(QStringLiteral("  window's Publish to %1 branches, click to every acknowledgement: %2")
            .arg(branches.size())
            .arg(spread(toReturn)));
    say(QStringLiteral("  window's Publish to %1 branches, click to every row applied: %2")
            .arg(branches.size())
            .arg(spread(toApplied)));
    figures.publishAcknowledged = median(toReturn);
    figures.publishApplied = median(toApplied);
}

void officesRounds(const Options &options, const QStringList &branches, Figures &figures)
{
    QList<double> times;
    for (int round = 1; round <= options.rounds; ++round) {
        const CliRun run = cli({QStringLiteral("offices")});
        // A complete answer for 10 branches has 11 lines. A run that leaves out a branch did less
        // work, so its time would not compare with the others and the step ends.
        const qsizetype lines = run.out.count('\n');
        // A header and one line per branch.
        if (run.exitCode != 0 || lines != branches.size() + 1) {
            say(QStringLiteral("  offices: exit code %1, %2 lines for %3 branches: %4")
                    .arg(run.exitCode)
                    .arg(lines)
                    .arg(branches.size())
                    .arg(QString::fromLocal8Bit(run.err.left(400))));
            return;
        }
        times << run.ms;
    }
    say(QStringLiteral("  rateboard-cli offices with %1 branches, every branch up to date: %2")
            .arg(branches.size())
            .arg(spread(times)));
    figures.offices = median(times);
}

void idleWindow(const Options &options, int branches, Figures &figures)
{
    // A process of its own, not a window inside the bench, so that the processor time and memory
    // read from its pid belong to the head office's window alone.
    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set in any case, even when the bench itself was told to use another platform, so that the
    // idle figures do not depend on a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Silences the debug lines only, where main() silences the info lines of the bench as well:
    // the wait below searches this program's output for a text.
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("rateboard.*.debug=false"));
    window.setProcessEnvironment(environment);
    window.setProcessChannelMode(QProcess::MergedChannels);
    window.start(
        QStringLiteral(RATEBOARD_APP_PATH),
        {QStringLiteral("--head-office"), QStringLiteral("--config"), QDir::currentPath()});
    if (!window.waitForStarted(10000)) {
        say(QStringLiteral("  idle: the window did not start: %1").arg(window.errorString()));
        return;
    }
    QByteArray output;
    QElapsedTimer settling;
    settling.start();
    const bool connected = waitFor([&] {
        // The output is added up rather than tested piece by piece, because the text looked for
        // may be split between two reads.
        output += window.readAll();
        return output.contains("Connected to the broker");
    });
    if (!connected) {
        say(QStringLiteral("  idle: the window did not connect: %1")
                .arg(QString::fromUtf8(output.left(400))));
        window.kill();
        window.waitForFinished();
        return;
    }
    const double settled = double(settling.elapsed());
    // The window says it is connected once every retained message is in and
    // shown; a few seconds more let whatever follows a first show settle.
    QThread::sleep(3);
    const double start = BenchStats::processorMs(window.processId());
    QElapsedTimer idle;
    idle.start();
    QThread::sleep(unsigned(options.idleSeconds));
    const double used = BenchStats::processorMs(window.processId()) - start;
    const double elapsed = double(idle.elapsed());
    // Divided by the time that really passed, since a sleep may last longer than asked. 300 ms of
    // processor time in 30000 ms is 1 %; the share is of one core, so several busy threads could
    // exceed 100.
    figures.idleCpuPercent = 100 * used / elapsed;
    // Has to be read before terminate(), while the pid still belongs to a running process.
    figures.windowKiB = BenchStats::residentKiB(window.processId());
    say(QStringLiteral("  the window: started to connected with every row in %1 ms; then idle "
                       "for %2 s watching %3 branches: %4 ms CPU (%5 %), resident memory %6 KiB "
                       "(CPU time is counted in ticks of %7 ms)")
            .arg(settled, 0, 'f', 0)
            .arg(elapsed / 1000, 0, 'f', 1)
            .arg(branches)
            .arg(used, 0, 'f', 0)
            .arg(figures.idleCpuPercent, 0, 'f', 3)
            .arg(figures.windowKiB)
            .arg(1000.0 / double(sysconf(_SC_CLK_TCK)), 0, 'f', 0));
    // A polite end first, and a kill when it takes more than ten seconds. The process must be gone
    // before measureChain() returns, because the folder it works in is removed then.
    window.terminate();
    if (!window.waitForFinished(10000)) {
        window.kill();
        window.waitForFinished();
    }
}

// Set in main() from what qInstallMessageHandler() returns, that is, the handler in force before.
// quietHandler() calls it without a check, so the two belong together; a swarm process installs
// neither.
QtMessageHandler defaultHandler = nullptr;

// The offscreen platform says at every fit of the table that it cannot pass
// size hints on; nothing else is dropped.
void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")))
        defaultHandler(type, context, message);
}

// The swarm's part of the chain, as --swarm reads it.
bool writeSwarmList(const QString &path, const BrokerFixture &broker, const QStringList &names)
{
    QByteArray text = broker.address().toUtf8() + ' ' + QByteArray::number(broker.port()) + ' ' +
                      broker.caFile().toUtf8() + '\n';
    for (const QString &name : names) {
        const QString user = BrokerFixture::branchUser(name);
        // The order of the fields has to match what runSwarm() reads: branch, user, password here,
        // and host, port, CA file in the first line.
        text += name.toUtf8() + ' ' + user.toUtf8() + ' ' + broker.password(user).toUtf8() + '\n';
    }
    return writeFile(path, text);
}

Figures measureChain(const Options &options, int size)
{
    Figures figures;
    figures.branches = size;
    say(QStringLiteral("%1 branches:").arg(size));
    QStringList names;
    // The number is padded to four digits: 7 becomes "b0007", and a chain of 1000 ends with
    // "b0999".
    for (int i = 0; i < size; ++i)
        names << QStringLiteral("b%1").arg(i, 4, 10, QLatin1Char('0'));
    // The first names go to real followers and the rest to the swarm: with 3 real ones of 10,
    // b0000 to b0002 follow and b0003 to b0009 are simulated. A size of 3 or less leaves the swarm
    // empty, and no process is started for it.
    const int real = std::min(options.real, size);
    const QStringList realNames = names.mid(0, real);
    const QStringList swarmNames = names.mid(real);

    QElapsedTimer clock;
    clock.start();
    // Declared before the processes that use it. Locals are destroyed in reverse order, so an
    // early return ends the followers first, then the swarm, whose QProcess kills it, then removes
    // the head folder and destroys the broker last.
    BrokerFixture broker(names);
    QString error;
    QTemporaryDir head;
    // Switching the current folder comes last, when its files are written: cli(), the lock in
    // windowRounds() and the program in idleWindow() all take their folder from
    // QDir::currentPath().
    if (!broker.start(error) || !head.isValid() || !writeHeadFolder(head.path(), broker, names) ||
        !QDir::setCurrent(head.path())) {
        say(QStringLiteral("  %1").arg(error.isEmpty() ? QStringLiteral("cannot prepare") : error));
        return figures;
    }
    say(QStringLiteral("  broker with %1 users in its password file and ACL ready in %2 ms")
            .arg(size + 1)
            .arg(clock.elapsed()));

    QProcess swarm;
    // Error output goes straight to the bench's own; standard output stays in the pipe, where the
    // wait below looks for "ready".
    swarm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QByteArray said;
    const QString swarmList = head.filePath(QStringLiteral("swarm.txt"));
    // Restarted so that `connectAll` leaves out the making of the broker and its users. It covers
    // the swarm until it is ready and the start of the followers.
    clock.restart();
    if (!swarmNames.isEmpty()) {
        if (!writeSwarmList(swarmList, broker, swarmNames)) {
            say(QStringLiteral("  cannot write the swarm's list"));
            return figures;
        }
        swarm.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--swarm"), swarmList, QString::number(options.connecting)});
        // A swarm that ends early, for instance because it cannot read its list, ends the wait at
        // once instead of after five minutes. The second look for "ready" tells the two outcomes
        // apart.
        if (!waitFor([&] {
                said += swarm.readAllStandardOutput();
                return said.contains("ready") || swarm.state() == QProcess::NotRunning;
            }) ||
            !said.contains("ready")) {
            say(QStringLiteral("  the swarm did not come up: %1").arg(QString::fromUtf8(said)));
            swarm.kill();
            swarm.waitForFinished();
            return figures;
        }
    }
    std::vector<std::unique_ptr<FollowingBranch>> followers;
    for (const QString &name : realNames) {
        followers.push_back(std::make_unique<FollowingBranch>(broker, name));
        if (!followers.back()->start()) {
            say(QStringLiteral("  the follower of %1 did not start").arg(name));
            return figures;
        }
    }
    figures.connectAll = double(clock.elapsed());
    say(QStringLiteral("  %1 simulated branches (one process, one connection each, %2) "
                       "connected, subscribed and online in %3 ms; %4 rateboard-cli follow "
                       "started")
            .arg(swarmNames.size())
            .arg(options.connecting > 0
                     ? QStringLiteral("at most %1 connecting at a time").arg(options.connecting)
                     : QStringLiteral("all connecting at once"))
            .arg(figures.connectAll, 0, 'f', 0)
            .arg(real));
    if (!said.isEmpty())
        say(QStringLiteral("  the swarm: %1").arg(QString::fromUtf8(said).trimmed()));

    cliPublishRounds(options, names, figures);
    windowRounds(options, names, figures);
    officesRounds(options, names, figures);
    idleWindow(options, size, figures);
    // Read after the rounds but before anything is stopped, so the broker still serves the whole
    // swarm and the followers. Without a swarm its memory is a true 0, not the -1 of an unknown
    // figure.
    figures.brokerKiB = BenchStats::residentKiB(broker.processId());
    figures.swarmKiB = swarmNames.isEmpty() ? 0 : BenchStats::residentKiB(swarm.processId());
    say(QStringLiteral("  resident memory: broker %1 KiB, the swarm of %2 branches %3 KiB")
            .arg(figures.brokerKiB)
            .arg(swarmNames.size())
            .arg(figures.swarmKiB));

    // The followers and the swarm are stopped while the broker is still running; the broker goes
    // only when the function returns.
    followers.clear();
    swarm.terminate();
    if (!swarm.waitForFinished(10000)) {
        swarm.kill();
        swarm.waitForFinished();
    }
    // Steps out of the head folder before its QTemporaryDir removes it on return; the next chain
    // switches to a folder of its own.
    QDir::setCurrent(QDir::tempPath());
    return figures;
}

QString cell(double value, int decimals = 0)
{
    // Negative means not measured. The decimals matter for the idle share: 0.033 % would show as 0
    // without them.
    return value < 0 ? QStringLiteral("-") : QString::number(value, 'f', decimals);
}

void summary(const QList<Figures> &all)
{
    say(QString());
    say(QStringLiteral("| branches | connect all ms | cli publish --all ms | Publish acknowledged "
                       "ms | every row applied ms | offices ms | window idle CPU % | window KiB | "
                       "broker KiB |"));
    say(QStringLiteral("|---|---|---|---|---|---|---|---|---|"));
    for (const Figures &figures : all)
        say(QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7 | %8 | %9 |")
                .arg(figures.branches)
                .arg(cell(figures.connectAll), cell(figures.cliPublish),
                     cell(figures.publishAcknowledged), cell(figures.publishApplied),
                     cell(figures.offices), cell(figures.idleCpuPercent, 3))
                .arg(figures.windowKiB)
                .arg(figures.brokerKiB));
    // How each step grew from one size to the next, against the branches.
    for (qsizetype i = 1; i < all.size(); ++i) {
        const Figures &low = all.at(i - 1);
        const Figures &high = all.at(i);
        // From 200 ms to 1000 ms gives "5.0". Where either figure is 0 or -1 there is no
        // meaningful factor, and "-" is shown. Set against the factor of the branches, x5.0 at ten
        // times as many means the step grew more slowly than the chain.
        const auto ratio = [](double a, double b) {
            return a > 0 && b > 0 ? QString::number(b / a, 'f', 1) : QStringLiteral("-");
        };
        say(QStringLiteral("%1 -> %2 branches (x%3): cli publish x%4, Publish acknowledged x%5, "
                           "every row applied x%6, offices x%7, broker memory x%8")
                .arg(low.branches)
                .arg(high.branches)
                .arg(double(high.branches) / low.branches, 0, 'f', 1)
                .arg(ratio(low.cliPublish, high.cliPublish),
                     ratio(low.publishAcknowledged, high.publishAcknowledged),
                     ratio(low.publishApplied, high.publishApplied),
                     ratio(low.offices, high.offices),
                     ratio(double(low.brokerKiB), double(high.brokerKiB))));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The program's name and the three arguments make 4. Decided before any application object
    // exists, because a process may have only one and the swarm needs no window system.
    if (argc == 4 && qstrcmp(argv[1], "--swarm") == 0) {
        QCoreApplication app(argc, argv);
        QLoggingCategory::setFilterRules(QStringLiteral("rateboard.*.debug=false"));
        return runSwarm(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    // Installed before QApplication is made, so that messages from the start of the platform are
    // filtered too.
    defaultHandler = qInstallMessageHandler(quietHandler);
    // The window is measured, not looked at.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Reads QT_QPA_PLATFORM while it is constructed, so the variable has to be set above and not
    // later.
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("rateboard.*.debug=false\n"
                                                    "rateboard.*.info=false"));
    // Taken from the application, which has removed the toolkit's own options, and without the
    // program's name; either would shift the pairs that readOptions() expects.
    const Options options = readOptions(app.arguments().mid(1));
    const QString missing = BrokerFixture::unavailableReason();
    if (!missing.isEmpty()) {
        say(missing);
        return 1;
    }
    // Building this line also raises the limit of open files. It has to stay ahead of
    // measureChain(), or the broker would inherit the old limit.
    say(QStringLiteral("One Mosquitto with TLS, password file and ACL on 127.0.0.1; %1 cores; %2")
            .arg(QThread::idealThreadCount())
            .arg(raiseFileLimit()));
    QList<Figures> all;
    // The chains run one after another, each with its own broker and folder. A chain that fails
    // still adds its figures, with -1 where nothing was measured, and the next size goes on.
    for (const int size : options.sizes)
        all << measureChain(options, size);
    summary(all);
    return 0;
}
