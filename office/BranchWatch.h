#pragma once

#include "office/MqttClient.h"
#include "office/OfficeReport.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

// Keeps, live, what the broker holds about the branches of a list: their
// rates, their status and their presence, as the broker sends them, for the
// head office's window. Nothing is asked for again: every retained message
// arrives once the subscriptions are up and every newer one as it is
// published. One connection subscribes to the three kinds of topic at once
// (the head user may read no wider filter than one kind of every branch) and
// retries as the branch's follower does until stop().
class BranchWatch : public QObject
{
    Q_OBJECT

public:
    BranchWatch(const MqttEndpoint &endpoint, const QStringList &branches,
                QObject *parent = nullptr);
    ~BranchWatch() override;

    // The pauses between attempts (see MqttClient); takes effect at the next
    // start().
    void setRetryDelays(int firstMs, int lastMs);

    // Starts the client. False, with the reason, only when it cannot even be
    // set up (an unreadable CA file); the broker's failures come as
    // linkChanged() and are retried.
    bool start(QString &problem);
    void stop();

    QStringList branches() const { return watched; }
    // One report per branch of the list, in list order; a part nothing was
    // heard of is left empty, and heardAt is invalid while nothing at all was.
    QList<BranchReport> reports() const { return current; }
    // The report of one branch of the list; an empty one for any other name.
    BranchReport report(const QString &branch) const;
    // Subscribed, and everything the broker held when it took the
    // subscriptions has come.
    bool isConnected() const { return settled; }

signals:
    // A message about a branch of the list arrived; its report changed.
    void branchChanged(const QString &branch);
    // The reports of these branches changed, said once for all the messages
    // read in one go rather than once per message, so that a view redraws
    // a thousand rows once. What the broker held when the connection came up
    // is said as one batch, before linkChanged(true).
    void branchesChanged(const QStringList &branches);
    // The link came up (every retained message is in), or went away or could
    // not be made; said once per change, not at every retry, with the
    // broker's reason when it went away.
    void linkChanged(bool connected, const QString &reason);

private:
    void received(const QString &topic, const QByteArray &payload);
    void flushSoon();
    void flush();
    void retainedIn();
    void clientDown(const QString &reason);

    MqttEndpoint endpoint;
    QStringList watched;
    QList<BranchReport> current;
    // Where each branch's report is in `current`.
    QHash<QString, qsizetype> rowOf;
    // A child of the watch, so that a test can see it retry.
    MqttClient *client = nullptr;
    bool settled = false;
    // Changed since the last branchesChanged(), in the order first changed.
    QStringList changed;
    QSet<QString> changedSet;
    bool flushQueued = false;
    // What linkChanged() said last; nothing is said before the first change.
    enum class Link
    {
        Unknown,
        Up,
        Down
    } link = Link::Unknown;
};
