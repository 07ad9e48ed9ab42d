/*
 * Drives the main window through clicks, action triggers and key presses while a simulated bus or
 * a scripted pseudo-terminal peer sits at the other end of the line. The results are read back
 * from three places: the shared log model, the bytes that reached the peer, and the state of the
 * window's controls. A click on Send returns only when the whole operation is over, so whatever
 * has to happen during a send is armed beforehand, by a timer or by a slot on the log model's
 * itemAdded signal. Settings, log and sender are singletons that outlive a test; init() resets
 * part of them, and tests that change more put it back through scope guards.
 */
#include "app/MainForm.h"
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "log/Journal.h"
#include "log/Log.h"
#include "log/LogModel.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/FrameCodec.h"
#include "sim/PtyPeer.h"
#include "tests/support/LineMarker.h"
#include "tests/support/LogMessages.h"
#include "tests/support/SimulatedBus.h"
#include "tests/support/Waiting.h"

#include <QAction>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QtTest>

namespace {

// Adds an active board through a short-lived controller, then gives it exactly the listed
// currencies. A pair is a currency's index in the rate table and the length of its field: {0, 4}
// shows currency 0 in four places, so a typed "12345" is cut to "1234".
void addBoard(const QString &name, int address, int type, QList<QPair<int, int>> currencies = {})
{
    DeviceModel *devices = SettingsStorage::instance()->deviceModel;
    DeviceController controller(devices);
    const QModelIndex row = controller.addDevice(true, address, name, type, 0, QString());
    const std::shared_ptr<DisplayCurrencyList> list = devices->currencies(row.row());
    // Emptied first so that the list holds only the pairs passed in, whatever addDevice() may have
    // put there.
    list->removeRows(0, list->rowCount());
    for (const auto &[index, length] : currencies)
        list->appendCurrency(index, length);
}

// Sets a rate for the length of a test.
auto typeRate(int currency, int column, const QString &rate)
{
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    const QModelIndex cell = currencies->index(currency, column);
    // Read before the write below, as this is the value the guard puts back.
    const QVariant typed = cell.data(Qt::EditRole);
    currencies->setData(cell, rate, Qt::EditRole);
    // The result must be kept in a named variable, or the old rate returns at once. Guards on the
    // same cell unwind in reverse order, so the value from before the first one is what remains.
    // The guard holds a plain QModelIndex, so rows must not be added to or removed from the table
    // while it lives.
    return qScopeGuard(
        [currencies, cell, typed] { currencies->setData(cell, typed, Qt::EditRole); });
}

// Keys go where the operator's keys go: to whichever widget has the focus at
// that moment, which changes once the first key opens a cell.
void typeKeys(const QString &text)
{
    // toLatin1() gives 0 for a character outside Latin-1, so the text has to stay within that set,
    // as digits and commas do.
    for (const QChar character : text)
        QTest::keyClick(QApplication::focusWidget(), character.toLatin1());
}

// Everything the journal of the working folder holds, day after day.
QString journalText()
{
    QString text;
    // The path is relative, so it follows the directory the test runs in. Sorting by name fixes
    // the order in which the files are joined.
    const QDir folder(QStringLiteral("journal"));
    for (const QString &day :
         folder.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(day));
        // A file that cannot be opened adds nothing; the caller then fails on the text it looks
        // for.
        if (file.open(QIODevice::ReadOnly | QIODevice::Text))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

// A board that answers every frame, keeping what reached the line.
PtyPeer::Step answerEveryFrame(int, const SimFrame &frame)
{
    PtyPeer::Step step;
    // Builds a six-byte reply with the frame's own address as the fourth byte: a frame for address
    // 3 is answered with e0 06 00 03 00 00. One function can therefore serve several boards.
    step.replies.append(SimReply{0, QByteArray::fromHex("E00600") + char(frame.address) +
                                        QByteArray::fromHex("0000")});
    return step;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each test and around each row of a _data slot. A new slot therefore also changes which test
// leaves its settings to which.
class TestMainFormOnBus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sendToAnsweringBoardsClosesTheLogWindow();
    void sendWithSilentBoardLeavesTheLogWindowOpen();
    void dayModeFrameToStaticBoard();
    void missingPortShowsTheBoxAndKeepsTheLogWindow();
    void requestsDuringASendDoNotNest();
    void operationFromElsewhereHoldsOffTheWindow();
    void logWindowStaysUsableDuringASend();
    void cutRateIsWarnedSentAndKeepsTheLogWindowOpen();
    void unwritableJournalDoesNotStopASend();
    void sendAsksOnceBeforeRatesThatJump_data();
    void sendAsksOnceBeforeRatesThatJump();
    void sendReachedFromTheKeyboard_data();
    void sendReachedFromTheKeyboard();
    void blankIsNoStepAroundTheQuestion();
    void refusedRateStaysUnsentAcrossARestart();
    void boardThatComesBackGetsItsRates();

private:
    // Owned here rather than by a test, so that cleanup() destroys it even when a failed check
    // returns early from the test.
    std::unique_ptr<MainForm> window;
};

// Puts boards, number of tries, sent rates, window and log into a known state. The port, the rate
// guard's percentage and the watch interval are not touched, so a test sets its own port and
// restores the other two if it changes them.
void TestMainFormOnBus::init()
{
    SettingsStorage *settings = SettingsStorage::instance();
    settings->deviceModel->clear();
    // With one try a silent board costs a single failure entry; tests that need more tries raise
    // this themselves.
    settings->maxTries = 1;
    // Each test starts with the boards showing the table as it stands.
    settings->sentRates = SentRates(guardedRates(*settings->currencyModel));
    window = std::make_unique<MainForm>();
    window->show();
    // Cleared last, so that entries from the previous test or from building the window cannot slip
    // into the exact lists the tests compare.
    LogModel::instance()->clear();
}

void TestMainFormOnBus::cleanup()
{
    // Takes a log window left open along with it, as that is a child of the main window, so the
    // next test's findChildren<Log *>() starts from nothing.
    window.reset();
}

void TestMainFormOnBus::sendToAnsweringBoardsClosesTheLogWindow()
{
    SimulatedBus bus;
    // The addresses 1, 3 and 4 have to match the boards added below, where types 1, 2 and 3 stand
    // for static, dynamic and clock.
    QVERIFY(bus.start({"1:static:16", "3:dynamic", "4:clock"}));
    SettingsStorage::instance()->port = bus.path;
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}, {1, 4}});
    addBoard(QStringLiteral("Window"), 3, 2, {{0, 5}});
    addBoard(QStringLiteral("Clock"), 4, 3);

    // What the operator sees while the boards are being written.
    int entriesWithWindowShown = 0;
    // Both counters go up once per log entry at most. The send makes five entries (opened, three
    // boards, closed), so 5 means the condition held from the first entry to the last.
    int entriesWithSendDisabled = 0;
    QElapsedTimer sinceClosedEntry;
    auto *send = window->findChild<QPushButton *>(QStringLiteral("pbSend"));
    QObject watching;
    // The slot runs in the middle of the send, from within the mouse click. Its context object is
    // declared after the captured locals and is destroyed before them, so the connection never
    // outlives what it refers to.
    connect(LogModel::instance(), &LogModel::itemAdded, &watching, [&] {
        const QList<Log *> logs = window->findChildren<Log *>();
        // Asking for exactly one window makes the count fall short if a second log window is ever
        // opened as well.
        if (logs.size() == 1 && logs.first()->isVisible())
            ++entriesWithWindowShown;
        if (!send->isEnabled())
            ++entriesWithSendDisabled;
        // The entry is already in the model when the signal arrives, so the last message is the
        // one just added.
        if (logMessages().constLast().endsWith(QLatin1String("closed.")))
            sinceClosedEntry.start();
    });

    QTest::mouseClick(send, Qt::LeftButton);

    QCOMPARE(logMessages(),
             QStringList({QStringLiteral("Port %1 opened.").arg(bus.path),
                          QStringLiteral("Hall 1 Success."), QStringLiteral("Window 3 Success."),
                          QStringLiteral("Clock 4 Success."),
                          QStringLiteral("Port %1 closed.").arg(bus.path)}));
    QCOMPARE(entriesWithWindowShown, 5);
    QCOMPARE(entriesWithSendDisabled, 5);
    QVERIFY(sinceClosedEntry.isValid());
    // The clock started at the "closed." entry and the click has only now returned, so the elapsed
    // time covers the pause in which the log window stays up before it closes.
    QVERIFY2(sinceClosedEntry.elapsed() >= 500, "the entries stay readable for half a second");
    QVERIFY(window->findChildren<Log *>().isEmpty());
    QVERIFY(send->isEnabled());
}

