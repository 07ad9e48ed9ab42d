/*
 * Runs the main window against a simulated board on a pseudo-terminal and checks when the day and
 * night modes are switched by themselves. The scheduler reads its time from a member that the
 * tests set by hand, so a check falls due without waiting for the real clock. Each test compares
 * the log entries or the raw bytes the board received, which shows the order of sends as well as
 * their content. Settings and log are singletons shared by the tests, so they are reset before
 * each one, and the window is built anew.
 */
#include "app/MainForm.h"
#include "config/SettingsDialog.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "log/Log.h"
#include "log/LogModel.h"
#include "operations/LineOperations.h"
#include "operations/ModeScheduler.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/FrameCodec.h"
#include "sim/PtyPeer.h"
#include "tests/support/LineMarker.h"
#include "tests/support/LogMessages.h"
#include "tests/support/Waiting.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

namespace {

QByteArray modeFrame(quint8 address, quint8 mode)
{
    return encodeFrame(address, CommandCode::SetMode, QByteArray(1, char(mode)));
}

// A static board on address 1 that answers every frame.
PtyPeer::Step answerEverything(int, const SimFrame &)
{
    // Neither argument is looked at, so the reply is the same for every frame.
    PtyPeer::Step step;
    step.replies.append(SimReply{0, QByteArray::fromHex("E00600010100")});
    return step;
}

// A fixed day, so that the expected mode depends on nothing but the time a test picks.
const QDate Today(2026, 3, 14);

} // namespace

class TestMainFormTimer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startUpBringsTheBoardsIntoTheCurrentMode();
    void switchDueDuringASendRunsAfterIt();
    void acceptingTheTimerSwitchesAtOnce();

private:
    // The window on a hand-set clock, with its start-up switch done.
    void openWindow(const QString &port);

    std::unique_ptr<MainForm> window;
    // Belongs to the window and is valid only as long as that lives; openWindow() looks it up
    // again for each new window.
    ModeScheduler *scheduler = nullptr;
    // The scheduler's clock reads this member at each call, so assigning to it moves the time for
    // the next check.
    QDateTime now;
};

void TestMainFormTimer::init()
{
    SettingsStorage *settings = SettingsStorage::instance();
    settings->deviceModel->clear();
    settings->maxTries = 1;
    // Day runs from 8:00 and night from 20:00, so 21:30 falls into the night and 19:59:58 is still
    // day. The test of the settings dialog turns the timer off again before it opens its window.
    settings->timerEnabled = true;
    settings->dayHours = 8;
    settings->dayMinutes = 0;
    settings->nightHours = 20;
    settings->nightMinutes = 0;
    // Emptied before the window exists, because the start-up test compares the log from its very
    // first entry.
    LogModel::instance()->clear();

    DeviceController controller(settings->deviceModel);
    const QModelIndex row = controller.addDevice(true, 1, QStringLiteral("Hall"), 1, 0, QString());
    const std::shared_ptr<DisplayCurrencyList> list = settings->deviceModel->currencies(row.row());
    // Whatever list the new board starts with is replaced by a single entry, so the payload does
    // not depend on defaults.
    list->removeRows(0, list->rowCount());
    list->appendCurrency(0, 4);
}

void TestMainFormTimer::cleanup()
{
    // Destroys the window before the next init() changes the settings and models it works on.
    window.reset();
}

void TestMainFormTimer::openWindow(const QString &port)
{
    // The port must be in the settings before the event loop runs the first check, which may send
    // at once. For the same reason callers set the clock's time before they call this.
    SettingsStorage::instance()->port = port;
    window = std::make_unique<MainForm>();
    scheduler = window->findChild<ModeScheduler *>();
    QVERIFY(scheduler);
    // The first check is queued for the event loop, so the clock is still ours
    // to set.
    scheduler->setClock([this] { return now; });
    window->show();
}

void TestMainFormTimer::startUpBringsTheBoardsIntoTheCurrentMode()
{
    PtyPeer board(answerEverything);
    QString error;
    QVERIFY2(board.start(error), qPrintable(error));
    now = QDateTime(Today, QTime(21, 30));

    openWindow(board.slavePath());

    WAIT_COMPARE(logMessages(),
                 QStringList({QStringLiteral("Programm Started"),
                              QStringLiteral("Automatic switch to night mode."),
                              QStringLiteral("Port %1 opened.").arg(board.slavePath()),
                              QStringLiteral("Hall 1 Success."),
                              QStringLiteral("Port %1 closed.").arg(board.slavePath())}));
    WAIT_COMPARE(board.received().toHex(' '), modeFrame(1, ModeByte::ModeNight).toHex(' '));
    // A successful switch clears the screen like the night action does.
    WAIT_VERIFY(window->findChildren<Log *>().isEmpty());

    // Later checks in the same period send nothing more.
    scheduler->check();
    // The marker goes onto the line behind anything the check has sent, so a second mode frame
    // would show up in front of it. It is not counted as a frame, hence the count of 1 below.
    QVERIFY(markLine(board));
    QCOMPARE(board.received().toHex(' '),
             (modeFrame(1, ModeByte::ModeNight) + LineMarker).toHex(' '));
    QCOMPARE(board.frameCount(), 1);
}

