#include "office/BranchWatch.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/Waiting.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

const QString Kyiv = QStringLiteral("kyiv");
const QString Lviv = QStringLiteral("lviv");
const QString Odesa = QStringLiteral("odesa");
// Listed, but the broker holds nothing about it.
const QString Rivne = QStringLiteral("rivne");
constexpr int WaitMs = LoadedMachineWaitMs;

QByteArray rates(int version)
{
    return QStringLiteral(R"({"version": %1, "time": "2026-12-15T08:55:00.000+02:00", )"
                          R"("rates": [{"currency": "USD", "buy": "41,25", "sell": "41,80"}]})")
        .arg(version)
        .toUtf8();
}

QByteArray status(int version, bool windowOk)
{
    return QStringLiteral(R"({"version": %1, "time": "2026-12-15T08:55:03.250+02:00", "boards": [)"
                          R"({"name": "Hall", "address": 1, "ok": true}, )"
                          R"({"name": "Window", "address": 3, "ok": %2}]})")
        .arg(version)
        .arg(windowOk ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

QStringList branchesOf(const QList<BranchReport> &reports)
{
    QStringList names;
    for (const BranchReport &report : reports)
        names.append(report.branch);
    return names;
}

} // namespace

class TestBranchWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void reportsWhatTheBrokerHoldsInListOrder();
    void statusAndPresenceArriveAsPublished();
    void aClearedMessageEmptiesItsPart();
    void whatTheBrokerHeldIsOneBatchBeforeTheLink();
    void laterMessagesComeInBatches();
    void theBrokerGoingAwayIsSaidOnce();
    void refusalsAreSaidOnce_data();
    void refusalsAreSaidOnce();
    void anUnreadableCaFileStopsTheStart();
    void theLinkIsUpOnlyWithEverySubscription();

private:
    MqttEndpoint headEndpoint() const;
    // Waits until the watch's client has tried the broker again `times`
    // times after its first failure.
    static void waitForRetries(BranchWatch &watch, int times);

    std::unique_ptr<BrokerFixture> broker;
};

void TestBranchWatch::initTestCase()
{
    SKIP_WITHOUT_BROKER();
}

void TestBranchWatch::init()
{
    // A broker of its own for every test, so that no retained message of one
    // reaches the next.
    broker = std::make_unique<BrokerFixture>(QStringList{Kyiv, Lviv, Odesa});
    QString error;
    QVERIFY2(broker->start(error), qPrintable(error));
}

void TestBranchWatch::cleanup()
{
    broker.reset();
}

MqttEndpoint TestBranchWatch::headEndpoint() const
{
    MqttEndpoint endpoint;
    endpoint.host = broker->host();
    endpoint.port = broker->port();
    endpoint.tls = true;
    endpoint.caFile = broker->caFile();
    const QString user = QString::fromLatin1(BrokerFixture::HeadUser);
    endpoint.credentials = {user, broker->password(user)};
    return endpoint;
}

void TestBranchWatch::waitForRetries(BranchWatch &watch, int times)
{
    // One connection carries all three kinds of topic.
    const QList<MqttClient *> clients = watch.findChildren<MqttClient *>();
    QCOMPARE(clients.size(), 1);
    std::vector<std::unique_ptr<QSignalSpy>> failures;
    for (MqttClient *client : clients)
        failures.push_back(std::make_unique<QSignalSpy>(client, &MqttClient::disconnected));
    for (const auto &spy : failures)
        QTRY_VERIFY_WITH_TIMEOUT(spy->size() >= times, WaitMs);
}

