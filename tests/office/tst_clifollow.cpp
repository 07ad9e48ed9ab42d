#include "office/StatusMessage.h"
#include "protocol/CommandCode.h"
#include "protocol/FrameCodec.h"
#include "sim/PtyPeer.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QString Branch = QStringLiteral("north");
const QString RatesTopic = QStringLiteral("rateboard/north/rates");
const QString StatusTopic = QStringLiteral("rateboard/north/status");
constexpr int WaitMs = LoadedMachineWaitMs;
constexpr int BadUsage = 3;

const QByteArray Message =
    R"({"version": 3, "time": "2026-12-15T09:00:00Z", "rates": [
         {"currency": "USD", "buy": "27.5", "sell": "28"},
         {"currency": "EUR", "buy": "1,08", "sell": "1,1"}]})";
// USD and EUR in four positions each, as the board shows them.
const QByteArray HallPayload = QByteArray::fromHex("0A0217050A0A02080A1100080A0A1101");

// A TCP proxy in front of the broker that keeps every byte the client sends,
// to show what would travel the line in the clear.
class CapturingProxy : public QObject
{
public:
    CapturingProxy(const QString &host, quint16 port) : host(host), port(port)
    {
        connect(&server, &QTcpServer::newConnection, this, &CapturingProxy::accept);
    }
    bool listen() { return server.listen(QHostAddress::LocalHost); }
    quint16 listenPort() const { return server.serverPort(); }
    int connections() const { return accepted; }
    QByteArray captured() const { return clientBytes; }

private:
    void accept()
    {
        while (QTcpSocket *client = server.nextPendingConnection()) {
            ++accepted;
            auto *upstream = new QTcpSocket(client);
            connect(client, &QTcpSocket::readyRead, this, [this, client, upstream] {
                const QByteArray bytes = client->readAll();
                clientBytes += bytes;
                upstream->write(bytes);
            });
            connect(upstream, &QTcpSocket::readyRead, client,
                    [client, upstream] { client->write(upstream->readAll()); });
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
            upstream->connectToHost(host, port);
        }
    }

    QTcpServer server;
    QString host;
    quint16 port;
    int accepted = 0;
    QByteArray clientBytes;
};

// Waits until the retained message on `topic` is `expected`. Each look runs
// a client of its own for a while, which QTRY's count of steps would not
// see: a failing wait would run for many minutes.
bool retainedBecomes(const BrokerFixture &broker, const QString &topic, const QByteArray &expected)
{
    QElapsedTimer clock;
    clock.start();
    while (broker.retained(BrokerFixture::HeadUser, topic) != expected) {
        if (clock.elapsed() > WaitMs)
            return false;
        QTest::qWait(100);
    }
    return true;
}

} // namespace

class TestCliFollow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void followsUntilTerminated();
    void confirmModeNeedsYes();
    void credentialsOthersMayReadStopIt();
    void aFolderWithoutAHeadOfficeIsBadUsage();
    void onlyAPlainYesLetsTheLoginOutInTheClear_data();
    void onlyAPlainYesLetsTheLoginOutInTheClear();
    void passwordsInTheBrokerUrlAreNeverShown_data();
    void passwordsInTheBrokerUrlAreNeverShown();
    void aBranchThatDiesIsReportedOffline();
    void aFullDiskIsToldAndMainIniKept();
    void watchesTheBoardsWhileFollowing();

private:
    // The broker line is the fixture's TLS listener unless given.
    void writeConfig(const QString &officeLines, const QString &brokerUrl = QString());
    QString cliPath() const { return QStringLiteral(RATEBOARD_CLI_PATH); }

    std::unique_ptr<BrokerFixture> broker;
    std::unique_ptr<PtyPeer> board;
};

void TestCliFollow::initTestCase()
{
    SKIP_WITHOUT_BROKER();
}

void TestCliFollow::init()
{
    // A broker of its own for every test, so that no retained message of one
    // reaches the next.
    broker = std::make_unique<BrokerFixture>(QStringList{Branch});
    QString error;
    QVERIFY2(broker->start(error), qPrintable(error));
    QVERIFY(
        broker->writeCredentials(QStringLiteral("north.cred"), BrokerFixture::branchUser(Branch)));
    board = std::make_unique<PtyPeer>([](int, const SimFrame &frame) {
        PtyPeer::Step step;
        if (frame.address == 1)
            step.replies.append(SimReply{0, QByteArray::fromHex("E00600010100")});
        return step;
    });
    QVERIFY2(board->start(error), qPrintable(error));
}

