// rateboard-office-bench: figures of the link from a head office to its
// branches over a real Mosquitto broker with TLS, a password file and an ACL.
//  1. How long a publication takes to reach the boards: from the moment the
//     head office hands the message to its client to the moment the first
//     frame of the new rates has arrived on a branch's bus (median of many),
//     and to the branch's status coming back.
//  2. One broker with many branches, each a `rateboard-cli follow` process
//     with a bus of its own: CPU time and resident memory of the broker and
//     of one branch while idle and for one publication to every branch.
// Reports figures; it has no pass or fail.

#include "bench/BenchStats.h"
#include "bench/OfficeBenchOptions.h"
#include "bench/RunUntil.h"
#include "office/MqttClient.h"
#include "office/OfficeSettings.h"
#include "office/RatesMessage.h"
#include "office/StatusMessage.h"
#include "sim/PtyPeer.h"
#include "tests/support/BranchFolder.h"
#include "tests/support/BrokerFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

const QByteArray Ack = QByteArray::fromHex("E00600000000");
constexpr int WaitMs = 120000;

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString spread(const QList<double> &values)
{
    return BenchStats::spreadText(BenchStats::spreadOf(values), "ms", 1, "samples");
}

// Waits for `done`. The boards' peer runs on
// a thread of its own and keeps its own time stamps, so looking every
// millisecond costs the figures nothing.
bool waitFor(const std::function<bool()> &done, int ms = WaitMs)
{
    return runUntil(done, ms, 1);
}

// One headless branch: its folder, its bus and its follower process.
struct Branch
{
    QString name;
    QTemporaryDir folder;
    std::unique_ptr<PtyPeer> peer;
    QProcess follower;

    bool start(const BrokerFixture &broker, QString &error)
    {
        peer = std::make_unique<PtyPeer>(
            [](int, const SimFrame &) {
                PtyPeer::Step step;
                step.replies.append({0, Ack});
                return step;
            },
            [](quint8 address) { return address == BranchFolder::PlainBoardAddress; });
        if (!peer->start(error))
            return false;
        const QString credentials = folder.filePath(QStringLiteral("credentials"));
        if (!BranchFolder::write(
                folder.path(), peer->slavePath(),
                BranchFolder::officeGroup(broker.url(), name, broker.caFile(), credentials)) ||
            !broker.writeCredentials(credentials, BrokerFixture::branchUser(name))) {
            error = QStringLiteral("cannot write the folder of %1").arg(name);
            return false;
        }
        // Nobody reads its log here; a full pipe must not stall it.
        follower.setStandardOutputFile(QProcess::nullDevice());
        follower.setStandardErrorFile(QProcess::nullDevice());
        follower.start(QStringLiteral(RATEBOARD_CLI_PATH),
                       {QStringLiteral("--config"), folder.path(), QStringLiteral("follow")});
        if (!follower.waitForStarted(10000)) {
            error = QStringLiteral("rateboard-cli follow did not start: %1")
                        .arg(follower.errorString());
            return false;
        }
        return true;
    }

    ~Branch()
    {
        follower.terminate();
        if (!follower.waitForFinished(10000))
            follower.kill();
        follower.waitForFinished(10000);
    }
};

QByteArray ratesFor(qint64 version)
{
    RatesMessage message;
    message.version = version;
    message.time = QDateTime::currentDateTimeUtc();
    // A different rate every round, so every round's frames differ.
    const QString buy = QStringLiteral("%1,%2").arg(40 + version % 10).arg(version % 100);
    message.rates = {{QStringLiteral("USD"), buy, QStringLiteral("41,80")},
                     {QStringLiteral("EUR"), QStringLiteral("44,90"), buy},
                     {QStringLiteral("GBP"), QStringLiteral("52,10"), QStringLiteral("53,40")}};
    return message.toJson();
}