void TestMainFormOnBus::sendWithSilentBoardLeavesTheLogWindowOpen()
{
    SimulatedBus bus;
    QVERIFY(bus.start({"1:static:16", "9:static:16+silent"}));
    SettingsStorage::instance()->port = bus.path;
    // Tries are numbered from 0 in the log, so two tries give "Try 0" and "Try 1" below.
    SettingsStorage::instance()->maxTries = 2;
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}, {1, 4}});
    addBoard(QStringLiteral("Silent"), 9, 1, {{0, 4}, {1, 4}});

    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pbSend")), Qt::LeftButton);

    QCOMPARE(logMessages(), QStringList({QStringLiteral("Port %1 opened.").arg(bus.path),
                                         QStringLiteral("Hall 1 Success."),
                                         QStringLiteral("Silent 9 Failed. Try 0."),
                                         QStringLiteral("Silent 9 Failed. Try 1."),
                                         QStringLiteral("Port %1 closed.").arg(bus.path)}));
    const QList<Log *> logs = window->findChildren<Log *>();
    // Same send as with answering boards but for one failure, and that is enough to keep the log
    // window on the screen.
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs.first()->isVisible());
    QVERIFY(window->findChild<QPushButton *>(QStringLiteral("pbSend"))->isEnabled());
}