void TestBranchWatch::reportsWhatTheBrokerHoldsInListOrder()
{
    const QString head = QString::fromLatin1(BrokerFixture::HeadUser);
    QVERIFY(broker->publish(head, QStringLiteral("rateboard/kyiv/rates"), rates(7)));
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/status"), status(7, false)));
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/online"), "true"));
    QVERIFY(broker->publish(head, QStringLiteral("rateboard/lviv/rates"), rates(3)));
    // Not on the list: the watch keeps out of it.
    QVERIFY(broker->publish(head, QStringLiteral("rateboard/odesa/rates"), rates(9)));
    QVERIFY(broker->publish(BrokerFixture::branchUser(Odesa),
                            QStringLiteral("rateboard/odesa/online"), "true"));

    BranchWatch watch(headEndpoint(), {Rivne, Lviv, Kyiv});
    QSignalSpy links(&watch, &BranchWatch::linkChanged);
    QSignalSpy changes(&watch, &BranchWatch::branchChanged);
    QString problem;
    QVERIFY2(watch.start(problem), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(links.size(), 1, WaitMs);
    QCOMPARE(links.at(0).at(0).toBool(), true);
    QVERIFY(watch.isConnected());
    QTRY_VERIFY_WITH_TIMEOUT(watch.report(Kyiv).hasOnline && watch.report(Lviv).hasRates, WaitMs);
    QVERIFY(watch.report(Kyiv).hasStatus);

    const QList<BranchReport> reports = watch.reports();
    QCOMPARE(branchesOf(reports), QStringList({Rivne, Lviv, Kyiv}));
    const BranchReport &rivne = reports.at(0);
    QVERIFY(!rivne.hasRates && !rivne.hasStatus && !rivne.hasOnline);
    QVERIFY(!rivne.heardAt.isValid());
    const BranchReport &lviv = reports.at(1);
    QCOMPARE(lviv.publishedVersion, 3);
    QVERIFY(!lviv.hasStatus);
    QVERIFY(lviv.heardAt.isValid());
    const BranchReport &kyiv = reports.at(2);
    QCOMPARE(kyiv.publishedVersion, 7);
    QCOMPARE(kyiv.appliedVersion, 7);
    QCOMPARE(kyiv.boards.size(), 2);
    QVERIFY(!kyiv.boards.at(1).ok);
    QVERIFY(kyiv.online);
    QVERIFY(!kyiv.upToDate());
    QVERIFY(kyiv.heardAt.isValid());
    QVERIFY(kyiv.heardAt <= QDateTime::currentDateTime());

    QCOMPARE(watch.report(Odesa).branch, QString());
    for (const QList<QVariant> &change : std::as_const(changes))
        QVERIFY2(change.at(0).toString() != Odesa, "a branch off the list was reported");
    QCOMPARE(links.size(), 1);
}

void TestBranchWatch::statusAndPresenceArriveAsPublished()
{
    QVERIFY(broker->publish(QString::fromLatin1(BrokerFixture::HeadUser),
                            QStringLiteral("rateboard/kyiv/rates"), rates(4)));
    BranchWatch watch(headEndpoint(), {Kyiv, Lviv});
    QSignalSpy links(&watch, &BranchWatch::linkChanged);
    QString problem;
    QVERIFY2(watch.start(problem), qPrintable(problem));
    QTRY_VERIFY_WITH_TIMEOUT(watch.isConnected() && watch.report(Kyiv).hasRates, WaitMs);
    QVERIFY(!watch.report(Kyiv).hasStatus);

    QSignalSpy changes(&watch, &BranchWatch::branchChanged);
    // What a branch's follower sends once its boards took a version.
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/status"), status(4, true)));
    QTRY_VERIFY_WITH_TIMEOUT(watch.report(Kyiv).hasStatus, WaitMs);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), Kyiv);
    QCOMPARE(watch.report(Kyiv).appliedVersion, 4);
    QVERIFY(watch.report(Kyiv).upToDate());
    const QDateTime firstHeard = watch.report(Kyiv).heardAt;

    // The follower connects, then goes away (the broker sends its will).
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/online"), "true"));
    QTRY_VERIFY_WITH_TIMEOUT(watch.report(Kyiv).online, WaitMs);
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/online"), "false"));
    QTRY_VERIFY_WITH_TIMEOUT(!watch.report(Kyiv).online, WaitMs);
    const BranchReport kyiv = watch.report(Kyiv);
    QVERIFY(kyiv.hasOnline && kyiv.onlineReadable);
    QVERIFY(kyiv.heardAt >= firstHeard);
    QCOMPARE(changes.size(), 3);

    // A branch off the list changes nothing, and nothing is said about it.
    QVERIFY(broker->publish(BrokerFixture::branchUser(Odesa),
                            QStringLiteral("rateboard/odesa/online"), "true"));
    QVERIFY(broker->publish(BrokerFixture::branchUser(Lviv),
                            QStringLiteral("rateboard/lviv/online"), "true"));
    QTRY_VERIFY_WITH_TIMEOUT(watch.report(Lviv).online, WaitMs);
    QCOMPARE(changes.size(), 4);
    QCOMPARE(changes.at(3).at(0).toString(), Lviv);
    QCOMPARE(branchesOf(watch.reports()), QStringList({Kyiv, Lviv}));
    QCOMPARE(links.size(), 1);
}

