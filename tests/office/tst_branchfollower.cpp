/*
 * Runs a BranchFollower end to end: rates go in through a real MQTT broker, and what comes out is
 * read from a pseudo-terminal playing the boards, the currency table, the log and the retained
 * status. Before each test init() builds a new broker and a new board line and resets the shared
 * SettingsStorage, and cleanup() drops both again. Most tests then start a follower, publish rates
 * as the head office, wait for `sent` or `messageHandled`, and compare frames, table cells and log
 * entries. The settings, the log, the DataSender and the LineOperations are process-wide
 * singletons, so whatever a test changes there has to be put back for the next one. Waits run the
 * event loop, because the follower lives in this same process.
 */
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "office/BranchFollower.h"
#include "office/MqttClient.h"
#include "office/StatusMessage.h"
#include "operations/BoardWatch.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/FrameCodec.h"
#include "sim/PtyPeer.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/LineMarker.h"
#include "tests/support/LogMessages.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The topics below contain this name, and the broker's user and the settings are made from it, so
// a change here has to be made in the topics as well.
const QString Branch = QStringLiteral("north");
const QString RatesTopic = QStringLiteral("rateboard/north/rates");
const QString StatusTopic = QStringLiteral("rateboard/north/status");
const QString CredentialsPath = QStringLiteral("north.cred");
// An upper limit, not a delay: the waits end as soon as their condition holds.
constexpr int WaitMs = LoadedMachineWaitMs;

// Matches a case-sensitive part of the text, so callers can leave out what varies, such as the
// reason a link was lost. Zero is a useful answer too: it proves that something was not logged.
int entriesWith(const QString &part)
{
    int count = 0;
    for (const QString &message : logMessages())
        count += message.contains(part) ? 1 : 0;
    return count;
}

// Gives the text as the table shows it, which need not be the text published: "27.5" in a message
// reads "27,5" here. Rows follow main.ini: 0 is USD, 1 is EUR, 2 is GBP.
QString rate(int row, int column)
{
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    return currencies->index(row, column).data().toString();
}

// Writes straight to the shared model, so the values stay until the next init() overwrites them.
void setRate(int row, const QString &buy, const QString &sell)
{
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    currencies->setData(currencies->index(row, CurrencyNamesValues::ColBuy), buy);
    currencies->setData(currencies->index(row, CurrencyNamesValues::ColSell), sell);
}

// Each pair is a row of the currency table and the number of positions a rate takes on the board.
// The order of the pairs is the order in the payload: {{0, 4}, {1, 4}} gives USD then EUR, each
// with buy and sell of four bytes, 2 x 2 x 4 = 16 bytes.
void addBoard(const QString &name, int address, QList<QPair<int, int>> currencies)
{
    DeviceModel *devices = SettingsStorage::instance()->deviceModel;
    DeviceController controller(devices);
    const QModelIndex row = controller.addDevice(true, address, name, 1, 0, QString());
    const std::shared_ptr<DisplayCurrencyList> list = devices->currencies(row.row());
    // Whatever list a new device begins with is dropped, so the board shows exactly the currencies
    // given and the expected frames can be written out by hand.
    list->removeRows(0, list->rowCount());
    for (const auto &[index, length] : currencies)
        list->appendCurrency(index, length);
}

// The rates go in as they are, unchecked, so a test can pass a broken list. The time is fixed:
// equal arguments give equal bytes, which lets a retained message be compared with a second call,
// and the log entry for the version can be spelled out in full.
QByteArray ratesMessage(qint64 version, const QByteArray &rates)
{
    return R"({"version": )" + QByteArray::number(version) +
           R"(, "time": "2026-12-15T09:00:00+02:00", "rates": )" + rates + "}";
}

// The rates every test starts from, and the message that changes them.
const QByteArray UsdAndEur =
    R"([{"currency": "USD", "buy": "27.5", "sell": "28"},
        {"currency": "EUR", "buy": "1,08", "sell": "1,1"}])";
// What the board with USD and EUR in four positions each shows for them.
const QByteArray UsdAndEurPayload = QByteArray::fromHex("0A0217050A0A0208"
                                                        "0A1100080A0A1101");

// Waits until the retained message on `topic` is `expected`. Each look runs
// a client of its own for a while, which QTRY's count of steps would not
// see: a failing wait would run for many minutes.
bool retainedBecomes(const BrokerFixture &broker, const QString &topic, const QByteArray &expected)
{
    // The limit is checked only after a look, so the topic is read at least once however slow the
    // machine is.
    QElapsedTimer clock;
    clock.start();
    while (broker.retained(BrokerFixture::HeadUser, topic) != expected) {
        if (clock.elapsed() > WaitMs)
            return false;
        // Unlike a plain sleep, this keeps the event loop going, which the follower needs in order
        // to publish the very message being waited for.
        QTest::qWait(100);
    }
    return true;
}

// Waits until the retained status says `version` and, with `olderRates`,
// which older rates the branch met on the broker (-1: none).
bool statusBecomes(const BrokerFixture &broker, qint64 version, qint64 olderRates)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // A fresh object for each look, so nothing from an earlier parse can make up a match.
        StatusMessage status;
        QString problem;
        // A topic that is still empty or does not parse counts as "not yet" rather than as a
        // failure; the loop simply looks again until the time is up.
        if (StatusMessage::parse(broker.retained(BrokerFixture::HeadUser, StatusTopic), status,
                                 problem) &&
            status.version == version && status.olderRatesVersion == olderRates)
            return true;
        if (clock.elapsed() > WaitMs)
            return false;
        QTest::qWait(100);
    }
}

} // namespace

