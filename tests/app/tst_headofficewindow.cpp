/*
 * Drives HeadOfficeWindow through its widgets against a running broker, and checks the table, the
 * log, the files and what the broker retains. Rates go from the shared currency model through
 * Publish to the broker; a FollowingBranch, or a message published by the test, supplies what
 * comes back. The tests share main.ini, branches.txt and the SettingsStorage singleton, so init()
 * puts rates, files and log back to a known start each time. Most tests wait for the connection
 * before they act, because messages arrive only while events run.
 */
#include "app/HeadOfficeWindow.h"
#include "data/ConfigLock.h"
#include "data/CurrencyNamesValues.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "office/BranchesTableModel.h"
#include "office/MqttClient.h"
#include "office/RatesMessage.h"
#include "reference/ReferenceSchedule.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/FollowingBranch.h"
#include "tests/support/LogMessages.h"
#include "tests/support/Waiting.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace {

// These names have to agree with branches.txt as initTestCase writes it, and with the topics
// spelled out in the tests.
const QString Kyiv = QStringLiteral("kyiv");
const QString Lviv = QStringLiteral("lviv");
constexpr int WaitMs = LoadedMachineWaitMs;

// The head office's stored rates: what a publication is guarded against.
const QStringList StoredRates{"41,25", "41,80", "44,90", "45,60", "52,10", "53,40"};

// One currency is enough here: the tests that publish this look at the version a branch has or has
// applied, not at the rates.
QByteArray ratesMessage(qint64 version)
{
    RatesMessage message;
    message.version = version;
    message.time = QDateTime::currentDateTimeUtc();
    message.rates = {{QStringLiteral("USD"), QStringLiteral("41,5"), QStringLiteral("42")}};
    return message.toJson();
}

// A branch's status as JSON, with two boards. Hall_left always took the rates and windowTookIt
// decides about Window, so the two forms for one version differ in a single board.
QByteArray statusMessage(qint64 version, bool windowTookIt)
{
    return R"({"version": )" + QByteArray::number(version) +
           R"(, "time": "2026-12-16T14:02:00+02:00", "boards": [
               {"name": "Hall_left", "address": 1, "ok": true},
               {"name": "Window", "address": 3, "ok": )" +
           (windowTookIt ? "true" : "false") + "}]}";
}

// Replaces the file that main.ini names as the reference, relative to the working directory. It is
// closed on return, so its content is on disk before a window reads it. A failed check returns
// from this helper only, and the calling test runs on.
void writeFeed(const QByteArray &content)
{
    QFile feed(QStringLiteral("feed.csv"));
    QVERIFY(feed.open(QIODevice::WriteOnly));
    QCOMPARE(feed.write(content), content.size());
}

// Writes to the currency model of the settings directly, without an editor. The window's rates
// table shows this change, and Publish sends it.
void setRate(int row, int column, const QString &rate)
{
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    currencies->setData(currencies->index(row, column), rate);
}

} // namespace

class TestHeadOfficeWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void statusAndPresenceChangeTheTable();
    void publishReachesTheBoardsAndTheRowTurnsFromSentToApplied();
    void theRateGuardAsksBeforePublishing();
    void brokerGoingAwayIsReportedOnce();
    void withoutABranchListNothingIsWatched();
    void ratesFromReferenceFillTheTableForPublish();
    void theScheduledReferencePublishesWithinTheGuard_data();
    void theScheduledReferencePublishesWithinTheGuard();
    void aReferenceArrivingDuringAPublicationWaitsForIt();
    void staysOnAScreenNarrowerThanItsColumns();
    void theBranchesAreFilteredAndSorted();
    void whatTheBrokerHoldsIsDrawnInOneGo();

private:
    void openWindow();
    QString cell(const QString &branch, int column) const;
    QString statusLine() const;
    int logCount(const QString &start) const;

    // The window refers to the lock and talks to the broker, so it must go first. Declared in this
    // order, the members would also be destroyed window, lock, broker, as cleanup() does it.
    std::unique_ptr<BrokerFixture> broker;
    std::unique_ptr<ConfigLock> lock;
    std::unique_ptr<HeadOfficeWindow> window;
};

