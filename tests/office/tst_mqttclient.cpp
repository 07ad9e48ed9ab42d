/*
 * Drives MqttClient against local brokers and watches it through its signals: retained messages,
 * publishing, refusals, reconnecting, message size and name lookup. A test takes an endpoint from
 * branchEndpoint(), changes what is meant to go wrong, sets up the client and attaches its signal
 * spies before start(), so that no early signal is missed. An unreadable CA file makes start()
 * return false, while trouble with the broker comes later through disconnected(), after which the
 * client tries again. The waits run the event loop, which the connection needs to make progress.
 */
#include "office/MqttClient.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/Waiting.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString Branch = QStringLiteral("north");
const QString RatesTopic = QStringLiteral("rateboard/north/rates");
const QString StatusTopic = QStringLiteral("rateboard/north/status");
constexpr int WaitMs = LoadedMachineWaitMs;

} // namespace

class TestMqttClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void receivesTheRetainedMessageOfItsSubscription();
    void publishesRetained();
    void publishesNothingWhileDown();
    void refusesABrokerWithAnotherHostName();
    void refusesABrokerSignedByAnotherCa();
    void refusesAWrongPassword();
    void refusesAnUnreadableCaFile();
    void comesBackAfterTheBrokerRestarts();
    void receivesOnlyWhatTheAclLetsThrough();
    void aHugeMessageNeverReachesIt_data();
    void aHugeMessageNeverReachesIt();
    void aLookupThatNeverAnswersHoldsNothing();
    void checksTheCertificateAgainstTheNameNotTheAddress_data();
    void checksTheCertificateAgainstTheNameNotTheAddress();

private:
    MqttEndpoint branchEndpoint() const { return branchEndpoint(*broker); }
    // For tests that start a second broker. Address, port, CA file and password all come from the
    // broker given, so whatever a test does not change afterwards matches that broker.
    static MqttEndpoint branchEndpoint(const BrokerFixture &broker);

    std::unique_ptr<BrokerFixture> broker;
};

void TestMqttClient::initTestCase()
{
    SKIP_WITHOUT_BROKER();
}

void TestMqttClient::init()
{
    // A broker of its own for every test, so that no retained message of one
    // reaches the next.
    broker = std::make_unique<BrokerFixture>(QStringList{Branch, QStringLiteral("south")});
    QString error;
    QVERIFY2(broker->start(error), qPrintable(error));
}

void TestMqttClient::cleanup()
{
    broker.reset();
}

MqttEndpoint TestMqttClient::branchEndpoint(const BrokerFixture &broker)
{
    // By address: the certificate has to name it as such.
    MqttEndpoint endpoint;
    endpoint.host = broker.address();
    endpoint.port = broker.port();
    endpoint.tls = true;
    endpoint.caFile = broker.caFile();
    const QString user = BrokerFixture::branchUser(Branch);
    // Signs in as the branch, not as the head office, so the branch's rights on the broker apply
    // to the client.
    endpoint.credentials = {user, broker.password(user)};
    return endpoint;
}

void TestMqttClient::receivesTheRetainedMessageOfItsSubscription()
{
    const QByteArray payload = R"({"version": 3, "rates": []})";
    // Published before the client exists, so the one message it gets can only be the retained one.
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, payload));

    MqttClient client;
    client.setEndpoint(branchEndpoint());
    client.setSubscription(RatesTopic);
    QSignalSpy connected(&client, &MqttClient::connected);
    QSignalSpy received(&client, &MqttClient::messageReceived);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, WaitMs);
    QCOMPARE(connected.size(), 1);
    QVERIFY(client.isConnected());
    QCOMPARE(received.at(0).at(0).toString(), RatesTopic);
    QCOMPARE(received.at(0).at(1).toByteArray(), payload);
}

void TestMqttClient::publishesRetained()
{
    MqttClient client;
    client.setEndpoint(branchEndpoint());
    QSignalSpy connected(&client, &MqttClient::connected);
    QSignalSpy published(&client, &MqttClient::published);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, WaitMs);

    const QByteArray status = R"({"version": 3, "boards": [{"name": "Hall"}]})";
    QVERIFY(client.publish(StatusTopic, status));
    // Reading back waits for published(): a true from publish() is not taken as proof that the
    // broker has the message.
    QTRY_COMPARE_WITH_TIMEOUT(published.size(), 1, WaitMs);
    QCOMPARE(broker->retained(BrokerFixture::HeadUser, StatusTopic), status);
}