void TestBranchWatch::aClearedMessageEmptiesItsPart()
{
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/status"), status(4, true)));
    BranchWatch watch(headEndpoint(), {Kyiv});
    QString problem;
    QVERIFY2(watch.start(problem), qPrintable(problem));
    QTRY_VERIFY_WITH_TIMEOUT(watch.report(Kyiv).hasStatus, WaitMs);

    // As a branch's count is started over: its retained message is removed
    // (a retained message of no bytes).
    QProcess clear;
    clear.start(BrokerFixture::findProgram(QStringLiteral("mosquitto_pub")),
                broker->clientArguments(BrokerFixture::branchUser(Kyiv)) +
                    QStringList{"-q", "1", "-r", "-n", "-t", "rateboard/kyiv/status"});
    QVERIFY(clear.waitForFinished(WaitMs));
    QCOMPARE(clear.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!watch.report(Kyiv).hasStatus, WaitMs);
    QCOMPARE(watch.report(Kyiv).appliedVersion, -1);
    QVERIFY(watch.report(Kyiv).boards.isEmpty());
    QVERIFY(watch.report(Kyiv).statusProblem.isEmpty());
}

// Everything retained is told as one batch, whole, before the link is said
// to be up: a window redraws its thousand rows once and says "connected" over
// a complete table.
void TestBranchWatch::whatTheBrokerHeldIsOneBatchBeforeTheLink()
{
    const QString head = QString::fromLatin1(BrokerFixture::HeadUser);
    QVERIFY(broker->publish(head, QStringLiteral("rateboard/kyiv/rates"), rates(7)));
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/status"), status(7, true)));
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/online"), "true"));
    QVERIFY(broker->publish(head, QStringLiteral("rateboard/lviv/rates"), rates(3)));
    QVERIFY(broker->publish(head, QStringLiteral("rateboard/odesa/rates"), rates(9)));

    BranchWatch watch(headEndpoint(), {Rivne, Lviv, Kyiv});
    watch.setRetryDelays(50, 100);
    QStringList events;
    connect(&watch, &BranchWatch::branchesChanged, this, [&](const QStringList &branches) {
        QStringList sorted = branches;
        sorted.sort();
        events << QStringLiteral("batch ") + sorted.join(u' ');
        // The reports are complete when the batch is told.
        QCOMPARE(watch.report(Kyiv).appliedVersion, 7);
        QVERIFY(watch.report(Kyiv).online);
        QCOMPARE(watch.report(Lviv).publishedVersion, 3);
    });
    connect(&watch, &BranchWatch::linkChanged, this, [&](bool up, const QString &) {
        events << (up ? QStringLiteral("up") : QStringLiteral("down"));
    });
    QSignalSpy messages(&watch, &BranchWatch::branchChanged);
    QString problem;
    QVERIFY2(watch.start(problem), qPrintable(problem));
    QTRY_VERIFY_WITH_TIMEOUT(events.contains(QStringLiteral("up")), WaitMs);
    QCOMPARE(events, QStringList({"batch kyiv lviv", "up"}));
    // One per message of a listed branch.
    QCOMPARE(messages.size(), 4);

    // Again after the broker was away: one batch with all of it, then up.
    events.clear();
    QVERIFY2(broker->restart(problem), qPrintable(problem));
    QTRY_VERIFY_WITH_TIMEOUT(events.contains(QStringLiteral("up")), WaitMs);
    QCOMPARE(events, QStringList({"down", "batch kyiv lviv", "up"}));
}

