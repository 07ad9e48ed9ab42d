/*
 * Publishes rates to branches through the broker and reports what the branches have applied. Both
 * commands build the endpoint from the settings, connect, and gather the retained messages for a
 * fixed time before they go on. A new version number is one above the larger of two: the one
 * retained on the broker and the one recorded in the local file. The client works by signals;
 * nested event loops turn these into calls that return when the awaited thing has happened, failed
 * or timed out. Failures are told through the complain callback and returned as exit codes.
 */
#include "tools/cli/HeadOffice.h"

#include "office/CredentialsFile.h"
#include "office/MqttClient.h"
#include "office/OfficeSettings.h"
#include "tools/cli/OfficeReport.h"
#include "tools/cli/RateboardCli.h"

#include <QDateTime>
#include <QEventLoop>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

// Group of the record file, giving keys such as published/kyiv. Reading and writing both use it;
// under another name the versions recorded so far would no longer be found.
const QString RecordGroup = QStringLiteral("published");

// Runs the event loop until `done` is true after one of the client's
// signals, or `ms` have passed; true when `done`.
bool waitFor(MqttClient &client, int ms, const std::function<bool()> &done)
{
    // Asked before the loop starts: if it is already true, there may be no further signal to end
    // the wait.
    if (done())
        return true;
    QEventLoop loop;
    // Qt runs slots in the order they were connected. Callers connect the slots that set their
    // flags before they call waitFor, so the flags are up to date when this runs.
    const auto check = [&] {
        if (done())
            loop.quit();
    };
    const QList<QMetaObject::Connection> connections = {
        QObject::connect(&client, &MqttClient::connected, &loop, check),
        QObject::connect(&client, &MqttClient::disconnected, &loop, check),
        QObject::connect(&client, &MqttClient::messageReceived, &loop, check),
        QObject::connect(&client, &MqttClient::published, &loop, check)};
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    for (const QMetaObject::Connection &connection : connections)
        QObject::disconnect(connection);
    // Asked once more, because the loop ends in the same way on success and on the time limit.
    return done();
}

void pause(int ms)
{
    // Waits with a running event loop and not with a sleep, because messages from the broker are
    // to be taken in meanwhile.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QDateTime nowWithOffset()
{
    // Fixes the offset in the value itself: 12:00 local time at two hours ahead of UTC stays 12:00
    // and carries +02:00, so a reader in another zone gets the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    return now.toOffsetFromUtc(now.offsetFromUtc());
}

} // namespace

HeadOffice::HeadOffice(Output say, Output complain)
    : say(std::move(say)), complain(std::move(complain))
{}

// Fills result from the Office settings. On false the reasons have been told and result may be
// filled in part, so callers must not use it.
bool HeadOffice::endpoint(MqttEndpoint &result)
{
    OfficeSettings settings = OfficeSettings::load();
    // The head office has no branch of its own; the names it publishes to
    // are checked where they are given.
    settings.branch = QStringLiteral("head");
    const QStringList problems = settings.problems();
    // Tells all problems at once, so that the operator can correct main.ini in one go.
    if (!problems.isEmpty()) {
        for (const QString &problem : problems)
            complain(tr("main.ini, group \"Office\": %1").arg(problem));
        return false;
    }
    result.host = settings.address.host;
    result.port = settings.address.port;
    result.tls = settings.address.tls;
    result.caFile = settings.ca;
    // Without a credentials file the credentials of result stay as they came, and the connection
    // is tried with those.
    if (!settings.credentials.isEmpty()) {
        QString problem;
        if (!CredentialsFile::read(settings.credentials, result.credentials, problem)) {
            complain(problem);
            return false;
        }
    }
    return true;
}

// Connects the client and gathers by topic what arrives until the pause ends. On true the client
// is still connected, but later messages no longer reach the map, because the connections end with
// this call.
bool HeadOffice::listen(MqttClient &client, QMap<QString, QByteArray> &retained)
{
    QString failure;
    // Ends the connections below with this call, before what they refer to.
    QObject context;
    QObject::connect(&client, &MqttClient::disconnected, &context,
                     [&failure](const QString &reason) { failure = reason; });
    // A second message on the same topic replaces the first, so the map holds the newest.
    QObject::connect(&client, &MqttClient::messageReceived, &context,
                     [&retained](const QString &topic, const QByteArray &payload) {
                         retained.insert(topic, payload);
                     });
    QString problem;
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
        client.stop();
        return false;
    }
    // MQTT does not mark the end of the retained messages, so a fixed time has to do.
    pause(RetainedWaitMs);
    // A link lost during the pause may have left the map incomplete; taken as complete, it could
    // lead to a version number that is already used.
    if (!client.isConnected()) {
        complain(tr("the connection to the broker was lost: %1").arg(failure));
        return false;
    }
    return true;
}

