#include "office/MqttClient.h"
#include "tests/office/TestBroker.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString Branch = QStringLiteral("north");
const QString RatesTopic = QStringLiteral("rateboard/north/rates");
const QString StatusTopic = QStringLiteral("rateboard/north/status");
// Generous: a loaded machine shares two cores with other suites.
constexpr int WaitMs = 20000;

} // namespace

class TestMqttClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void receivesTheRetainedMessageOfItsSubscription();
    void publishesRetained();
    void publishesNothingWhileDown();
    void refusesABrokerWithAnotherHostName();
    void refusesABrokerSignedByAnotherCa();
    void refusesAWrongPassword();
    void refusesAnUnreadableCaFile();
    void comesBackAfterTheBrokerRestarts();
    void receivesOnlyWhatTheAclLetsThrough();

private:
    MqttEndpoint branchEndpoint() const;

    TestBroker broker;
};

void TestMqttClient::initTestCase()
{
    QVERIFY2(broker.prepare({Branch, QStringLiteral("south")}), qPrintable(broker.error));
}

void TestMqttClient::init()
{
    QVERIFY2(broker.start(), qPrintable(broker.error));
}

MqttEndpoint TestMqttClient::branchEndpoint() const
{
    MqttEndpoint endpoint;
    endpoint.host = QLatin1String(TestBroker::Host);
    endpoint.port = broker.brokerPort();
    endpoint.tls = true;
    endpoint.caFile = broker.caFile();
    endpoint.credentials = {Branch, TestBroker::passwordOf(Branch)};
    return endpoint;
}

void TestMqttClient::receivesTheRetainedMessageOfItsSubscription()
{
    const QByteArray payload = R"({"version": 3, "rates": []})";
    QVERIFY2(broker.publish(RatesTopic, payload), qPrintable(broker.error));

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
    QTRY_COMPARE_WITH_TIMEOUT(published.size(), 1, WaitMs);
    QCOMPARE(broker.retained(StatusTopic), status);
}

void TestMqttClient::publishesNothingWhileDown()
{
    broker.stop();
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
    QVERIFY2(broker.start(TestBroker::Certificate::OtherHost), qPrintable(broker.error));
    MqttClient client;
    client.setEndpoint(branchEndpoint());
    client.setSubscription(RatesTopic);
    QSignalSpy connected(&client, &MqttClient::connected);
    QSignalSpy disconnected(&client, &MqttClient::disconnected);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.size() >= 1, WaitMs);
    QCOMPARE(connected.size(), 0);
    QVERIFY(!client.isConnected());
    const QString reason = disconnected.at(0).at(0).toString();
    QVERIFY2(reason.contains(QStringLiteral("TLS")), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("verify failed")), qPrintable(reason));
}

void TestMqttClient::refusesABrokerSignedByAnotherCa()
{
    MqttClient client;
    MqttEndpoint endpoint = branchEndpoint();
    endpoint.caFile = broker.otherCaFile();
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

    broker.stop();
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.size() >= 1, WaitMs);
    QVERIFY(!client.isConnected());
    QVERIFY2(broker.start(), qPrintable(broker.error));
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, WaitMs);

    // Subscribed again on the new connection.
    QVERIFY2(broker.publish(RatesTopic, "after the restart"), qPrintable(broker.error));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, WaitMs);
    QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("after the restart"));
}

void TestMqttClient::receivesOnlyWhatTheAclLetsThrough()
{
    // The fixture's ACL is what the README gives a chain: one branch cannot
    // read another's rates even when it asks for them.
    QVERIFY2(broker.publish(QStringLiteral("rateboard/south/rates"), "south"),
             qPrintable(broker.error));
    QVERIFY2(broker.publish(RatesTopic, "north"), qPrintable(broker.error));
    MqttClient client;
    client.setEndpoint(branchEndpoint());
    client.setSubscription(QStringLiteral("rateboard/+/rates"));
    QSignalSpy received(&client, &MqttClient::messageReceived);
    QString problem;
    QVERIFY2(client.start(problem), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, WaitMs);
    QCOMPARE(received.at(0).at(1).toByteArray(), QByteArray("north"));
    // A later message to the other branch does not come through either.
    QVERIFY2(broker.publish(QStringLiteral("rateboard/south/rates"), "south again"),
             qPrintable(broker.error));
    QVERIFY2(broker.publish(RatesTopic, "north again"), qPrintable(broker.error));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, WaitMs);
    QCOMPARE(received.at(1).at(1).toByteArray(), QByteArray("north again"));
}

QTEST_GUILESS_MAIN(TestMqttClient)
#include "tst_mqttclient.moc"
