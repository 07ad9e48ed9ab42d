/*
 * Brings each simulated branch up through its client's signals: a connection publishes "true" on
 * the branch's online topic, and the branch counts as ready once that publication is taken and its
 * retained messages are in, in either order. start() opens a first wave; after that each branch's
 * first connection starts the next one, so both share the cursor `next`. Rates with a higher
 * version than the last are answered with a status. The handlers keep raw pointers to the Branch
 * objects, which stay put because the vector holds them by unique_ptr.
 */
#include "bench/BranchSwarm.h"

#include "office/OfficeSettings.h"
#include "office/RatesMessage.h"
#include "office/StatusMessage.h"

#include <QDateTime>

#include <algorithm>

struct BranchSwarm::Branch
{
    QString name;
    std::unique_ptr<MqttClient> client;
    bool retained = false;
    bool online = false;
    // Signals that come again, as after a reconnect, must not add the branch to `ready` a second
    // time.
    bool counted = false;
    // Starts below zero so that a first message with version 0 would still pass the test in
    // received().
    qint64 applied = -1;
};

BranchSwarm::BranchSwarm(const MqttEndpoint &endpoint, const QList<Member> &members,
                         QObject *parent)
    : QObject(parent), endpoint(endpoint)
{
    for (const Member &member : members) {
        auto branch = std::make_unique<Branch>();
        branch->name = member.branch;
        branch->client = std::make_unique<MqttClient>();
        MqttEndpoint own = endpoint;
        own.credentials = member.login;
        MqttClient *client = branch->client.get();
        client->setEndpoint(own);
        client->setSubscription(officeRatesTopic(member.branch));
        client->setLastWill(officeOnlineTopic(member.branch), "false");
        // The broker is given by its address: a lookup thread per branch
        // would be a thousand threads for nothing.
        client->setResolver([](const QString &host, HostAnswer answer) {
            answer({host}, QString());
        });
        // A thousand clients meeting a broker that is busy accepting the
        // others retry soon, not after a growing pause.
        client->setRetryDelays(200, 2000);
        Branch *raw = branch.get();
        connect(client, &MqttClient::connected, this, [client, raw] {
            raw->online = false;
            client->publish(officeOnlineTopic(raw->name), "true", true);
        });
        connect(client, &MqttClient::disconnected, this, [this](const QString &reason) {
            ++failed;
            lastReason = reason;
        });
        connect(client, &MqttClient::published, this, [this, raw] {
            raw->online = true;
            check(*raw);
        });
        connect(client, &MqttClient::retainedReceived, this, [this, raw] {
            raw->retained = true;
            check(*raw);
        });
        connect(client, &MqttClient::messageReceived, this,
                [this, raw](const QString &, const QByteArray &payload) {
                    received(*raw, payload);
                });
        branches.push_back(std::move(branch));
    }
}

BranchSwarm::~BranchSwarm() = default;

bool BranchSwarm::start(int connecting, QString &problem)
{
    // With 10 branches and `connecting` 100 the wave is 10; 0 or less takes them all, and the
    // connections then find nothing left to start.
    const size_t first = connecting > 0 ? std::min(branches.size(), size_t(connecting))
                                        : branches.size();
    while (next < first) {
        if (!startNext(problem))
            return false;
    }
    return true;
}

bool BranchSwarm::startNext(QString &problem)
{
    if (next >= branches.size())
        return true;
    // The cursor moves on before the client starts, so a connection can never start the same
    // branch twice.
    Branch &branch = *branches.at(next++);
    // Each accepted connection lets the next branch start, so that no more
    // than the first wave wait for the broker at a time.
    connect(branch.client.get(), &MqttClient::connected, this, [this] {
        QString ignored;
        startNext(ignored);
    }, Qt::SingleShotConnection);
    return branch.client->start(problem);
}

void BranchSwarm::check(Branch &branch)
{
    if (branch.counted || !branch.retained || !branch.online)
        return;
    branch.counted = true;
    if (++ready == int(branches.size()))
        emit allReady();
}

void BranchSwarm::received(Branch &branch, const QByteArray &payload)
{
    RatesMessage rates;
    QString problem;
    // Rates that do not parse or repeat a version get no answer: after version 5 only 6 or higher
    // does.
    if (!RatesMessage::parse(payload, rates, problem) || rates.version <= branch.applied)
        return;
    branch.applied = rates.version;
    StatusMessage status;
    status.version = rates.version;
    status.time = QDateTime::currentDateTime();
    status.boards = {{QStringLiteral("Hall"), 1, true},
                     {QStringLiteral("Window"), 3, true},
                     {QStringLiteral("Clock"), 7, true}};
    if (branch.client->publish(officeStatusTopic(branch.name), status.toJson(), true))
        ++answered;
}