void TestHeadOfficeWindow::initTestCase()
{
    SKIP_WITHOUT_BROKER();
    QFile ini(QStringLiteral("main.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Values are numbered through in pairs of buy and sell: 1 and 2 are USD, 3 and 4 EUR, 5 and 6
    // GBP. The quotes are needed, because QSettings reads an unquoted comma as a separator of list
    // items.
    ini.write("[names]\n1\\name=USD\n2\\name=EUR\n3\\name=GBP\nsize=3\n\n"
              "[values]\n1\\value=\"41,25\"\n2\\value=\"41,80\"\n3\\value=\"44,90\"\n"
              "4\\value=\"45,60\"\n5\\value=\"52,10\"\n6\\value=\"53,40\"\nsize=6\n\n"
              // USD and GBP follow the reference with 1 % each way; EUR keeps
              // its rates.
              "[Reference]\nformat=csv\nurl=feed.csv\n\n"
              "[ReferenceRules]\nUSD\\buyMarginPercent=1\nUSD\\sellMarginPercent=1\n"
              "GBP\\buyMarginPercent=1\nGBP\\sellMarginPercent=1\n");
    // Closing writes the text out. It has to happen before the settings are asked for below, as
    // the checks that follow expect them to hold what was just written.
    ini.close();
    QCOMPARE(SettingsStorage::instance()->currencyModel->rowCount(), 3);
    QCOMPARE(SettingsStorage::instance()->loadProblems(), QStringList());
    QCOMPARE(SettingsStorage::instance()->reference.rules.size(), 2);
    QFile list(QStringLiteral("branches.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The order here is the order of the table's rows: kyiv is row 0 and lviv row 1, which later
    // tests use as fixed indexes.
    list.write("# the chain\nkyiv\nlviv\n");
}

void TestHeadOfficeWindow::init()
{
    // A broker of its own for every test, so that no retained message of one
    // reaches the next.
    broker = std::make_unique<BrokerFixture>(QStringList{Kyiv, Lviv});
    QString error;
    QVERIFY2(broker->start(error), qPrintable(error));
    QVERIFY(broker->writeCredentials(QStringLiteral("head.cred"),
                                     QString::fromLatin1(BrokerFixture::HeadUser)));
    {
        // The block ends the life of this QSettings, and its destructor writes the changes to
        // main.ini before a window can read them.
        QSettings ini(QStringLiteral("main.ini"), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Office"));
        ini.setValue(QStringLiteral("broker"), broker->url());
        ini.setValue(QStringLiteral("ca"), broker->caFile());
        ini.setValue(QStringLiteral("credentials"), QStringLiteral("head.cred"));
        ini.setValue(QStringLiteral("branches"), QStringLiteral("branches.txt"));
    }
    // Without these two files the next publication is version 1 and the history starts empty, as
    // the tests expect.
    QFile::remove(QStringLiteral("published.ini"));
    QFile::remove(QString::fromLatin1(PublicationHistory::FileName));
    // Spreads the flat list over the table: entry 3, "45,60", goes to row 3 / 2 = 1 and column
    // ColBuy + 1, the sell rate of EUR. This needs ColSell to follow ColBuy directly.
    for (int i = 0; i < StoredRates.size(); ++i)
        setRate(i / 2, CurrencyNamesValues::ColBuy + i % 2, StoredRates.at(i));
    // As a fresh start finds them: the stored rates are the last published.
    SettingsStorage *settings = SettingsStorage::instance();
    // Taken after the rates were put back. If the last published rates were still those of an
    // earlier test, the guard would compare with the wrong ones and the table would count as
    // holding unpublished rates.
    settings->sentRates = SentRates(settings->storedRates());
    // logCount counts from the start of the log, so messages of an earlier test would spoil its
    // numbers.
    LogModel::instance()->clear();
    lock = std::make_unique<ConfigLock>(QDir::currentPath());
    // A timeout of 0 does not wait: the lock of the test before must be gone by now, which
    // cleanup() sees to.
    QVERIFY(lock->tryLock(0));
}

void TestHeadOfficeWindow::cleanup()
{
    // The times live in the settings singleton and outlast the window. Left set, they would give
    // the window of the next test a schedule as well.
    SettingsStorage::instance()->reference.times.clear();
    window.reset();
    lock.reset();
    broker.reset();
}

// Returns without waiting for the connection, so a test can look at the window's first state
// before events run, and has to wait itself for anything from the broker.
void TestHeadOfficeWindow::openWindow()
{
    window = std::make_unique<HeadOfficeWindow>(*lock);
    window->show();
}

// Looks the row up by the branch's name in the model the view shows, so it holds under any
// sorting. A branch that is filtered out or unknown gives "(no row)", which makes a failed
// comparison easy to read.
QString TestHeadOfficeWindow::cell(const QString &branch, int column) const
{
    const QAbstractItemModel *model =
        window->findChild<QTableView *>(QStringLiteral("branchesTable"))->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, BranchesTableModel::ColBranch).data().toString() == branch)
            return model->index(row, column).data().toString();
    }
    return QStringLiteral("(no row)");
}

QString TestHeadOfficeWindow::statusLine() const
{
    return window->findChild<QLabel *>(QStringLiteral("statusLine"))->text();
}

// Compares beginnings only, so that a message may end in details a test does not know, such as the
// reason of a failure.
int TestHeadOfficeWindow::logCount(const QString &start) const
{
    int count = 0;
    for (const QString &message : logMessages())
        count += message.startsWith(start) ? 1 : 0;
    return count;
}

void TestHeadOfficeWindow::statusAndPresenceChangeTheTable()
{
    openWindow();
    // No events have run since the window was opened, so this is what a row shows before the
    // broker has said anything.
    QCOMPARE(cell(Kyiv, BranchesTableModel::ColState), QStringLiteral("no word yet"));
    QCOMPARE(cell(Lviv, BranchesTableModel::ColState), QStringLiteral("no word yet"));
    QTRY_VERIFY_WITH_TIMEOUT(statusLine().startsWith(QLatin1String("Connected to the broker")),
                             WaitMs);

    // A running branch of its own, which applies what it is sent and publishes its status and
    // presence.
    FollowingBranch kyiv(*broker, Kyiv);
    QVERIFY(kyiv.start());
    QTRY_COMPARE_WITH_TIMEOUT(cell(Kyiv, BranchesTableModel::ColOnline), QStringLiteral("yes"),
                              WaitMs);

    // Published by another system of the head office: the row follows the
    // branch applying it.
    QVERIFY(broker->publish(BrokerFixture::HeadUser, QStringLiteral("rateboard/kyiv/rates"),
                            ratesMessage(3)));
    QTRY_COMPARE_WITH_TIMEOUT(cell(Kyiv, BranchesTableModel::ColApplied), QStringLiteral("3"),
                              WaitMs);
    QCOMPARE(cell(Kyiv, BranchesTableModel::ColPublished), QStringLiteral("3"));
    // The branch's board of the kind that never answers is no confirmed
    // success, though the branch says "ok" for it as it always did.
    QCOMPARE(cell(Kyiv, BranchesTableModel::ColState),
             QStringLiteral("up to date, 1 board sent, no answer expected"));
    QVERIFY(cell(Kyiv, BranchesTableModel::ColAppliedAt) != QLatin1String("-"));
    QCOMPARE(cell(Kyiv, BranchesTableModel::ColFailed), QStringLiteral("-"));

    // A board that did not take it.
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/status"), statusMessage(3, false)));
    // The status repeats version 3, so the version still agrees with what was published, and the
    // failed board alone changes the state.
    QTRY_COMPARE_WITH_TIMEOUT(cell(Kyiv, BranchesTableModel::ColFailed),
                              QStringLiteral("Window (3)"), WaitMs);
    QCOMPARE(cell(Kyiv, BranchesTableModel::ColState), QStringLiteral("1 board failed"));

    // The branch stops: it says so on its presence topic.
    QCOMPARE(kyiv.stop(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(cell(Kyiv, BranchesTableModel::ColOnline), QStringLiteral("no"),
                              WaitMs);
    // Being offline is put in front of the last known state and does not replace it.
    QCOMPARE(cell(Kyiv, BranchesTableModel::ColState), QStringLiteral("offline, 1 board failed"));
    // The other branch never said anything.
    QCOMPARE(cell(Lviv, BranchesTableModel::ColOnline), QStringLiteral("-"));
    QCOMPARE(cell(Lviv, BranchesTableModel::ColState), QStringLiteral("no word yet"));
}

void TestHeadOfficeWindow::publishReachesTheBoardsAndTheRowTurnsFromSentToApplied()
{
    FollowingBranch kyiv(*broker, Kyiv);
    QVERIFY(kyiv.start());
    openWindow();
    QTRY_COMPARE_WITH_TIMEOUT(cell(Kyiv, BranchesTableModel::ColOnline), QStringLiteral("yes"),
                              WaitMs);

    // The USD buy rate typed as the panel takes it, a full stop for the
    // comma; the others set directly.
    auto *rates = window->findChild<QTableView *>(QStringLiteral("ratesTable"));
    // In this view's model column 0 is the buy rate and column 1 the sell rate; setRate goes to
    // the currency model with ColBuy and ColSell instead.
    const QModelIndex usdBuy = rates->model()->index(0, 0);
    rates->setCurrentIndex(usdBuy);
    rates->edit(usdBuy);
    // The open editor is the index's widget in the view; a null pointer means that editing did not
    // start.
    auto *editor = qobject_cast<QLineEdit *>(rates->indexWidget(usdBuy));
    QVERIFY(editor);
    editor->selectAll();
    // No Enter follows. The typed text must still be in the table, as 39,5, by the time Publish
    // sends the rates.
    QTest::keyClicks(editor, "39.5");
    setRate(0, CurrencyNamesValues::ColSell, QStringLiteral("40,75"));
    setRate(2, CurrencyNamesValues::ColBuy, QStringLiteral("51,2"));
    setRate(2, CurrencyNamesValues::ColSell, QStringLiteral("52,9"));

    auto *publish = window->findChild<QPushButton *>(QStringLiteral("pbPublish"));
    QVERIFY(publish->isEnabled());
    // Looked at while the publication runs.
    bool enabledMeanwhile = true;
    bool publishingMeanwhile = false;
    // click() returns only when the publication is over, so the look in between comes from a timer
    // that fires in the events run meanwhile. Both variables start with the wrong answer, so the
    // checks also fail if the timer never fired.
    QTimer::singleShot(0, this, [&] {
        enabledMeanwhile = publish->isEnabled();
        publishingMeanwhile = window->isPublishing();
    });
    publish->click();
    QVERIFY(!enabledMeanwhile);
    QVERIFY(publishingMeanwhile);
    // The click has returned, so the outcome is already there and neither the button nor the
    // result text needs a wait.
    QVERIFY(publish->isEnabled());
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("publishResult"))->text(),
             QStringLiteral("Published to 2 branch(es)."));

    // Nobody follows lviv: it waits for its status.
    QCOMPARE(cell(Lviv, BranchesTableModel::ColState), QStringLiteral("sent"));
    QTRY_COMPARE_WITH_TIMEOUT(cell(Kyiv, BranchesTableModel::ColApplied), QStringLiteral("1"),
                              WaitMs);
    QCOMPARE(cell(Kyiv, BranchesTableModel::ColState),
             QStringLiteral("up to date, 1 board sent, no answer expected"));
    QCOMPARE(cell(Lviv, BranchesTableModel::ColPublished), QStringLiteral("1"));
    QCOMPARE(cell(Lviv, BranchesTableModel::ColState), QStringLiteral("sent"));

    // The frames of these rates (EUR keeps 44,90 and 45,60), as the panel
    // and `rateboard-cli publish` put them on the line: a static board at
    // 1, a dynamic one at 3 and one at 5 taking plain frames, twice.
    const QByteArray fixed =
        QByteArray::fromHex("AA011503 0A031905 04100705 04140900 04150600 3768"
                            "AA032303 0A0A031905 0A04100705 0A04140900 0A04150600 "
                            "0A0A051102 0A0A051209 74FB") +
        QByteArray::fromHex("AA051A14 0A0A031905 0A04100705 0A0A051102 0A0A051209 0A0A0A0A")
            .repeated(2);
    // Compares everything the branch's line has received, so a missing or additional frame fails
    // as well as a wrong byte. It is tried repeatedly because bytes may still be on their way, and
    // as hex so that a difference can be read.
    QTRY_COMPARE_WITH_TIMEOUT(kyiv.peer->received().toHex(' '), fixed.toHex(' '), WaitMs);

    // Stored for the rate guard of the next publication, here or by the
    // command line.
    {
        // Read afresh from the file. Row 0 buy is value 1 and row 2 sell is value 2 * 2 + 2 = 6.
        // The branch list is looked at too, because storing rates must leave the other groups
        // alone.
        QSettings ini(QStringLiteral("main.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("values/1/value")).toString(), QStringLiteral("39,5"));
        QCOMPARE(ini.value(QStringLiteral("values/6/value")).toString(), QStringLiteral("52,9"));
        QCOMPARE(ini.value(QStringLiteral("Office/branches")).toString(),
                 QStringLiteral("branches.txt"));
    }

    // The history shows it, and gives its rates back.
    auto *history = window->findChild<QTreeWidget *>(QStringLiteral("historyList"));
    // The columns used here are 1 for the version, 2 for the branches, 3 for who confirmed and 4
    // for the rates.
    QCOMPARE(history->topLevelItemCount(), 1);
    QCOMPARE(history->topLevelItem(0)->text(1), QStringLiteral("1"));
    QCOMPARE(history->topLevelItem(0)->text(2), QStringLiteral("kyiv, lviv"));
    QCOMPARE(history->topLevelItem(0)->text(4),
             QStringLiteral("USD 39,5 / 40,75; EUR 44,90 / 45,60; GBP 51,2 / 52,9"));
    // kyiv's boards took it, and its status said when; lviv never answered.
    QTRY_VERIFY_WITH_TIMEOUT(
        history->topLevelItem(0)->text(3).startsWith(QLatin1String("1 of 2: kyiv ")), WaitMs);
    QVERIFY2(history->topLevelItem(0)->toolTip(3).endsWith(QLatin1String("\nlviv: not confirmed")),
             qPrintable(history->topLevelItem(0)->toolTip(3)));
    {
        QString problem;
        // Loaded from the file, not taken from the list on screen, to show that the confirmation
        // was saved as well. Lviv never sent a status and so must not be among the keys.
        const PublicationHistory kept =
            PublicationHistory::load(QString::fromLatin1(PublicationHistory::FileName), problem);
        QCOMPARE(problem, QString());
        QCOMPARE(kept.entries.size(), 1);
        QCOMPARE(kept.entries.first().confirmed.keys(), QStringList{Kyiv});
        // The branch's boards may take it before the head office has noted
        // the publication as done: within the minute around it, not after now.
        const QDateTime confirmed = kept.entries.first().confirmed.value(Kyiv);
        QVERIFY(confirmed >= kept.entries.first().time.addSecs(-60));
        QVERIFY(confirmed <= QDateTime::currentDateTime());
    }
    // By a double click, or from the keyboard by Enter on the entry.
    const QRect entry = history->visualItemRect(history->topLevelItem(0));
    // Changed to 40 first, here and before the Enter key below, so that 39,5 can only have come
    // back from the history entry.
    setRate(0, CurrencyNamesValues::ColBuy, QStringLiteral("40"));
    QTest::mouseClick(history->viewport(), Qt::LeftButton, {}, entry.center());
    QTest::mouseDClick(history->viewport(), Qt::LeftButton, {}, entry.center());
    QCOMPARE(rates->model()->index(0, 0).data().toString(), QStringLiteral("39,5"));
    setRate(0, CurrencyNamesValues::ColBuy, QStringLiteral("40"));
    history->setFocus();
    // The key acts on the current item, so the entry has to be made current and the list given the
    // focus before Enter is sent.
    history->setCurrentItem(history->topLevelItem(0));
    QTest::keyClick(history, Qt::Key_Return);
    QCOMPARE(rates->model()->index(0, 0).data().toString(), QStringLiteral("39,5"));
}

void TestHeadOfficeWindow::theRateGuardAsksBeforePublishing()
{
    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(statusLine().startsWith(QLatin1String("Connected to the broker")),
                             WaitMs);
    // A slipped digit: 412,5 for 41,25.
    setRate(0, CurrencyNamesValues::ColBuy, QStringLiteral("412,5"));

    QStringList questions;
    // The question is a modal box that runs its own event loop inside click() below, so the test
    // cannot answer it in sequence. The timer must be running before the click and answers from
    // within that loop.
    QTimer answering;
    answering.setInterval(50);
    connect(&answering, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // The timer may fire before the box is open; then the next tick tries again.
        if (!box)
            return;
        questions << box->text();
        box->button(QMessageBox::No)->click();
    });
    answering.start();
    window->findChild<QPushButton *>(QStringLiteral("pbPublish"))->click();
    // One question for the whole publication, and after No it is not asked again.
    QCOMPARE(questions.size(), 1);
    // 412,5 is ten times 41,25, a rise of 900 %, far past the 10 % at which the guard asks.
    QVERIFY2(questions.first().contains(QLatin1String("USD buy: 41,25 -> 412,5")),
             qPrintable(questions.first()));
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("publishResult"))->text(),
             QStringLiteral("Nothing was published: the rates are kept for a check."));
    // Declining must leave no trace: nothing retained at the broker, no published.ini, which
    // init() removed, and the row as it was at the start.
    QVERIFY(broker->retained(BrokerFixture::HeadUser, QStringLiteral("rateboard/kyiv/rates"))
                .isEmpty());
    QVERIFY(!QFile::exists(QStringLiteral("published.ini")));
    QCOMPARE(cell(Kyiv, BranchesTableModel::ColState), QStringLiteral("no word yet"));
}

void TestHeadOfficeWindow::brokerGoingAwayIsReportedOnce()
{
    // The branch gives its row something to show, so that the loss of the broker can mark it with
    // its age.
    FollowingBranch kyiv(*broker, Kyiv);
    QVERIFY(kyiv.start());
    openWindow();
    QTRY_COMPARE_WITH_TIMEOUT(cell(Kyiv, BranchesTableModel::ColOnline), QStringLiteral("yes"),
                              WaitMs);
    QCOMPARE(logCount(QStringLiteral("Connected to the broker")), 1);

    broker->stop();
    const QString lost = QStringLiteral("The broker cannot be used: ");
    QTRY_VERIFY_WITH_TIMEOUT(statusLine().startsWith(lost), WaitMs);
    // Every row says how old it is.
    QVERIFY2(cell(Kyiv, BranchesTableModel::ColState).contains(QLatin1String("(as of ")),
             qPrintable(cell(Kyiv, BranchesTableModel::ColState)));
    // Several tries of the clients fail meanwhile; said once all the same.
    std::vector<std::unique_ptr<QSignalSpy>> failures;
    // Spies on each MQTT client of the window to prove that it really tried again. Without waiting
    // for two disconnections each, the single log line could just mean that there had been one
    // failure so far. An empty list would let the loop pass without checking anything, hence the
    // check before it.
    for (MqttClient *client : window->findChildren<MqttClient *>())
        failures.push_back(std::make_unique<QSignalSpy>(client, &MqttClient::disconnected));
    QVERIFY(!failures.empty());
    for (const auto &failed : failures)
        WAIT_VERIFY(failed->size() >= 2);
    QCOMPARE(logCount(lost), 1);
    QVERIFY(statusLine().startsWith(lost));

    QString error;
    QVERIFY2(broker->restart(error), qPrintable(error));
    // Nothing tells the window that the broker is back; its clients find out at a later try of
    // their own, so the wait is doubled.
    QTRY_VERIFY_WITH_TIMEOUT(statusLine().startsWith(QLatin1String("Connected to the broker")),
                             WaitMs * 2);
    QCOMPARE(logCount(lost), 1);
    // One from the first connection and one from now. Reporting a loss once must not silence the
    // return.
    QCOMPARE(logCount(QStringLiteral("Connected to the broker")), 2);
    QTRY_VERIFY_WITH_TIMEOUT(!cell(Kyiv, BranchesTableModel::ColState).contains(u'('), WaitMs);
}

void TestHeadOfficeWindow::withoutABranchListNothingIsWatched()
{
    {
        QSettings ini(QStringLiteral("main.ini"), QSettings::IniFormat);
        // init() has just written the key, so it is taken out before the window reads the file;
        // the next init() writes it again.
        ini.remove(QStringLiteral("Office/branches"));
    }
    openWindow();
    // Checked without waiting, since the missing list is known when the window opens and needs no
    // word from the broker.
    QVERIFY2(statusLine().startsWith(QLatin1String("main.ini names no branch list")),
             qPrintable(statusLine()));
    QVERIFY(!window->findChild<QPushButton *>(QStringLiteral("pbPublish"))->isEnabled());
    QCOMPARE(window->findChild<QTableView *>(QStringLiteral("branchesTable"))->model()->rowCount(),
             0);
}

void TestHeadOfficeWindow::ratesFromReferenceFillTheTableForPublish()
{
    // Two of the three currencies, and no date, which is why the messages below speak of a file
    // without a date.
    writeFeed("USD;41,50\nGBP;52,50\n");
    openWindow();
    auto *take = window->findChild<QPushButton *>(QStringLiteral("pbReference"));
    QVERIFY(take->isVisible());
    take->click();
    auto *result = window->findChild<QLabel *>(QStringLiteral("publishResult"));
    // 41,50 x 0,99 = 41,085 down to 41,08, x 1,01 = 41,915 up to 41,92;
    // 52,50 x 0,99 = 51,975 down to 51,97, x 1,01 = 53,025 up to 53,03.
    QTRY_COMPARE_WITH_TIMEOUT(result->text(),
                              QStringLiteral("The reference of a file without a date is in the "
                                             "rates table; Publish sends it: "
                                             "USD: buy 41,25 -> 41,08, sell 41,80 -> 41,92; "
                                             "GBP: buy 52,10 -> 51,97, sell 53,40 -> 53,03"),
                              WaitMs);
    // From here on the view's model is read, with column 0 for buy and 1 for sell. EUR in row 1
    // has no reference rule and must keep its 44,90.
    auto *rates = window->findChild<QTableView *>(QStringLiteral("ratesTable"))->model();
    QCOMPARE(rates->index(0, 0).data().toString(), QStringLiteral("41,08"));
    QCOMPARE(rates->index(0, 1).data().toString(), QStringLiteral("41,92"));
    QCOMPARE(rates->index(1, 0).data().toString(), QStringLiteral("44,90"));
    QCOMPARE(rates->index(2, 1).data().toString(), QStringLiteral("53,03"));
    // Shown, not sent: the operator publishes.
    QVERIFY(broker->retained(BrokerFixture::HeadUser, QStringLiteral("rateboard/kyiv/rates"))
                .isEmpty());
    // Only the beginning of the message is compared, up to the first changed rate.
    QCOMPARE(logCount(QStringLiteral("The reference of a file without a date was taken into the "
                                     "rates table: USD: buy 41,25 -> 41,08")),
             1);

    // A feed that cannot be read changes nothing and says why.
    writeFeed("USD;forty\n");
    // The same window reads the feed again, now with a word in place of the rate. The rates taken
    // before must stay: 41,08, not the stored 41,25.
    take->click();
    QTRY_VERIFY_WITH_TIMEOUT(result->text().contains(QLatin1String("cannot be used")), WaitMs);
    QCOMPARE(rates->index(0, 0).data().toString(), QStringLiteral("41,08"));
}

void TestHeadOfficeWindow::theScheduledReferencePublishesWithinTheGuard_data()
{
    // An empty typedGbpBuy means that the operator typed nothing, and an empty published that
    // nothing may reach the broker. usdBuyAfter is what the table shows at the end, sent or not,
    // and said is the beginning of both the status line and the log message.
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("typedGbpBuy");
    QTest::addColumn<QString>("published");
    QTest::addColumn<QString>("usdBuyAfter");
    QTest::addColumn<QString>("said");

    // Buy goes from 41,25 to 41,08, about 0,4 % down, and sell from 41,80 to 41,92, about 0,3 %
    // up. Both are well inside 10 %, so no one is asked. GBP is missing from the feed, and that
    // does not stop USD.
    QTest::newRow("within the guard")
        << QByteArray("USD;41,50\n") << QString() << QStringLiteral("41,08")
        << QStringLiteral("41,08")
        << QStringLiteral("The reference of a file without a date was published by itself: "
                          "USD: buy 41,25 -> 41,08, sell 41,80 -> 41,92; GBP: not in the "
                          "reference; its rates stay as they are");
    // 50 x 0,99 = 49,50 is 20 % above 41,25: left for the operator, in the
    // table.
    QTest::newRow("past the guard")
        << QByteArray("USD;50\nGBP;52,50\n") << QString() << QString() << QStringLiteral("49,50")
        << QStringLiteral("The reference of a file without a date was not published: USD buy: "
                          "41,25 -> 49,50, USD sell: 41,80 -> 50,50 moves more than 10 % from "
                          "the rates published last. Its rates are in the rates table for a "
                          "check; Publish sends them.");
    // The operator's rate, typed and not published, is not sent unseen.
    QTest::newRow("beside rates typed and not published")
        << QByteArray("USD;41,50\n") << QStringLiteral("52,20") << QString()
        << QStringLiteral("41,25")
        << QStringLiteral("The reference of a file without a date was not published: the rates "
                          "table holds rates that were not published. Publish them, or take "
                          "the reference with Rates from reference.");
    // A currency without a rate. The expected text ends before the reason, so its wording is left
    // open.
    QTest::newRow("a feed that cannot be read")
        << QByteArray("USD;\n") << QString() << QString() << QStringLiteral("41,25")
        << QStringLiteral("The reference due now was not taken: The rates of the reference "
                          "from feed.csv cannot be used: ");
}

void TestHeadOfficeWindow::theScheduledReferencePublishesWithinTheGuard()
{
    QFETCH(QByteArray, feed);
    QFETCH(QString, typedGbpBuy);
    QFETCH(QString, published);
    QFETCH(QString, usdBuyAfter);
    QFETCH(QString, said);
    writeFeed(feed);
    // Set before the window is opened, so that its schedule has these times from the start;
    // cleanup() clears them.
    SettingsStorage::instance()->reference.times = {QTime(9, 0), QTime(14, 0)};
    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(statusLine().startsWith(QLatin1String("Connected to the broker")),
                             WaitMs);
    auto *schedule = window->findChild<ReferenceSchedule *>(QStringLiteral("referenceSchedule"));
    QVERIFY(schedule);
    // This is still by the real clock, so either time can be next: after 14:00, for example, it is
    // 9:00 of the following day.
    const QDateTime next = schedule->nextTime();
    QVERIFY(next == QDateTime(next.date(), QTime(9, 0)) ||
            next == QDateTime(next.date(), QTime(14, 0)));
    if (!typedGbpBuy.isEmpty())
        setRate(2, CurrencyNamesValues::ColBuy, typedGbpBuy);

    // The clock of the schedule a moment before 14:00, running on from there.
    const QDateTime start = QDateTime::currentDateTime();
    const QDateTime fakeStart(QDate(2027, 1, 4), QTime(13, 59, 59, 800));
    schedule->setClock([start, fakeStart] {
        return fakeStart.addMSecs(start.msecsTo(QDateTime::currentDateTime()));
    });
    QCOMPARE(schedule->nextTime(), QDateTime(QDate(2027, 1, 4), QTime(14, 0)));
    QTRY_VERIFY2_WITH_TIMEOUT(statusLine().startsWith(said), qPrintable(statusLine()), WaitMs);
    QCOMPARE(logCount(said), 1);
    // 14:00 has been used up and must not fire again, so the next time is 9:00 on the day after.
    // This holds for the refused and unreadable feeds too.
    QCOMPARE(schedule->nextTime(), QDateTime(QDate(2027, 1, 5), QTime(9, 0)));

    auto *rates = window->findChild<QTableView *>(QStringLiteral("ratesTable"))->model();
    QCOMPARE(rates->index(0, 0).data().toString(), usdBuyAfter);
    const QByteArray retained =
        broker->retained(BrokerFixture::HeadUser, QStringLiteral("rateboard/kyiv/rates"));
    // In the cases where the reference was held back, an empty retained message is the whole
    // proof, and there is nothing to parse.
    if (published.isEmpty()) {
        QVERIFY2(retained.isEmpty(), retained.constData());
        return;
    }
    RatesMessage message;
    QString problem;
    QVERIFY2(RatesMessage::parse(retained, message, problem), qPrintable(problem));
    // The first publication since init() removed published.ini. USD is the first rate in the
    // message, as in the table.
    QCOMPARE(message.version, 1);
    QCOMPARE(message.rates.first().buy, published);
    QCOMPARE(window->findChild<QTreeWidget *>(QStringLiteral("historyList"))->topLevelItemCount(),
             1);
}

void TestHeadOfficeWindow::aReferenceArrivingDuringAPublicationWaitsForIt()
{
    writeFeed("USD;41,50\n");
    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(statusLine().startsWith(QLatin1String("Connected to the broker")),
                             WaitMs);
    // The feed is read while the publication waits for the broker.
    window->fetchReference(true);
    // The fetch has only been started. publish() runs events while it waits for the broker, so the
    // feed can arrive in the middle of it; with the two calls the other way round the publication
    // would be over before the fetch began.
    window->publish();
    // Reads what the broker holds for kyiv now. Version -1 stands for no message or one that does
    // not parse, so the comparison fails with a clear number.
    const auto retained = [this] {
        RatesMessage message;
        QString problem;
        if (!RatesMessage::parse(
                broker->retained(BrokerFixture::HeadUser, QStringLiteral("rateboard/kyiv/rates")),
                message, problem))
            message.version = -1;
        return message;
    };
    // The publication under way went out with the rates it began with.
    QCOMPARE(retained().version, 1);
    QCOMPARE(retained().rates.first().buy, QStringLiteral("41,25"));
    // Then the reference, as one of its own.
    QTRY_VERIFY2_WITH_TIMEOUT(
        statusLine().startsWith(
            QLatin1String("The reference of a file without a date was published by itself")),
        qPrintable(statusLine()), WaitMs);
    // Two publications, two versions and two history entries: the reference is neither lost nor
    // mixed into the rates already going out.
    QCOMPARE(retained().version, 2);
    QCOMPARE(retained().rates.first().buy, QStringLiteral("41,08"));
    QCOMPARE(window->findChild<QTreeWidget *>(QStringLiteral("historyList"))->topLevelItemCount(),
             2);
}

void TestHeadOfficeWindow::staysOnAScreenNarrowerThanItsColumns()
{
    openWindow();
    // Sizes mean something only once the window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *table = window->findChild<QTableView *>(QStringLiteral("branchesTable"));
    // The table's own model, which takes reports directly, so no branch has to send one.
    auto *model = window->findChild<BranchesTableModel *>();
    QVERIFY(model);
    // A branch whose failed boards take more room than the screen has (the
    // suite's screen is 800 pixels wide).
    BranchReport lviv;
    lviv.branch = Lviv;
    lviv.hasRates = true;
    lviv.publishedVersion = 13;
    lviv.hasStatus = true;
    lviv.appliedVersion = 13;
    lviv.appliedTime = QDateTime::currentDateTime();
    // Six boards with long names, each marked as failed, so that they are all listed in the one
    // column of failed boards.
    for (int address = 1; address <= 6; ++address)
        lviv.boards.append({QStringLiteral("Window_display_%1").arg(address), address, false});
    model->setReport(lviv);

    // The area left for windows, compared with the frame and not just the content. The width is
    // waited for because it may settle only after further events.
    const QRect screen = window->screen()->availableGeometry();
    WAIT_VERIFY2(
        window->frameGeometry().width() <= screen.width(),
        qPrintable(
            QStringLiteral("%1 > %2").arg(window->frameGeometry().width()).arg(screen.width())));
    // Fitting the screen is not enough if it cuts the contents: these two widgets, mapped to the
    // window's coordinates, must lie wholly inside it.
    for (const char *name : {"pbPublish", "statusLine"}) {
        auto *widget = window->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(window->rect().contains(
                     QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size())),
                 name);
    }
    // The failed boards are still there, a scroll away.
    WAIT_VERIFY(table->horizontalScrollBar()->maximum() > 0);
    // Row 1 is lviv, by the order of branches.txt. The last name must be there in full, not
    // shortened to fit.
    QVERIFY(model->index(1, BranchesTableModel::ColFailed)
                .data()
                .toString()
                .contains(QLatin1String("Window_display_6")));
}

