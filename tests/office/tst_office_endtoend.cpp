#include "data/CurrencyNamesValues.h"
#include "data/SettingsStorage.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "sim/PtyPeer.h"
#include "tests/support/BranchFolder.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/FollowingBranch.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// startPeer() gives this one reply to whatever frame arrives, so the panel's side is answered
// alike for the three boards.
const QByteArray Ack = QByteArray::fromHex("E00600000000");
// Long enough for a follower to (re)connect with its back-off after a broker
// restart; the waits end as soon as the awaited thing happens.
constexpr int ArrivalTimeoutMs = 60000;

const QString Kyiv = QStringLiteral("kyiv");
const QString Lviv = QStringLiteral("lviv");

// The rates stay text so that a test can choose the decimal sign: "39.5" and "40,75" both go into
// the message exactly as written.
struct Rate
{
    QString currency;
    QString buy;
    QString sell;
};
using Rates = QList<Rate>;

// Plays the boards while the panel sends. The caller owns the peer and must keep it until the
// command has been sent, because its slave path is the port the panel opens.
std::unique_ptr<PtyPeer> startPeer()
{
    // The first callback answers a frame without looking at it. The second is true just for the
    // address of the board that takes plain frames, so the peer can tell it from the others.
    auto peer = std::make_unique<PtyPeer>(
        [](int, const SimFrame &) {
            PtyPeer::Step step;
            step.replies.append({0, Ack});
            return step;
        },
        [](quint8 address) { return address == BranchFolder::PlainBoardAddress; });
    QString error;
    // QVERIFY returns without a value and so cannot be used in a function that returns a pointer;
    // a missing line ends the whole run instead.
    if (!peer->start(error))
        qFatal("no pseudo-terminal: %s", qPrintable(error));
    return peer;
}

// The message as a head office's own system would write it.
QByteArray ratesMessage(int version, const Rates &rates)
{
    QJsonArray list;
    for (const Rate &rate : rates)
        list.append(
            QJsonObject{{"currency", rate.currency}, {"buy", rate.buy}, {"sell", rate.sell}});
    // The time is fixed, so equal arguments give equal bytes. brokerRestartInTheMiddle() needs
    // this when it compares the retained message with a newly built one.
    return QJsonDocument(QJsonObject{{"version", version},
                                     {"time", QStringLiteral("2026-12-15T08:55:00+02:00")},
                                     {"rates", list}})
        .toJson(QJsonDocument::Compact);
}

// Asks the broker afresh on each call, which makes it fit for the QTRY macros that call it until
// the awaited version appears.
int statusVersion(const BrokerFixture &broker, const QString &branch)
{
    const QJsonObject status =
        QJsonDocument::fromJson(broker.retained(BrokerFixture::HeadUser,
                                                QStringLiteral("rateboard/%1/status").arg(branch)))
            .object();
    // An empty payload, text that is not a JSON object and a version that is not a number all end
    // here as -1, a value that no test publishes.
    return status.value(QStringLiteral("version")).toInt(-1);
}

} // namespace

// The tests share one settings instance but no broker. A test may publish any version from 1
// upwards without regard to the others, as long as it leaves the currency model as it found it.
class TestOfficeEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ratesReachTheBoardsAndStatusComesBack();
    void headOfficeCommandsOnBothEnds();
    void ignoredMessagesChangeNothing_data();
    void ignoredMessagesChangeNothing();
    void anotherBranchsTopicIsNotFollowed();
    void brokerRestartInTheMiddle();
    void followerRestartKeepsTheAppliedVersion();
    void wrongCredentialsAreRefused();
    void credentialsReadableByOthersAreRefused();

private:
    // What the panel's own link puts on the line for these rates.
    QByteArray panelFrames(const Rates &rates);
    bool publish(const QString &branch, const QByteArray &message);

    // Made by init() and dropped by cleanup(). A FollowingBranch is built on a reference to it, so
    // it has to be a local of the test, which is gone before cleanup() runs.
    std::unique_ptr<BrokerFixture> broker;
};

void TestOfficeEndToEnd::initTestCase()
{
    SKIP_WITHOUT_BROKER();
    // The panel's side of the comparisons reads the same boards.
    QVERIFY(BranchFolder::write(QDir::currentPath(), QStringLiteral("unused"), QByteArray()));
    // panelFrames() passes over a currency that the model lacks without a word. Checking the
    // number of rows here makes a model that was not loaded fail at once, not as a puzzling
    // difference in frames.
    QCOMPARE(SettingsStorage::instance()->currencyModel->rowCount(), 3);
}

