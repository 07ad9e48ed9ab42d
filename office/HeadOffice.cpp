/*
 * Publishes rates to branches over MQTT and tells how far each branch has got, as blocking calls
 * on top of an asynchronous client. Both commands read the endpoint, let listen() connect and
 * gather retained messages by topic, and then work on that map. publish() goes on under the
 * folder's lock: it settles one version per branch, records them all, sends, and waits for the
 * acknowledgements, an order that keeps runs in one folder from giving a version twice. offices()
 * takes no lock and leaves the record alone. The waits run nested event loops, so other events of
 * the calling thread are handled meanwhile.
 */
#include "office/HeadOffice.h"

#include "data/ConfigLock.h"
#include "data/IniFileWriter.h"
#include "office/MqttClient.h"
#include "office/OfficeEndpoint.h"
#include "office/OfficeReport.h"
#include "office/OfficeSettings.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

const QString RecordGroup = QStringLiteral("published");

// Runs the event loop until `done` is true after one of the client's
// signals, or `ms` have passed; true when `done`.
bool waitFor(MqttClient &client, int ms, const std::function<bool()> &done)
{
    // No signal may be left to come if the condition already holds; without this look the loop
    // would run until the timeout.
    if (done())
        return true;
    QEventLoop loop;
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    // Qt calls slots in the order they were connected. Callers connect the handlers that set their
    // variables first, so `check` sees the new values.
    const QList<QMetaObject::Connection> connections = {
        QObject::connect(&client, &MqttClient::connected, &loop, check),
        QObject::connect(&client, &MqttClient::disconnected, &loop, check),
        QObject::connect(&client, &MqttClient::messageReceived, &loop, check),
        QObject::connect(&client, &MqttClient::published, &loop, check)};
    // Bound to the loop, so the timer is dropped with it when the wait ends early.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    // The timer ends the loop too, so the condition is asked once more instead of being taken as
    // met.
    return done();
}

void pause(int ms)
{
    // An event loop and not a sleep: the client reads its socket and keeps the connection alive
    // through events of this thread.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Another publish holds the folder's lock until the broker has acknowledged
// its publications; the connection is kept alive meanwhile.
bool waitForLock(ConfigLock &lock)
{
    constexpr int PollMs = 50;
    QElapsedTimer waited;
    waited.start();
    while (!lock.tryLock(0)) {
        // Only a lock held by somebody else is worth waiting for; any other error ends the wait at
        // once. The time is checked after a failed try, so the lock is tried at least once.
        if (lock.error() != QLockFile::LockFailedError ||
            waited.elapsed() > HeadOffice::BrokerWaitMs)
            return false;
        pause(PollMs);
    }
    return true;
}

QDateTime nowWithOffset()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The same instant with its offset fixed: Qt's ISO text of a plain local time carries no
    // offset, that of this value does.
    return now.toOffsetFromUtc(now.offsetFromUtc());
}

} // namespace

// Both functions are called without a check, so neither may be empty: calling an empty
// std::function throws.
HeadOffice::HeadOffice(Output say, Output complain)
    : say(std::move(say)), complain(std::move(complain))
{}

bool HeadOffice::readEndpoint(MqttEndpoint &endpoint, QStringList &problems)
{
    OfficeSettings settings = OfficeSettings::load();
    // The head office has no branch of its own; the names it publishes to
    // are checked where they are given.
    settings.branch = QStringLiteral("head");
    problems.clear();
    for (const QString &problem : settings.problems())
        problems.append(tr("main.ini, group \"Office\": %1").arg(problem));
    if (!problems.isEmpty())
        return false;
    QString problem;
    // Reached only with settings that have no problems of their own; this second step can still
    // fail, with a single reason.
    if (!officeEndpoint(settings, endpoint, problem)) {
        problems.append(problem);
        return false;
    }
    return true;
}

void HeadOffice::useHeldLock(const ConfigLock &lock)
{
    // Only the address is kept. Whether the lock is really held is asked in each publish(), so a
    // lock released after this call is noticed.
    heldLock = &lock;
}

bool HeadOffice::endpoint(MqttEndpoint &result)
{
    QStringList problems;
    if (readEndpoint(result, problems))
        return true;
    for (const QString &problem : std::as_const(problems))
        complain(problem);
    return false;
}