// What the operator picks above the table: the rows of one state, or whose
// name holds a text; a header click sorts. Publish still goes to every
// checked branch, shown or not.
void TestHeadOfficeWindow::theBranchesAreFilteredAndSorted()
{
    openWindow();
    QTRY_VERIFY_WITH_TIMEOUT(statusLine().startsWith(QLatin1String("Connected to the broker")),
                             WaitMs);
    auto *model = window->findChild<BranchesTableModel *>();
    QVERIFY(model);
    // Version 13 was published and 12 applied, which makes Lviv a branch that is behind. Kyiv gets
    // no report and stays without word.
    BranchReport behind;
    behind.branch = Lviv;
    behind.heardAt = QDateTime::currentDateTime();
    behind.hasRates = true;
    behind.publishedVersion = 13;
    behind.hasStatus = true;
    behind.appliedVersion = 12;
    model->setReport(behind);

    auto *table = window->findChild<QTableView *>(QStringLiteral("branchesTable"));
    // shown is what the view displays after filtering and sorting, while model keeps both branches
    // throughout; the test compares the two.
    const QAbstractItemModel *shown = table->model();
    auto *state = window->findChild<QComboBox *>(QStringLiteral("cbStateFilter"));
    auto *name = window->findChild<QLineEdit *>(QStringLiteral("leNameFilter"));
    auto *count = window->findChild<QLabel *>(QStringLiteral("lbShownBranches"));
    QCOMPARE(shown->rowCount(), 2);
    // The label is empty as long as nothing is hidden.
    QCOMPARE(count->text(), QString());

    // Entry 0 shows every state and entry 1 those needing attention. Kyiv drops out, so having
    // sent no word yet does not count as needing attention.
    state->setCurrentIndex(1);
    QCOMPARE(state->currentText(), QStringLiteral("Needing attention"));
    QCOMPARE(shown->rowCount(), 1);
    QCOMPARE(shown->index(0, BranchesTableModel::ColBranch).data().toString(), Lviv);
    QCOMPARE(count->text(), QStringLiteral("1 of 2 shown"));

    // The state filter is taken off first; with both in force Kyiv would stay hidden. Capital KY
    // finds kyiv, so the case of letters does not matter.
    state->setCurrentIndex(0);
    QTest::keyClicks(name, QStringLiteral("KY"));
    QCOMPARE(shown->rowCount(), 1);
    QCOMPARE(shown->index(0, BranchesTableModel::ColBranch).data().toString(), Kyiv);
    // Lviv is hidden at this point and still checked, so a filter does not narrow what Publish
    // would send to.
    QCOMPARE(model->checkedBranches(), QStringList({Kyiv, Lviv}));
    name->clear();
    QCOMPARE(shown->rowCount(), 2);
    QCOMPARE(count->text(), QString());

    // Kyiv before Lviv in the list; the state's column puts the one that
    // needs attention first.
    QCOMPARE(shown->index(0, BranchesTableModel::ColBranch).data().toString(), Kyiv);
    table->sortByColumn(BranchesTableModel::ColState, Qt::AscendingOrder);
    QCOMPARE(shown->index(0, BranchesTableModel::ColBranch).data().toString(), Lviv);
}