void TestOfficeEndToEnd::init()
{
    // Retained messages of one test must not reach the next one's branch.
    broker = std::make_unique<BrokerFixture>(QStringList{Kyiv, Lviv});
    QString error;
    QVERIFY2(broker->start(error), qPrintable(error));
}

void TestOfficeEndToEnd::cleanup()
{
    // Qt Test calls this after a failed test too, so a test that returned early from a QVERIFY
    // does not leave its broker object to the next one.
    broker.reset();
}

// Gives the expected bytes by a real send: it writes the rates into the shared model, sends them
// to a peer of its own, restores the model and returns what that peer received. Calls do not build
// on each other, so a test that expects several messages in a row must pass the sum of their
// rates. The QTRY macros evaluate their arguments at each poll, which is another reason why
// repeated calls must give the same frames.
QByteArray TestOfficeEndToEnd::panelFrames(const Rates &rates)
{
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    // Taken before the first change, as this is what the loop after the send restores from.
    const QStringList before = currencies->values();
    // Currencies that are not named keep the model's rates, and one named twice ends with its last
    // rate. With no rates at all the stored ones are sent.
    for (const Rate &rate : rates) {
        for (int row = 0; row < currencies->rowCount(); ++row) {
            if (currencies->nameAt(row) != rate.currency)
                continue;
            // The model is given a decimal comma: "39.5" goes in as "39,5", while "40,75" passes
            // unchanged.
            currencies->setData(currencies->index(row, CurrencyNamesValues::ColBuy),
                                QString(rate.buy).replace(u'.', u','));
            currencies->setData(currencies->index(row, CurrencyNamesValues::ColSell),
                                QString(rate.sell).replace(u'.', u','));
        }
    }
    const auto peer = startPeer();
    // The port stays set to this peer's path after the return; the next call replaces it before it
    // sends.
    SettingsStorage::instance()->port = peer->slavePath();
    QByteArray payload;
    const bool sent = LineOperations::instance()->sendCommand(CommandCode::SendData, payload);
    // Runs whether or not the send worked, so a failed send does not leave foreign rates in the
    // shared model. The saved list holds buy and sell in turn: row 1 is restored from entries 2
    // and 3.
    for (int row = 0; row < currencies->rowCount(); ++row) {
        currencies->setData(currencies->index(row, CurrencyNamesValues::ColBuy),
                            before.at(2 * row));
        currencies->setData(currencies->index(row, CurrencyNamesValues::ColSell),
                            before.at(2 * row + 1));
    }
    // Empty bytes mean that the send failed.
    return sent ? peer->received() : QByteArray();
}

// Publishes as the head office, whose login may write to the topics of both branches used here.
bool TestOfficeEndToEnd::publish(const QString &branch, const QByteArray &message)
{
    return broker->publish(BrokerFixture::HeadUser,
                           QStringLiteral("rateboard/%1/rates").arg(branch), message);
}