void TestMainFormOnBus::dayModeFrameToStaticBoard()
{
    // A scripted peer rather than the simulator: it hands back the exact
    // bytes that reached the line.
    PtyPeer board([](int, const SimFrame &) {
        PtyPeer::Step step;
        step.replies.append(SimReply{0, QByteArray::fromHex("E00600010100")});
        return step;
    });
    QString error;
    QVERIFY2(board.start(error), qPrintable(error));
    SettingsStorage::instance()->port = board.slavePath();
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}});

    window->findChild<QAction *>(QStringLiteral("actionDayMode"))->trigger();

    // Compares everything received, so a second frame or a repeated try would fail here as well as
    // a wrong byte. The hex form keeps a mismatch readable.
    QCOMPARE(board.received().toHex(' '), QByteArray("aa 01 06 01 01 2c 5d"));
    QVERIFY(logMessages().contains(QStringLiteral("Hall 1 Success.")));
    QVERIFY(window->findChildren<Log *>().isEmpty());
}

void TestMainFormOnBus::missingPortShowsTheBoxAndKeepsTheLogWindow()
{
    SettingsStorage::instance()->port = QStringLiteral("/dev/rateboard-no-such-port");
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}});

    QString boxText;
    // Armed before the trigger because the box is modal: trigger() does not return until it is
    // closed, and the timer fires inside the box's own event loop. If no box is active the text
    // stays empty and the check below fails.
    QTimer::singleShot(0, this, [&boxText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    window->findChild<QAction *>(QStringLiteral("actionSetNight"))->trigger();

    // Only the start is compared, which leaves room for further text after the port's name.
    QVERIFY2(boxText.startsWith(QLatin1String("Port open error: /dev/rateboard-no-such-port")),
             qPrintable(boxText));
    // A single entry: with the port not open, the board is not tried and no "closed." line
    // follows.
    QCOMPARE(logMessages(),
             QStringList{QStringLiteral("Port open error: /dev/rateboard-no-such-port")});
    QCOMPARE(LogModel::instance()->index(0).data(Qt::BackgroundRole).value<QColor>(),
             logKindBackground(LogKind::Error));
    const QList<Log *> logs = window->findChildren<Log *>();
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs.first()->isVisible());
}

void TestMainFormOnBus::requestsDuringASendDoNotNest()
{
    // The silent first board keeps the Send on the line for a second and a
    // half, in which the operator and the program ask for more.
    PtyPeer bus([](int, const SimFrame &frame) {
        // An empty step means no reply, so address 1 stays silent and any other address is
        // answered.
        PtyPeer::Step step;
        if (frame.address != 1)
            step.replies.append(SimReply{0, QByteArray::fromHex("E00600030000")});
        return step;
    });
    QString error;
    QVERIFY2(bus.start(error), qPrintable(error));
    SettingsStorage *settings = SettingsStorage::instance();
    settings->port = bus.slavePath();
    // Three tries in the second and a half named above come to about 500 ms each, which is what
    // the 300 ms timer further down relies on.
    settings->maxTries = 3;
    addBoard(QStringLiteral("Silent"), 1, 1, {{0, 4}, {1, 4}});
    addBoard(QStringLiteral("Hall"), 2, 1, {{0, 4}});
    DataSender *sender = DataSender::instance();
    // The bytes a single undisturbed Send puts on the line: the silent board's frame three times,
    // once per try, then Hall's once. encodeFrame() takes the address (1 and 2) and
    // staticPayload() the row in the board list (0 and 1).
    const QByteArray rates =
        encodeFrame(1, CommandCode::SendData, LineOperations::instance()->staticPayload(0))
            .repeated(3) +
        encodeFrame(2, CommandCode::SendData, LineOperations::instance()->staticPayload(1));
    // Keyboard shortcuts are only delivered to the active window; without this the Ctrl+N below
    // would prove nothing.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));

    auto *send = window->findChild<QPushButton *>(QStringLiteral("pbSend"));
    // The settings' tools need the line as well, so Settings follows it too.
    const QList<QAction *> modes{window->findChild<QAction *>(QStringLiteral("actionDayMode")),
                                 window->findChild<QAction *>(QStringLiteral("actionSetNight")),
                                 window->findChild<QAction *>(QStringLiteral("actionTurnOff")),
                                 window->findChild<QAction *>(QStringLiteral("actionSettings"))};
    // Counts the enabled ones among Send and the four actions: 5 means all are free, 0 means all
    // are held back.
    const auto controlsEnabled = [&] {
        int enabled = send->isEnabled() ? 1 : 0;
        for (const QAction *mode : modes)
            enabled += mode->isEnabled() ? 1 : 0;
        return enabled;
    };
    int entriesWithControlsEnabled = 0;
    QObject watching;
    // Adds up over the entries, so a final 0 shows that no control was enabled at any of them.
    connect(LogModel::instance(), &LogModel::itemAdded, &watching,
            [&] { entriesWithControlsEnabled += controlsEnabled(); });

    // A refused request shows nothing; a box would only come from a nested
    // operation that found the port taken.
    QStringList boxes;
    QTimer boxCloser;
    connect(&boxCloser, &QTimer::timeout, this, [&boxes] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxes << box->text();
            box->done(QMessageBox::Ok);
        }
    });
    // Keeps a box that should not appear from blocking the test forever; it is closed and its text
    // is reported by the comparison with an empty list.
    boxCloser.start(50);

    bool askedDuringTheSend = false;
    QList<bool> directCalls;
    int enabledWhenAsked = -1;
    // 300 ms falls within the silent board's first try. The shot is delivered by the event loop
    // that runs while the send waits for an answer, so it lands inside the click below.
    QTimer::singleShot(300, this, [&] {
        askedDuringTheSend = sender->isBusy();
        enabledWhenAsked = controlsEnabled();
        // The requests come in by different routes: a shortcut, an action, queued slot calls that
        // pass by the disabled controls, and direct calls to the layers under the window.
        // Disabling the button and actions alone would not stop the last two kinds.
        QTest::keyClick(window.get(), Qt::Key_N, Qt::ControlModifier);
        modes.at(1)->trigger();
        // As queued signals would: they arrive with the next entry's events.
        QMetaObject::invokeMethod(window.get(), &MainForm::on_actionTurnOff_triggered,
                                  Qt::QueuedConnection);
        QMetaObject::invokeMethod(window.get(), &MainForm::sendData, Qt::QueuedConnection);
        QByteArray night(1, char(ModeByte::ModeNight));
        // Both calls have to refuse by returning false at once, without waiting for the line to
        // become free.
        directCalls << LineOperations::instance()->sendCommand(CommandCode::SetMode, night)
                    << sender->openPort(SettingsStorage::instance()->port);
    });
    QTest::mouseClick(send, Qt::LeftButton);

    QCOMPARE(boxes, QStringList());
    QVERIFY(askedDuringTheSend);
    QCOMPARE(enabledWhenAsked, 0);
    QCOMPARE(directCalls, QList<bool>({false, false}));
    QCOMPARE(entriesWithControlsEnabled, 0);
    QCOMPARE(logMessages(), QStringList({QStringLiteral("Port %1 opened.").arg(bus.slavePath()),
                                         QStringLiteral("Silent 1 Failed. Try 0."),
                                         QStringLiteral("Silent 1 Failed. Try 1."),
                                         QStringLiteral("Silent 1 Failed. Try 2."),
                                         QStringLiteral("Hall 2 Success."),
                                         QStringLiteral("Port %1 closed.").arg(bus.slavePath())}));
    // Every board got its rates, and no mode frame went out.
    WAIT_COMPARE(bus.received().toHex(' '), rates.toHex(' '));
    // The window stays because the silent board failed. That there is only one shows that no
    // request opened a log of its own.
    QCOMPARE(window->findChildren<Log *>().size(), 1);
    QVERIFY(!sender->isBusy());
    QCOMPARE(controlsEnabled(), 5);

    // Nothing was left over to run after the Send either.
    QVERIFY(markLine(bus));
    QCOMPARE(bus.received().toHex(' '), (rates + LineMarker).toHex(' '));
    QCOMPARE(logMessages().size(), 6);
}