// The retained rates, status and presence of both branches (five messages)
// reach the table as one change, complete when the status line says so.
void TestHeadOfficeWindow::whatTheBrokerHoldsIsDrawnInOneGo()
{
    // Everything is published before the window exists, so the broker holds it as retained
    // messages and hands it over once the window subscribes.
    const QString head = QString::fromLatin1(BrokerFixture::HeadUser);
    QVERIFY(broker->publish(head, QStringLiteral("rateboard/kyiv/rates"), ratesMessage(4)));
    QVERIFY(broker->publish(head, QStringLiteral("rateboard/lviv/rates"), ratesMessage(4)));
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/status"), statusMessage(4, true)));
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/online"), "true"));
    // Lviv gets rates and presence but no status, so nothing says it has applied version 4.
    QVERIFY(broker->publish(BrokerFixture::branchUser(Lviv),
                            QStringLiteral("rateboard/lviv/online"), "false"));

    openWindow();
    // Nothing has come yet: the messages arrive once events run.
    auto *model = window->findChild<BranchesTableModel *>();
    QVERIFY(model);
    // Attached before events run, or the change it is to count could be missed.
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    QTRY_VERIFY_WITH_TIMEOUT(statusLine().startsWith(QLatin1String("Connected to the broker")),
                             WaitMs);
    // Besides the one change of the rows, only the state column's refresh
    // for the link coming up.
    int rowChanges = 0;
    for (const QList<QVariant> &change : std::as_const(changes)) {
        const QModelIndex first = change.at(0).toModelIndex();
        const QModelIndex last = change.at(1).toModelIndex();
        // Only a change across the full width, from column 0 to the last, counts as one of the
        // rows. The refresh of the state column alone is passed over.
        if (first.column() == 0 && last.column() == BranchesTableModel::ColumnCount - 1) {
            ++rowChanges;
            // The one change has to cover both branches, rows 0 to 1.
            QCOMPARE(first.row(), 0);
            QCOMPARE(last.row(), 1);
        }
    }
    QCOMPARE(rowChanges, 1);
    // The status written by hand says ok for both boards, so nothing follows "up to date".
    QCOMPARE(cell(Kyiv, BranchesTableModel::ColState), QStringLiteral("up to date"));
    // Offline comes from the presence "false", and behind from rates of version 4 with no status
    // for them.
    QCOMPARE(cell(Lviv, BranchesTableModel::ColState), QStringLiteral("offline, behind"));
}

QTEST_MAIN(TestHeadOfficeWindow)
#include "tst_headofficewindow.moc"
