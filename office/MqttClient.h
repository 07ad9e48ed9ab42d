#pragma once

#include "office/CredentialsFile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QSocketNotifier;
struct mosquitto;
struct mosquitto_message;

// Where the broker is and how to prove who we are.
struct MqttEndpoint
{
    QString host;
    quint16 port = 8883;
    bool tls = true;
    // The CA that signed the broker's certificate; empty for the system's CAs.
    QString caFile;
    // Empty user: the broker is asked without user name and password.
    Credentials credentials;
};

// A connection to an MQTT broker driven by the Qt event loop: the socket
// sits on socket notifiers and the keep-alive on a timer, so nothing waits on
// the network. TLS always checks the broker's certificate and its host name.
// A lost or refused connection is tried again with a growing pause until
// stop(). Signals are emitted only after the library has returned, so a slot
// may run a long operation (and let events run) without re-entering it.
class MqttClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int KeepAliveSeconds = 30;
    static constexpr int HousekeepingMs = 1000;
    // A connection that has not been accepted by then is given up and tried
    // again.
    static constexpr int AcceptWaitMs = 20000;

    explicit MqttClient(QObject *parent = nullptr);
    ~MqttClient() override;

    // Takes effect at the next start().
    void setEndpoint(const MqttEndpoint &endpoint);
    // The one topic filter subscribed (QoS 1) each time the connection is
    // accepted; empty for none.
    void setSubscription(const QString &topic);
    // The pause before the first retry, doubled after each failure up to the
    // last; by default 1 s to 60 s.
    void setRetryDelays(int firstMs, int lastMs);

    // Starts connecting. False, with the reason, only when the connection
    // cannot even be set up (an unreadable CA file); failures of the network
    // or the broker come as disconnected() and are retried.
    bool start(QString &problem);
    void stop();
    bool isConnected() const { return accepted; }

    // Publishes with QoS 1. False when the connection is not up: nothing is
    // kept for later, since the caller knows best what is still worth sending.
    bool publish(const QString &topic, const QByteArray &payload, bool retain = true);

signals:
    void connected();
    // The broker took the subscription: what is published from now on comes.
    void subscribed();
    // A connection attempt failed or an accepted connection was lost.
    void disconnected(const QString &reason);
    void messageReceived(const QString &topic, const QByteArray &payload);
    // The broker acknowledged the publication of this message id.
    void published(int messageId);

private:
    struct Event
    {
        enum Kind
        {
            Connected,
            Subscribed,
            Lost,
            Message,
            Published
        } kind;
        QString text;
        QByteArray payload;
        int id = 0;
    };

    static void onConnect(mosquitto *handle, void *self, int code);
    static void onDisconnect(mosquitto *handle, void *self, int code);
    static void onMessage(mosquitto *handle, void *self, const mosquitto_message *message);
    static void onPublish(mosquitto *handle, void *self, int messageId);
    static void onSubscribe(mosquitto *handle, void *self, int messageId, int count,
                            const int *grantedQos);
    static void onLog(mosquitto *handle, void *self, int level, const char *text);

    bool setUp(QString &problem);
    void attempt();
    void watchSocket();
    void unwatchSocket();
    void readable();
    void writable();
    void housekeeping();
    bool connectFailed();
    void afterLoop(int result);
    void lose(const QString &reason);
    QString failureText(int result) const;
    void updateWriteWatch();
    void dispatch();

    MqttEndpoint endpoint;
    QString subscription;
    mosquitto *handle = nullptr;
    QPointer<QSocketNotifier> readNotifier;
    QPointer<QSocketNotifier> writeNotifier;
    QTimer housekeepingTimer;
    QTimer retryTimer;
    QElapsedTimer attemptClock;
    int firstRetryMs = 1000;
    int lastRetryMs = 60000;
    int nextRetryMs = 1000;
    bool running = false;
    bool accepted = false;
    // Why the broker closed or refused, as the library told it during a loop
    // call; used when that call then fails.
    QString refusal;
    QString lastLibraryError;
    QList<Event> events;
    bool dispatching = false;
};