void TestMainFormOnBus::operationFromElsewhereHoldsOffTheWindow()
{
    // As the settings dialog's scan or a timer would: the port is opened by
    // someone other than the window.
    PtyPeer bus([](int, const SimFrame &) { return PtyPeer::Step{}; });
    QString error;
    QVERIFY2(bus.start(error), qPrintable(error));
    SettingsStorage::instance()->port = bus.slavePath();
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}});
    DataSender *sender = DataSender::instance();
    auto *send = window->findChild<QPushButton *>(QStringLiteral("pbSend"));
    QAction *night = window->findChild<QAction *>(QStringLiteral("actionSetNight"));

    // Takes the line below the window's level. The controls are checked straight away, with no
    // event loop in between, so they have to follow the sender's state at once.
    QVERIFY(sender->openPort(SettingsStorage::instance()->port));
    QVERIFY(!send->isEnabled());
    QVERIFY(!night->isEnabled());
    QVERIFY(!window->findChild<QAction *>(QStringLiteral("actionDayMode"))->isEnabled());
    QVERIFY(!window->findChild<QAction *>(QStringLiteral("actionTurnOff"))->isEnabled());
    QAction *settings = window->findChild<QAction *>(QStringLiteral("actionSettings"));
    QVERIFY(!settings->isEnabled());
    // These call the slots directly, so the disabled controls do not shield them; each slot has to
    // see for itself that the line is taken.
    window->sendData();
    window->on_actionSetNight_triggered();
    // A request already on its way says why nothing opens.
    window->callSettingsDialog();
    QVERIFY(window->findChildren<Log *>().isEmpty());
    // Reading the log does not use the line, so this action stays available.
    QVERIFY(window->findChild<QAction *>(QStringLiteral("actionLogWindow"))->isEnabled());

    sender->closePort();
    QVERIFY(send->isEnabled());
    QVERIFY(night->isEnabled());
    QVERIFY(settings->isEnabled());
    QCOMPARE(bus.received(), QByteArray());
    // Opening, the settings refusal and closing make three entries. The refused send and night
    // request add none of their own.
    QCOMPARE(logMessages().size(), 3);
    QCOMPARE(logMessages().at(1),
             QStringLiteral("Settings were not opened: another operation is using the line."));
}

