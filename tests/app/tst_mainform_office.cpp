#include "app/MainForm.h"
#include "config/SettingsDialog.h"
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "log/Log.h"
#include "log/LogModel.h"
#include "office/BranchFollower.h"
#include "office/StatusMessage.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/FrameCodec.h"
#include "sim/PtyPeer.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/DiscardAnswer.h"
#include "tests/support/LogMessages.h"
#include "tests/support/Waiting.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString Branch = QStringLiteral("north");
const QString RatesTopic = QStringLiteral("rateboard/north/rates");
const QString StatusTopic = QStringLiteral("rateboard/north/status");
constexpr int WaitMs = LoadedMachineWaitMs;

QByteArray ratesMessage(qint64 version)
{
    return R"({"version": )" + QByteArray::number(version) +
           R"(, "time": "2026-12-15T09:00:00Z", "rates": [
               {"currency": "USD", "buy": "27.5", "sell": "28"},
               {"currency": "EUR", "buy": "1,08", "sell": "1,1"}]})";
}

// USD and EUR in four positions each, as the board shows them.
const QByteArray HallPayload = QByteArray::fromHex("0A0217050A0A02080A1100080A0A1101");

} // namespace

class TestMainFormOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void appliesTheHeadOfficesRatesToTheTableAndTheBoards();
    void asksBeforeApplyingWithConfirm();
    void theHeadOfficeWinsOverARateBeingTyped();
    void ratesWaitWhileTheSettingsAreOpen();
    void saysWhyAnUnusableOfficeIsNotFollowed();
    void showsNoPasswordOfABrokerUrl_data();
    void showsNoPasswordOfABrokerUrl();
    void followsNothingWithoutAnOfficeGroup();

private:
    // Every Cancel below that drops changes means it.
    DiscardAnswer discarding;
    void writeOffice(const QByteArray &extra);
    QString tableText(int row, int column) const;

    std::unique_ptr<BrokerFixture> broker;
    std::unique_ptr<PtyPeer> board;
    std::unique_ptr<MainForm> window;
};

void TestMainFormOffice::initTestCase()
{
    SKIP_WITHOUT_BROKER();
    QFile ini(QStringLiteral("main.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[names]\n1\\name=USD\n2\\name=EUR\n3\\name=GBP\nsize=3\n");
    ini.close();
    QCOMPARE(SettingsStorage::instance()->currencyModel->rowCount(), 3);
}

void TestMainFormOffice::init()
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
        step.replies.append(SimReply{0, QByteArray::fromHex("E00600") + char(frame.address) +
                                            QByteArray::fromHex("0100")});
        return step;
    });
    QVERIFY2(board->start(error), qPrintable(error));
    SettingsStorage *settings = SettingsStorage::instance();
    settings->port = board->slavePath();
    settings->maxTries = 1;
    settings->deviceModel->clear();
    DeviceController controller(settings->deviceModel);
    const QModelIndex row = controller.addDevice(true, 1, QStringLiteral("Hall"), 1, 0, QString());
    const std::shared_ptr<DisplayCurrencyList> list = settings->deviceModel->currencies(row.row());
    list->removeRows(0, list->rowCount());
    list->appendCurrency(0, 4);
    list->appendCurrency(1, 4);
    CurrencyNamesValues *currencies = settings->currencyModel;
    for (int currency = 0; currency < 3; ++currency) {
        currencies->setData(currencies->index(currency, CurrencyNamesValues::ColBuy), "1");
        currencies->setData(currencies->index(currency, CurrencyNamesValues::ColSell), "2");
    }
    LogModel::instance()->clear();
}

void TestMainFormOffice::cleanup()
{
    window.reset();
    board.reset();
    broker.reset();
    QSettings ini(QStringLiteral("main.ini"), QSettings::IniFormat);
    ini.remove(QStringLiteral("Office"));
}

void TestMainFormOffice::writeOffice(const QByteArray &extra)
{
    QSettings ini(QStringLiteral("main.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Office"));
    ini.setValue(QStringLiteral("broker"),
                 QStringLiteral("mqtts://%1:%2").arg(broker->address()).arg(broker->port()));
    ini.setValue(QStringLiteral("branch"), Branch);
    ini.setValue(QStringLiteral("ca"), broker->caFile());
    ini.setValue(QStringLiteral("credentials"), QStringLiteral("north.cred"));
    for (const QByteArray &line : extra.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            ini.setValue(QString::fromUtf8(line.left(equals)),
                         QString::fromUtf8(line.mid(equals + 1)));
    }
}

QString TestMainFormOffice::tableText(int row, int column) const
{
    auto *table = window->findChild<QTableView *>(QStringLiteral("tableView"));
    return table->model()->index(row, column).data().toString();
}