void TestOfficeEndToEnd::ratesReachTheBoardsAndStatusComesBack()
{
    // One rate of each pair has a point and the other a comma, in opposite order, so both signs
    // are tried for buying and for selling.
    const Rates rates = {{"USD", "39.5", "40,75"}, {"GBP", "51,2", "52.9"}};
    const QByteArray expected = panelFrames(rates);
    QVERIFY(!expected.isEmpty());
    // A send without new rates must look different; otherwise the comparison below would hold even
    // if the rates had not reached the frames.
    QVERIFY(expected != panelFrames({}));
    // The same frames written out byte by byte (EUR keeps 44,90 and 45,60), so
    // that a fault in the code the panel and the branch share cannot pass on
    // both sides: a static board at 1, a dynamic one at 3 and one at 5 taking
    // plain frames, twice (maxTries=2).
    const QByteArray fixed =
        QByteArray::fromHex("AA011503 0A031905 04100705 04140900 04150600 3768"
                            "AA032303 0A0A031905 0A04100705 0A04140900 0A04150600 "
                            "0A0A051102 0A0A051209 74FB") +
        QByteArray::fromHex("AA051A14 0A0A031905 0A04100705 0A0A051102 0A0A051209 0A0A0A0A")
            .repeated(2);
    QCOMPARE(expected.toHex(' '), fixed.toHex(' '));

    FollowingBranch branch(*broker, Kyiv, BrokerFixture::branchUser(Kyiv));
    QVERIFY(branch.start());
    QVERIFY(publish(Kyiv, ratesMessage(4, rates)));

    // The peer collects everything since it was started, so equality also means that nothing else
    // was sent before. Hex text makes a difference readable in the failure message.
    QTRY_COMPARE_WITH_TIMEOUT(branch.peer->received().toHex(' '), expected.toHex(' '),
                              ArrivalTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(statusVersion(*broker, Kyiv), 4, ArrivalTimeoutMs);

    const QJsonObject status =
        QJsonDocument::fromJson(
            broker->retained(BrokerFixture::HeadUser, QStringLiteral("rateboard/kyiv/status")))
            .object();
    QVERIFY(!status.value(QStringLiteral("time")).toString().isEmpty());
    QJsonArray boards = status.value(QStringLiteral("boards")).toArray();
    QCOMPARE(boards.size(), 3);
    QStringList seen;
    for (const QJsonValue &board : std::as_const(boards)) {
        const QJsonObject object = board.toObject();
        // The truth value is written as a number: a board "Window" at address 3 that took its
        // rates becomes "Window@3:1", and a failed one would end in 0.
        seen << QStringLiteral("%1@%2:%3")
                    .arg(object.value(QStringLiteral("name")).toString())
                    .arg(object.value(QStringLiteral("address")).toInt())
                    .arg(object.value(QStringLiteral("ok")).toBool());
    }
    // Sorted because the order of the boards in the message is not part of what is tested.
    seen.sort();
    QCOMPARE(seen, QStringList({"Hall_left@1:1", "Old_board@5:1", "Window@3:1"}));
    // The branch logs in with this password, so it could slip into a logged line.
    QVERIFY(!branch.output().contains(broker->password(BrokerFixture::branchUser(Kyiv))));
    QCOMPARE(branch.stop(), 0);
}

// The head office's rateboard-cli publishes from its CSV file and reads back
// what the branch's rateboard-cli applied.
void TestOfficeEndToEnd::headOfficeCommandsOnBothEnds()
{
    // The head office has a folder of its own, apart from the branch's, so the two ends share
    // nothing but the broker.
    QTemporaryDir head;
    QVERIFY(head.isValid());
    const QString credentials = head.filePath(QStringLiteral("credentials"));
    QVERIFY(broker->writeCredentials(credentials, QString::fromLatin1(BrokerFixture::HeadUser)));
    QFile main(head.filePath(QStringLiteral("main.ini")));
    QVERIFY(main.open(QIODevice::WriteOnly));
    main.write("[names]\n1\\name=USD\n2\\name=EUR\n3\\name=GBP\nsize=3\n\n" +
               BranchFolder::officeGroup(broker->url(), QString(), broker->caFile(), credentials));
    main.close();
    QFile csv(head.filePath(QStringLiteral("rates.csv")));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("currency,buy,sell\nEUR,44.5,45.25\nGBP,51,52\n");
    csv.close();
    // Runs the command to its end and returns its exit code and standard output. A run that takes
    // over 60 seconds or crashes gives -1, which no comparison below accepts.
    const auto headCli = [&](const QStringList &arguments) {
        QProcess cli;
        cli.start(QStringLiteral(RATEBOARD_CLI_PATH),
                  QStringList{QStringLiteral("--config"), head.path()} + arguments);
        if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit)
            return qMakePair(-1, QString());
        return qMakePair(cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()));
    };

    FollowingBranch branch(*broker, Kyiv, BrokerFixture::branchUser(Kyiv));
    QVERIFY(branch.start());
    // The file is named without a folder and the process keeps the test's working directory, so
    // the command is expected to look for it beside the configuration. The version is 1 because
    // nothing was published for kyiv on this new broker.
    const auto published = headCli({"publish", "--branch", "kyiv", "rates.csv"});
    QCOMPARE(published.first, 0);
    QCOMPARE(published.second, QStringLiteral("kyiv: version 1 published.\n"));
    // The file has "44.5" and the panel's side "44,5": both must end as the same frames. USD is in
    // neither and keeps its rate.
    const QByteArray expected = panelFrames({{"EUR", "44,5", "45,25"}, {"GBP", "51", "52"}});
    QTRY_COMPARE_WITH_TIMEOUT(branch.peer->received().toHex(' '), expected.toHex(' '),
                              ArrivalTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(statusVersion(*broker, Kyiv), 1, ArrivalTimeoutMs);

    const auto offices = headCli({"offices"});
    QCOMPARE(offices.first, 0);
    // The heading and one branch. The broker knows lviv as well, but nothing was published for it,
    // so it has no row.
    const QStringList lines = offices.second.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    // The branch is running, so it says it is online.
    QVERIFY2(lines.at(1).startsWith(QLatin1String("kyiv    yes     1          1        ")),
             qPrintable(offices.second));
    // The time of applying differs from run to run and is left out: the row is checked up to that
    // column and again from its end, where "-" means that no board failed.
    QVERIFY2(lines.at(1).endsWith(QLatin1String("  -")), qPrintable(offices.second));
}