// The head office: one connection that publishes rates and hears every
// branch's status.
class Head
{
public:
    bool start(const BrokerFixture &broker, QString &error)
    {
        MqttEndpoint endpoint;
        endpoint.host = broker.host();
        endpoint.port = broker.port();
        endpoint.caFile = broker.caFile();
        endpoint.credentials.user = QString::fromLatin1(BrokerFixture::HeadUser);
        endpoint.credentials.password = broker.password(endpoint.credentials.user);
        client.setEndpoint(endpoint);
        client.setSubscription(officeStatusTopic(QStringLiteral("+")));
        QObject::connect(&client, &MqttClient::messageReceived, &client,
                         [this](const QString &topic, const QByteArray &payload) {
                             StatusMessage status;
                             QString problem;
                             if (StatusMessage::parse(payload, status, problem))
                                 applied[topic.section(u'/', 1, 1)] = status.version;
                         });
        if (!client.start(error))
            return false;
        if (!waitFor([this] { return client.isConnected(); }, 30000)) {
            error = QStringLiteral("the head office could not connect");
            return false;
        }
        return true;
    }

    bool publish(const QString &branch, qint64 version)
    {
        return client.publish(officeRatesTopic(branch), ratesFor(version));
    }

    MqttClient client;
    QMap<QString, qint64> applied;
};

void latency(const BrokerFixture &broker, Head &head, const QString &name, int rounds)
{
    Branch branch;
    branch.name = name;
    QString error;
    if (!branch.start(broker, error)) {
        say(QStringLiteral("latency: %1").arg(error));
        return;
    }
    // The first round also waits for the follower to connect; it is not
    // counted.
    QList<double> toFirstFrame;
    QList<double> toStatus;
    for (int round = 1; round <= rounds + 1; ++round) {
        const int framesBefore = branch.peer->frameCount();
        const std::int64_t publishedNs = PtyPeer::nowNs();
        if (!head.publish(name, round)) {
            say(QStringLiteral("latency: the head office lost its connection"));
            return;
        }
        if (!waitFor([&] { return branch.peer->timings().size() > framesBefore; })) {
            say(QStringLiteral("latency: round %1 never reached the boards").arg(round));
            return;
        }
        const double firstFrameMs =
            double(branch.peer->timings().at(framesBefore).frameReadNs - publishedNs) / 1e6;
        if (!waitFor([&] { return head.applied.value(name) == round; })) {
            say(QStringLiteral("latency: no status for round %1").arg(round));
            return;
        }
        if (round == 1)
            continue;
        toFirstFrame.append(firstFrameMs);
        toStatus.append(double(PtyPeer::nowNs() - publishedNs) / 1e6);
    }
    say(QStringLiteral("publish -> first board frame: %1").arg(spread(toFirstFrame)));
    say(QStringLiteral("publish -> status back (%1 boards sent): %2")
            .arg(BranchFolder::BoardCount)
            .arg(spread(toStatus)));
}

