/*
 * Checks a TLS message broker started for the suite, along with the helpers that hold ports and
 * find listening sockets. Qt Test calls init() before every test function and data row, so each
 * begins with a newly built BrokerFixture, which cleanup() destroys. Most tests publish as one
 * user and then read the retained message as another, an empty array meaning that nothing arrived.
 * The last three turn to ports: parsing the kernel's socket table, holding a port against other
 * sockets, and telling which process listens on one.
 */
#include "tests/support/BrokerFixture.h"
#include "tests/support/ListeningSockets.h"
#include "tests/support/PortReservation.h"

#include <QFile>
#include <QtTest>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Whether a plain socket of `family` may bind `port` on `address`, as a
// server of another suite or a client's outgoing connection would.
bool binds(int family, const char *address, quint16 port)
{
    const int fd = ::socket(family, SOCK_STREAM, 0);
    // A socket that cannot be made, for example where the system has no IPv6, counts as not
    // binding.
    if (fd < 0)
        return false;
    int result = -1;
    if (family == AF_INET) {
        sockaddr_in endpoint{};
        endpoint.sin_family = AF_INET;
        ::inet_pton(AF_INET, address, &endpoint.sin_addr);
        // Socket addresses carry the port in network byte order: 38001 is 0x9471 and has to be
        // stored as the bytes 94 71 whatever the machine's own order.
        endpoint.sin_port = htons(port);
        // SO_REUSEADDR is not set, so the bind fails while another socket holds the port on the
        // same or an overlapping address.
        result = ::bind(fd, reinterpret_cast<sockaddr *>(&endpoint), sizeof(endpoint));
    } else {
        sockaddr_in6 endpoint{};
        endpoint.sin6_family = AF_INET6;
        ::inet_pton(AF_INET6, address, &endpoint.sin6_addr);
        endpoint.sin6_port = htons(port);
        result = ::bind(fd, reinterpret_cast<sockaddr *>(&endpoint), sizeof(endpoint));
    }
    ::close(fd);
    // The descriptor is closed by now, so a successful probe does not itself keep the port from
    // the next one.
    return result == 0;
}

// A socket of this process listening on 127.0.0.1 at a port the system
// picks; closed by the caller.
int listenOnLoopback(quint16 &port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed structure leaves the port at 0, which asks bind() for a free one; getsockname()
    // then overwrites the structure with the port really given.
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(endpoint);
    // The order matters: each call needs the one before it to have succeeded, and the short
    // circuit keeps a descriptor of -1 from reaching bind().
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&endpoint), sizeof(endpoint)) != 0 ||
        ::listen(fd, 1) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&endpoint), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // Written on success alone; after a return of -1 the caller's value is unchanged.
    port = ntohs(endpoint.sin_port);
    return fd;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name without the ending, which
// then runs once for each row and reads its columns with QFETCH.
class TestBrokerFixture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void retainedMessageOverTls();
    void refusedLogins_data();
    void refusedLogins();
    void accessRules_data();
    void accessRules();
    void hostNameIsChecked();
    void restartKeepsPortAndRetainedMessages();
    void credentialsFileOnlyForItsOwner();
    void listenersOfTheKernelTable();
    void aReservedPortIsNobodyElses();
    void theBrokerHandedOverListensItself();

private:
    // Held by pointer so that init() can build a new fixture each time; stop() and restart()
    // within a test work on the same object.
    std::unique_ptr<BrokerFixture> broker;
};

void TestBrokerFixture::init()
{
    SKIP_WITHOUT_BROKER();
    broker = std::make_unique<BrokerFixture>(
        QStringList{QStringLiteral("kyiv"), QStringLiteral("lviv")});
    QString error;
    // A failure here keeps the test function from running, so the tests can take a started broker
    // for granted.
    QVERIFY2(broker->start(error), qPrintable(error));
}

void TestBrokerFixture::cleanup()
{
    // Does nothing when init() ended before making a broker, since resetting an empty pointer has
    // no effect.
    broker.reset();
}