void TestMqttClient::publishesNothingWhileDown()
{
    // With the broker down start() still succeeds: that nothing answers shows up only in
    // disconnected(). Two of those signals prove that the client went on to a second attempt, and
    // the short retry delays keep the wait for it small.
    broker->stop();
    MqttClient client;
    client.setEndpoint(branchEndpoint());
    client.setRetryDelays(50, 100);
    QSignalSpy disconnected(&client, &MqttClient::disconnected);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.size() >= 2, WaitMs);
    QVERIFY(!client.isConnected());
    QVERIFY(!client.publish(StatusTopic, "{}"));
    QVERIFY2(disconnected.at(0).at(0).toString().contains(QStringLiteral("refused")),
             qPrintable(disconnected.at(0).at(0).toString()));
}

void TestMqttClient::refusesABrokerWithAnotherHostName()
{
    // Signed by the authority the client trusts, for a name other than the
    // address the client asks for.
    BrokerFixture elsewhere({Branch}, {QStringLiteral("elsewhere.example")});
    QString error;
    QVERIFY2(elsewhere.start(error), qPrintable(error));
    MqttClient client;
    client.setEndpoint(branchEndpoint(elsewhere));
    client.setSubscription(RatesTopic);
    QSignalSpy connected(&client, &MqttClient::connected);
    QSignalSpy disconnected(&client, &MqttClient::disconnected);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.size() >= 1, WaitMs);
    // connected() must not come even for a moment: a failed TLS handshake ends the connection
    // before the MQTT sign-in, so the password is not sent.
    QCOMPARE(connected.size(), 0);
    QVERIFY(!client.isConnected());
    const QString reason = disconnected.at(0).at(0).toString();
    QVERIFY2(reason.contains(QStringLiteral("TLS")), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("verify failed")), qPrintable(reason));
}

void TestMqttClient::refusesABrokerSignedByAnotherCa()
{
    BrokerFixture foreign({Branch});
    QString error;
    // prepare() is enough, as only the CA file of this fixture is used. The client still connects
    // to the broker from init(), whose address is right, so the signature is what fails.
    QVERIFY2(foreign.prepare(error), qPrintable(error));
    MqttClient client;
    MqttEndpoint endpoint = branchEndpoint();
    endpoint.caFile = foreign.caFile();
    client.setEndpoint(endpoint);
    QSignalSpy connected(&client, &MqttClient::connected);
    QSignalSpy disconnected(&client, &MqttClient::disconnected);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.size() >= 1, WaitMs);
    QCOMPARE(connected.size(), 0);
    const QString reason = disconnected.at(0).at(0).toString();
    QVERIFY2(reason.contains(QStringLiteral("verify failed")), qPrintable(reason));
}

void TestMqttClient::refusesAWrongPassword()
{
    MqttClient client;
    MqttEndpoint endpoint = branchEndpoint();
    endpoint.credentials.password = QStringLiteral("wrong-secret");
    client.setEndpoint(endpoint);
    client.setRetryDelays(50, 100);
    QSignalSpy connected(&client, &MqttClient::connected);
    QSignalSpy disconnected(&client, &MqttClient::disconnected);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    // Refused again on the retry: the client keeps trying, and never gets in.
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.size() >= 2, WaitMs);
    QCOMPARE(connected.size(), 0);
    const QString reason = disconnected.at(0).at(0).toString();
    // Either wording will do for the reason. The check after it keeps the password itself out of a
    // text that may be shown or logged.
    QVERIFY2(reason.contains(QStringLiteral("not authorised"), Qt::CaseInsensitive) ||
                 reason.contains(QStringLiteral("password"), Qt::CaseInsensitive),
             qPrintable(reason));
    QVERIFY2(!reason.contains(QStringLiteral("wrong-secret")), qPrintable(reason));
}

void TestMqttClient::refusesAnUnreadableCaFile()
{
    MqttClient client;
    MqttEndpoint endpoint = branchEndpoint();
    endpoint.caFile = QStringLiteral("missing-ca.pem");
    client.setEndpoint(endpoint);
    QString problem;
    // The failure comes back from start() itself, not through disconnected() as for a broker that
    // refuses, and the text names the file so that the setting can be found.
    QVERIFY(!client.start(problem));
    QVERIFY2(problem.contains(QStringLiteral("missing-ca.pem")), qPrintable(problem));
}