void manyBranches(const BrokerFixture &broker, Head &head, const QStringList &names,
                  int idleSeconds)
{
    std::vector<std::unique_ptr<Branch>> branches;
    for (const QString &name : names) {
        auto branch = std::make_unique<Branch>();
        branch->name = name;
        QString error;
        if (!branch->start(broker, error)) {
            say(QStringLiteral("branches: %1").arg(error));
            return;
        }
        branches.push_back(std::move(branch));
    }
    // Every follower is connected once the broker has a retained version 1
    // applied everywhere.
    QElapsedTimer clock;
    clock.start();
    for (const QString &name : names)
        head.publish(name, 1);
    if (!waitFor([&] {
            return std::all_of(names.cbegin(), names.cend(),
                               [&](const QString &name) { return head.applied.value(name) == 1; });
        })) {
        say(QStringLiteral("branches: not every branch applied the first version"));
        return;
    }
    say(QStringLiteral("%1 branches started and applied their first rates in %2 ms")
            .arg(names.size())
            .arg(clock.elapsed()));

    const qint64 brokerPid = broker.processId();
    const qint64 branchPid = branches.front()->follower.processId();
    say(QStringLiteral("resident memory: broker %1 KiB, one branch (rateboard-cli follow) %2 KiB")
            .arg(BenchStats::residentKiB(brokerPid))
            .arg(BenchStats::residentKiB(branchPid)));

    const double brokerIdleStart = BenchStats::processorMs(brokerPid);
    const double branchIdleStart = BenchStats::processorMs(branchPid);
    QElapsedTimer idle;
    idle.start();
    waitFor([&] { return idle.elapsed() >= idleSeconds * 1000; }, idleSeconds * 1000 + 1000);
    const double idleMs = double(idle.elapsed());
    say(QStringLiteral("idle for %1 s: broker %2 ms CPU (%3 %), one branch %4 ms CPU (%5 %)")
            .arg(idleMs / 1000, 0, 'f', 1)
            .arg(BenchStats::processorMs(brokerPid) - brokerIdleStart, 0, 'f', 0)
            .arg(100 * (BenchStats::processorMs(brokerPid) - brokerIdleStart) / idleMs, 0, 'f', 2)
            .arg(BenchStats::processorMs(branchPid) - branchIdleStart, 0, 'f', 0)
            .arg(100 * (BenchStats::processorMs(branchPid) - branchIdleStart) / idleMs, 0, 'f', 2));

    // One branch alone spends less than a clock tick on a publication, so
    // the sum over all of them is given as well.
    const auto allBranchesCpuMs = [&] {
        double sum = 0;
        for (const auto &branch : branches)
            sum += BenchStats::processorMs(branch->follower.processId());
        return sum;
    };
    const double brokerStart = BenchStats::processorMs(brokerPid);
    const double branchStart = BenchStats::processorMs(branchPid);
    const double allStart = allBranchesCpuMs();
    clock.restart();
    for (const QString &name : names)
        head.publish(name, 2);
    if (!waitFor([&] {
            return std::all_of(names.cbegin(), names.cend(),
                               [&](const QString &name) { return head.applied.value(name) == 2; });
        })) {
        say(QStringLiteral("branches: not every branch applied the second version"));
        return;
    }
    say(QStringLiteral("one publication to all %1 branches: every status back after %2 ms; "
                       "broker %3 ms CPU, one branch %4 ms CPU, all branches together %5 ms CPU "
                       "(clock tick %6 ms)")
            .arg(names.size())
            .arg(clock.elapsed())
            .arg(BenchStats::processorMs(brokerPid) - brokerStart, 0, 'f', 0)
            .arg(BenchStats::processorMs(branchPid) - branchStart, 0, 'f', 0)
            .arg(allBranchesCpuMs() - allStart, 0, 'f', 0)
            .arg(1000.0 / double(sysconf(_SC_CLK_TCK)), 0, 'f', 0));
    say(QStringLiteral("resident memory after it: broker %1 KiB, one branch %2 KiB")
            .arg(BenchStats::residentKiB(brokerPid))
            .arg(BenchStats::residentKiB(branchPid)));
}


} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Figures only; the link's own diagnostics stay off unless asked for.
    QLoggingCategory::setFilterRules(QStringLiteral("rateboard.*.debug=false"));
    const OfficeBenchOptions options =
        readOfficeBenchOptions(app.arguments().mid(1), {25, 50, 10});
    const QString missing = BrokerFixture::unavailableReason();
    if (!missing.isEmpty()) {
        say(missing);
        return 1;
    }

    QStringList names;
    for (int i = 0; i < options.branches; ++i)
        names << QStringLiteral("branch%1").arg(i, 2, 10, QLatin1Char('0'));
    const QString latencyBranch = QStringLiteral("timing");
    BrokerFixture broker(names + QStringList{latencyBranch});
    QString error;
    if (!broker.start(error)) {
        say(error);
        return 1;
    }
    Head head;
    if (!head.start(broker, error)) {
        say(error);
        return 1;
    }
    say(QStringLiteral("Mosquitto on 127.0.0.1:%1 with TLS, password file and ACL; %2 cores")
            .arg(broker.port())
            .arg(QThread::idealThreadCount()));
    latency(broker, head, latencyBranch, options.rounds);
    manyBranches(broker, head, names, options.idleSeconds);
    return 0;
}