void TestOfficeEndToEnd::ignoredMessagesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("logged");
    // The same version comes again after every break of the link, so it is
    // passed over without a word; anything else is told once.
    QTest::addColumn<int>("entries");

    const Rates other = {{"USD", "11", "12"}};
    const QString rejected = QStringLiteral("Head office message rejected: ");
    QTest::newRow("same version") << ratesMessage(5, other) << "Head office rates version 5" << 0;
    QTest::newRow("older version")
        << ratesMessage(2, other) << "Head office rates version 2 ignored" << 1;
    QTest::newRow("not JSON") << QByteArray("USD,11,12") << rejected << 1;
    QTest::newRow("version as text")
        << QByteArray(R"({"version": "9", "time": "2026-12-15T09:00:00Z", "rates": []})")
        << rejected << 1;
    QTest::newRow("rate with six digits")
        << ratesMessage(9, {{"USD", "123456", "1"}}) << rejected << 1;
    const auto padded = [](int bytes) {
        return QByteArray(
                   R"({"version": 9, "time": "2026-12-15T09:00:00Z", "rates": [], "pad": ")") +
               QByteArray(bytes, 'x') + QByteArray("\"}");
    };
    // Still sent by the broker, refused by the branch.
    QTest::newRow("over 64 KiB") << padded(65 * 1024) << rejected << 1;
    // Larger than the branch takes a packet: the broker never sends it.
    QTest::newRow("over 68 KiB") << padded(70 * 1024) << rejected << 0;
}

// Nothing of an ignored message reaches the boards: the frames on the line
// are those of the version before it and of the good one after it, and
// nothing in between.
void TestOfficeEndToEnd::ignoredMessagesChangeNothing()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, logged);
    QFETCH(int, entries);

    const Rates first = {{"USD", "39,5", "40,75"}};
    const Rates last = {{"EUR", "44,1", "44,2"}};
    const QByteArray firstFrames = panelFrames(first);
    // A message names only some currencies; the others keep their rates.
    const QByteArray lastFrames = panelFrames(first + last);

    FollowingBranch branch(*broker, Kyiv, BrokerFixture::branchUser(Kyiv));
    QVERIFY(branch.start());
    QVERIFY(publish(Kyiv, ratesMessage(5, first)));
    QTRY_COMPARE_WITH_TIMEOUT(branch.peer->received().toHex(' '), firstFrames.toHex(' '),
                              ArrivalTimeoutMs);
    QTRY_COMPARE_WITH_TIMEOUT(statusVersion(*broker, Kyiv), 5, ArrivalTimeoutMs);

    QVERIFY(publish(Kyiv, message));
    // Shows when to look: nothing visible happens after an ignored message, so the test waits for
    // the good one behind it instead of for a fixed time.
    QVERIFY(publish(Kyiv, ratesMessage(6, last)));
    // Waiting for the length and comparing afterwards gives a failure that shows the differing
    // bytes, not just a timeout.
    QTRY_COMPARE_WITH_TIMEOUT(branch.peer->received().size(),
                              firstFrames.size() + lastFrames.size(), ArrivalTimeoutMs);
    QCOMPARE(branch.peer->received().toHex(' '), (firstFrames + lastFrames).toHex(' '));
    QTRY_COMPARE_WITH_TIMEOUT(statusVersion(*broker, Kyiv), 6, ArrivalTimeoutMs);
    QCOMPARE(branch.stop(), 0);
    const QStringList lines = branch.output().split(u'\n');
    // Counted after stop(), so that the count covers the branch's whole run.
    QCOMPARE(lines.filter(logged).size(), entries);
}