void TestCliFollow::cleanup()
{
    board.reset();
    broker.reset();
}

void TestCliFollow::writeConfig(const QString &officeLines, const QString &brokerUrl)
{
    const QString url = brokerUrl.isEmpty()
                            ? QStringLiteral("mqtts://%1:%2").arg(broker->address()).arg(broker->port())
                            : brokerUrl;
    QDir().mkpath(QStringLiteral("branch/devices"));
    QFile main(QStringLiteral("branch/main.ini"));
    QVERIFY(main.open(QIODevice::WriteOnly | QIODevice::Truncate));
    main.write(QStringLiteral("[StaticSettings]\nport=%1\n\n"
                              "[names]\n1\\name=USD\n2\\name=EUR\n3\\name=GBP\nsize=3\n\n"
                              "[Devices]\n1\\name=Hall\nsize=1\n\n"
                              "[Office]\nbroker=%2\nbranch=north\nca=%3\n"
                              "credentials=../north.cred\n%4")
                   .arg(board->slavePath(), url, broker->caFile(), officeLines)
                   .toUtf8());
    QFile hall(QStringLiteral("branch/devices/Hall.ini"));
    QVERIFY(hall.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hall.write("[Parameters]\nenabled=true\nname=Hall\naddress=1\ntype=1\n\n"
               "[currencies]\n1\\id=0\n1\\length=4\n2\\id=1\n2\\length=4\nsize=2\n");
}

void TestCliFollow::followsUntilTerminated()
{
    writeConfig(QString());
    // Published before the branch starts: the broker keeps it for the branch.
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, Message));

    QProcess follow;
    follow.start(cliPath(), {"--config", "branch", "follow"});
    QVERIFY(follow.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(board->frameCount() >= 1, WaitMs);
    QCOMPARE(board->received().toHex(' '),
             encodeFrame(1, CommandCode::SendData, HallPayload).toHex(' '));

    StatusMessage status;
    QString problem;
    QTRY_VERIFY_WITH_TIMEOUT(!broker->retained(BrokerFixture::HeadUser, StatusTopic).isEmpty(),
                             WaitMs);
    QVERIFY2(StatusMessage::parse(broker->retained(BrokerFixture::HeadUser, StatusTopic), status,
                                  problem),
             qPrintable(problem));
    QCOMPARE(status.version, 3);
    const QList<BoardStatus> boards{BoardStatus{QStringLiteral("Hall"), 1, true}};
    QCOMPARE(status.boards, boards);

    QCOMPARE(::kill(pid_t(follow.processId()), SIGTERM), 0);
    QVERIFY(follow.waitForFinished(WaitMs));
    QCOMPARE(follow.exitStatus(), QProcess::NormalExit);
    QCOMPARE(follow.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(follow.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("Rates of head office version 3")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Hall 1 Success.")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("Stopped following the head office.")), qPrintable(out));
    // A clean stop leaves word that the branch is off.
    QCOMPARE(broker->retained(BrokerFixture::HeadUser, QStringLiteral("rateboard/north/online")),
             QByteArray("false"));

    // What it took is in the folder, with the version, for the next start.
    QSettings ini(QStringLiteral("branch/main.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("Office/appliedVersion")).toInt(), 3);
    QCOMPARE(ini.value(QStringLiteral("values/1/value")).toString(), QStringLiteral("27,5"));
    QCOMPARE(ini.value(QStringLiteral("values/4/value")).toString(), QStringLiteral("1,1"));
    QVERIFY(!QFile::exists(QStringLiteral("branch/rateboard.lock")));
}

void TestCliFollow::confirmModeNeedsYes()
{
    writeConfig(QStringLiteral("apply=confirm\n"));
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, Message));
    QProcess follow;
    follow.start(cliPath(), {"--config", "branch", "follow"});
    QVERIFY(follow.waitForFinished(WaitMs));
    QCOMPARE(follow.exitCode(), BadUsage);
    const QString err = QString::fromLocal8Bit(follow.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("--yes")), qPrintable(err));
    QCOMPARE(board->frameCount(), 0);

    // With --yes it sends unasked.
    follow.start(cliPath(), {"--config", "branch", "follow", "--yes"});
    QVERIFY(follow.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(board->frameCount() >= 1, WaitMs);
    QCOMPARE(board->received(), encodeFrame(1, CommandCode::SendData, HallPayload));
    QCOMPARE(::kill(pid_t(follow.processId()), SIGINT), 0);
    QVERIFY(follow.waitForFinished(WaitMs));
    QCOMPARE(follow.exitCode(), 0);
}

void TestCliFollow::credentialsOthersMayReadStopIt()
{
    writeConfig(QString());
    QCOMPARE(::chmod("north.cred", 0644), 0);
    QProcess follow;
    follow.start(cliPath(), {"--config", "branch", "follow"});
    const bool finished = follow.waitForFinished(WaitMs);
    QCOMPARE(::chmod("north.cred", 0600), 0);
    QVERIFY(finished);
    QCOMPARE(follow.exitCode(), BadUsage);
    const QString err = QString::fromLocal8Bit(follow.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("chmod 600")), qPrintable(err));
    QVERIFY(!err.contains(broker->password(BrokerFixture::branchUser(Branch))));
    QCOMPARE(board->frameCount(), 0);
}

void TestCliFollow::aFolderWithoutAHeadOfficeIsBadUsage()
{
    QDir().mkpath(QStringLiteral("plain"));
    QProcess follow;
    follow.start(cliPath(), {"--config", "plain", "follow"});
    QVERIFY(follow.waitForFinished(WaitMs));
    QCOMPARE(follow.exitCode(), BadUsage);
    QVERIFY(
        QString::fromLocal8Bit(follow.readAllStandardError()).contains(QStringLiteral("[Office]")));
}

void TestCliFollow::aBranchThatDiesIsReportedOffline()
{
    const QString online = QStringLiteral("rateboard/north/online");
    writeConfig(QString());
    QProcess follow;
    follow.start(cliPath(), {"--config", "branch", "follow"});
    QVERIFY(follow.waitForStarted());
    QVERIFY(retainedBecomes(*broker, online, "true"));
    // No goodbye: the broker publishes the branch's last will.
    QCOMPARE(::kill(pid_t(follow.processId()), SIGKILL), 0);
    QVERIFY(follow.waitForFinished(WaitMs));
    QVERIFY(retainedBecomes(*broker, online, "false"));
}

// On a disk with no room for a second main.ini the rates are used but not
// stored: the file stays as it was, every key of it, and the log says why.
void TestCliFollow::aFullDiskIsToldAndMainIniKept()
{
    writeConfig(QString());
    QFile main(QStringLiteral("branch/main.ini"));
    QVERIFY(main.open(QIODevice::ReadOnly));
    const QByteArray before = main.readAll();
    main.close();
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, Message));

    QProcess follow;
    follow.setProcessChannelMode(QProcess::MergedChannels);
    // No file of the follower grows past the size main.ini has now (the
    // lock and the journal's first lines fit), as on a full disk.
    const qint64 room = before.size();
    follow.setChildProcessModifier([room] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(room);
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    follow.start(cliPath(), {"--config", "branch", "follow"});
    QVERIFY(follow.waitForStarted());
    const auto stop = qScopeGuard([&] {
        follow.kill();
        follow.waitForFinished(WaitMs);
    });
    QString out;
    QTRY_VERIFY_WITH_TIMEOUT(
        (out += QString::fromLocal8Bit(follow.readAllStandardOutput()))
            .contains(QLatin1String("could not be saved in main.ini")),
        WaitMs);
    QCOMPARE(::kill(pid_t(follow.processId()), SIGTERM), 0);
    QVERIFY(follow.waitForFinished(WaitMs));
    out += QString::fromLocal8Bit(follow.readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("The rates of head office version 3 could not be saved "
                                         "in main.ini")) &&
                 out.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
             qPrintable(out));
    QVERIFY(main.open(QIODevice::ReadOnly));
    QCOMPARE(main.readAll(), before);
}