void TestMainFormOnBus::logWindowStaysUsableDuringASend()
{
    PtyPeer bus([](int, const SimFrame &frame) {
        PtyPeer::Step step;
        if (frame.address != 1)
            step.replies.append(SimReply{0, QByteArray::fromHex("E00600030000")});
        return step;
    });
    QString error;
    QVERIFY2(bus.start(error), qPrintable(error));
    SettingsStorage::instance()->port = bus.slavePath();
    SettingsStorage::instance()->maxTries = 2;
    addBoard(QStringLiteral("Silent"), 1, 1, {{0, 4}});
    addBoard(QStringLiteral("Hall"), 2, 1, {{0, 4}});

    // Clear while the first board is still being tried, Close at its last
    // try; the Send goes on regardless.
    QPointer<Log> logWindow;
    QObject watching;
    connect(LogModel::instance(), &LogModel::itemAdded, &watching, [&] {
        const QString last = logMessages().constLast();
        // Looked up at each entry, since the window does not exist before the send starts and the
        // first entry may come before it can be found.
        logWindow = window->findChild<Log *>();
        if (!logWindow)
            return;
        // Clear at this point drops "opened" and "Try 0", which is why the list compared below
        // begins with "Try 1".
        if (last == QLatin1String("Silent 1 Failed. Try 0."))
            QTest::mouseClick(logWindow->findChild<QPushButton *>(QStringLiteral("pbClear")),
                              Qt::LeftButton);
        else if (last == QLatin1String("Silent 1 Failed. Try 1."))
            QTest::mouseClick(logWindow->findChild<QPushButton *>(QStringLiteral("pbClose")),
                              Qt::LeftButton);
    });
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pbSend")), Qt::LeftButton);

    QCOMPARE(logMessages(), QStringList({QStringLiteral("Silent 1 Failed. Try 1."),
                                         QStringLiteral("Hall 2 Success."),
                                         QStringLiteral("Port %1 closed.").arg(bus.slavePath())}));
    // Close hid the window but the object is still there, so the running send can keep using it.
    QVERIFY(logWindow);
    QVERIFY(!logWindow->isVisible());
    // Two tries for the silent board and one frame for Hall: neither click cut the send short.
    WAIT_COMPARE(bus.frameCount(), 3);
    QVERIFY(window->findChild<QPushButton *>(QStringLiteral("pbSend"))->isEnabled());
}

void TestMainFormOnBus::cutRateIsWarnedSentAndKeepsTheLogWindowOpen()
{
    PtyPeer bus(answerEveryFrame);
    QString error;
    QVERIFY2(bus.start(error), qPrintable(error));
    SettingsStorage::instance()->port = bus.slavePath();
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}});
    // Street's field of five holds all of "12345", so only Hall, with four, gets a warning. Hall's
    // payload below has eight bytes, four each for buy and sell; Street's has ten, five for each.
    addBoard(QStringLiteral("Street"), 3, 2, {{0, 5}});
    const auto buy = typeRate(0, CurrencyNamesValues::ColBuy, QStringLiteral("12345"));
    const auto sell = typeRate(0, CurrencyNamesValues::ColSell, QStringLiteral("1,5"));
    const QString name = SettingsStorage::instance()->currencyModel->nameAt(0);
    // The sell rate moves by half; the guard that would ask has a test of its own.
    SettingsStorage::instance()->rateGuardPercent = 0;
    // init() does not reset the percentage, so without this guard the tests that expect a question
    // would run with the value 0.
    const auto guard = qScopeGuard(
        [] { SettingsStorage::instance()->rateGuardPercent = DefaultRateGuardPercent; });

    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pbSend")), Qt::LeftButton);

    const QString warning =
        QStringLiteral("Warning: Hall will show %1 buy as \"1234\"; the typed \"12345\" does not "
                       "fit its field.")
            .arg(name);
    // The warning comes before the port is opened, and only once: Street shows the whole rate and
    // "1,5" fits both boards.
    QCOMPARE(logMessages(),
             QStringList({warning, QStringLiteral("Port %1 opened.").arg(bus.slavePath()),
                          QStringLiteral("Hall 1 Success."), QStringLiteral("Street 3 Success."),
                          QStringLiteral("Port %1 closed.").arg(bus.slavePath())}));
    QCOMPARE(LogModel::instance()->index(0).data(Qt::BackgroundRole).value<QColor>(),
             logKindBackground(LogKind::Error));
    // The frames go out as always: the board shows the first four digits.
    WAIT_COMPARE(
        bus.received().toHex(' '),
        (encodeFrame(1, CommandCode::SendData, QByteArray::fromHex("010203040a0a1105")) +
         encodeFrame(3, CommandCode::SendData, QByteArray::fromHex("01020304050a0a0a1105")))
            .toHex(' '));
    const QList<Log *> logs = window->findChildren<Log *>();
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs.first()->isVisible());

    // The journal has the rates sent and the warning with the rest.
    const QString journal = journalText();
    // The date and time a journal line starts with, up to and including the space before the text.
    const QString stamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d ");
    for (const QString &line :
         {QStringLiteral("RATE %1 buy 12345 sell 1,5").arg(name),
          QStringLiteral("ERROR ") + warning, QStringLiteral("SUCCESS Hall 1 Success."),
          QStringLiteral("SUCCESS Street 3 Success.")}) {
        // The line is escaped because currency names and messages may hold characters with a
        // meaning in a pattern. It must start at a line's beginning and end in " #" and 64
        // lower-case hex digits, so a message found inside another line does not count.
        const QRegularExpression pattern(QStringLiteral("(^|\\n)") + stamp +
                                         QRegularExpression::escape(line) +
                                         QStringLiteral(" #[0-9a-f]{64}\\n"));
        QVERIFY2(journal.contains(pattern), qPrintable(line + QStringLiteral(" in\n") + journal));
    }
}

