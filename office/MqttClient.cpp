#include "office/MqttClient.h"

#include "office/OfficeLogging.h"

#include <QFile>
#include <QSocketNotifier>

#include <mosquitto.h>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace {

// Where Debian keeps the system's trusted CAs, hashed for OpenSSL.
const char *const SystemCaPath = "/etc/ssl/certs";
// OpenSSL's SSL_VERIFY_PEER, named here to keep OpenSSL's headers out.
constexpr int VerifyPeer = 1;
constexpr int AtLeastOnce = 1;
// Packets handled per notification; the loop is called again as long as the
// socket has more.
constexpr int PacketsPerCall = 1;

void initialiseLibraryOnce()
{
    // Never cleaned up: the library's state lasts as long as the process.
    static const int initialised = mosquitto_lib_init();
    Q_UNUSED(initialised);
}

} // namespace

MqttClient::MqttClient(QObject *parent) : QObject(parent)
{
    initialiseLibraryOnce();
    housekeepingTimer.setInterval(HousekeepingMs);
    connect(&housekeepingTimer, &QTimer::timeout, this, &MqttClient::housekeeping);
    retryTimer.setSingleShot(true);
    connect(&retryTimer, &QTimer::timeout, this, &MqttClient::attempt);
}

MqttClient::~MqttClient()
{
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
    subscription = topic;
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
    mosquitto_log_callback_set(handle, &MqttClient::onLog);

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
    if (endpoint.tls) {
        const QByteArray caFile = QFile::encodeName(endpoint.caFile);
        const int result =
            endpoint.caFile.isEmpty()
                ? mosquitto_tls_set(handle, nullptr, SystemCaPath, nullptr, nullptr, nullptr)
                : mosquitto_tls_set(handle, caFile.constData(), nullptr, nullptr, nullptr, nullptr);
        if (result != MOSQ_ERR_SUCCESS) {
            problem = endpoint.caFile.isEmpty()
                          ? tr("The system's CA certificates in %1 cannot be used.")
                                .arg(QLatin1String(SystemCaPath))
                          : tr("The CA file \"%1\" cannot be used.").arg(endpoint.caFile);
            return false;
        }
        // The certificate must be signed by a trusted CA and name the host we
        // asked for; anything less lets anybody on the way pose as the broker.
        mosquitto_tls_opts_set(handle, VerifyPeer, nullptr, nullptr);
        mosquitto_tls_insecure_set(handle, false);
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
    attemptClock.start();
    const QByteArray host = endpoint.host.toUtf8();
    // The host name is resolved here, synchronously; with a numeric address
    // (as a branch usually has for its head office) nothing waits.
    const int result =
        mosquitto_connect_async(handle, host.constData(), endpoint.port, KeepAliveSeconds);
    qCDebug(lcOffice) << "connecting to" << endpoint.host << endpoint.port << result;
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
    afterLoop(mosquitto_loop_read(handle, PacketsPerCall));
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
    const int socket = mosquitto_socket(handle);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) {
        lose(QString::fromLocal8Bit(std::strerror(error)));
    } else {
        char byte = 0;
        const ssize_t peeked = ::recv(socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (peeked > 0 ||
            (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)))
            return false;
        lose(peeked == 0 ? tr("the connection to the broker was refused or closed")
                         : QString::fromLocal8Bit(std::strerror(errno)));
    }
    dispatch();
    return true;
}

void MqttClient::housekeeping()
{
    if (!handle || !readNotifier)
        return;
    if (!accepted && attemptClock.elapsed() > AcceptWaitMs) {
        lose(tr("the broker did not accept the connection within %1 seconds")
                 .arg(AcceptWaitMs / 1000));
        dispatch();
        return;
    }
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
    unwatchSocket();
    accepted = false;
    if (handle && wasWatching)
        mosquitto_disconnect(handle);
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

void MqttClient::onConnect(mosquitto *handle, void *self, int code)
{
    auto *client = static_cast<MqttClient *>(self);
    if (code != 0) {
        client->refusal = QString::fromUtf8(mosquitto_connack_string(code));
        return;
    }
    client->accepted = true;
    client->nextRetryMs = client->firstRetryMs;
    if (!client->subscription.isEmpty()) {
        const QByteArray topic = client->subscription.toUtf8();
        const int result = mosquitto_subscribe(handle, nullptr, topic.constData(), AtLeastOnce);
        if (result != MOSQ_ERR_SUCCESS)
            client->refusal =
                client->tr("cannot subscribe to %1: %2")
                    .arg(client->subscription, QString::fromUtf8(mosquitto_strerror(result)));
    }
    client->events.append(Event{Event::Connected, QString(), QByteArray(), 0});
}

void MqttClient::onDisconnect(mosquitto *, void *self, int code)
{
    auto *client = static_cast<MqttClient *>(self);
    qCDebug(lcOffice) << "disconnected, code" << code;
    if (code != 0 && client->refusal.isEmpty())
        client->refusal = client->tr("the broker closed the connection");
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

void MqttClient::onLog(mosquitto *, void *self, int level, const char *text)
{
    if (level & MOSQ_LOG_ERR)
        static_cast<MqttClient *>(self)->lastLibraryError = QString::fromUtf8(text);
    qCDebug(lcOffice) << "library:" << text;
}
