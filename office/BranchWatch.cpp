/*
 * Feeds messages from three subscriptions into one list of branch reports and reduces the state of
 * the three links to a single up or down. The constructor fixes the list and wires the clients,
 * start() connects them, and from then on received() updates the reports while clientUp() and
 * clientDown() track the link. A kind's number is its index in the filters, the clients and the
 * subscribed flags alike.
 */
#include "office/BranchWatch.h"

#include "office/OfficeLogging.h"
#include "office/OfficeSettings.h"

#include <QDateTime>

#include <algorithm>

BranchWatch::BranchWatch(const MqttEndpoint &endpoint, const QStringList &branches, QObject *parent)
    : QObject(parent), endpoint(endpoint), watched(branches)
{
    for (const QString &branch : branches) {
        BranchReport report;
        report.branch = branch;
        current.append(report);
    }
    const QString wildcard = QStringLiteral("+");
    const std::array<QString, Kinds> filters = {
        officeRatesTopic(wildcard), officeStatusTopic(wildcard), officeOnlineTopic(wildcard)};
    for (int kind = 0; kind < Kinds; ++kind) {
        auto *client = new MqttClient(this);
        client->setSubscription(filters.at(kind));
        connect(client, &MqttClient::subscribed, this, [this, kind] { clientUp(kind); });
        connect(client, &MqttClient::disconnected, this,
                [this, kind](const QString &reason) { clientDown(kind, reason); });
        connect(client, &MqttClient::messageReceived, this, &BranchWatch::received);
        clients[kind] = client;
    }
}

BranchWatch::~BranchWatch()
{
    stop();
}

void BranchWatch::setRetryDelays(int firstMs, int lastMs)
{
    for (MqttClient *client : clients)
        client->setRetryDelays(firstMs, lastMs);
}

bool BranchWatch::start(QString &problem)
{
    for (MqttClient *client : clients) {
        client->setEndpoint(endpoint);
        // One client that cannot be set up fails the whole start, so those already started are
        // stopped again.
        if (!client->start(problem)) {
            stop();
            return false;
        }
    }
    return true;
}

void BranchWatch::stop()
{
    for (MqttClient *client : clients)
        client->stop();
    // With link back at Unknown, the first outcome after the next start() is announced even if it
    // matches the last one.
    subscribed.fill(false);
    link = Link::Unknown;
}

BranchReport BranchWatch::report(const QString &branch) const
{
    for (const BranchReport &report : current) {
        if (report.branch == branch)
            return report;
    }
    return BranchReport();
}

bool BranchWatch::isConnected() const
{
    return std::all_of(subscribed.cbegin(), subscribed.cend(), [](bool up) { return up; });
}

void BranchWatch::received(const QString &topic, const QByteArray &payload)
{
    const qsizetype known = current.size();
    if (!addRetainedMessage(current, topic, payload)) {
        qCDebug(lcOffice) << "ignored a message on" << topic;
        return;
    }
    // The parser makes a report for every branch it meets; one that was not
    // on the list is none of this window's business.
    if (current.size() > known) {
        // The cut relies on new reports being appended: the listed branches keep their places at
        // the front.
        current.resize(known);
        return;
    }
    // Fields count from 0, so this is the second part of the topic: "b" in "a/b/c".
    const QString branch = topic.section(u'/', 1, 1);
    for (BranchReport &report : current) {
        if (report.branch == branch) {
            report.heardAt = QDateTime::currentDateTime();
            emit branchChanged(branch);
            return;
        }
    }
}

void BranchWatch::clientUp(int kind)
{
    subscribed[kind] = true;
    // Up needs all three flags: after one client drops, its return alone brings the link back if
    // the other two stayed subscribed.
    if (link != Link::Up && isConnected()) {
        link = Link::Up;
        emit linkChanged(true, QString());
    }
}

void BranchWatch::clientDown(int kind, const QString &reason)
{
    subscribed[kind] = false;
    // The three clients meet the same broker and fail for the same reason;
    // the first one's failure is the one said.
    if (link != Link::Down) {
        link = Link::Down;
        emit linkChanged(false, reason);
    }
}