void TestMainFormOnBus::unwritableJournalDoesNotStopASend()
{
    PtyPeer bus(answerEveryFrame);
    QString error;
    QVERIFY2(bus.start(error), qPrintable(error));
    SettingsStorage::instance()->port = bus.slavePath();
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}});
    // A second journal whose folder cannot be made, beside the working one.
    QFile blocker(QStringLiteral("blocked"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    Journal blocked(QStringLiteral("blocked/journal"));
    // Both journals follow the same log model, so the failing one sees the same entries as the
    // working one.
    blocked.follow(LogModel::instance());

    auto *send = window->findChild<QPushButton *>(QStringLiteral("pbSend"));
    QTest::mouseClick(send, Qt::LeftButton);
    QTest::mouseClick(send, Qt::LeftButton);

    const QStringList messages = logMessages();
    // One complaint for two sends: the journal does not report again for each entry it cannot
    // write.
    QCOMPARE(messages.filter(QStringLiteral("Journal not written: ")).size(), 1);
    QCOMPARE(messages.filter(QStringLiteral("Hall 1 Success.")).size(), 2);
    // Two sends with three entries each (opened, Hall, closed) and the one journal message make
    // seven.
    QCOMPARE(messages.size(), 7);
    WAIT_COMPARE(bus.frameCount(), 2);
    // The log window closes as after any clean send, so the journal's message is not taken for a
    // failed board.
    QVERIFY(window->findChildren<Log *>().isEmpty());
    QVERIFY(send->isEnabled());
}

void TestMainFormOnBus::sendAsksOnceBeforeRatesThatJump_data()
{
    QTest::addColumn<int>("answer");

    QTest::newRow("no sends nothing") << int(QMessageBox::No);
    QTest::newRow("yes sends them") << int(QMessageBox::Yes);
}

void TestMainFormOnBus::sendAsksOnceBeforeRatesThatJump()
{
    QFETCH(int, answer);

    PtyPeer bus(answerEveryFrame);
    QString error;
    QVERIFY2(bus.start(error), qPrintable(error));
    SettingsStorage::instance()->port = bus.slavePath();
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}, {1, 4}});
    const CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    const QStringList stored = currencies->values();
    // The rates the boards last took are the ones to compare with. A new rate
    // where none was (0), and one that moves by 5 %, pass; two that move
    // tenfold (a slipped digit) are asked about.
    QCOMPARE(stored.mid(0, 4), (QStringList{"0", "1", "2", "3"}));
    const auto buy0 = typeRate(0, CurrencyNamesValues::ColBuy, QStringLiteral("5"));
    const auto sell0 = typeRate(0, CurrencyNamesValues::ColSell, QStringLiteral("10"));
    const auto buy1 = typeRate(1, CurrencyNamesValues::ColBuy, QStringLiteral("2,1"));
    const auto sell1 = typeRate(1, CurrencyNamesValues::ColSell, QStringLiteral("30"));

    QStringList questions;
    QTimer answering;
    // The click blocks inside the modal box, so the answer has to come from a timer. A Yes button
    // marks a question; a box without one is closed with Ok, yet its text is kept too, so an
    // unexpected box upsets the count.
    connect(&answering, &QTimer::timeout, this, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            questions << box->text();
            box->button(box->button(QMessageBox::Yes) ? QMessageBox::StandardButton(answer)
                                                      : QMessageBox::Ok)
                ->click();
        }
    });
    answering.start(20);
    auto *send = window->findChild<QPushButton *>(QStringLiteral("pbSend"));
    QTest::mouseClick(send, Qt::LeftButton);

    // Two rates jumped but there is a single box, and it names only those two: 0 -> 5 and 2 -> 2,1
    // are not in its text.
    QCOMPARE(questions.size(), 1);
    const QString name0 = currencies->nameAt(0);
    const QString name1 = currencies->nameAt(1);
    QCOMPARE(questions.first(),
             QStringLiteral("These rates differ from the ones last sent by more than 10 %:\n\n"
                            "%1 sell: 1 -> 10\n%2 sell: 3 -> 30\n\nSend them anyway?")
                 .arg(name0, name1));
    if (answer == QMessageBox::No) {
        // The only entry, with no "opened" before it: the question comes before the port is
        // touched.
        QCOMPARE(logMessages(),
                 QStringList{QStringLiteral("Nothing was sent: the rates are kept for a check.")});
        QVERIFY(markLine(bus));
        QCOMPARE(bus.received().toHex(' '), LineMarker.toHex(' '));
        // Declining leaves the typed rates in the table, ready to be corrected or sent later.
        QCOMPARE(currencies->values().mid(0, 4), (QStringList{"5", "10", "2,1", "30"}));
    } else {
        QCOMPARE(logMessages().constLast(), QStringLiteral("Port %1 closed.").arg(bus.slavePath()));
        WAIT_VERIFY(!bus.received().isEmpty());
    }

    // Asked again only while the rates have not gone out.
    LogModel::instance()->clear();
    // After No the record of sent rates is unchanged, so the same jumps are asked about again and
    // the count reaches 2. After Yes the typed rates have become the record, nothing differs any
    // more and it stays at 1.
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(questions.size(), answer == QMessageBox::No ? 2 : 1);
}