// Gives -1 when the branch has no entry or the entry is not a number; publish then counts from 1
// unless the broker knows better.
qint64 HeadOffice::recordedVersion(const QString &branch) const
{
    QSettings record(QString::fromLatin1(RecordFile), QSettings::IniFormat);
    bool ok = false;
    const qint64 version = record.value(RecordGroup + u'/' + branch).toLongLong(&ok);
    return ok ? version : -1;
}

bool HeadOffice::recordVersion(const QString &branch, qint64 version) const
{
    QSettings record(QString::fromLatin1(RecordFile), QSettings::IniFormat);
    record.setValue(RecordGroup + u'/' + branch, version);
    // Writes now, so that status can tell a failure; left to the destructor, the result would be
    // lost.
    record.sync();
    return record.status() == QSettings::NoError;
}

int HeadOffice::publish(const QStringList &branches, const QList<OfficeRate> &rates)
{
    MqttEndpoint link;
    if (!endpoint(link))
        return ExitCode::BadUsage;
    MqttClient client;
    client.setEndpoint(link);
    // A single branch needs its own topic only. For several, the + stands for one level of the
    // topic and covers them all with one subscription.
    client.setSubscription(branches.size() == 1 ? officeRatesTopic(branches.first())
                                                : officeRatesTopic(QStringLiteral("+")));
    QMap<QString, QByteArray> retained;
    if (!listen(client, retained))
        return ExitCode::BrokerFailed;

    int acknowledged = 0;
    QString failure;
    QObject context;
    QObject::connect(&client, &MqttClient::published, &context,
                     [&acknowledged] { ++acknowledged; });
    QObject::connect(&client, &MqttClient::disconnected, &context,
                     [&failure](const QString &reason) { failure = reason; });
    QList<qint64> versions;
    RatesMessage message;
    message.time = nowWithOffset();
    message.rates = rates;
    for (const QString &branch : branches) {
        // With 7 in the record and 9 on the broker the next version is 10. With neither, newest is
        // -1 and the lower bound makes it 1. A message that cannot be read leaves the recorded
        // number standing.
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
        message.version = std::max<qint64>(newest + 1, 1);
        if (message.version > MaxOfficeVersion) {
            complain(tr("%1: no version above %2 can be published").arg(branch).arg(newest));
            return ExitCode::BadUsage;
        }
        // The same message object serves all branches: time and rates are shared, only the version
        // changes.
        if (!client.publish(topic, message.toJson())) {
            complain(tr("the connection to the broker was lost before %1 was published: %2")
                         .arg(branch, failure));
            return ExitCode::BrokerFailed;
        }
        versions.append(message.version);
    }
    // Acknowledgements are counted and not matched to branches, so success needs as many as there
    // were publications. A lost connection ends the wait early.
    const qsizetype expected = branches.size();
    if (!waitFor(client, BrokerWaitMs,
                 [&] { return acknowledged >= expected || !failure.isEmpty(); }) ||
        acknowledged < expected) {
        complain(tr("the broker acknowledged %1 of %2 publications%3")
                     .arg(acknowledged)
                     .arg(expected)
                     .arg(failure.isEmpty() ? QString() : QStringLiteral(": ") + failure));
        client.stop();
        return ExitCode::BrokerFailed;
    }
    client.stop();

    // Versions are recorded only after all publications are acknowledged. A failed record does not
    // stop the loop: the rates are out already, and the other branches should still get their
    // entry.
    int result = ExitCode::Success;
    for (qsizetype i = 0; i < branches.size(); ++i) {
        say(tr("%1: version %2 published.").arg(branches.at(i)).arg(versions.at(i)));
        if (!recordVersion(branches.at(i), versions.at(i))) {
            complain(tr("the published version could not be recorded in %1")
                         .arg(QString::fromLatin1(RecordFile)));
            result = ExitCode::NotWritten;
        }
    }
    return result;
}

int HeadOffice::offices()
{
    MqttEndpoint link;
    if (!endpoint(link))
        return ExitCode::BadUsage;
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
    // One map serves all three clients, because the keys are full topics and the three kinds
    // differ in theirs.
    QMap<QString, QByteArray> retained;
    // The clients listen one after the other, each with its own pause; the first failure ends the
    // command.
    if (!listen(ratesClient, retained) || !listen(statusClient, retained) ||
        !listen(onlineClient, retained))
        return ExitCode::BrokerFailed;
    ratesClient.stop();
    statusClient.stop();
    onlineClient.stop();

    QList<BranchReport> reports;
    for (auto it = retained.cbegin(); it != retained.cend(); ++it)
        addRetainedMessage(reports, it.key(), it.value());
    if (reports.isEmpty()) {
        say(tr("The broker holds nothing about any branch."));
        return ExitCode::Success;
    }
    for (const QString &line : officesTable(reports))
        say(line);
    // One branch that is behind is enough for the failing exit code, so a script can watch the
    // branches without reading the table.
    const bool allUpToDate =
        std::all_of(reports.cbegin(), reports.cend(),
                    [](const BranchReport &report) { return report.upToDate(); });
    return allUpToDate ? ExitCode::Success : ExitCode::BoardFailed;
}