void TestCliFollow::onlyAPlainYesLetsTheLoginOutInTheClear_data()
{
    QTest::addColumn<QString>("insecure");
    QTest::addColumn<bool>("plain");

    QTest::newRow("no") << "no" << false;
    QTest::newRow("off") << "off" << false;
    QTest::newRow("NO") << "NO" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("a misspelt word") << "nope" << false;
    // The proxy does see what a plain link sends.
    QTest::newRow("yes") << "yes" << true;
}

void TestCliFollow::onlyAPlainYesLetsTheLoginOutInTheClear()
{
    QFETCH(QString, insecure);
    QFETCH(bool, plain);

    CapturingProxy proxy(broker->address(), broker->port());
    QVERIFY(proxy.listen());
    writeConfig(QStringLiteral("insecure=%1\n").arg(insecure),
                QStringLiteral("mqtt://127.0.0.1:%1").arg(proxy.listenPort()));
    const QByteArray password = broker->password(BrokerFixture::branchUser(Branch)).toUtf8();
    QProcess follow;
    QSignalSpy finished(&follow, &QProcess::finished);
    follow.start(cliPath(), {"--config", "branch", "follow"});
    QVERIFY(follow.waitForStarted());
    if (plain) {
        QTRY_VERIFY_WITH_TIMEOUT(proxy.captured().contains(password), WaitMs);
        QCOMPARE(::kill(pid_t(follow.processId()), SIGTERM), 0);
        QVERIFY(finished.wait(WaitMs));
        return;
    }
    // The event loop runs meanwhile, so the proxy takes whatever comes.
    const bool ended = finished.size() > 0 || finished.wait(WaitMs);
    if (!ended) {
        follow.kill();
        follow.waitForFinished(WaitMs);
    }
    QCOMPARE(proxy.connections(), 0);
    QVERIFY(!proxy.captured().contains(password));
    QVERIFY(ended);
    QCOMPARE(follow.exitCode(), BadUsage);
    const QString err = QString::fromLocal8Bit(follow.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("insecure")), qPrintable(err));
    QCOMPARE(board->frameCount(), 0);
}