// Qt Test runs init() and cleanup() around every test, and around every row of a test with data,
// so each row too gets its own broker and boards. A function ending in _data feeds the test of the
// same name.
class TestBranchFollower : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void appliesANewerVersionAndReportsBack();
    void statusSaysWhenTheBoardsTookTheVersion_data();
    void statusSaysWhenTheBoardsTookTheVersion();
    void ignoresStaleAndRepeatedVersions();
    void rejectsMalformedMessagesWithOneEntry_data();
    void rejectsMalformedMessagesWithOneEntry();
    void reportsCurrenciesNotListedHere();
    void ignoresAMessageOnAnotherTopic();
    void sendsOnlyTheNewestWaitingVersionOnceTheLineIsFree();
    void sendsOnlyTheNewestOfABurst();
    void holdsBackWhileTheProgramsOwnOperationRuns();
    void asksFirstWhenConfirmationIsRequired();
    void appliesNothingInConfirmModeWithoutAQuestion();
    void remembersTheAppliedVersionAcrossRestarts();
    void saysOnceWhenTheLinkIsLostAndWhenItIsBack();
    void appliesTheNewestRetainedVersionAfterABreak();
    void saysSoWhenABrokerCrashRolledItsRatesBack();
    void wrongCredentialsAreLoggedOnceAndApplyNothing();
    void refusesCredentialsOthersMayRead();
    void refusesCredentialsOfAnotherUser();
    void saysWhetherItIsOnline();
    void namesBoardsTheWatchFindsSilent();

private:
    OfficeSettings officeSettings() const;
    // No is for a start that never reaches a subscription, such as one with a wrong password, and
    // for a test that must have its spies in place before the retained message comes in.
    enum class WaitForSubscription
    {
        Yes,
        No
    };
    std::unique_ptr<BranchFollower>
    startFollower(const OfficeSettings &settings,
                  WaitForSubscription wait = WaitForSubscription::Yes);
    std::unique_ptr<BranchFollower> startFollower() { return startFollower(officeSettings()); }
    // As the head office publishes them: retained, on this branch's topic.
    bool publishRates(const QByteArray &message)
    {
        return broker->publish(BrokerFixture::HeadUser, RatesTopic, message);
    }

    // Replaced by init() for each test, and with it the address and port, so settings made from it
    // must not be kept from one test to the next.
    std::unique_ptr<BrokerFixture> broker;
    // Plays all the boards on one line. Its frame count and received bytes start from nothing in
    // each test.
    std::unique_ptr<PtyPeer> boards;
};

void TestBranchFollower::initTestCase()
{
    // A skip raised in initTestCase() leaves out all the tests, not only this function.
    SKIP_WITHOUT_BROKER();
    // Three currencies, before the settings are first read.
    QFile ini(QStringLiteral("main.ini"));
    // Written to the working directory before the first call of SettingsStorage::instance(), which
    // reads the names when it is created. A call placed earlier would miss them.
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[names]\n1\\name=USD\n2\\name=EUR\n3\\name=GBP\nsize=3\n");
    ini.close();
    // Confirms that the file was really read: rows 0 to 2 are addressed by number all through the
    // tests.
    QCOMPARE(SettingsStorage::instance()->currencyModel->rowCount(), 3);
}

void TestBranchFollower::init()
{
    // A broker of its own for every test, so that no retained message of one
    // reaches the next.
    broker = std::make_unique<BrokerFixture>(QStringList{Branch, QStringLiteral("south")});
    QString error;
    QVERIFY2(broker->start(error), qPrintable(error));
    // The file lands in the working directory under a relative name; officeSettings() turns the
    // same name into an absolute path.
    QVERIFY(broker->writeCredentials(CredentialsPath, BrokerFixture::branchUser(Branch)));
    SettingsStorage *settings = SettingsStorage::instance();
    settings->deviceModel->clear();
    // One try a board makes the frame counts exact: a send to Hall and Door is two frames, though
    // Door never answers. With more tries the silent Door would get repeats and the counts would
    // no longer hold.
    settings->maxTries = 1;
    // Known values unlike any rate the tests publish for the same cell, so an untouched row can be
    // told from an updated one: buy 1 and sell 2 mean that nothing was applied.
    for (int row = 0; row < 3; ++row)
        setRate(row, QStringLiteral("1"), QStringLiteral("2"));
    // Hall answers, Door never does.
    boards = std::make_unique<PtyPeer>([](int, const SimFrame &frame) {
        // A step without replies is how a board stays silent, so an address other than 1 gets no
        // answer.
        PtyPeer::Step step;
        if (frame.address == 1)
            step.replies.append(SimReply{0, QByteArray::fromHex("E006000101") + char(0)});
        return step;
    });
    QVERIFY2(boards->start(error), qPrintable(error));
    // The follower sends through the port named in the settings, so this is what leads its frames
    // to the simulated boards instead of real ones.
    settings->port = boards->slavePath();
    // Hall shows the two currencies of UsdAndEur, Door only GBP, which that message leaves out.
    // One send thus covers both changed and unchanged rates.
    addBoard(QStringLiteral("Hall"), 1, {{0, 4}, {1, 4}});
    addBoard(QStringLiteral("Door"), 2, {{2, 4}});
    // Tests count entries exactly, so the log is emptied last, after everything above that might
    // write to it.
    LogModel::instance()->clear();
}

// Followers are locals of the test functions, so they are already gone when this runs and none is
// left using the broker or the line.
void TestBranchFollower::cleanup()
{
    // A test that failed while holding the line must not hold it for the next.
    if (DataSender::instance()->isBusy())
        DataSender::instance()->closePort();
    boards.reset();
    broker.reset();
}