void TestMainFormTimer::switchDueDuringASendRunsAfterIt()
{
    PtyPeer board(answerEverything);
    QString error;
    QVERIFY2(board.start(error), qPrintable(error));
    // Two seconds before night, so the start-up switch still sends the day mode.
    now = QDateTime(Today, QTime(19, 59, 58));
    openWindow(board.slavePath());
    // The start-up switch has to be over, its log window gone, before the log is cleared;
    // otherwise its late entries would mix with those of the send.
    WAIT_COMPARE(board.frameCount(), 1);
    WAIT_VERIFY(window->findChildren<Log *>().isEmpty());
    LogModel::instance()->clear();

    // The night time comes while the rates are on the line, and the clock is
    // looked at right then.
    bool busyWhenDue = false;
    // The context of the connection. LogModel outlives this test, and the lambda holds references
    // to locals, so the connection must end with them.
    QObject watching;
    connect(LogModel::instance(), &LogModel::itemAdded, &watching, [&] {
        // The time condition makes this happen once: the night switch logs the same success text,
        // but by then the clock stands past 20:00.
        if (logMessages().constLast() == QLatin1String("Hall 1 Success.") &&
            now.time() < QTime(20, 0)) {
            // The clock moves before check() is called, so the check already finds the night due.
            now = QDateTime(Today, QTime(20, 0, 1));
            busyWhenDue = DataSender::instance()->isBusy();
            scheduler->check();
        }
    });
    const QByteArray rates =
        encodeFrame(1, CommandCode::SendData, LineOperations::instance()->staticPayload(0));
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pbSend")), Qt::LeftButton);

    // Read without waiting, so the click must have carried the send as far as the board's success
    // entry before it returns.
    QVERIFY(busyWhenDue);
    const QString port = board.slavePath();
    // The switch is logged after the port was closed for the rates, and it opens the port anew
    // rather than sharing the running send.
    WAIT_COMPARE(
        logMessages(),
        QStringList({QStringLiteral("Port %1 opened.").arg(port), QStringLiteral("Hall 1 Success."),
                     QStringLiteral("Port %1 closed.").arg(port),
                     QStringLiteral("Automatic switch to night mode."),
                     QStringLiteral("Port %1 opened.").arg(port), QStringLiteral("Hall 1 Success."),
                     QStringLiteral("Port %1 closed.").arg(port)}));
    WAIT_COMPARE(
        board.received().toHex(' '),
        (modeFrame(1, ModeByte::ModeDay) + rates + modeFrame(1, ModeByte::ModeNight)).toHex(' '));
    WAIT_VERIFY(window->findChildren<Log *>().isEmpty());
}

void TestMainFormTimer::acceptingTheTimerSwitchesAtOnce()
{
    PtyPeer board(answerEverything);
    QString error;
    QVERIFY2(board.start(error), qPrintable(error));
    SettingsStorage::instance()->timerEnabled = false;
    now = QDateTime(Today, QTime(21, 30));
    openWindow(board.slavePath());
    // With the timer off, the marker is all the board receives, although 21:30 is night.
    QVERIFY(markLine(board));
    QCOMPARE(board.received().toHex(' '), LineMarker.toHex(' '));

    bool answered = false;
    // Queued before the trigger, which returns only after the dialog is closed. The dialog's own
    // event loop runs this, and without a dialog the flag stays false and the test fails.
    QTimer::singleShot(0, this, [&answered] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->findChild<QCheckBox *>(QStringLiteral("checkBox"))->setChecked(true);
        answered = true;
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Ok)
            ->click();
    });
    window->findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
    QVERIFY(answered);

    // The mode frame follows the marker, so it was sent after the dialog was accepted and not at
    // start-up.
    WAIT_COMPARE(board.received().toHex(' '),
                 (LineMarker + modeFrame(1, ModeByte::ModeNight)).toHex(' '));
    QVERIFY(logMessages().contains(QStringLiteral("Automatic switch to night mode.")));
    WAIT_VERIFY(window->findChildren<Log *>().isEmpty());
}

QTEST_MAIN(TestMainFormTimer)
#include "tst_mainform_timer.moc"