void TestOfficeEndToEnd::anotherBranchsTopicIsNotFollowed()
{
    // With the head office's login the broker would let the branch read every
    // branch's rates; only the branch's own subscription keeps them out.
    FollowingBranch branch(*broker, Kyiv, QString::fromLatin1(BrokerFixture::HeadUser));
    QVERIFY(branch.start());
    const Rates own = {{"USD", "39,5", "40,75"}};
    const Rates foreign = {{"USD", "1", "2"}};
    const Rates later = {{"GBP", "50", "51"}};
    QVERIFY(publish(Kyiv, ratesMessage(1, own)));
    QTRY_COMPARE_WITH_TIMEOUT(branch.peer->received().toHex(' '), panelFrames(own).toHex(' '),
                              ArrivalTimeoutMs);

    // Version 50 is far above the branch's own. Had the branch applied it, version 2 would count
    // as older and be ignored, and the awaited frames would not come.
    QVERIFY(publish(Lviv, ratesMessage(50, foreign)));
    QVERIFY(publish(Kyiv, ratesMessage(2, later)));
    const QByteArray expected = panelFrames(own) + panelFrames(own + later);
    QTRY_COMPARE_WITH_TIMEOUT(branch.peer->received().size(), expected.size(), ArrivalTimeoutMs);
    QCOMPARE(branch.peer->received().toHex(' '), expected.toHex(' '));
    // Not even handed to it: a message it got would be named in its log.
    QVERIFY2(!branch.output().contains(QLatin1String("lviv")), qPrintable(branch.output()));
}

void TestOfficeEndToEnd::brokerRestartInTheMiddle()
{
    const Rates before = {{"USD", "39,5", "40,75"}};
    const Rates after = {{"EUR", "45", "46,5"}};
    FollowingBranch branch(*broker, Kyiv, BrokerFixture::branchUser(Kyiv));
    QVERIFY(branch.start());
    QVERIFY(publish(Kyiv, ratesMessage(1, before)));
    QTRY_COMPARE_WITH_TIMEOUT(branch.peer->received().toHex(' '), panelFrames(before).toHex(' '),
                              ArrivalTimeoutMs);
    // The status is published after the boards were served, so waiting for it makes sure the
    // branch is done with version 1 before the broker goes.
    QTRY_COMPARE_WITH_TIMEOUT(statusVersion(*broker, Kyiv), 1, ArrivalTimeoutMs);

    broker->stop();
    QString error;
    QVERIFY2(broker->restart(error), qPrintable(error));
    // The restarted broker still has the retained version 1, which the branch
    // must not send again when it reconnects.
    QCOMPARE(broker->retained(BrokerFixture::HeadUser, QStringLiteral("rateboard/kyiv/rates")),
             ratesMessage(1, before));
    // It does not matter whether the branch has reconnected by now: it gets version 2 either at
    // once or as the retained message when it subscribes.
    QVERIFY(publish(Kyiv, ratesMessage(2, after)));

    const QByteArray expected = panelFrames(before) + panelFrames(before + after);
    QTRY_COMPARE_WITH_TIMEOUT(branch.peer->received().size(), expected.size(), ArrivalTimeoutMs);
    QCOMPARE(branch.peer->received().toHex(' '), expected.toHex(' '));
    QTRY_COMPARE_WITH_TIMEOUT(statusVersion(*broker, Kyiv), 2, ArrivalTimeoutMs);
    QCOMPARE(branch.stop(), 0);
    // Said once when the link went, once when it came back.
    const QStringList lines = branch.output().split(u'\n');
    QCOMPARE(lines.filter(QStringLiteral("Head office link lost")).size(), 1);
    QCOMPARE(lines.filter(QStringLiteral("Head office link back.")).size(), 1);
}