// A message published later is told in a batch of its own, of its branch
// only, and each batch names a branch once however many of its messages it
// holds.
void TestBranchWatch::laterMessagesComeInBatches()
{
    BranchWatch watch(headEndpoint(), {Kyiv, Lviv});
    QSignalSpy links(&watch, &BranchWatch::linkChanged);
    QSignalSpy batches(&watch, &BranchWatch::branchesChanged);
    QString problem;
    QVERIFY2(watch.start(problem), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(links.size(), 1, WaitMs);
    QCOMPARE(batches.size(), 0);

    QVERIFY(broker->publish(BrokerFixture::branchUser(Lviv),
                            QStringLiteral("rateboard/lviv/status"), status(2, true)));
    QTRY_COMPARE_WITH_TIMEOUT(batches.size(), 1, WaitMs);
    QCOMPARE(batches.at(0).at(0).toStringList(), QStringList{Lviv});
    QCOMPARE(watch.report(Lviv).appliedVersion, 2);

    // Three messages about one branch: however they are read, no batch
    // names it twice, and the last one's word stands.
    for (const int version : {3, 4, 5})
        QVERIFY(broker->publish(BrokerFixture::branchUser(Lviv),
                                QStringLiteral("rateboard/lviv/status"), status(version, true)));
    QTRY_COMPARE_WITH_TIMEOUT(watch.report(Lviv).appliedVersion, 5, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(batches.size() >= 2, WaitMs);
    for (const QList<QVariant> &batch : std::as_const(batches))
        QCOMPARE(batch.at(0).toStringList(), QStringList{Lviv});
}

void TestBranchWatch::theBrokerGoingAwayIsSaidOnce()
{
    BranchWatch watch(headEndpoint(), {Kyiv});
    watch.setRetryDelays(50, 100);
    QSignalSpy links(&watch, &BranchWatch::linkChanged);
    QString problem;
    QVERIFY2(watch.start(problem), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(links.size(), 1, WaitMs);

    broker->stop();
    QTRY_COMPARE_WITH_TIMEOUT(links.size(), 2, WaitMs);
    QCOMPARE(links.at(1).at(0).toBool(), false);
    QVERIFY(!links.at(1).at(1).toString().isEmpty());
    QVERIFY(!watch.isConnected());
    // The client tries again and again while the broker stays away.
    waitForRetries(watch, 3);
    QCOMPARE(links.size(), 2);

    QVERIFY2(broker->start(problem), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(links.size(), 3, WaitMs);
    QCOMPARE(links.at(2).at(0).toBool(), true);
    QVERIFY(watch.isConnected());

    // Subscribed again: what is published now still arrives.
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/status"), status(2, true)));
    QTRY_COMPARE_WITH_TIMEOUT(watch.report(Kyiv).appliedVersion, 2, WaitMs);
}

void TestBranchWatch::refusalsAreSaidOnce_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("reason");

    QTest::newRow("a wrong password") << "password"
                                      << "not authori";
    QTest::newRow("a certificate of another authority") << "ca"
                                                        << "verify failed";
    QTest::newRow("no broker on the port") << "port"
                                           << "";
}

void TestBranchWatch::refusalsAreSaidOnce()
{
    QFETCH(QString, refusal);
    QFETCH(QString, reason);

    BrokerFixture foreign({Kyiv});
    MqttEndpoint endpoint = headEndpoint();
    if (refusal == QLatin1String("password")) {
        endpoint.credentials.password = QStringLiteral("wrong-secret");
    } else if (refusal == QLatin1String("ca")) {
        QString error;
        QVERIFY2(foreign.prepare(error), qPrintable(error));
        endpoint.caFile = foreign.caFile();
    } else {
        broker->stop();
    }
    BranchWatch watch(endpoint, {Kyiv});
    watch.setRetryDelays(50, 100);
    QSignalSpy links(&watch, &BranchWatch::linkChanged);
    QString problem;
    QVERIFY2(watch.start(problem), qPrintable(problem));
    waitForRetries(watch, 3);

    QCOMPARE(links.size(), 1);
    QCOMPARE(links.at(0).at(0).toBool(), false);
    const QString said = links.at(0).at(1).toString();
    QVERIFY(!said.isEmpty());
    QVERIFY2(said.contains(reason, Qt::CaseInsensitive), qPrintable(said));
    QVERIFY2(!said.contains(QStringLiteral("wrong-secret")), qPrintable(said));
    QVERIFY(!watch.isConnected());
}

void TestBranchWatch::anUnreadableCaFileStopsTheStart()
{
    MqttEndpoint endpoint = headEndpoint();
    endpoint.caFile = QStringLiteral("missing-ca.pem");
    BranchWatch watch(endpoint, {Kyiv});
    QSignalSpy links(&watch, &BranchWatch::linkChanged);
    QString problem;
    QVERIFY(!watch.start(problem));
    QVERIFY2(problem.contains(QStringLiteral("missing-ca.pem")), qPrintable(problem));
    QCOMPARE(links.size(), 0);
}

// What the broker holds comes only once all three clients have their
// subscriptions: a link said to be up before would have the window show
// branches as silent that merely were not subscribed to yet.
void TestBranchWatch::theLinkIsUpOnlyWithEverySubscription()
{
    BranchWatch watch(headEndpoint(), {Kyiv});
    QVERIFY(!watch.isConnected());
    // One client subscribes to all three kinds at once. Connected after the
    // watch's own handlers, so these run after the watch has heard of the
    // same signal.
    const QList<MqttClient *> clients = watch.findChildren<MqttClient *>();
    QCOMPARE(clients.size(), 1);
    int subscriptions = 0;
    int retainedIn = 0;
    connect(clients.first(), &MqttClient::subscribed, this, [&subscriptions] { ++subscriptions; });
    connect(clients.first(), &MqttClient::retainedReceived, this, [&retainedIn] { ++retainedIn; });
    QList<int> subscriptionsWhenUp;
    QList<int> retainedWhenUp;
    QList<bool> connectedWhenUp;
    connect(&watch, &BranchWatch::linkChanged, this, [&](bool up, const QString &) {
        if (up) {
            subscriptionsWhenUp << subscriptions;
            retainedWhenUp << retainedIn;
            connectedWhenUp << watch.isConnected();
        }
    });
    QString problem;
    QVERIFY2(watch.start(problem), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(retainedIn, 1, LoadedMachineWaitMs);
    // Up once the subscription was taken, as the end of the retained
    // messages (the signal being handled) comes.
    QCOMPARE(subscriptions, 1);
    QCOMPARE(subscriptionsWhenUp, QList<int>{1});
    QCOMPARE(retainedWhenUp, QList<int>{0});
    QCOMPARE(connectedWhenUp, QList<bool>{true});
    QVERIFY(watch.isConnected());
}

QTEST_GUILESS_MAIN(TestBranchWatch)
#include "tst_branchwatch.moc"