void TestBrokerFixture::retainedMessageOverTls()
{
    // The broker has to hand this back byte for byte; the test compares bytes and does not parse
    // the JSON.
    const QByteArray payload = R"({"version": 3, "rates": [{"currency": "USD", "buy": "41,25"}]})";
    QString error;
    QVERIFY2(broker->publish(BrokerFixture::HeadUser, QStringLiteral("rateboard/kyiv/rates"),
                             payload, &error),
             qPrintable(error + broker->log()));
    QCOMPARE(
        broker->retained(BrokerFixture::branchUser("kyiv"), QStringLiteral("rateboard/kyiv/rates")),
        payload);
    QVERIFY(broker->url().startsWith(QStringLiteral("mqtts://localhost:")));
    QVERIFY(broker->url().endsWith(QString::number(broker->port())));
}

// The column is a key that refusedLogins() branches on. A key it does not compare against, as
// "plain" is, ends in its last branch.
void TestBrokerFixture::refusedLogins_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("wrong password") << "wrong password";
    QTest::newRow("unknown user") << "unknown user";
    QTest::newRow("no login") << "no login";
    QTest::newRow("CA not trusted") << "system CAs";
    QTest::newRow("plain MQTT on the TLS port") << "plain";
}

// Starts from arguments that log the head office in and spoils one part of them, so that a refusal
// can be put down to that part.
void TestBrokerFixture::refusedLogins()
{
    QFETCH(QString, how);

    const QString head = QString::fromLatin1(BrokerFixture::HeadUser);
    QStringList login = broker->clientArguments(head);
    if (how == QLatin1String("wrong password")) {
        // An option's value is the element after it. The option must be in the list: indexOf()
        // would otherwise give -1 and the first argument would be overwritten.
        login[login.indexOf(QStringLiteral("-P")) + 1] = QStringLiteral("not-the-password");
    } else if (how == QLatin1String("unknown user")) {
        // The fixture was built for kyiv and lviv, so this user is not among its branches; the
        // password stays the head office's.
        login[login.indexOf(QStringLiteral("-u")) + 1] = QStringLiteral("branch-odesa");
    } else if (how == QLatin1String("no login")) {
        // Cuts everything from the user option to the end, so whatever the connection itself needs
        // has to stand before it.
        login = login.mid(0, login.indexOf(QStringLiteral("-u")));
    } else if (how == QLatin1String("system CAs")) {
        const qsizetype at = login.indexOf(QStringLiteral("--cafile"));
        // Option and value change together, because --capath takes a folder of certificates where
        // --cafile takes one file.
        login[at] = QStringLiteral("--capath");
        login[at + 1] = QStringLiteral("/etc/ssl/certs");
    } else {
        const qsizetype at = login.indexOf(QStringLiteral("--cafile"));
        // Removes the option and its value; a path left behind would become a stray argument.
        login.remove(at, 2);
    }

    QString error;
    // The head office may write this topic, as accessRules() shows, so the access rules would not
    // be what stops the message.
    QVERIFY(!BrokerFixture::publishWith(login, QStringLiteral("rateboard/lviv/rates"), "forged",
                                        &error));
    // Nothing of the refused client was kept.
    QCOMPARE(broker->retained(head, QStringLiteral("rateboard/lviv/rates")), QByteArray());
}

// A row expecting nothing covers a refused write or a refused read, and the other side is a user
// allowed its part, so the cause is clear. The exception is the topic outside the rateboard tree,
// where either refusal gives the same empty result.
void TestBrokerFixture::accessRules_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("delivered");

    const QString head = QString::fromLatin1(BrokerFixture::HeadUser);
    const QString kyiv = BrokerFixture::branchUser("kyiv");
    const QString lviv = BrokerFixture::branchUser("lviv");
    QTest::newRow("head office writes a branch's rates")
        << head << "rateboard/kyiv/rates" << kyiv << true;
    QTest::newRow("head office reads back what it published")
        << head << "rateboard/lviv/rates" << head << true;
    // The same publication as the row above, which the head office does get; only the reader
    // differs, so an empty result here comes from the read rule.
    QTest::newRow("branch cannot read another branch's rates")
        << head << "rateboard/lviv/rates" << kyiv << false;
    QTest::newRow("branch cannot write its rates")
        << kyiv << "rateboard/kyiv/rates" << head << false;
    QTest::newRow("branch writes its status") << kyiv << "rateboard/kyiv/status" << head << true;
    QTest::newRow("branch cannot write another branch's status")
        << kyiv << "rateboard/lviv/status" << head << false;
    QTest::newRow("branch cannot read another branch's status")
        << lviv << "rateboard/lviv/status" << kyiv << false;
    // The head office can read this topic, as the row of a branch writing its status shows, so an
    // empty result means the write was dropped.
    QTest::newRow("head office cannot write a status")
        << head << "rateboard/kyiv/status" << head << false;
    QTest::newRow("nobody writes outside the rateboard topics")
        << head << "elsewhere/kyiv/rates" << head << false;
}