bool HeadOffice::listen(MqttClient &client, QMap<QString, QByteArray> &retained)
{
    QString failure;
    // Ends the connections below with this call, before what they refer to.
    QObject context;
    QObject::connect(&client, &MqttClient::disconnected, &context,
                     [&failure](const QString &reason) { failure = reason; });
    QObject::connect(&client, &MqttClient::messageReceived, &context,
                     [&retained](const QString &topic, const QByteArray &payload) {
                         // The last payload on a topic wins. offices() passes one map through
                         // three calls, and the topics keep the entries apart.
                         retained.insert(topic, payload);
                     });
    QString problem;
    // Failures here are those of the set-up; a refused login or an unreachable broker comes later,
    // through disconnected().
    if (!client.start(problem)) {
        complain(problem);
        return false;
    }
    // The client would try again and again; a command run gives up on the
    // first refusal and says why.
    if (!waitFor(client, BrokerWaitMs,
                 [&] { return client.isConnected() || !failure.isEmpty(); }) ||
        !client.isConnected()) {
        complain(failure.isEmpty() ? tr("the broker did not accept the connection in time")
                                   : tr("the broker cannot be used: %1").arg(failure));
        // Also stops the client's retry timer, which would otherwise start another attempt.
        client.stop();
        return false;
    }
    pause(RetainedWaitMs);
    // A link lost during the pause may have cut the retained messages short, and versions counted
    // on from an incomplete set could be too low.
    if (!client.isConnected()) {
        complain(tr("the connection to the broker was lost: %1").arg(failure));
        return false;
    }
    return true;
}

bool HeadOffice::listedBranches(QStringList &branches)
{
    const QString path = OfficeSettings::load().branches;
    if (path.isEmpty())
        return true;
    const BranchListFile list = readBranchListFile(path);
    if (!list.problem.isEmpty()) {
        complain(
            tr("the branch list of the group \"Office\" cannot be used: %1").arg(list.problem));
        return false;
    }
    branches = list.branches;
    return true;
}

qint64 HeadOffice::recordedVersion(const QString &branch) const
{
    // A relative path, so the record belongs to the current folder, the same one whose lock
    // publish() takes.
    QSettings record(QString::fromLatin1(RecordFile), QSettings::IniFormat);
    bool ok = false;
    const qint64 version = record.value(RecordGroup + u'/' + branch).toLongLong(&ok);
    // A missing entry and one that is not a number both give -1, from which publish() arrives at
    // version 1.
    return ok ? version : -1;
}

QMap<QString, qint64> HeadOffice::recordedVersions() const
{
    QSettings record(QString::fromLatin1(RecordFile), QSettings::IniFormat);
    record.beginGroup(RecordGroup);
    QMap<QString, qint64> versions;
    for (const QString &branch : record.childKeys()) {
        bool ok = false;
        const qint64 version = record.value(branch).toLongLong(&ok);
        if (ok)
            versions.insert(branch, version);
    }
    return versions;
}

bool HeadOffice::recordVersions(const QStringList &branches, const QList<qint64> &versions,
                                QString &problem) const
{
    // Starts from the existing record because a run may publish to a few branches only, and the
    // counts of the others must stay.
    return writeIniFile(
        QString::fromLatin1(RecordFile), IniStart::FromExisting,
        [&](IniDocument &record) {
            // The lists are paired by index, so `versions` needs an entry for every branch.
            for (qsizetype i = 0; i < branches.size(); ++i)
                record.setValue(RecordGroup + u'/' + branches.at(i), versions.at(i));
        },
        problem);
}