void TestMainFormOffice::appliesTheHeadOfficesRatesToTheTableAndTheBoards()
{
    writeOffice(QByteArray());
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, ratesMessage(6)));
    window = std::make_unique<MainForm>();
    window->show();

    QTRY_VERIFY_WITH_TIMEOUT(board->frameCount() >= 1, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!broker->retained(BrokerFixture::HeadUser, StatusTopic).isEmpty(),
                             WaitMs);
    QCOMPARE(board->received().toHex(' '),
             encodeFrame(1, CommandCode::SendData, HallPayload).toHex(' '));
    QCOMPARE(tableText(0, 0), QStringLiteral("27,5"));
    QCOMPARE(tableText(0, 1), QStringLiteral("28"));
    QCOMPARE(tableText(1, 0), QStringLiteral("1,08"));
    QCOMPARE(tableText(2, 0), QStringLiteral("1"));

    StatusMessage status;
    QString problem;
    QVERIFY2(StatusMessage::parse(broker->retained(BrokerFixture::HeadUser, StatusTopic), status,
                                  problem),
             qPrintable(problem));
    QCOMPARE(status.version, 6);
    const QList<BoardStatus> boards{{QStringLiteral("Hall"), 1, true}};
    QCOMPARE(status.boards, boards);
    const QStringList log = logMessages();
    QVERIFY2(log.contains(QStringLiteral("Hall 1 Success.")), qPrintable(log.join(u'\n')));
    QVERIFY(!log.filter(QStringLiteral("Rates of head office version 6")).isEmpty());
    // A clean run closes its log window, as the operator's own Send does,
    // and the window's controls come back.
    QTRY_VERIFY_WITH_TIMEOUT(window->findChildren<Log *>().isEmpty(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        window->findChild<QPushButton *>(QStringLiteral("pbSend"))->isEnabled(), WaitMs);
}

void TestMainFormOffice::asksBeforeApplyingWithConfirm()
{
    writeOffice("apply=confirm");
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, ratesMessage(4)));

    QStringList questions;
    QList<QMessageBox::StandardButton> answers{QMessageBox::No, QMessageBox::Yes};
    QTimer answering;
    answering.setInterval(50);
    connect(&answering, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || answers.isEmpty())
            return;
        questions << box->text();
        box->button(answers.takeFirst())->click();
    });
    answering.start();

    window = std::make_unique<MainForm>();
    window->show();
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 1, WaitMs);
    QVERIFY2(questions.first().contains(QStringLiteral("version 4")),
             qPrintable(questions.first()));
    QVERIFY2(questions.first().contains(QStringLiteral("USD: buy 27,5, sell 28")),
             qPrintable(questions.first()));
    QTRY_VERIFY_WITH_TIMEOUT(
        !logMessages().filter(QStringLiteral("the operator declined")).isEmpty(), WaitMs);
    QCOMPARE(board->frameCount(), 0);
    QCOMPARE(tableText(0, 0), QStringLiteral("1"));

    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, ratesMessage(5)));
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 2, WaitMs);
    QVERIFY(questions.at(1).contains(QStringLiteral("version 5")));
    QTRY_VERIFY_WITH_TIMEOUT(board->frameCount() >= 1, WaitMs);
    QCOMPARE(board->received(), encodeFrame(1, CommandCode::SendData, HallPayload));
    QCOMPARE(tableText(0, 0), QStringLiteral("27,5"));
}

void TestMainFormOffice::theHeadOfficeWinsOverARateBeingTyped()
{
    writeOffice(QByteArray());
    // Waiting on the broker, to come as soon as the panel is connected.
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, ratesMessage(8)));
    window = std::make_unique<MainForm>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // The operator is typing a new USD buy rate.
    auto *table = window->findChild<QTableView *>(QStringLiteral("tableView"));
    const QModelIndex usdBuy = table->model()->index(0, 0);
    table->setCurrentIndex(usdBuy);
    table->edit(usdBuy);
    const QPointer<QLineEdit> editor = qobject_cast<QLineEdit *>(table->indexWidget(usdBuy));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "99");
    QCOMPARE(editor->text(), QStringLiteral("99"));

    QTRY_VERIFY_WITH_TIMEOUT(board->frameCount() >= 1, WaitMs);
    QCOMPARE(board->received().toHex(' '),
             encodeFrame(1, CommandCode::SendData, HallPayload).toHex(' '));
    // The editor closed as the head office's rates came, without writing
    // back, and is gone: nothing the operator types into it can reach the
    // table any more, and the head office's rate stays.
    QVERIFY(!editor || !editor->isVisible());
    QVERIFY(waitUntil([&editor] { return editor.isNull(); }));
    QCOMPARE(tableText(0, 0), QStringLiteral("27,5"));
    QCOMPARE(SettingsStorage::instance()->currencyModel->values().value(0),
             QStringLiteral("27,5"));
    const QStringList discarded = logMessages().filter(QStringLiteral("was discarded"));
    QCOMPARE(discarded.size(), 1);
    QVERIFY2(discarded.first().contains(QStringLiteral("\"99\"")), qPrintable(discarded.first()));
    QVERIFY2(discarded.first().contains(QStringLiteral("version 8")),
             qPrintable(discarded.first()));
}