void TestBrokerFixture::accessRules()
{
    QFETCH(QString, writer);
    QFETCH(QString, topic);
    QFETCH(QString, reader);
    QFETCH(bool, delivered);

    // Naming writer and topic in the payload keeps a message from another row from passing for
    // this one.
    const QByteArray payload = QStringLiteral("from %1 to %2").arg(writer, topic).toUtf8();
    // A publication the ACL refuses is still acknowledged to the client; the
    // broker only drops it.
    QString error;
    QVERIFY2(broker->publish(writer, topic, payload, &error), qPrintable(error));
    QCOMPARE(broker->retained(reader, topic), delivered ? payload : QByteArray());
}

// Runs a second broker beside the one from init(), with a certificate made for "localhost" alone.
// The first publication shows that login and topic are good, so the failure of the second can only
// come from the changed host.
void TestBrokerFixture::hostNameIsChecked()
{
    BrokerFixture named({QStringLiteral("kyiv")}, {QStringLiteral("localhost")});
    QString error;
    QVERIFY2(named.start(error), qPrintable(error));
    const QStringList login = named.clientArguments(BrokerFixture::branchUser("kyiv"));
    QVERIFY2(
        BrokerFixture::publishWith(login, QStringLiteral("rateboard/kyiv/status"), "ok", &error),
        qPrintable(error));

    // The same server by an address its certificate does not name.
    QStringList byAddress = login;
    byAddress[byAddress.indexOf(QStringLiteral("-h")) + 1] = named.address();
    QVERIFY(!BrokerFixture::publishWith(byAddress, QStringLiteral("rateboard/kyiv/status"), "ok",
                                        &error));
}

void TestBrokerFixture::restartKeepsPortAndRetainedMessages()
{
    const QString topic = QStringLiteral("rateboard/kyiv/rates");
    QString error;
    QVERIFY2(broker->publish(BrokerFixture::HeadUser, topic, "version 7", &error),
             qPrintable(error));
    // Taken before the stop, to compare with the port after the restart.
    const quint16 port = broker->port();

    broker->stop();
    QVERIFY(!broker->isRunning());
    // Must fail at the client, and its payload must not turn up later: the last check expects
    // "version 7".
    QVERIFY(!broker->publish(BrokerFixture::HeadUser, topic, "while down", &error));

    QVERIFY2(broker->restart(error), qPrintable(error));
    QCOMPARE(broker->port(), port);
    QCOMPARE(broker->retained(BrokerFixture::branchUser("kyiv"), topic), QByteArray("version 7"));
}

void TestBrokerFixture::credentialsFileOnlyForItsOwner()
{
    const QString user = BrokerFixture::branchUser("lviv");
    const QString file = QDir(broker->folder()).filePath(QStringLiteral("credentials"));
    QVERIFY(broker->writeCredentials(file, user));
    // Qt reports the owner's rights and, separately, the current user's. For mode 0600 read by its
    // owner all four bits are set; masking the two User bits leaves the two Owner bits. A right
    // for group or others would survive the mask and fail the comparison.
    QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);

    QFile credentials(file);
    QVERIFY(credentials.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(credentials.readAll()).trimmed();
    // The line is user:password, split at the first colon, so a password may contain colons but a
    // user name may not.
    const qsizetype colon = line.indexOf(u':');
    QCOMPARE(line.left(colon), user);
    // The password in the file is the one the broker takes.
    QStringList login = broker->clientArguments(user);
    login[login.indexOf(QStringLiteral("-P")) + 1] = line.mid(colon + 1);
    QString error;
    QVERIFY2(
        BrokerFixture::publishWith(login, QStringLiteral("rateboard/lviv/status"), "up", &error),
        qPrintable(error));
    QCOMPARE(broker->retained(BrokerFixture::HeadUser, QStringLiteral("rateboard/lviv/status")),
             QByteArray("up"));
}