// One FollowingBranch is started three times. Its peer lives through the restarts, so the bytes of
// the three runs add up, while the applied version has to outlast the process.
void TestOfficeEndToEnd::followerRestartKeepsTheAppliedVersion()
{
    const Rates first = {{"USD", "39,5", "40,75"}};
    const Rates whileAway = {{"GBP", "50", "51"}};
    const Rates last = {{"EUR", "45", "46,5"}};
    FollowingBranch branch(*broker, Kyiv, BrokerFixture::branchUser(Kyiv));
    QVERIFY(branch.start());
    QVERIFY(publish(Kyiv, ratesMessage(1, first)));
    QTRY_COMPARE_WITH_TIMEOUT(statusVersion(*broker, Kyiv), 1, ArrivalTimeoutMs);
    QCOMPARE(branch.stop(), 0);

    // Published while the branch was off: applied from the retained message
    // when it comes back.
    QVERIFY(publish(Kyiv, ratesMessage(2, whileAway)));
    QVERIFY(branch.start());
    QTRY_COMPARE_WITH_TIMEOUT(statusVersion(*broker, Kyiv), 2, ArrivalTimeoutMs);
    QCOMPARE(branch.stop(), 0);

    // Back again with nothing new: version 2 is not sent a second time.
    QVERIFY(branch.start());
    // Version 3 proves the silence before it: had version 2 been sent again, its frames would lie
    // in front of these and the comparison would fail.
    QVERIFY(publish(Kyiv, ratesMessage(3, last)));
    // Each message names one currency, and the ones named earlier keep their new rates, also
    // across a restart.
    const QByteArray expected =
        panelFrames(first) + panelFrames(first + whileAway) + panelFrames(first + whileAway + last);
    QTRY_COMPARE_WITH_TIMEOUT(branch.peer->received().size(), expected.size(), ArrivalTimeoutMs);
    QCOMPARE(branch.peer->received().toHex(' '), expected.toHex(' '));
    QCOMPARE(branch.stop(), 0);
}

void TestOfficeEndToEnd::wrongCredentialsAreRefused()
{
    const Rates rates = {{"USD", "39,5", "40,75"}};
    // Published first, so rates are waiting for the branch. An empty line further down then means
    // that it was refused, not that there was nothing to send.
    QVERIFY(publish(Kyiv, ratesMessage(1, rates)));

    FollowingBranch branch(*broker, Kyiv, BrokerFixture::branchUser(Kyiv));
    QFile credentials(branch.credentials);
    QVERIFY(credentials.open(QIODevice::WriteOnly | QIODevice::Truncate));
    credentials.write("branch-kyiv:not-the-password\n");
    credentials.close();
    QVERIFY(branch.start());
    // The broker turned the branch away; it has not seen the rates.
    QTRY_VERIFY_WITH_TIMEOUT(broker->log().contains(QLatin1String("not authorised")),
                             ArrivalTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(branch.output().contains(QLatin1String("Head office link lost")),
                             ArrivalTimeoutMs);
    // The awaited log lines come first; checked right after the start, the line would be empty in
    // any case.
    QCOMPARE(branch.peer->received(), QByteArray());
    QVERIFY(!branch.output().contains(QLatin1String("not-the-password")));
    QCOMPARE(branch.stop(), 0);
    // Tried again and again, said once.
    QCOMPARE(branch.output().split(u'\n').filter(QStringLiteral("Head office link lost")).size(),
             1);

    // With the right password the same branch gets them.
    QVERIFY(broker->writeCredentials(branch.credentials, BrokerFixture::branchUser(Kyiv)));
    // The same folder and peer are used again, so the refused attempts must not have left anything
    // behind that stops the branch from applying version 1.
    QVERIFY(branch.start());
    QTRY_COMPARE_WITH_TIMEOUT(branch.peer->received().toHex(' '), panelFrames(rates).toHex(' '),
                              ArrivalTimeoutMs);
}

void TestOfficeEndToEnd::credentialsReadableByOthersAreRefused()
{
    QVERIFY(publish(Kyiv, ratesMessage(1, {{"USD", "39,5", "40,75"}})));
    FollowingBranch branch(*broker, Kyiv, BrokerFixture::branchUser(Kyiv));
    // The password in the file is still the right one; its permissions are the one thing that
    // keeps the branch from using it.
    QVERIFY(QFile::setPermissions(branch.credentials, QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(branch.start());
    // Unlike a refused login, which is tried again, this must end the branch by itself. The exit
    // code that is not 0 then tells whoever started it.
    QVERIFY(branch.endsWithin(30000));
    QVERIFY(branch.stop() != 0);
    const QString output = branch.output();
    // The message has to name the file, so that the user knows which permissions to change, but
    // not what is in it.
    QVERIFY2(output.contains(branch.credentials), qPrintable(output));
    QVERIFY(!output.contains(broker->password(BrokerFixture::branchUser(Kyiv))));
    QCOMPARE(branch.peer->received(), QByteArray());
    // It never reached the broker.
    QVERIFY(!broker->log().contains(QLatin1String("u'branch-kyiv'")));
}

// Needs no display, as nothing here has a window. The class is declared in a .cpp file, so its
// generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestOfficeEndToEnd)
#include "tst_office_endtoend.moc"