void TestMqttClient::comesBackAfterTheBrokerRestarts()
{
    MqttClient client;
    client.setEndpoint(branchEndpoint());
    client.setSubscription(RatesTopic);
    client.setRetryDelays(100, 400);
    QSignalSpy connected(&client, &MqttClient::connected);
    QSignalSpy disconnected(&client, &MqttClient::disconnected);
    QSignalSpy received(&client, &MqttClient::messageReceived);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, WaitMs);

    broker->stop();
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.size() >= 1, WaitMs);
    QVERIFY(!client.isConnected());
    // The client is told nothing new: endpoint, subscription and retry delays are those set before
    // start(), so the broker has to come back on the same port. The count of 2 below is the first
    // connection plus the one the client makes by itself after the restart.
    QVERIFY2(broker->start(problem), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, WaitMs);

    // Subscribed again on the new connection.
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, "after the restart"));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, WaitMs);
    QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("after the restart"));
}

void TestMqttClient::receivesOnlyWhatTheAclLetsThrough()
{
    // The fixture's ACL is what the README gives a chain: one branch cannot
    // read another's rates even when it asks for them.
    QVERIFY(
        broker->publish(BrokerFixture::HeadUser, QStringLiteral("rateboard/south/rates"), "south"));
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, "north"));
    MqttClient client;
    client.setEndpoint(branchEndpoint());
    // The + stands for exactly one level, so the filter covers both rateboard/north/rates and
    // rateboard/south/rates, and it is left to the broker to keep south's from the client.
    client.setSubscription(QStringLiteral("rateboard/+/rates"));
    QSignalSpy received(&client, &MqttClient::messageReceived);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, WaitMs);
    QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("north"));
    // A later message to the other branch does not come through either.
    QVERIFY(broker->publish(BrokerFixture::HeadUser, QStringLiteral("rateboard/south/rates"),
                            "south again"));
    // The order makes the check: if "south again" got through, it would be expected before "north
    // again" and would be the message at index 1.
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, "north again"));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, WaitMs);
    QCOMPARE(received.at(1).at(1).toByteArray(), QByteArray("north again"));
}

// Payload sizes on both sides of the client's limit: 64 * 1024 = 65536 bytes must arrive, 69 *
// 1024 = 70656 must not. Moving the limit past either size breaks a row.
void TestMqttClient::aHugeMessageNeverReachesIt_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("arrives");

    // The largest office message still comes, to be judged by its reader.
    QTest::newRow("64 KiB") << 64 * 1024 << true;
    QTest::newRow("69 KiB") << 69 * 1024 << false;
    QTest::newRow("1 MiB") << 1024 * 1024 << false;
}

// A branch may write its own status at any size the broker takes; what the
// client asked for on connecting keeps the broker from sending it, so that
// the message never has to be held here whole.
void TestMqttClient::aHugeMessageNeverReachesIt()
{
    QFETCH(int, bytes);
    QFETCH(bool, arrives);
    const QByteArray huge(bytes, 'x');
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, huge));

    MqttClient client;
    client.setEndpoint(branchEndpoint());
    client.setSubscription(RatesTopic);
    QSignalSpy subscribed(&client, &MqttClient::subscribed);
    QSignalSpy received(&client, &MqttClient::messageReceived);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    // The small message must not be published earlier: it replaces the large one as the topic's
    // retained message, and the large one would then be missing whatever its size.
    QTRY_COMPARE_WITH_TIMEOUT(subscribed.size(), 1, WaitMs);
    // The retained message goes out before anything published after the
    // subscription; once the small one is in, the large one had its chance.
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, "small"));
    QTRY_VERIFY_WITH_TIMEOUT(
        !received.isEmpty() && received.last().at(1).toByteArray() == QByteArray("small"), WaitMs);
    // The small message comes in each case. At 65536 bytes the large one precedes it, which makes
    // 2; at 70656 and 1048576 bytes the small one is alone. A message held back by the broker must
    // not cost the connection either.
    QCOMPARE(received.size(), arrives ? 2 : 1);
    if (arrives)
        QCOMPARE(received.first().at(1).toByteArray().size(), bytes);
    QVERIFY(client.isConnected());
}