void TestMainFormOnBus::sendReachedFromTheKeyboard_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("Tab past the last cell, then Space") << "tab";
    QTest::newRow("Ctrl+Return in the cell being typed") << "ctrl+return";
    QTest::newRow("Alt+S in the cell being typed") << "alt+s";
}

void TestMainFormOnBus::sendReachedFromTheKeyboard()
{
    QFETCH(QString, route);
    PtyPeer board(answerEveryFrame);
    QString error;
    QVERIFY2(board.start(error), qPrintable(error));
    SettingsStorage::instance()->port = board.slavePath();
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}, {1, 4}});
    // Whatever the first cell held comes back after the test.
    const auto keep = typeRate(0, CurrencyNamesValues::ColBuy, QStringLiteral("1"));

    auto *send = window->findChild<QPushButton *>(QStringLiteral("pbSend"));
    auto *table = window->findChild<QTableView *>(QStringLiteral("tableView"));
    window->activateWindow();
    // Focus and the Alt and Ctrl combinations depend on the window being active.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The first cell is where Tab brings the operator into the table.
    table->setFocus(Qt::TabFocusReason);
    QCOMPARE(table->currentIndex(), table->model()->index(0, 0));

    typeKeys(QStringLiteral("12,5"));
    if (route == QLatin1String("tab")) {
        // Every cell of the table is passed once; the focus must not go round.
        const int cells = table->model()->rowCount() * table->model()->columnCount();
        // The limit of one Tab per cell ends the loop even if the focus keeps circling inside the
        // table; the check after it then fails instead of hanging.
        for (int step = 0; step < cells && QApplication::focusWidget() != send; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), send);
        QTest::keyClick(send, Qt::Key_Space);
    } else if (route == QLatin1String("ctrl+return")) {
        // The editor is still open here, so the send has to take over the text being typed before
        // it reads the table.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        // The mnemonic clicks after the button's short pressed-down look.
        WAIT_VERIFY(!board.received().isEmpty());
    }

    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    // Shows that the open editor's text reached the model and was not dropped when the send began.
    QCOMPARE(currencies->index(0, CurrencyNamesValues::ColBuy).data(Qt::EditRole).toString(),
             QStringLiteral("12,5"));
    WAIT_VERIFY(logMessages().contains(QStringLiteral("Hall 1 Success.")));
    // The expected payload is worked out now, from the table holding "12,5". A frame built before
    // the edit was taken over would differ, and so would a second frame.
    QCOMPARE(board.received(),
             encodeFrame(1, CommandCode::SendData, LineOperations::instance()->staticPayload(0)));
}

namespace {

// Answers every question box with `answer` and every other box with Ok,
// keeping the questions' texts.
class BoxAnswerer
{
public:
    // Looks for a modal box every 20 ms, from inside the event loop that the box itself runs. It
    // must therefore exist before the click that may open a box and stay alive until that click
    // returns.
    explicit BoxAnswerer(QMessageBox::StandardButton answer)
    {
        QObject::connect(&timer, &QTimer::timeout, &timer, [this, answer] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                questions << box->text();
                box->button(box->button(QMessageBox::Yes) ? answer : QMessageBox::Ok)->click();
            }
        });
        timer.start(20);
    }

    // Boxes closed with Ok are recorded here as well, so the size counts all boxes met and not
    // just the questions.
    QStringList questions;

private:
    QTimer timer;
};

} // namespace

void TestMainFormOnBus::blankIsNoStepAroundTheQuestion()
{
    PtyPeer bus(answerEveryFrame);
    QString error;
    QVERIFY2(bus.start(error), qPrintable(error));
    SettingsStorage *settings = SettingsStorage::instance();
    settings->port = bus.slavePath();
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}, {1, 4}});
    const auto buy = typeRate(0, CurrencyNamesValues::ColBuy, QStringLiteral("41,25"));
    const auto sell = typeRate(0, CurrencyNamesValues::ColSell, QStringLiteral("41,80"));
    // Taken a second time because init() recorded the table before these two rates were typed; now
    // 41,25 and 41,80 count as sent.
    settings->sentRates = SentRates(guardedRates(*settings->currencyModel));
    const QString name = settings->currencyModel->nameAt(0);
    auto *send = window->findChild<QPushButton *>(QStringLiteral("pbSend"));

    BoxAnswerer answering(QMessageBox::Yes);
    // Dropping a real rate to 0 is itself a jump and raises the first question, which is answered
    // with Yes.
    const auto zero = typeRate(0, CurrencyNamesValues::ColBuy, QStringLiteral("0"));
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(answering.questions.size(), 1);
    QVERIFY2(answering.questions.last().contains(QStringLiteral("%1 buy: 41,25 -> 0").arg(name)),
             qPrintable(answering.questions.last()));
    QTRY_VERIFY(!bus.received().isEmpty());
    // The board shows the 0 now; ten times the price is still asked about.
    const auto slipped = typeRate(0, CurrencyNamesValues::ColBuy, QStringLiteral("412,5"));
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(answering.questions.size(), 2);
    QVERIFY2(
        answering.questions.last().contains(QStringLiteral("%1 buy: 41,25 -> 412,5").arg(name)),
        qPrintable(answering.questions.last()));
}

