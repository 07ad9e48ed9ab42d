#pragma once

#include "office/MqttClient.h"
#include "office/OfficeReport.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

// Keeps, live, what the broker holds about the branches of a list: their
// rates, their status and their presence, as the broker sends them, for the
// head office's window. Nothing is asked for again: every retained message
// arrives once the subscription is up and every newer one as it is
// published. The head user may read no wider filter than one kind of topic of
// every branch, so each kind has a client of its own; each retries as the
// branch's follower does until stop().
class BranchWatch : public QObject
{
    Q_OBJECT

public:
    BranchWatch(const MqttEndpoint &endpoint, const QStringList &branches,
                QObject *parent = nullptr);
    ~BranchWatch() override;

    // The pauses between attempts of every client (see MqttClient); takes
    // effect at the next start().
    void setRetryDelays(int firstMs, int lastMs);

    // Starts the clients. False, with the reason, only when they cannot even
    // be set up (an unreadable CA file); the broker's failures come as
    // linkChanged() and are retried.
    bool start(QString &problem);
    void stop();

    QStringList branches() const { return watched; }
    // One report per branch of the list, in list order; a part nothing was
    // heard of is left empty, and heardAt is invalid while nothing at all was.
    QList<BranchReport> reports() const { return current; }
    // The report of one branch of the list; an empty one for any other name.
    BranchReport report(const QString &branch) const;
    // Every client has its subscription: what the broker holds now comes.
    bool isConnected() const;

signals:
    // A message about a branch of the list arrived; its report changed.
    void branchChanged(const QString &branch);
    // The link came up, or went away or could not be made; said once per
    // change, not at every retry, with the broker's reason when it went away.
    void linkChanged(bool connected, const QString &reason);

private:
    // One client each for rates, status and presence.
    static constexpr int Kinds = 3;

    void received(const QString &topic, const QByteArray &payload);
    void clientUp(int kind);
    void clientDown(int kind, const QString &reason);

    MqttEndpoint endpoint;
    QStringList watched;
    QList<BranchReport> current;
    // Children of the watch, so that a test can see them retry.
    std::array<MqttClient *, Kinds> clients{};
    std::array<bool, Kinds> subscribed{};
    // What linkChanged() said last; nothing is said before the first change.
    enum class Link
    {
        Unknown,
        Up,
        Down
    } link = Link::Unknown;
};
