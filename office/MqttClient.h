#pragma once

#include "office/CredentialsFile.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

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

// Tells the addresses found for a host name, or why there are none. May be
// called on any thread, late, or never; a call nobody waits for any more is
// ignored.
using HostAnswer = std::function<void(const QStringList &addresses, const QString &problem)>;
// Starts looking up a host name and returns at once; the lookup (which may
// take half a minute with a name server that does not answer) must not hold
// the caller.
using HostResolver = std::function<void(const QString &host, HostAnswer answer)>;

// The system's lookup (getaddrinfo) on a thread of its own that is left to
// finish by itself, so that neither a stop nor the end of the program waits
// for it.
void resolveOnOwnThread(const QString &host, HostAnswer answer);

// A connection to an MQTT broker driven by the Qt event loop: the socket
// sits on socket notifiers and the keep-alive on a timer, so nothing waits on
// the network, not even for the name lookup, which runs elsewhere; the
// connection goes to the address found, while TLS still checks the broker's
// certificate against the host name asked for.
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
    // The largest packet the broker may send us (MQTT 5's maximum packet
    // size, told on CONNECT): an office message at its largest, its topic and
    // the packet's own few bytes. A larger message is dropped by the broker
    // instead of being read here whole before anything could judge its size.
    static constexpr quint32 MaxPacketBytes = 64 * 1024 + 4096;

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
    // The message the broker publishes (retained, QoS 1) for this client
    // when the connection breaks without a goodbye; empty topic for none.
    // Takes effect at the next start().
    void setLastWill(const QString &topic, const QByteArray &payload);
    // How host names are looked up; resolveOnOwnThread() unless changed.
    void setResolver(HostResolver resolver);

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
    bool setUpProtocol(QString &problem);
    bool setUpTls(QString &problem);
    void attempt();
    void resolved(quint64 lookup, const QStringList &addresses, const QString &problem);
    void connectNext();
    void forgetLookup();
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

    // The answer of a lookup is let through while it is the one waited for.
    struct LookupGate;

    MqttEndpoint endpoint;
    QString subscription;
    HostResolver resolver;
    QString willTopic;
    QByteArray willPayload;
    std::shared_ptr<LookupGate> lookupGate;
    quint64 lookups = 0;
    // The addresses of the last lookup not yet tried in this attempt.
    QStringList addresses;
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
