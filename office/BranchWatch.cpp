/*
 * Keeps one report per listed branch and updates it from the messages the client delivers. Each
 * message changes its report at once and is told singly, while the branch name is also collected
 * for a batch. Until retainedIn marks the broker's held messages as complete, batches wait; after
 * that a queued flush sends them. The link state is remembered so that repeated retries are not
 * announced again.
 */
#include "office/BranchWatch.h"

#include "office/OfficeLogging.h"
#include "office/OfficeSettings.h"

#include <QDateTime>

BranchWatch::BranchWatch(const MqttEndpoint &endpoint, const QStringList &branches, QObject *parent)
    : QObject(parent), endpoint(endpoint), watched(branches), client(new MqttClient(this))
{
    for (const QString &branch : branches) {
        BranchReport report;
        report.branch = branch;
        rowOf.insert(branch, current.size());
        current.append(report);
    }
    client->setSubscriptions(officeWatchTopics(), 0);
    connect(client, &MqttClient::retainedReceived, this, &BranchWatch::retainedIn);
    connect(client, &MqttClient::disconnected, this, &BranchWatch::clientDown);
    connect(client, &MqttClient::messageReceived, this, &BranchWatch::received);
}

BranchWatch::~BranchWatch()
{
    // The client is a child, deleted only in the QObject destructor, after this class's own
    // members are gone; stopping here ends the link while they still exist.
    stop();
}

void BranchWatch::setRetryDelays(int firstMs, int lastMs)
{
    client->setRetryDelays(firstMs, lastMs);
}

bool BranchWatch::start(QString &problem)
{
    client->setEndpoint(endpoint);
    if (!client->start(problem)) {
        stop();
        return false;
    }
    return true;
}

void BranchWatch::stop()
{
    client->stop();
    settled = false;
    // Back to Unknown, so the first result after another start() is announced whatever it is. The
    // reports themselves are kept.
    link = Link::Unknown;
}

BranchReport BranchWatch::report(const QString &branch) const
{
    const auto at = rowOf.constFind(branch);
    return at == rowOf.constEnd() ? BranchReport() : current.at(*at);
}

void BranchWatch::received(const QString &topic, const QByteArray &payload)
{
    QString branch;
    QString kind;
    // The split runs first and fills branch, which the lookup then uses; a topic that does not
    // split ends up ignored like an unlisted branch.
    const auto at = splitBranchTopic(topic, branch, kind) ? rowOf.constFind(branch)
                                                          : rowOf.constEnd();
    // A branch that is not on the list is none of this window's business.
    if (at == rowOf.constEnd()) {
        qCDebug(lcOffice) << "ignored a message on" << topic;
        return;
    }
    BranchReport &report = current[*at];
    applyBranchMessage(report, kind, payload);
    report.heardAt = QDateTime::currentDateTime();
    emit branchChanged(branch);
    // The set keeps names unique and the list keeps their order: messages for A, B, A give the
    // batch A, B.
    if (!changedSet.contains(branch)) {
        changedSet.insert(branch);
        changed.append(branch);
    }
    // What the broker held is told whole, once it is all in.
    if (settled)
        flushSoon();
}

void BranchWatch::flushSoon()
{
    // After the messages the client read together have all been delivered.
    if (flushQueued)
        return;
    flushQueued = true;
    QMetaObject::invokeMethod(this, &BranchWatch::flush, Qt::QueuedConnection);
}

void BranchWatch::flush()
{
    flushQueued = false;
    if (changed.isEmpty())
        return;
    // Copied and cleared before the signal, so changes made while its receivers run go into the
    // next batch.
    const QStringList batch = changed;
    changed.clear();
    changedSet.clear();
    emit branchesChanged(batch);
}

void BranchWatch::retainedIn()
{
    settled = true;
    // A flush already queued finds the list empty afterwards and says nothing.
    flush();
    if (link != Link::Up) {
        link = Link::Up;
        emit linkChanged(true, QString());
    }
}

void BranchWatch::clientDown(const QString &reason)
{
    // Messages after a reconnect are collected again until retainedIn.
    settled = false;
    if (link != Link::Down) {
        link = Link::Down;
        emit linkChanged(false, reason);
    }
}
