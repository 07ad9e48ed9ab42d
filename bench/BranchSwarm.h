#pragma once

#include "office/MqttClient.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// Many simulated branches in one process for the chain bench: each its own
// MQTT connection with its own login, subscription and last will, as a
// branch's follower has, answering every publication of its rates with a
// status in which its boards all took the version. No boards and no line:
// what is measured is the head office and the broker.
class BranchSwarm : public QObject
{
    Q_OBJECT

public:
    struct Member
    {
        QString branch;
        Credentials login;
    };

    // The branches connect to `endpoint` (its credentials unused).
    BranchSwarm(const MqttEndpoint &endpoint, const QList<Member> &members,
                QObject *parent = nullptr);
    ~BranchSwarm() override;

    // Connects every branch, at most `connecting` at a time (0: all at once,
    // as after a broker restart); false, with the reason, when a client
    // cannot even be set up.
    bool start(int connecting, QString &problem);
    // Every branch is subscribed, has its retained rates, and the broker took
    // its presence.
    bool isReady() const { return ready == int(branches.size()); }
    int readyCount() const { return ready; }
    qsizetype size() const { return branches.size(); }
    // Statuses published in answer to rates so far.
    int answers() const { return answered; }
    // Connection attempts that failed so far, and the reason of the last.
    int failures() const { return failed; }
    QString lastFailure() const { return lastReason; }

signals:
    void allReady();

private:
    struct Branch;

    void received(Branch &branch, const QByteArray &payload);
    bool startNext(QString &problem);
    void check(Branch &branch);

    MqttEndpoint endpoint;
    std::vector<std::unique_ptr<Branch>> branches;
    int ready = 0;
    // The next branch to start.
    size_t next = 0;
    int answered = 0;
    int failed = 0;
    QString lastReason;
};