OfficeResult HeadOffice::publish(const QStringList &branches, const QList<OfficeRate> &rates)
{
    versionsSent.clear();
    MqttEndpoint link;
    if (!endpoint(link))
        return OfficeResult::BadSettings;
    MqttClient client;
    client.setEndpoint(link);
    // A single branch needs only its own topic. Otherwise "+" matches any one topic level, and
    // messages of branches not asked for are collected but never looked up.
    client.setSubscription(branches.size() == 1 ? officeRatesTopic(branches.first())
                                                : officeRatesTopic(QStringLiteral("+")));
    QMap<QString, QByteArray> retained;
    if (!listen(client, retained))
        return OfficeResult::BrokerFailed;

    // Reading and raising the versions is one step for the folder: two runs
    // at once would otherwise both count on from the same record and give
    // two rate sets one version, of which the branch takes only the first.
    ConfigLock lock(QDir::currentPath());
    // With the caller's lock in use, `lock` is constructed but never taken.
    if (heldLock) {
        if (!heldLock->isLocked()) {
            complain(tr("this program does not hold the folder's lock; nothing was published"));
            client.stop();
            return OfficeResult::NotRecorded;
        }
    } else if (!waitForLock(lock)) {
        complain(tr("%1; nothing was published").arg(lock.refusal()));
        client.stop();
        return OfficeResult::NotRecorded;
    } else if (!lock.takenOver().isEmpty()) {
        // A notice and not a refusal: the lock is held and the run goes on.
        complain(lock.takenOver());
    }

    // Every version is settled before anything goes out, so that a refusal
    // leaves no branch half served.
    QList<qint64> versions;
    for (const QString &branch : branches) {
        // Read under the lock, whereas `retained` was gathered before waiting for it. The versions
        // of a run that finished during the wait are therefore found here, even if the map still
        // has the older ones.
        qint64 newest = recordedVersion(branch);
        const QString topic = officeRatesTopic(branch);
        if (retained.contains(topic)) {
            RatesMessage previous;
            QString problem;
            if (RatesMessage::parse(retained.value(topic), previous, problem))
                newest = std::max(newest, previous.version);
            else
                complain(tr("%1: the rates on the broker cannot be read (%2); counting on from "
                            "the version this folder published last")
                             .arg(branch, problem));
        }
        // With 4 recorded and 7 on the broker the next version is 8; with neither known, newest is
        // -1 and the lower bound makes it 1.
        const qint64 next = std::max<qint64>(newest + 1, 1);
        if (next > MaxOfficeVersion) {
            complain(tr("%1: version %2 is the largest a branch takes, so the branch would "
                        "ignore every newer publication; nothing was published. Start the "
                        "branch's count over as the README describes: stop its follower, set "
                        "appliedVersion=0 in its main.ini, clear its retained rates on the "
                        "broker and remove its line from %3 here.")
                         .arg(branch)
                         .arg(newest)
                         .arg(QString::fromLatin1(RecordFile)));
            client.stop();
            return OfficeResult::BadSettings;
        }
        versions.append(next);
    }
    // Recorded before they go out: a run that fails after publishing must
    // not let the next one give the same version to other rates.
    QString problem;
    // Versions of a failed run are not used again: if 8 is recorded and the broker then fails, the
    // next run gives 9. Gaps in a branch's count are therefore normal.
    if (!recordVersions(branches, versions, problem)) {
        complain(tr("the version to publish could not be recorded in %1 (%2); nothing was "
                    "published")
                     .arg(QString::fromLatin1(RecordFile), problem));
        client.stop();
        return OfficeResult::NotRecorded;
    }

    int acknowledged = 0;
    QString failure;
    QObject context;
    // Counts signals without looking at message ids, which works because this client publishes
    // nothing but the rates below.
    QObject::connect(&client, &MqttClient::published, &context,
                     [&acknowledged] { ++acknowledged; });
    QObject::connect(&client, &MqttClient::disconnected, &context,
                     [&failure](const QString &reason) { failure = reason; });
    RatesMessage message;
    message.time = nowWithOffset();
    message.rates = rates;
    for (qsizetype i = 0; i < branches.size(); ++i) {
        message.version = versions.at(i);
        // True means only that the library took the message; the broker's acknowledgement comes
        // through published(). On false, branches earlier in the list may already have been sent
        // their rates.
        if (!client.publish(officeRatesTopic(branches.at(i)), message.toJson())) {
            complain(tr("the connection to the broker was lost before %1 was published: %2")
                         .arg(branches.at(i), failure));
            return OfficeResult::BrokerFailed;
        }
    }
    const qsizetype expected = branches.size();
    // A lost link ends the wait early, but one lost after the last acknowledgement still counts as
    // success. With no branches the condition holds at once.
    if (!waitFor(client, BrokerWaitMs,
                 [&] { return acknowledged >= expected || !failure.isEmpty(); }) ||
        acknowledged < expected) {
        complain(tr("the broker acknowledged %1 of %2 publications%3")
                     .arg(acknowledged)
                     .arg(expected)
                     .arg(failure.isEmpty() ? QString() : QStringLiteral(": ") + failure));
        client.stop();
        return OfficeResult::BrokerFailed;
    }
    client.stop();

    for (qsizetype i = 0; i < branches.size(); ++i) {
        say(tr("%1: version %2 published.").arg(branches.at(i)).arg(versions.at(i)));
        // Filled only after every acknowledgement, so publishedVersions() never shows part of a
        // run.
        versionsSent.insert(branches.at(i), versions.at(i));
    }
    return OfficeResult::Done;
}

OfficeResult HeadOffice::offices()
{
    MqttEndpoint link;
    if (!endpoint(link))
        return OfficeResult::BadSettings;
    // Read before connecting, so that an unusable list is reported without waiting for the broker.
    QStringList listed;
    if (!listedBranches(listed))
        return OfficeResult::BadSettings;
    // One subscription each: the head office may read both kinds of topic,
    // and no wider filter than those it may read.
    MqttClient ratesClient;
    MqttClient statusClient;
    MqttClient onlineClient;
    ratesClient.setEndpoint(link);
    statusClient.setEndpoint(link);
    onlineClient.setEndpoint(link);
    ratesClient.setSubscription(officeRatesTopic(QStringLiteral("+")));
    statusClient.setSubscription(officeStatusTopic(QStringLiteral("+")));
    onlineClient.setSubscription(officeOnlineTopic(QStringLiteral("+")));
    QMap<QString, QByteArray> retained;
    // The calls run one after another and stop at the first failure. Each listens for
    // RetainedWaitMs, so a full run takes at least 3 x 1500 ms = 4.5 seconds.
    if (!listen(ratesClient, retained) || !listen(statusClient, retained) ||
        !listen(onlineClient, retained))
        return OfficeResult::BrokerFailed;
    ratesClient.stop();
    statusClient.stop();
    onlineClient.stop();

    const OfficesOverview overview = officesOverview(listed, retained, recordedVersions());
    for (const QString &line : overview.lines)
        say(line);
    return overview.allCurrent ? OfficeResult::Done : OfficeResult::BranchesBehind;
}
