#include "office/MqttClient.h"

#include "office/OfficeLogging.h"
#include "office/OfficeMessageHeader.h"
#include "office/SocketSystem.h"

#include <QFile>
#include <QScopeGuard>
#include <QSocketNotifier>

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr int AtLeastOnce = 1;
// The most an MQTT 5 client may have awaiting acknowledgement.
constexpr int MaxInFlight = 65535;
// Never subscribed: unsubscribing from it is a round trip that changes
// nothing on the broker. A topic level no branch name can be.
const char *const EndOfRetainedFilter = "rateboard/+/end-of-retained/+";
// Packets handled per library call; the loop is called again as long as the
// socket has more.
constexpr int PacketsPerCall = 1;
// Library calls per notification at most: everything that came while the
// program was busy is read in one go, so that a burst is seen whole (and
// only its newest message acted on), but a flood still lets other events in.
constexpr int ReadsPerNotification = 512;

static_assert(MqttClient::MaxPacketBytes > MaxOfficeMessageBytes,
              "a packet must hold the largest office message");

// Why the broker refused the connection, in MQTT 3.1.1's words for the
// refusals met every day (a wrong password, a user the broker does not
// let in), which the README and the operators know.
QString refusalText(int code)
{
    switch (code) {
    case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
        return QString::fromUtf8(mosquitto_connack_string(CONNACK_REFUSED_BAD_USERNAME_PASSWORD));
    case MQTT_RC_NOT_AUTHORIZED:
        return QString::fromUtf8(mosquitto_connack_string(CONNACK_REFUSED_NOT_AUTHORIZED));
    default:
        return QStringLiteral("Connection Refused: %1")
            .arg(QString::fromUtf8(mosquitto_reason_string(code)));
    }
}

// Why the link went down: MQTT 5's reason from the broker (from 128 on),
// or the library's own error.
QString disconnectText(int code)
{
    constexpr int FirstFailureReason = 128;
    return QString::fromUtf8(code >= FirstFailureReason ? mosquitto_reason_string(code)
                                                        : mosquitto_strerror(code));
}

void initialiseLibraryOnce()
{
    // Never cleaned up: the library's state lasts as long as the process.
    static const int initialised = mosquitto_lib_init();
    Q_UNUSED(initialised);
}

} // namespace

struct MqttClient::LookupGate
{
    std::mutex mutex;
    // Null once the answer is no longer wanted.
    MqttClient *client = nullptr;
};

void resolveOnOwnThread(const QString &host, HostAnswer answer)
{
    const QByteArray name = host.toUtf8();
    try {
        std::thread([name, answer] {
            const HostLookup lookup = lookUpHost(name);
            answer(lookup.addresses, lookup.problem);
        }).detach();
    } catch (const std::system_error &error) {
        answer(QStringList(), QString::fromLocal8Bit(error.what()));
    }
}

MqttClient::MqttClient(QObject *parent) : QObject(parent), resolver(&resolveOnOwnThread)
{
    initialiseLibraryOnce();
    housekeepingTimer.setInterval(HousekeepingMs);
    connect(&housekeepingTimer, &QTimer::timeout, this, &MqttClient::housekeeping);
    retryTimer.setSingleShot(true);
    connect(&retryTimer, &QTimer::timeout, this, &MqttClient::attempt);
}

MqttClient::~MqttClient()
{
    // Before anything goes: a lookup that answers now finds nobody to tell.
    stop();
    if (handle)
        mosquitto_destroy(handle);
}

void MqttClient::setEndpoint(const MqttEndpoint &newEndpoint)
{
    endpoint = newEndpoint;
}

void MqttClient::setSubscription(const QString &topic)
{
    setSubscriptions(topic.isEmpty() ? QStringList() : QStringList{topic});
}

void MqttClient::setSubscriptions(const QStringList &topics, int qos)
{
    subscriptions = topics;
    subscriptionQos = qBound(0, qos, AtLeastOnce);
}