void TestBrokerFixture::listenersOfTheKernelTable()
{
    // Lines of /proc/net/tcp: 127.0.0.1:38001 listening (inode 4242), a
    // connection from that port (not a listener), the same port listening
    // on every address, and 127.0.0.1:38002 listening.
    const QByteArray table =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n"
        "   0: 0100007F:9471 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0"
        "        0 4242 1 0000000000000000 100 0 0 10 0\n"
        "   1: 0100007F:9471 0100007F:D2F0 01 00000000:00000000 00:00000000 00000000     0"
        "        0 4343 1 0000000000000000 20 4 30 10 -1\n"
        "   2: 00000000:9471 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0"
        "        0 4444 1 0000000000000000 100 0 0 10 0\n"
        "   3: 0100007F:9472 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0"
        "        0 4545 1 0000000000000000 100 0 0 10 0\n";
    QCOMPARE(loopbackListeners(table, 38001), QList<quint64>{4242});
    QCOMPARE(loopbackListeners(table, 38002), QList<quint64>{4545});
    // A port without an entry and, below, an empty table both give an empty list.
    QCOMPARE(loopbackListeners(table, 38003), QList<quint64>());
    QCOMPARE(loopbackListeners(QByteArray(), 38001), QList<quint64>());
}

void TestBrokerFixture::aReservedPortIsNobodyElses()
{
    PortReservation reservation;
    QString error;
    QVERIFY2(reservation.reserve(error), qPrintable(error));
    const quint16 port = reservation.port();
    // Port 0 would let bind() choose any free port, and the probes below would say nothing about
    // the reservation.
    QVERIFY(port != 0);
    QVERIFY(!binds(AF_INET, "127.0.0.1", port));
    QVERIFY(!binds(AF_INET6, "::1", port));
    // The wildcard addresses include loopback, so a server listening on all interfaces has to be
    // turned away as well.
    QVERIFY(!binds(AF_INET, "0.0.0.0", port));
    QVERIFY(!binds(AF_INET6, "::", port));

    // A second reservation, while the first still holds its port, gets another.
    PortReservation second;
    QVERIFY2(second.reserve(error), qPrintable(error));
    QVERIFY(second.port() != port);
}

void TestBrokerFixture::theBrokerHandedOverListensItself()
{
    QVERIFY(listensOnLoopback(broker->processId(), broker->port()));
    // Reaching the port proves nothing: only the process holding the socket
    // is the broker.
    QVERIFY(!listensOnLoopback(QCoreApplication::applicationPid(), broker->port()));
    // The opposite case: a listener of this process must be found under its own process id and not
    // under the broker's, which shows that the lookup tells processes apart.
    quint16 minePort = 0;
    const int mine = listenOnLoopback(minePort);
    QVERIFY(mine >= 0);
    // Both answers are stored before the socket is closed, because a failing QVERIFY returns at
    // once and would leave it open.
    const bool mineFound = listensOnLoopback(QCoreApplication::applicationPid(), minePort);
    const bool mineTakenForTheBroker = listensOnLoopback(broker->processId(), minePort);
    ::close(mine);
    QVERIFY(mineFound);
    QVERIFY(!mineTakenForTheBroker);

    QString error;
    QVERIFY2(broker->restart(error), qPrintable(error));
    // Process id and port are asked for again, since a restarted broker is a different process.
    QVERIFY(listensOnLoopback(broker->processId(), broker->port()));
}

// Runs on a QCoreApplication, so no display is needed. The include below brings in moc's output,
// needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestBrokerFixture)
#include "tst_brokerfixture.moc"