void TestCliFollow::passwordsInTheBrokerUrlAreNeverShown_data()
{
    QTest::addColumn<QString>("brokerUrl");
    // Whether the message names the URL at all.
    QTest::addColumn<bool>("named");
    QTest::newRow("another scheme") << "https://u:s3cret-pw@broker.example" << true;
    QTest::newRow("no host") << "mqtts://u:s3cret-pw@" << true;
    QTest::newRow("port 99999") << "mqtts://u:s3cret-pw@127.0.0.1:99999" << true;
    QTest::newRow("no scheme") << "u:s3cret-pw@127.0.0.1:8883" << true;
    QTest::newRow("otherwise right") << "mqtts://u:s3cret-pw@127.0.0.1:8883" << false;
}

void TestCliFollow::passwordsInTheBrokerUrlAreNeverShown()
{
    QFETCH(QString, brokerUrl);
    QFETCH(bool, named);
    writeConfig(QString(), brokerUrl);
    QProcess follow;
    follow.start(cliPath(), {"--config", "branch", "follow"});
    QVERIFY(follow.waitForFinished(WaitMs));
    QCOMPARE(follow.exitCode(), BadUsage);
    const QString err = QString::fromLocal8Bit(follow.readAllStandardError());
    const QString out = QString::fromLocal8Bit(follow.readAllStandardOutput());
    QCOMPARE(err.contains(QStringLiteral("***@")), named);
    QVERIFY2(!err.contains(QStringLiteral("s3cret")), qPrintable(err));
    QVERIFY2(!out.contains(QStringLiteral("s3cret")), qPrintable(out));
}

// With nothing published the line is free: the only frames on it are the
// watch's status requests.
void TestCliFollow::watchesTheBoardsWhileFollowing()
{
    writeConfig(QStringLiteral("\n[Watch]\nintervalSeconds=1\n"));
    QProcess follow;
    follow.start(cliPath(), {"--config", "branch", "follow"});
    QVERIFY(follow.waitForStarted());
    // The status request to Hall at address 1, twice: the watch goes on.
    QTRY_VERIFY_WITH_TIMEOUT(board->received().count(QByteArray::fromHex("AA010505")) >= 2,
                             WaitMs);
    QCOMPARE(board->received().count(QByteArray::fromHex("AA01")),
             board->received().count(QByteArray::fromHex("AA010505")));
    follow.terminate();
    QVERIFY(follow.waitForFinished(WaitMs));
    QCOMPARE(follow.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestCliFollow)
#include "tst_clifollow.moc"