void MqttClient::setLastWill(const QString &topic, const QByteArray &payload)
{
    willTopic = topic;
    willPayload = payload;
}

void MqttClient::setResolver(HostResolver newResolver)
{
    resolver = std::move(newResolver);
}

void MqttClient::setRetryDelays(int firstMs, int lastMs)
{
    firstRetryMs = qMax(1, firstMs);
    lastRetryMs = qMax(firstRetryMs, lastMs);
    nextRetryMs = firstRetryMs;
}

bool MqttClient::setUp(QString &problem)
{
    if (handle)
        mosquitto_destroy(handle);
    // A clean session with a name of the library's choosing: the retained
    // rates come again with every subscription, which is all a branch needs
    // after a break.
    handle = mosquitto_new(nullptr, true, this);
    if (!handle) {
        problem = tr("The connection to the broker cannot be set up: %1")
                      .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    mosquitto_connect_callback_set(handle, &MqttClient::onConnect);
    mosquitto_disconnect_callback_set(handle, &MqttClient::onDisconnect);
    mosquitto_message_callback_set(handle, &MqttClient::onMessage);
    mosquitto_publish_callback_set(handle, &MqttClient::onPublish);
    mosquitto_subscribe_callback_set(handle, &MqttClient::onSubscribe);
    mosquitto_unsubscribe_callback_set(handle, &MqttClient::onUnsubscribe);
    mosquitto_log_callback_set(handle, &MqttClient::onLog);
    if (!setUpProtocol(problem))
        return false;
    // As many publications awaiting acknowledgement as the protocol allows
    // (the broker may grant fewer): a head office publishes to every branch
    // at once, and the library's twenty would make that one round trip per
    // twenty branches.
    if (mosquitto_int_option(handle, MOSQ_OPT_SEND_MAXIMUM, MaxInFlight) != MOSQ_ERR_SUCCESS)
        qCDebug(lcOffice) << "the library keeps its own limit of publications in flight";

    if (!endpoint.credentials.user.isEmpty()) {
        const QByteArray user = endpoint.credentials.user.toUtf8();
        QByteArray password = endpoint.credentials.password.toUtf8();
        const int result =
            mosquitto_username_pw_set(handle, user.constData(), password.constData());
        password.fill('\0');
        if (result != MOSQ_ERR_SUCCESS) {
            problem = tr("The user name cannot be used: %1")
                          .arg(QString::fromUtf8(mosquitto_strerror(result)));
            return false;
        }
    }
    if (!willTopic.isEmpty()) {
        const QByteArray topic = willTopic.toUtf8();
        const int result = mosquitto_will_set(handle, topic.constData(), int(willPayload.size()),
                                              willPayload.constData(), AtLeastOnce, true);
        if (result != MOSQ_ERR_SUCCESS) {
            problem = tr("The last will on %1 cannot be set: %2")
                          .arg(willTopic, QString::fromUtf8(mosquitto_strerror(result)));
            return false;
        }
    }
    if (endpoint.tls && !setUpTls(problem))
        return false;
    return true;
}

// MQTT 5, for its maximum packet size: Mosquitto then never sends a packet
// larger than MaxPacketBytes, so one huge retained message (a branch may write
// its own status) costs this side nothing, where with MQTT 3.1.1 the library
// reads the whole packet into memory first.
bool MqttClient::setUpProtocol(QString &problem)
{
    int result = mosquitto_int_option(handle, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    mosquitto_property *properties = nullptr;
    if (result == MOSQ_ERR_SUCCESS)
        result = mosquitto_property_add_int32(&properties, MQTT_PROP_MAXIMUM_PACKET_SIZE,
                                              MaxPacketBytes);
    // The library keeps CONNECT properties, for every later connection of
    // this handle, only through mosquitto_connect_bind_v5(), which would
    // connect and wait at once. Given no host it keeps them and stops right
    // there, with MOSQ_ERR_INVAL; mosquitto_connect_async() then sends them.
    if (result == MOSQ_ERR_SUCCESS) {
        result = mosquitto_connect_bind_v5(handle, nullptr, endpoint.port, KeepAliveSeconds,
                                           nullptr, properties);
        if (result == MOSQ_ERR_INVAL)
            result = MOSQ_ERR_SUCCESS;
    }
    mosquitto_property_free_all(&properties);
    if (result != MOSQ_ERR_SUCCESS) {
        problem = tr("The connection to the broker cannot be set up: %1")
                      .arg(QString::fromUtf8(mosquitto_strerror(result)));
        return false;
    }
    return true;
}

// The connection goes to an address, which is what the library would check
// the certificate against; so the TLS context is our own, and checks the
// certificate's chain against the CA and its names against the host name of
// the URL. Anything less lets anybody on the way pose as the broker.
bool MqttClient::setUpTls(QString &problem)
{
    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    if (!context) {
        problem = tr("The connection to the broker cannot be set up: %1")
                      .arg(QString::fromLatin1(ERR_reason_error_string(ERR_get_error())));
        return false;
    }
    // The library takes a reference of its own.
    const auto release = qScopeGuard([context] { SSL_CTX_free(context); });
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    const QByteArray caFile = QFile::encodeName(endpoint.caFile);
    const bool trusted = endpoint.caFile.isEmpty()
                             ? trustSystemAuthorities(context)
                             : SSL_CTX_load_verify_locations(context, caFile.constData(), nullptr) == 1;
    if (!trusted) {
        ERR_clear_error();
        problem = endpoint.caFile.isEmpty()
                      ? tr("The system's CA certificates in %1 cannot be used.")
                            .arg(systemAuthoritiesPlace())
                      : tr("The CA file \"%1\" cannot be used.").arg(endpoint.caFile);
        return false;
    }
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    X509_VERIFY_PARAM *check = SSL_CTX_get0_param(context);
    X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const QByteArray host = endpoint.host.toUtf8();
    const bool named = isAddressLiteral(host)
                           ? X509_VERIFY_PARAM_set1_ip_asc(check, host.constData()) == 1
                           : X509_VERIFY_PARAM_set1_host(check, host.constData(),
                                                         size_t(host.size())) == 1;
    int result = named ? mosquitto_void_option(handle, MOSQ_OPT_SSL_CTX, context)
                       : int(MOSQ_ERR_INVAL);
    // Nothing of the library's own TLS settings: they would check the name
    // against the address.
    if (result == MOSQ_ERR_SUCCESS)
        result = mosquitto_int_option(handle, MOSQ_OPT_SSL_CTX_WITH_DEFAULTS, 0);
    if (result != MOSQ_ERR_SUCCESS) {
        ERR_clear_error();
        problem = tr("The broker's host name \"%1\" cannot be checked against its certificate.")
                      .arg(endpoint.host);
        return false;
    }
    return true;
}

bool MqttClient::start(QString &problem)
{
    stop();
    if (!setUp(problem))
        return false;
    running = true;
    nextRetryMs = firstRetryMs;
    attempt();
    return true;
}

void MqttClient::stop()
{
    running = false;
    retryTimer.stop();
    forgetLookup();
    addresses.clear();
    if (handle && readNotifier) {
        // A polite goodbye when the socket takes it at once; the broker would
        // otherwise publish nothing, but keep our session until the keep-alive.
        mosquitto_disconnect(handle);
        mosquitto_loop_write(handle, PacketsPerCall);
    }
    unwatchSocket();
    accepted = false;
    events.clear();
}

void MqttClient::attempt()
{
    if (!running)
        return;
    refusal.clear();
    lastLibraryError.clear();
    addresses.clear();
    attemptClock.start();
    // The wait for acceptance covers the lookup too.
    housekeepingTimer.start(HousekeepingMs);
    forgetLookup();
    const auto gate = std::make_shared<LookupGate>();
    gate->client = this;
    lookupGate = gate;
    const quint64 lookup = ++lookups;
    qCDebug(lcOffice) << "looking up" << endpoint.host;
    resolver(endpoint.host, [gate, lookup](const QStringList &found, const QString &problem) {
        const std::lock_guard<std::mutex> lock(gate->mutex);
        // Posted, so that the answer comes on the client's thread and after
        // whatever called it has returned; dropped with the client.
        if (gate->client)
            QMetaObject::invokeMethod(
                gate->client,
                [client = gate->client, lookup, found, problem] {
                    client->resolved(lookup, found, problem);
                },
                Qt::QueuedConnection);
    });
}

void MqttClient::forgetLookup()
{
    if (!lookupGate)
        return;
    const std::shared_ptr<LookupGate> gate = std::move(lookupGate);
    const std::lock_guard<std::mutex> lock(gate->mutex);
    gate->client = nullptr;
}

void MqttClient::resolved(quint64 lookup, const QStringList &found, const QString &problem)
{
    if (!running || !lookupGate || lookup != lookups)
        return;
    forgetLookup();
    if (found.isEmpty()) {
        lose(tr("the broker's name %1 cannot be looked up: %2")
                 .arg(endpoint.host, problem.isEmpty() ? tr("no address") : problem));
        dispatch();
        return;
    }
    addresses = found;
    connectNext();
}

void MqttClient::connectNext()
{
    if (!running || addresses.isEmpty() || readNotifier)
        return;
    refusal.clear();
    lastLibraryError.clear();
    const QString address = addresses.takeFirst();
    const QByteArray numeric = address.toUtf8();
    // An address: the library has nothing to look up, and nothing waits.
    const int result =
        mosquitto_connect_async(handle, numeric.constData(), endpoint.port, KeepAliveSeconds);
    qCDebug(lcOffice) << "connecting to" << endpoint.host << "at" << address << endpoint.port
                      << result;
    if (result != MOSQ_ERR_SUCCESS) {
        lose(failureText(result));
        dispatch();
        return;
    }
    watchSocket();
    // The request may already be out; it then needs the answer only.
    writable();
}

void MqttClient::watchSocket()
{
    unwatchSocket();
    const int socket = mosquitto_socket(handle);
    if (socket < 0)
        return;
    readNotifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
    connect(readNotifier, &QSocketNotifier::activated, this, &MqttClient::readable);
    writeNotifier = new QSocketNotifier(socket, QSocketNotifier::Write, this);
    connect(writeNotifier, &QSocketNotifier::activated, this, &MqttClient::writable);
    housekeepingTimer.start();
}

void MqttClient::unwatchSocket()
{
    housekeepingTimer.stop();
    // Disabled at once, since the library may close the socket and the next
    // one may get the same number; deleted later, since this may run inside
    // one of their own signals.
    for (QSocketNotifier *notifier : {readNotifier.data(), writeNotifier.data()}) {
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
    readNotifier.clear();
    writeNotifier.clear();
}

void MqttClient::readable()
{
    if (!handle || !readNotifier || connectFailed())
        return;
    int result = mosquitto_loop_read(handle, PacketsPerCall);
    for (int reads = 1; result == MOSQ_ERR_SUCCESS && refusal.isEmpty() &&
                        reads < ReadsPerNotification && socketHasData(mosquitto_socket(handle));
         ++reads)
        result = mosquitto_loop_read(handle, PacketsPerCall);
    afterLoop(result);
}

void MqttClient::writable()
{
    if (!handle || !readNotifier)
        return;
    afterLoop(mosquitto_loop_write(handle, PacketsPerCall));
}

bool MqttClient::connectFailed()
{
    if (accepted)
        return false;
    // While its TLS handshake waits, the library takes a refused or closed
    // connection for "nothing to read yet" and would keep the socket (and
    // this notifier) busy until the wait for acceptance runs out. A peek
    // tells a broken connection from data without taking the data.
    QString reason;
    switch (pendingSocketState(mosquitto_socket(handle), reason)) {
    case PendingSocket::Waiting:
        return false;
    case PendingSocket::Closed:
        lose(tr("the connection to the broker was refused or closed"));
        break;
    case PendingSocket::Failed:
        lose(reason);
        break;
    }
    dispatch();
    return true;
}

void MqttClient::housekeeping()
{
    if (!handle)
        return;
    if (!accepted && attemptClock.elapsed() > AcceptWaitMs) {
        lose(readNotifier ? tr("the broker did not accept the connection within %1 seconds")
                                .arg(AcceptWaitMs / 1000)
                          : tr("the broker's name %1 could not be looked up within %2 seconds")
                                .arg(endpoint.host)
                                .arg(AcceptWaitMs / 1000));
        dispatch();
        return;
    }
    // Windows tells a refused connection only as an exception on the
    // socket, which no read notification brings; the look at the socket's
    // state finds it within a second.
    if (!accepted && readNotifier && connectFailed())
        return;
    if (readNotifier)
        afterLoop(mosquitto_loop_misc(handle));
}

void MqttClient::afterLoop(int result)
{
    if (result != MOSQ_ERR_SUCCESS || !refusal.isEmpty())
        lose(refusal.isEmpty() ? failureText(result) : refusal);
    else
        updateWriteWatch();
    dispatch();
}

void MqttClient::updateWriteWatch()
{
    if (writeNotifier)
        writeNotifier->setEnabled(mosquitto_want_write(handle));
}

void MqttClient::lose(const QString &reason)
{
    const bool wasWatching = readNotifier;
    const bool wasAccepted = accepted;
    unwatchSocket();
    housekeepingTimer.setInterval(HousekeepingMs);
    forgetLookup();
    accepted = false;
    if (handle && wasWatching)
        mosquitto_disconnect(handle);
    if (running && !wasAccepted && !addresses.isEmpty() &&
        attemptClock.elapsed() <= AcceptWaitMs) {
        // The name has more addresses (IPv6 and IPv4, say): the next one
        // before anything counts as failed.
        qCDebug(lcOffice).noquote() << "not reached:" << reason << "- trying the next address";
        housekeepingTimer.start();
        QTimer::singleShot(0, this, &MqttClient::connectNext);
        return;
    }
    addresses.clear();
    qCDebug(lcOffice).noquote() << "connection lost:" << reason << "- next try in" << nextRetryMs
                                << "ms";
    events.append(Event{Event::Lost, reason, QByteArray(), 0});
    if (running) {
        retryTimer.start(nextRetryMs);
        nextRetryMs = qMin(nextRetryMs * 2, lastRetryMs);
    }
}

QString MqttClient::failureText(int result) const
{
    QString text = result == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(errno))
                                            : QString::fromUtf8(mosquitto_strerror(result));
    // The library names the TLS failure only in its log ("certificate
    // verify failed"), and that is what the operator needs to hear.
    if (!lastLibraryError.isEmpty())
        text += QStringLiteral(" (%1)").arg(lastLibraryError);
    return text;
}

void MqttClient::dispatch()
{
    // Slots may let events run, which may bring more from the socket: they
    // join this queue, in order, instead of starting another delivery.
    if (dispatching)
        return;
    dispatching = true;
    const QPointer<MqttClient> alive(this);
    while (alive && !events.isEmpty()) {
        const Event event = events.takeFirst();
        switch (event.kind) {
        case Event::Connected:
            emit connected();
            break;
        case Event::Subscribed:
            emit subscribed();
            break;
        case Event::RetainedIn:
            emit retainedReceived();
            break;
        case Event::Lost:
            emit disconnected(event.text);
            break;
        case Event::Message:
            emit messageReceived(event.text, event.payload);
            break;
        case Event::Published:
            emit published(event.id);
            break;
        }
    }
    if (alive)
        dispatching = false;
}

bool MqttClient::publish(const QString &topic, const QByteArray &payload, bool retain)
{
    if (!accepted)
        return false;
    const QByteArray name = topic.toUtf8();
    int messageId = 0;
    const int result = mosquitto_publish(handle, &messageId, name.constData(), int(payload.size()),
                                         payload.constData(), AtLeastOnce, retain);
    if (result != MOSQ_ERR_SUCCESS) {
        qCWarning(lcOffice) << "publishing on" << topic << "failed:" << mosquitto_strerror(result);
        return false;
    }
    updateWriteWatch();
    return true;
}

void MqttClient::onConnect(mosquitto *, void *self, int code)
{
    auto *client = static_cast<MqttClient *>(self);
    if (code != 0) {
        client->refusal = refusalText(code);
        return;
    }
    client->accepted = true;
    client->nextRetryMs = client->firstRetryMs;
    client->housekeepingTimer.setInterval(ConnectedHousekeepingMs);
    client->subscribe();
    client->events.append(Event{Event::Connected, QString(), QByteArray(), 0});
}

void MqttClient::subscribe()
{
    endOfRetainedId = 0;
    if (subscriptions.isEmpty())
        return;
    QList<QByteArray> topics;
    std::vector<char *> filters;
    for (const QString &subscription : std::as_const(subscriptions))
        topics.append(subscription.toUtf8());
    for (QByteArray &topic : topics)
        filters.push_back(topic.data());
    int result = mosquitto_subscribe_multiple(handle, nullptr, int(filters.size()), filters.data(),
                                              subscriptionQos, 0, nullptr);
    if (result == MOSQ_ERR_SUCCESS)
        result = mosquitto_unsubscribe(handle, &endOfRetainedId, EndOfRetainedFilter);
    if (result != MOSQ_ERR_SUCCESS)
        refusal = tr("cannot subscribe to %1: %2")
                      .arg(subscriptions.join(QStringLiteral(", ")),
                           QString::fromUtf8(mosquitto_strerror(result)));
}

void MqttClient::onDisconnect(mosquitto *, void *self, int code)
{
    auto *client = static_cast<MqttClient *>(self);
    qCDebug(lcOffice) << "disconnected, code" << code;
    // Zero is our own goodbye; anything else (a lost connection, a keep-alive
    // that went unanswered) is the reason the link is down.
    if (code != 0 && client->refusal.isEmpty())
        client->refusal = disconnectText(code);
}

void MqttClient::onMessage(mosquitto *, void *self, const mosquitto_message *message)
{
    auto *client = static_cast<MqttClient *>(self);
    const QByteArray payload(static_cast<const char *>(message->payload),
                             message->payloadlen > 0 ? message->payloadlen : 0);
    client->events.append(
        Event{Event::Message, QString::fromUtf8(message->topic), payload, message->mid});
}

void MqttClient::onPublish(mosquitto *, void *self, int messageId)
{
    static_cast<MqttClient *>(self)->events.append(
        Event{Event::Published, QString(), QByteArray(), messageId});
}

void MqttClient::onSubscribe(mosquitto *, void *self, int, int, const int *)
{
    static_cast<MqttClient *>(self)->events.append(
        Event{Event::Subscribed, QString(), QByteArray(), 0});
}

void MqttClient::onUnsubscribe(mosquitto *, void *self, int messageId)
{
    auto *client = static_cast<MqttClient *>(self);
    if (messageId == 0 || messageId != client->endOfRetainedId)
        return;
    client->endOfRetainedId = 0;
    client->events.append(Event{Event::RetainedIn, QString(), QByteArray(), 0});
}

void MqttClient::onLog(mosquitto *, void *self, int level, const char *text)
{
    if (level & MOSQ_LOG_ERR)
        static_cast<MqttClient *>(self)->lastLibraryError = QString::fromUtf8(text);
    qCDebug(lcOffice) << "library:" << text;
}