// Leaves the applied version at its default, which the follower reports as -1, instead of loading
// the saved one. Otherwise version 5 stored by one test would make the next refuse its version 2.
OfficeSettings TestBranchFollower::officeSettings() const
{
    OfficeSettings settings;
    settings.broker = QStringLiteral("mqtts://%1:%2").arg(broker->address()).arg(broker->port());
    settings.branch = Branch;
    settings.ca = broker->caFile();
    // Made absolute so that the path does not depend on how the follower resolves a relative one.
    settings.credentials = QDir::current().absoluteFilePath(CredentialsPath);
    return settings;
}

// A failure here only warns, since QVERIFY leaves the function with a plain return and cannot be
// used where a value is due. The test goes on with the follower it gets and fails at its own
// checks, with the warning printed before them.
std::unique_ptr<BranchFollower> TestBranchFollower::startFollower(const OfficeSettings &settings,
                                                                  WaitForSubscription wait)
{
    auto follower = std::make_unique<BranchFollower>(settings);
    // Short delays, in milliseconds, let the tests of a broken link see several attempts within a
    // moment.
    follower->client()->setRetryDelays(100, 400);
    // Has to exist before start(): a spy records only what is emitted after it was made.
    QSignalSpy subscribed(follower->client(), &MqttClient::subscribed);
    QString problem;
    if (!follower->start(problem))
        qWarning("follower not started: %s", qPrintable(problem));
    // Messages published from here on reach it, not only the retained one.
    if (wait == WaitForSubscription::Yes && !subscribed.wait(WaitMs))
        qWarning("follower not subscribed");
    return follower;
}