void TestMainFormOffice::ratesWaitWhileTheSettingsAreOpen()
{
    writeOffice(QByteArray());
    window = std::make_unique<MainForm>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    // A version comes while the operator has the settings open; the
    // operator then cancels them, which puts the rates back as they were
    // when the settings opened.
    bool cancelled = false;
    bool toldToWait = false;
    int framesWhileOpen = -1;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (broker->publish(BrokerFixture::HeadUser, RatesTopic, ratesMessage(9)))
            toldToWait = QTest::qWaitFor(
                [] {
                    return !logMessages()
                                .filter(QStringLiteral(
                                    "version 9 waits until the settings are closed"))
                                .isEmpty();
                },
                WaitMs);
        framesWhileOpen = board->frameCount();
        // Closed whatever happened, so that a failure ends the test.
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Cancel)
            ->click();
        cancelled = true;
    });
    window->findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
    QVERIFY(cancelled);
    QVERIFY2(toldToWait, qPrintable(logMessages().join(u'\n')));
    QCOMPARE(framesWhileOpen, 0);

    // The version goes once the settings are closed, and stays in the table.
    QTRY_VERIFY_WITH_TIMEOUT(board->frameCount() >= 1, WaitMs);
    QCOMPARE(board->received().toHex(' '),
             encodeFrame(1, CommandCode::SendData, HallPayload).toHex(' '));
    QCOMPARE(tableText(0, 0), QStringLiteral("27,5"));
    QCOMPARE(SettingsStorage::instance()->currencyModel->values().value(0),
             QStringLiteral("27,5"));
    QSettings ini(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("values/1/value")).toString(), QStringLiteral("27,5"));
}

void TestMainFormOffice::saysWhyAnUnusableOfficeIsNotFollowed()
{
    writeOffice("branch=north/#");
    window = std::make_unique<MainForm>();
    const QStringList log = logMessages();
    const QStringList refusals = log.filter(QStringLiteral("The head office is not followed: "));
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals.first().contains(QStringLiteral("north/#")), qPrintable(refusals.first()));
    QVERIFY(log.filter(QStringLiteral("Following the head office")).isEmpty());
}

void TestMainFormOffice::showsNoPasswordOfABrokerUrl_data()
{
    QTest::addColumn<QByteArray>("brokerUrl");
    QTest::newRow("another scheme") << QByteArray("https://u:s3cret-pw@broker.example");
    QTest::newRow("no host") << QByteArray("mqtts://u:s3cret-pw@");
    QTest::newRow("port 99999") << QByteArray("mqtts://u:s3cret-pw@127.0.0.1:99999");
}

void TestMainFormOffice::showsNoPasswordOfABrokerUrl()
{
    QFETCH(QByteArray, brokerUrl);
    writeOffice("broker=" + brokerUrl);
    window = std::make_unique<MainForm>();
    const QStringList refusals =
        logMessages().filter(QStringLiteral("The head office is not followed: "));
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals.first().contains(QStringLiteral("***@")), qPrintable(refusals.first()));
    QVERIFY2(!refusals.first().contains(QStringLiteral("s3cret")), qPrintable(refusals.first()));
    QFile journal(QStringLiteral("journal/%1.log")
                      .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    QVERIFY(journal.open(QIODevice::ReadOnly));
    const QByteArray lines = journal.readAll();
    QVERIFY(lines.contains("The head office is not followed: "));
    QVERIFY(!lines.contains("s3cret"));
}

void TestMainFormOffice::followsNothingWithoutAnOfficeGroup()
{
    QVERIFY(broker->publish(BrokerFixture::HeadUser, RatesTopic, ratesMessage(6)));
    window = std::make_unique<MainForm>();
    window->show();
    QVERIFY(window->findChildren<BranchFollower *>().isEmpty());
    QCOMPARE(board->frameCount(), 0);
    QCOMPARE(tableText(0, 0), QStringLiteral("1"));
    QVERIFY(logMessages().filter(QStringLiteral("head office"), Qt::CaseInsensitive).isEmpty());
}

QTEST_MAIN(TestMainFormOffice)
#include "tst_mainform_office.moc"