void TestMqttClient::aLookupThatNeverAnswersHoldsNothing()
{
    // As with a name server that swallows every query.
    MqttClient client;
    MqttEndpoint endpoint = branchEndpoint();
    endpoint.host = QStringLiteral("broker.example");
    client.setEndpoint(endpoint);
    QStringList asked;
    HostAnswer lateAnswer;
    // Keeps the answer instead of calling it, so the lookup stays open until the test ends it by
    // hand. It is moved out because the parameter is gone once the resolver returns.
    client.setResolver([&](const QString &host, HostAnswer answer) {
        asked << host;
        lateAnswer = std::move(answer);
    });
    QSignalSpy connected(&client, &MqttClient::connected);
    QSignalSpy disconnected(&client, &MqttClient::disconnected);

    // The event loop's heartbeat: the longest pause between two beats is the
    // longest time anything held the loop.
    QElapsedTimer sinceBeat;
    qint64 longestHoldMs = 0;
    int beats = 0;
    QTimer heartbeat;
    heartbeat.setInterval(5);
    connect(&heartbeat, &QTimer::timeout, this, [&] {
        // restart() returns the time since the last beat and begins the next measurement in one
        // step. If a lookup blocked the loop for 300 ms, the next beat would record at least about
        // that much.
        longestHoldMs = qMax(longestHoldMs, sinceBeat.restart());
        ++beats;
    });
    sinceBeat.start();
    heartbeat.start();
    QString problem;
    QElapsedTimer starting;
    starting.start();
    QVERIFY2(client.start(problem), qPrintable(problem));
    const qint64 startMs = starting.elapsed();
    // A second's worth of beats on an idle machine: the loop runs on while
    // the lookup hangs.
    QVERIFY2(waitUntil([&beats] { return beats >= 200; }), qPrintable(QString::number(beats)));
    // One question in all this time: an open lookup is not repeated, and it counts neither as a
    // connection nor as a failure.
    QCOMPARE(asked, QStringList{QStringLiteral("broker.example")});
    QCOMPARE(connected.size(), 0);
    QCOMPARE(disconnected.size(), 0);

    QElapsedTimer stopping;
    stopping.start();
    client.stop();
    const qint64 stopMs = stopping.elapsed();
    qInfo("lookup that never answers: start() took %lld ms, the event loop was held at most "
          "%lld ms (%d beats of 5 ms), stop() took %lld ms",
          startMs, longestHoldMs, beats, stopMs);

    // The answer coming after the stop is nobody's business any more.
    lateAnswer({broker->address()}, QString());
    QVERIFY(settle());
    QCOMPARE(connected.size(), 0);
    QCOMPARE(disconnected.size(), 0);
    QVERIFY(!client.isConnected());
}

void TestMqttClient::checksTheCertificateAgainstTheNameNotTheAddress_data()
{
    QTest::addColumn<QStringList>("certificateNames");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("accepted");

    // Reached at 127.0.0.1 in every case; only the name in the URL counts.
    QTest::newRow("named by its host name")
        << QStringList{QStringLiteral("broker.example")} << "broker.example" << true;
    // The certificate names the very address that is reached and still has to be refused, because
    // the host asked for is elsewhere.example. A client that compared the certificate with the
    // resolved address would accept it.
    QTest::newRow("address named, host name not")
        << QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}
        << "elsewhere.example" << false;
    QTest::newRow("another name") << QStringList{QStringLiteral("broker.example")}
                                  << "evil.example" << false;
}

// Separates the name from the address: the resolver answers at once, within its own call, with the
// fixture's address for whatever name is asked. The same broker is reached under a right or a
// wrong name, and the certificate check decides.
void TestMqttClient::checksTheCertificateAgainstTheNameNotTheAddress()
{
    QFETCH(QStringList, certificateNames);
    QFETCH(QString, host);
    QFETCH(bool, accepted);

    BrokerFixture named({Branch}, certificateNames);
    QString error;
    QVERIFY2(named.start(error), qPrintable(error));
    MqttClient client;
    MqttEndpoint endpoint = branchEndpoint(named);
    endpoint.host = host;
    client.setEndpoint(endpoint);
    QStringList asked;
    const QString address = named.address();
    client.setResolver([&](const QString &name, HostAnswer answer) {
        asked << name;
        answer({address}, QString());
    });
    QSignalSpy connected(&client, &MqttClient::connected);
    QSignalSpy disconnected(&client, &MqttClient::disconnected);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    // Waits for the first outcome of either kind, so a wrong one shows at once in the counts below
    // and not as a timeout.
    QTRY_VERIFY_WITH_TIMEOUT(connected.size() + disconnected.size() >= 1, WaitMs);
    // Only the first question is compared, since a refused client tries again and may ask once
    // more. value(0) gives an empty string if nothing was asked, which fails the comparison
    // instead of stopping the program.
    QCOMPARE(asked.value(0), host);
    QCOMPARE(connected.size(), accepted ? 1 : 0);
    if (!accepted) {
        const QString reason = disconnected.at(0).at(0).toString();
        QVERIFY2(reason.contains(QStringLiteral("verify failed")), qPrintable(reason));
    }
}

QTEST_GUILESS_MAIN(TestMqttClient)
#include "tst_mqttclient.moc"