// The whole path once, with every trace it leaves: table, frames, status, log, journal and saved
// version. The other tests each look at one departure from it.
void TestBranchFollower::appliesANewerVersionAndReportsBack()
{
    auto follower = startFollower();
    QSignalSpy sent(follower.get(), &BranchFollower::sent);
    QVERIFY(publishRates(ratesMessage(5, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);

    QCOMPARE(sent.at(0).at(0).toLongLong(), 5);
    QCOMPARE(sent.at(0).at(1).toBool(), false); // Door is silent
    // The message gives USD with a decimal point and EUR with a comma; the table holds both with a
    // comma. A whole number such as 28 stays as it is.
    QCOMPARE(rate(0, CurrencyNamesValues::ColBuy), QStringLiteral("27,5"));
    QCOMPARE(rate(0, CurrencyNamesValues::ColSell), QStringLiteral("28"));
    QCOMPARE(rate(1, CurrencyNamesValues::ColBuy), QStringLiteral("1,08"));
    QCOMPARE(rate(1, CurrencyNamesValues::ColSell), QStringLiteral("1,1"));
    // GBP is not in the message, so it keeps the value from init(): a message changes the
    // currencies it names and leaves the others alone.
    QCOMPARE(rate(2, CurrencyNamesValues::ColBuy), QStringLiteral("1"));
    QCOMPARE(follower->appliedVersion(), 5);

    // Byte for byte what reached the boards: the new rates to Hall, then
    // GBP, untouched, to Door.
    const QByteArray expected =
        encodeFrame(1, CommandCode::SendData, UsdAndEurPayload) +
        encodeFrame(2, CommandCode::SendData, QByteArray::fromHex("0A0A0A010A0A0A02"));
    // Compared as hex text so that a failure prints readable bytes.
    QCOMPARE(boards->received().toHex(' '), expected.toHex(' '));

    StatusMessage status;
    QString problem;
    // The status travels through the broker, so it may arrive there some time after `sent` was
    // seen here.
    QTRY_VERIFY_WITH_TIMEOUT(!broker->retained(BrokerFixture::HeadUser, StatusTopic).isEmpty(),
                             WaitMs);
    QVERIFY2(StatusMessage::parse(broker->retained(BrokerFixture::HeadUser, StatusTopic), status,
                                  problem),
             qPrintable(problem));
    QCOMPARE(status.version, 5);
    QCOMPARE(status.boards, (QList<BoardStatus>{{QStringLiteral("Hall"), 1, true},
                                                {QStringLiteral("Door"), 2, false}}));

    // Where the rates came from is on record.
    QCOMPARE(entriesWith(QStringLiteral("Rates of head office version 5 of "
                                        "2026-12-15T09:00:00.000+02:00 taken")),
             1);
    QFile journal(QStringLiteral("journal/%1.log")
                      .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(journal.readAll());
    // The search for the RATE lines begins at this entry, so lines written before it do not count.
    // A line that is missing gives -1, which is never greater than `source`.
    const qsizetype source = text.indexOf(QStringLiteral("INFO Rates of head office version 5"));
    QVERIFY(source >= 0);
    QVERIFY(text.indexOf(QStringLiteral("RATE USD buy 27,5 sell 28"), source) > source);
    QVERIFY(text.indexOf(QStringLiteral("RATE EUR buy 1,08 sell 1,1"), source) > source);
    // Read back from storage, not from the follower: this is the number a restarted program begins
    // with.
    QCOMPARE(OfficeSettings::load().appliedVersion, 5);
}

void TestBranchFollower::statusSaysWhenTheBoardsTookTheVersion_data()
{
    QTest::addColumn<bool>("hallListed");
    QTest::addColumn<bool>("tookEffect");
    // Hall answers, so the version took effect; Door alone never answers.
    QTest::newRow("one board took it") << true << true;
    QTest::newRow("no board took it") << false << false;
}

void TestBranchFollower::statusSaysWhenTheBoardsTookTheVersion()
{
    QFETCH(bool, hallListed);
    QFETCH(bool, tookEffect);
    // Done before the follower starts, so the version goes to Door alone and nobody takes it.
    if (!hallListed) {
        SettingsStorage::instance()->deviceModel->clear();
        addBoard(QStringLiteral("Door"), 2, {{2, 4}});
    }
    auto follower = startFollower();
    QSignalSpy sent(follower.get(), &BranchFollower::sent);
    // Taken before publishing, and `after` once `sent` was seen, so the moment the version took
    // effect must lie between them. Both carry milliseconds: a status time cut to whole seconds
    // could fall before this one.
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY(publishRates(ratesMessage(5, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);
    const QDateTime after = QDateTime::currentDateTime();
    // The status is read only once it speaks of version 5; an earlier look might still find the
    // topic empty.
    QVERIFY(statusBecomes(*broker, 5, -1));

    StatusMessage status;
    QString problem;
    const QByteArray payload = broker->retained(BrokerFixture::HeadUser, StatusTopic);
    QVERIFY2(StatusMessage::parse(payload, status, problem), qPrintable(problem));
    QCOMPARE(status.tookEffect.isValid(), tookEffect);
    // When no board took the version the field is left out of the JSON altogether, not sent empty.
    QCOMPARE(payload.contains("\"tookEffect\""), tookEffect);
    if (tookEffect) {
        QVERIFY2(status.tookEffect >= before && status.tookEffect <= after, payload.constData());
        // This is the status of the send itself, so the moment it was written and the moment the
        // boards took the version are the same.
        QCOMPARE(status.tookEffect, status.time);
    }
}

void TestBranchFollower::ignoresStaleAndRepeatedVersions()
{
    auto follower = startFollower();
    QSignalSpy sent(follower.get(), &BranchFollower::sent);
    QSignalSpy handled(follower.get(), &BranchFollower::messageHandled);
    QVERIFY(publishRates(ratesMessage(5, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);
    // The count after version 5 is the mark to compare with; any later frame would mean that one
    // of the next two messages was sent.
    const int frames = boards->frameCount();

    // One older version and one equal version, 4 and 5 against the applied 5. Their rates, 9 and
    // 8, differ from 27,5, so the table would show it if either were taken.
    QVERIFY(publishRates(ratesMessage(4, R"([{"currency": "USD", "buy": "9", "sell": "9"}])")));
    QVERIFY(publishRates(ratesMessage(5, R"([{"currency": "USD", "buy": "8", "sell": "8"}])")));
    // `messageHandled` comes for ignored messages too. Three of them mean that both late ones were
    // looked at, so the checks below do not pass merely by being early.
    QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 3, WaitMs);
    QCOMPARE(boards->frameCount(), frames);
    QCOMPARE(rate(0, CurrencyNamesValues::ColBuy), QStringLiteral("27,5"));
    QCOMPARE(entriesWith(QStringLiteral("Head office rates version 4 ignored: version 5 is "
                                        "applied already.")),
             1);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(follower->appliedVersion(), 5);
}

void TestBranchFollower::rejectsMalformedMessagesWithOneEntry_data()
{
    // The version is 6 wherever one is given, newer than the -1 a new follower starts from, so a
    // row can be refused only for the flaw it names.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("reason");

    QTest::newRow("not JSON") << QByteArray("{\"version\": 6, ") << "not JSON";
    // Written out in full because ratesMessage() always gives the version as a number.
    QTest::newRow("version as text")
        << QByteArray(R"({"version": "6", "time": "2026-12-15T09:00:00Z", "rates": []})")
        << "\"version\"";
    // Rates have to be text. The entry is named by its place counted from one, so the first in the
    // list is "rate 1".
    QTest::newRow("buy as number")
        << ratesMessage(6, R"([{"currency": "USD", "buy": 27.5, "sell": "28"}])") << "rate 1";
    QTest::newRow("currency twice")
        << ratesMessage(6, R"([{"currency": "USD", "buy": "1", "sell": "2"},
                               {"currency": "USD", "buy": "3", "sell": "4"}])")
        << "USD is given twice";
    // JSON allows spaces after the end, so the content stays valid and only the length is wrong:
    // the padding alone is as long as the limit, and the message comes on top.
    QTest::newRow("oversized") << ratesMessage(6, "[]") + QByteArray(MaxOfficeMessageBytes, ' ')
                               << "more than";
}

void TestBranchFollower::rejectsMalformedMessagesWithOneEntry()
{
    QFETCH(QByteArray, payload);
    QFETCH(QString, reason);

    auto follower = startFollower();
    QSignalSpy handled(follower.get(), &BranchFollower::messageHandled);
    QVERIFY(publishRates(payload));
    QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, WaitMs);
    const QStringList rejections = logMessages().filter(QStringLiteral("Head office message "
                                                                       "rejected: "));
    // One entry a message, however many things are wrong with it, and the version must not move,
    // so a corrected message with the same number can still be applied.
    QCOMPARE(rejections.size(), 1);
    QVERIFY2(rejections.first().contains(reason), qPrintable(rejections.first()));
    QCOMPARE(boards->frameCount(), 0);
    QCOMPARE(rate(0, CurrencyNamesValues::ColBuy), QStringLiteral("1"));
    QCOMPARE(follower->appliedVersion(), -1);
}

void TestBranchFollower::reportsCurrenciesNotListedHere()
{
    auto follower = startFollower();
    QSignalSpy sent(follower.get(), &BranchFollower::sent);
    // The unlisted currencies stand before and after USD: neither may stop the listed one from
    // being applied, and the log names them in the order of the message.
    QVERIFY(publishRates(ratesMessage(2, R"([{"currency": "XAU", "buy": "1", "sell": "2"},
                                               {"currency": "USD", "buy": "30", "sell": "31"},
                                               {"currency": "CHF", "buy": "3", "sell": "4"}])")));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);
    QCOMPARE(rate(0, CurrencyNamesValues::ColBuy), QStringLiteral("30"));
    QCOMPARE(entriesWith(QStringLiteral("Head office rates version 2: currencies not listed here "
                                        "were ignored: XAU, CHF.")),
             1);
    // An unknown currency is not added to the table.
    QCOMPARE(SettingsStorage::instance()->currencyModel->rowCount(), 3);
}

void TestBranchFollower::ignoresAMessageOnAnotherTopic()
{
    // The broker's ACL keeps other branches' rates away; should a message
    // still arrive on another topic, the branch does not take it.
    auto follower = startFollower();
    // The signal is emitted by hand below and the handler has run when the emit returns, so the
    // count is checked without a wait.
    QSignalSpy handled(follower.get(), &BranchFollower::messageHandled);
    emit follower->client()->messageReceived(QStringLiteral("rateboard/south/rates"),
                                             ratesMessage(9, UsdAndEur));
    QCOMPARE(handled.size(), 1);
    QCOMPARE(entriesWith(QStringLiteral("Head office message on \"rateboard/south/rates\" "
                                        "ignored")),
             1);
    QCOMPARE(rate(0, CurrencyNamesValues::ColBuy), QStringLiteral("1"));
    QCOMPARE(follower->appliedVersion(), -1);
    QCOMPARE(boards->frameCount(), 0);
}

void TestBranchFollower::sendsOnlyTheNewestWaitingVersionOnceTheLineIsFree()
{
    auto follower = startFollower();
    QSignalSpy sent(follower.get(), &BranchFollower::sent);
    QSignalSpy handled(follower.get(), &BranchFollower::messageHandled);
    DataSender *sender = DataSender::instance();
    // An open port is a busy line. The test holds it here the way another user of the line would,
    // so arriving versions have to wait.
    QVERIFY(sender->openPort(SettingsStorage::instance()->port));
    QVERIFY(publishRates(ratesMessage(7, R"([{"currency": "USD", "buy": "7", "sell": "7"}])")));
    QVERIFY(publishRates(ratesMessage(8, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 2, WaitMs);
    // Nothing went to the line or the table while it was held, not even by
    // the check each message queues.
    QVERIFY(markLine(*boards));
    // The marker does not count as a frame, so zero means that no board was addressed.
    QCOMPARE(boards->frameCount(), 0);
    QCOMPARE(rate(0, CurrencyNamesValues::ColBuy), QStringLiteral("1"));
    // Both messages are handled by now, yet neither is applied: handling only leaves a version
    // waiting, and the newer one takes the place of the older.
    QCOMPARE(sent.size(), 0);

    // Freeing the line is all that is needed; no new message has to arrive for the waiting version
    // to go out.
    sender->closePort();
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);
    QCOMPARE(sent.at(0).at(0).toLongLong(), 8);
    // Two frames are one version to two boards. Sending version 7 as well would have made four.
    QCOMPARE(boards->frameCount(), 2);
    // The received bytes begin with the marker written while the line was held. It is skipped, and
    // the rest is cut to the length of Hall's frame so that Door's is left out.
    QCOMPARE(boards->received()
                 .mid(LineMarker.size())
                 .left(encodeFrame(1, CommandCode::SendData, UsdAndEurPayload).size()),
             encodeFrame(1, CommandCode::SendData, UsdAndEurPayload));
    QCOMPARE(entriesWith(QStringLiteral("head office version 7")), 0);
    QCOMPARE(follower->appliedVersion(), 8);
}

void TestBranchFollower::sendsOnlyTheNewestOfABurst()
{
    // Door never answers, so each send holds the line for a while: long
    // enough for a burst to pile up behind it.
    constexpr int Burst = 50;
    auto follower = startFollower();
    QSignalSpy sent(follower.get(), &BranchFollower::sent);
    QSignalSpy handled(follower.get(), &BranchFollower::messageHandled);
    QElapsedTimer clock;
    // Stays -1 until version 50 has been sent; zero would be a possible time.
    qint64 newestAfterMs = -1;
    connect(follower.get(), &BranchFollower::sent, this, [&](qint64 version) {
        if (version == Burst)
            newestAfterMs = clock.elapsed();
    });

    // One publisher for the whole burst, a message a line, as a head
    // office's own system would send them.
    QByteArray lines;
    // Version 7 gets the rates "7" and "7", so the table tells which version won. The raw string
    // spans two lines, and its line break has to go: mosquitto_pub -l takes each line as a message
    // and would publish two broken halves.
    for (int version = 1; version <= Burst; ++version)
        lines += ratesMessage(version, QStringLiteral(R"([{"currency": "USD", "buy": "%1",
                                                           "sell": "%1"}])")
                                           .arg(version)
                                           .toUtf8()
                                           .replace('\n', ' ')) +
                 '\n';
    QProcess publisher;
    // Started before the publisher, so the time reported includes its start and its connection.
    clock.start();
    // With -q 1 the broker acknowledges each message, and with -r each replaces the retained one,
    // as in publishRates().
    publisher.start(BrokerFixture::findProgram(QStringLiteral("mosquitto_pub")),
                    broker->clientArguments(BrokerFixture::HeadUser) +
                        QStringList{"-q", "1", "-r", "-t", RatesTopic, "-l"});
    QVERIFY(publisher.waitForStarted());
    publisher.write(lines);
    // Ends the publisher's input once the lines are written, so it knows that no more will come.
    publisher.closeWriteChannel();

    QTRY_COMPARE_WITH_TIMEOUT(handled.size(), Burst, WaitMs);
    // The applied version and the `sent` signal are waited for separately, so the test does not
    // depend on which of them comes first.
    QTRY_COMPARE_WITH_TIMEOUT(follower->appliedVersion(), qint64(Burst), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(newestAfterMs >= 0, WaitMs);
    // mosquitto_pub -l keeps its connection after the last line.
    publisher.terminate();
    // Reaps the process here, so that QProcess is not destroyed while it still runs.
    publisher.waitForFinished(WaitMs);
    qInfo("burst of %d versions, one silent board: %d sends, the newest sent after %lld ms", Burst,
          int(sent.size()), newestAfterMs);
    // At most the send that was under way when the burst came, then the
    // newest.
    QVERIFY2(sent.size() <= 2, qPrintable(QString::number(sent.size())));
    // If version 1 was already on its way, versions 2 to 49 are passed over and 50 follows: two
    // sends, and four frames at two boards a send.
    QCOMPARE(sent.last().at(0).toLongLong(), qint64(Burst));
    QCOMPARE(boards->frameCount(), 2 * int(sent.size()));
    QCOMPARE(rate(0, CurrencyNamesValues::ColBuy), QString::number(Burst));
}

void TestBranchFollower::holdsBackWhileTheProgramsOwnOperationRuns()
{
    // The panel's own operation holds the line from its request on, before
    // the port is open.
    LineOperations *operations = LineOperations::instance();
    auto follower = startFollower();
    // Claimed only after the follower has started, and without opening the port: the follower must
    // respect the claim itself, not just an open port.
    QVERIFY(operations->claim("the panel's send"));
    QSignalSpy sent(follower.get(), &BranchFollower::sent);
    QSignalSpy handled(follower.get(), &BranchFollower::messageHandled);
    QVERIFY(publishRates(ratesMessage(3, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, WaitMs);
    QVERIFY(markLine(*boards));
    // The message is handled but waits, just as it does behind an open port.
    QCOMPARE(boards->frameCount(), 0);
    // Its end lets the waiting version go, without anybody asking again.
    operations->release();
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);
    QCOMPARE(boards->frameCount(), 2);
}

void TestBranchFollower::asksFirstWhenConfirmationIsRequired()
{
    OfficeSettings settings = officeSettings();
    settings.apply = ApplyMode::Confirm;
    auto follower = startFollower(settings);
    QList<qint64> asked;
    bool answer = false;
    // Captures `answer` by reference, so setting it later changes the reply without a new question
    // being installed.
    follower->setQuestion([&](const RatesMessage &message) {
        asked << message.version;
        return answer;
    });
    QSignalSpy handled(follower.get(), &BranchFollower::messageHandled);
    QSignalSpy sent(follower.get(), &BranchFollower::sent);

    QVERIFY(publishRates(ratesMessage(4, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, WaitMs);
    // Asked by the check the message queued, which may come a moment later.
    WAIT_COMPARE(asked, QList<qint64>{4});
    // A refusal is logged with its version and leaves both the table and the applied version as
    // they were.
    QCOMPARE(entriesWith(QStringLiteral("Head office rates version 4 not applied: the operator "
                                        "declined.")),
             1);
    QCOMPARE(boards->frameCount(), 0);
    QCOMPARE(rate(0, CurrencyNamesValues::ColBuy), QStringLiteral("1"));

    // The same version after a break is not asked about again.
    emit follower->client()->messageReceived(RatesTopic, ratesMessage(4, UsdAndEur));
    // The refused version is remembered apart from the applied one, which is still -1 at this
    // point and so could not hold back a second question.
    QCOMPARE(asked.size(), 1);

    answer = true;
    QVERIFY(publishRates(ratesMessage(5, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);
    // Looks at the whole list again: a second question about version 4 that came late, after the
    // check above, would show here.
    QCOMPARE(asked, (QList<qint64>{4, 5}));
    QCOMPARE(rate(0, CurrencyNamesValues::ColBuy), QStringLiteral("27,5"));
    QCOMPARE(follower->appliedVersion(), 5);
}

// With confirmation required and nobody to ask, the version is held back and the log says why,
// instead of the missing question passing for consent.
void TestBranchFollower::appliesNothingInConfirmModeWithoutAQuestion()
{
    OfficeSettings settings = officeSettings();
    settings.apply = ApplyMode::Confirm;
    auto follower = startFollower(settings);
    QSignalSpy handled(follower.get(), &BranchFollower::messageHandled);
    QVERIFY(publishRates(ratesMessage(4, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, WaitMs);
    // Said by the check the message queued, which may come a moment later.
    WAIT_COMPARE(
        entriesWith(QStringLiteral("Head office rates version 4 not applied: apply=confirm")), 1);
    QCOMPARE(boards->frameCount(), 0);
    QCOMPARE(follower->appliedVersion(), -1);
}

void TestBranchFollower::remembersTheAppliedVersionAcrossRestarts()
{
    {
        // The inner block ends this follower before the next one starts, which is the restart:
        // only what was saved survives it.
        auto follower = startFollower();
        QSignalSpy sent(follower.get(), &BranchFollower::sent);
        QVERIFY(publishRates(ratesMessage(11, UsdAndEur)));
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);
    }
    const int frames = boards->frameCount();
    OfficeSettings settings = officeSettings();
    // Only the version is taken from storage; broker, branch and credentials still have to point
    // to this test's own broker.
    settings.appliedVersion = OfficeSettings::load().appliedVersion;
    QCOMPARE(settings.appliedVersion, 11);
    // The rates went to main.ini with the version.
    SettingsStorage reloaded;
    // A second SettingsStorage reads the file again, so this shows what was saved and not what the
    // shared model holds in memory.
    QCOMPARE(reloaded.currencyModel->index(0, CurrencyNamesValues::ColBuy).data().toString(),
             QStringLiteral("27,5"));

    // Waiting for the subscription would run the event loop, and the retained message could be
    // handled before the spy below exists.
    auto follower = startFollower(settings, WaitForSubscription::No);
    QSignalSpy handled(follower.get(), &BranchFollower::messageHandled);
    // The broker hands the retained version 11 out again.
    QTRY_COMPARE_WITH_TIMEOUT(handled.size(), 1, WaitMs);
    QVERIFY(markLine(*boards));
    // Version 11 equals the saved version and is dropped as a repeat, so the boards get nothing
    // new after the restart.
    QCOMPARE(boards->frameCount(), frames);
}

void TestBranchFollower::saysOnceWhenTheLinkIsLostAndWhenItIsBack()
{
    auto follower = startFollower();
    QVERIFY(follower->client()->isConnected());
    QSignalSpy connected(follower->client(), &MqttClient::connected);
    QSignalSpy disconnected(follower->client(), &MqttClient::disconnected);

    broker->stop();
    // The first is the loss itself, the others are failed attempts to reconnect. Only after
    // several of them does a single log entry prove that attempts are not logged one by one.
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.size() >= 3, WaitMs);
    QCOMPARE(entriesWith(QStringLiteral("Head office link lost: ")), 1);
    QCOMPARE(entriesWith(QStringLiteral("Head office link back.")), 0);

    QString error;
    QVERIFY2(broker->start(error), qPrintable(error));
    // The follower keeps the address it was started with, so the broker has to come back on the
    // same port for this to happen.
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, WaitMs);
    QCOMPARE(entriesWith(QStringLiteral("Head office link lost: ")), 1);
    QCOMPARE(entriesWith(QStringLiteral("Head office link back.")), 1);

    // Still following on the new connection.
    QSignalSpy sent(follower.get(), &BranchFollower::sent);
    // Proves that the new connection is subscribed again, not merely open.
    QVERIFY(publishRates(ratesMessage(2, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);
}

void TestBranchFollower::appliesTheNewestRetainedVersionAfterABreak()
{
    auto follower = startFollower();
    QSignalSpy sent(follower.get(), &BranchFollower::sent);
    QVERIFY(follower->client()->isConnected());
    // Stops only the client. The follower lives on with what it has applied and waiting, as it
    // does through a break in the link.
    follower->client()->stop();

    // Published while the branch was away; only the last one is retained.
    QVERIFY(publishRates(ratesMessage(3, R"([{"currency": "USD", "buy": "3", "sell": "3"}])")));
    QVERIFY(publishRates(ratesMessage(4, UsdAndEur)));
    QString problem;
    QVERIFY2(follower->client()->start(problem), qPrintable(problem));
    // The subscription made on reconnecting brings the retained message, version 4. Version 3 was
    // replaced on the broker before the branch could see it.
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);
    QCOMPARE(sent.at(0).at(0).toLongLong(), 4);
    QCOMPARE(rate(0, CurrencyNamesValues::ColBuy), QStringLiteral("27,5"));
    QCOMPARE(boards->frameCount(), 2);
}

// A broker killed outright comes back with what it saved last; the boards
// still show what the branch applied since, and its status must say so
// rather than stay rolled back with the rates.
void TestBranchFollower::saysSoWhenABrokerCrashRolledItsRatesBack()
{
    auto follower = startFollower();
    QSignalSpy sent(follower.get(), &BranchFollower::sent);
    QVERIFY(publishRates(ratesMessage(5, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);
    QVERIFY(statusBecomes(*broker, 5, -1));
    // A clean stop saves version 5 and its status.
    QString error;
    QVERIFY2(broker->restart(error), qPrintable(error));
    QSignalSpy connected(follower->client(), &MqttClient::connected);
    QTRY_VERIFY_WITH_TIMEOUT(connected.size() >= 1 && follower->client()->isConnected(), WaitMs);

    QVERIFY(publishRates(ratesMessage(6, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 2, WaitMs);
    QVERIFY(statusBecomes(*broker, 6, -1));
    // SIGKILL cannot be caught, so the broker has no chance to save version 6, and what it has on
    // disk is still the state of the clean stop, version 5.
    QCOMPARE(::kill(pid_t(broker->processId()), SIGKILL), 0);
    connected.clear();
    QVERIFY2(broker->restart(error), qPrintable(error));
    // Makes sure that the rollback really happened; without it the checks below would say nothing
    // about one.
    QCOMPARE(broker->retained(BrokerFixture::HeadUser, RatesTopic), ratesMessage(5, UsdAndEur));

    QTRY_VERIFY_WITH_TIMEOUT(connected.size() >= 1, WaitMs);
    // The broker offers 5 while 6 is applied, so the status has to give version 6 and name 5 as
    // the older rates it met.
    QVERIFY2(statusBecomes(*broker, 6, 5),
             broker->retained(BrokerFixture::HeadUser, StatusTopic).constData());
    QVERIFY(retainedBecomes(*broker, QStringLiteral("rateboard/north/online"), "true"));
    // Still the sends of versions 5 and 6: meeting the older rates again must not put them back on
    // the boards.
    QCOMPARE(sent.size(), 2);

    // Rates newer than the ones applied set the record straight.
    QVERIFY(publishRates(ratesMessage(7, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 3, WaitMs);
    // 7 is newer than the applied 6, so it is sent, and the note about older rates goes away.
    QVERIFY(statusBecomes(*broker, 7, -1));
}

void TestBranchFollower::wrongCredentialsAreLoggedOnceAndApplyNothing()
{
    QFile wrong(QStringLiteral("wrong.cred"));
    QVERIFY(wrong.open(QIODevice::WriteOnly));
    wrong.write(BrokerFixture::branchUser(Branch).toUtf8() + ":not-the-password\n");
    wrong.close();
    // Readable by its owner only, so the file passes the follower's own check and it is the broker
    // that turns the login down.
    QCOMPARE(::chmod("wrong.cred", 0600), 0);
    // Retained before the follower starts, so there are rates it could apply if the broker let it
    // in.
    QVERIFY(publishRates(ratesMessage(4, UsdAndEur)));

    OfficeSettings settings = officeSettings();
    settings.credentials = QDir::current().absoluteFilePath(QStringLiteral("wrong.cred"));
    auto follower = startFollower(settings, WaitForSubscription::No);
    QSignalSpy disconnected(follower->client(), &MqttClient::disconnected);
    // Several refusals have to pass before a single entry shows that repeated ones are not logged.
    QTRY_VERIFY_WITH_TIMEOUT(disconnected.size() >= 3, WaitMs);
    const QStringList lost = logMessages().filter(QStringLiteral("Head office link lost: "));
    QCOMPARE(lost.size(), 1);
    QVERIFY2(lost.first().contains(QStringLiteral("not authorised"), Qt::CaseInsensitive),
             qPrintable(lost.first()));
    // The log may say why the login failed but must not repeat the password.
    QVERIFY(!lost.first().contains(QStringLiteral("not-the-password")));
    QCOMPARE(boards->frameCount(), 0);
    QCOMPARE(follower->appliedVersion(), -1);
}

void TestBranchFollower::refusesCredentialsOthersMayRead()
{
    QFile open(QStringLiteral("open.cred"));
    QVERIFY(open.open(QIODevice::WriteOnly));
    const QString user = BrokerFixture::branchUser(Branch);
    // The login itself is right, so the file's mode is the only reason left to refuse it.
    open.write(user.toUtf8() + ':' + broker->password(user).toUtf8());
    open.close();
    QCOMPARE(::chmod("open.cred", 0644), 0);
    OfficeSettings settings = officeSettings();
    settings.credentials = QDir::current().absoluteFilePath(QStringLiteral("open.cred"));
    BranchFollower follower(settings);
    QString problem;
    QVERIFY(!follower.start(problem));
    // The message has to tell the operator how to put it right, again without giving the password
    // away.
    QVERIFY2(problem.contains(QStringLiteral("chmod 600")), qPrintable(problem));
    QVERIFY(!problem.contains(broker->password(user)));
    QVERIFY(!follower.client()->isConnected());
}

void TestBranchFollower::refusesCredentialsOfAnotherUser()
{
    // Skips this test alone; the others run under any user.
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root; run the suite as root to check it");
    // The right login, readable by its owner only, reached by a link; but
    // the owner is "nobody", who could change it at will.
    const QString user = BrokerFixture::branchUser(Branch);
    QVERIFY(broker->writeCredentials(QStringLiteral("nobody.cred"), user));
    QCOMPARE(::chown("nobody.cred", 65534, 65534), 0);
    // QFile::link() does not replace an existing name, so a link left by an earlier run would make
    // it fail.
    QFile::remove(QStringLiteral("linked.cred"));
    // The link belongs to the user running the test and only its target to another, so the owner
    // that counts is the one of the file behind the link.
    QVERIFY(QFile::link(QStringLiteral("nobody.cred"), QStringLiteral("linked.cred")));
    OfficeSettings settings = officeSettings();
    settings.credentials = QDir::current().absoluteFilePath(QStringLiteral("linked.cred"));
    BranchFollower follower(settings);
    QString problem;
    QVERIFY(!follower.start(problem));
    QVERIFY2(problem.contains(QStringLiteral("belongs to another user")), qPrintable(problem));
    QVERIFY(!problem.contains(broker->password(user)));
    QVERIFY(!follower.client()->isConnected());
}

void TestBranchFollower::saysWhetherItIsOnline()
{
    const QString online = QStringLiteral("rateboard/north/online");
    // The broker is new, so nothing is retained yet and the "true" below can come only from this
    // follower.
    QCOMPARE(broker->retained(BrokerFixture::HeadUser, online), QByteArray());
    auto follower = startFollower();
    QVERIFY(retainedBecomes(*broker, online, "true"));
    // A clean stop says so itself.
    follower.reset();
    // The message is retained, so it still says "false" to a client that asks after the branch has
    // gone.
    QVERIFY(retainedBecomes(*broker, online, "false"));
    // And a start says it is back.
    follower = startFollower();
    QVERIFY(retainedBecomes(*broker, online, "true"));
}

void TestBranchFollower::namesBoardsTheWatchFindsSilent()
{
    auto follower = startFollower();
    QSignalSpy sent(follower.get(), &BranchFollower::sent);
    QVERIFY(publishRates(ratesMessage(5, UsdAndEur)));
    QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, WaitMs);

    BoardWatch watch;
    // The watch and the follower do not know each other; this connection carries the result
    // across. The follower is the context object, so the connection ends with it.
    connect(&watch, &BoardWatch::silentBoardsChanged, follower.get(),
            [&] { follower->setSilentBoards(watch.silentBoards()); });
    // One unanswered check is not enough to call a board silent; it takes SilentChecks of them.
    for (int check = 0; check < BoardWatch::SilentChecks; ++check)
        watch.check();

    // The status the head office reads names Door, and still the version.
    StatusMessage status;
    QString problem;
    // The status from the send above is already retained and parses well, but its silent list is
    // empty. The wait is therefore for a list with something in it, not for just any status.
    QTRY_VERIFY_WITH_TIMEOUT(
        StatusMessage::parse(broker->retained(BrokerFixture::HeadUser, StatusTopic), status,
                             problem) &&
            !status.silentBoards.isEmpty(),
        WaitMs);
    QCOMPARE(status.version, 5);
    QCOMPARE(status.silentBoards, (QList<BoardStatus>{{QStringLiteral("Door"), 2, false}}));
    // The outcome of the last send stays beside the silent list: Hall took version 5, Door did
    // not.
    QCOMPARE(status.boards, (QList<BoardStatus>{{QStringLiteral("Hall"), 1, true},
                                                {QStringLiteral("Door"), 2, false}}));
}

// Runs with a QCoreApplication, which gives the event loop that timers and sockets need without a
// display. The moc file is included because the class with Q_OBJECT is declared in this source
// file.
QTEST_GUILESS_MAIN(TestBranchFollower)
#include "tst_branchfollower.moc"