void TestMainFormOnBus::refusedRateStaysUnsentAcrossARestart()
{
    PtyPeer bus(answerEveryFrame);
    QString error;
    QVERIFY2(bus.start(error), qPrintable(error));
    SettingsStorage *settings = SettingsStorage::instance();
    settings->port = bus.slavePath();
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}, {1, 4}});
    const auto buy = typeRate(0, CurrencyNamesValues::ColBuy, QStringLiteral("41,25"));
    const auto sell = typeRate(0, CurrencyNamesValues::ColSell, QStringLiteral("41,80"));
    auto *send = window->findChild<QPushButton *>(QStringLiteral("pbSend"));
    BoxAnswerer answering(QMessageBox::No);
    // The boards take 41,25 first: the tests before left other rates on them.
    settings->sentRates = SentRates();
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(answering.questions.size(), 0);
    QCOMPARE(settings->sentRates.lastSent().first().buy, QStringLiteral("41,25"));

    // A fall from 41,25 to 4 is about 90 %, well over the limit of 10 %, so the answerer gets its
    // question and refuses.
    const auto typed = typeRate(0, CurrencyNamesValues::ColBuy, QStringLiteral("4"));
    QTest::mouseClick(send, Qt::LeftButton);
    QCOMPARE(answering.questions.size(), 1);
    const QList<UnsentRate> unsent =
        unsentRates(guardedRates(*settings->currencyModel), settings->sentRates.lastSent());
    // Only the buy rate of row 0 differs from what the boards took; the sell rate went out with
    // the first send and is not listed.
    QCOMPARE(unsent.size(), 1);
    QCOMPARE(unsent.first().row, 0);
    QVERIFY(!unsent.first().sell);

    // Closing writes the typed 4 into main.ini; the next start still judges
    // against what the boards took, and still shows the 4 as not sent.
    window->close();
    // A second storage object built in the same process plays the restarted program: it has only
    // what was saved to go by, not the fields of the shared instance.
    SettingsStorage restarted;
    QCOMPARE(restarted.currencyModel->values().first(), QStringLiteral("4"));
    // Jumps are judged against reference() and unsent rates against lastSent(). Both have to
    // survive the restart: if the saved table were taken as sent, the 4 would match itself and
    // neither list would have an entry.
    const QList<RateJump> jumps =
        rateJumps(restarted.sentRates.reference(), guardedRates(*restarted.currencyModel), 10.0);
    QCOMPARE(jumps.size(), 1);
    QCOMPARE(jumps.first().before, QStringLiteral("41,25"));
    QCOMPARE(
        unsentRates(guardedRates(*restarted.currencyModel), restarted.sentRates.lastSent()).size(),
        1);
}

void TestMainFormOnBus::boardThatComesBackGetsItsRates()
{
    // Hall is off when the operator sends and gets power a little later.
    SimulatedBus bus;
    QVERIFY(bus.start({"1:static:8+poweron=1500"}));
    SettingsStorage *settings = SettingsStorage::instance();
    settings->port = bus.path;
    settings->watchIntervalSeconds = 1;
    // Like the guard percentage, the watch interval is not reset by init() and would stay at one
    // second for later tests.
    const auto everyMinute = qScopeGuard(
        [settings] { settings->watchIntervalSeconds = SettingsStorage::DefaultWatchSeconds; });
    // The window from init() was built under the old interval, so a new one is made once the
    // setting is in place.
    window = std::make_unique<MainForm>();
    window->show();
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}, {1, 4}});
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pbSend")), Qt::LeftButton);
    // With the single try set in init(), the send gives up on Hall before its power comes on at
    // 1500 ms.
    QVERIFY(logMessages().contains(QStringLiteral("Hall 1 Failed. Try 0.")));

    // Nobody presses Send again.
    QTRY_VERIFY_WITH_TIMEOUT(
        !bus.printed().filter(QStringLiteral("board 1 (static): shows")).isEmpty(), 15000);
    // No retry is needed for this entry: it announces the rates, so it is in the log by the time
    // the board shows them.
    QVERIFY2(logMessages().contains(QStringLiteral("Board watch: Hall (address 1) answers again; "
                                                   "it gets the rates the boards took and their "
                                                   "mode.")),
             qPrintable(logMessages().join(u'\n')));
    // The board may show its rates a moment before the program has logged the answer, so this one
    // is waited for.
    QTRY_VERIFY(logMessages().contains(QStringLiteral("Hall 1 Success.")));
    QVERIFY(
        journalText().contains(QStringLiteral("INFO Board watch: Hall (address 1) answers again")));
}

// Supplies main() with the application object the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainFormOnBus)
#include "tst_mainform_bus.moc"
