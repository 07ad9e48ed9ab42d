/*
 * Drives the settings dialog, and in some tests the main window, against simulated boards and
 * checks what goes over the line, what the operator is shown and what ends up in the device list.
 * A test starts a bus or a scripted peer, fills the shared list, builds the dialog and clicks a
 * tool; the click runs the whole operation, with events handled inside it, before it returns.
 * Modal windows that open meanwhile would block that click, so timer-driven helpers answer them
 * and must exist beforehand. Settings, sender and log are shared singletons, so init() resets the
 * state the tests depend on and cleanup() closes the port.
 */
#include "app/MainForm.h"
#include "config/SettingsDialog.h"
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "editors/DialogDetails.h"
#include "log/LogModel.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "sim/PtyPeer.h"
#include "tests/support/LogMessages.h"
#include "tests/support/PeerOnPort.h"
#include "tests/support/SimulatedBus.h"
#include "tests/support/DiscardAnswer.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QRegularExpression>
#include <QtTest>

#include <atomic>

namespace {

// Six bytes, and the second one says so; the status answer in boardsAt() carries 07 for its seven
// bytes in the same way.
const QByteArray Ack = QByteArray::fromHex("E00600000000");

// Both sources report nothing, so the dialog under test does not depend on the ports of the
// machine that runs it.
PortSources noPorts()
{
    return PortSources{[] { return QList<PortEntry>(); }, [] { return QList<SystemPort>(); }};
}

// Looks a child up by object name, spelled exactly as the dialog has it, odd spellings included. T
// must be the widget's class or a base of it, since findChild() gives null when either the name or
// the type does not match and the callers use the result directly.
template <typename T> T *widget(const QWidget &dialog, const char *name)
{
    return dialog.findChild<T *>(QString::fromLatin1(name));
}

// A one-entry list rather than a string, so that an expected log can be put together with + in the
// order of its entries.
QStringList opened(const QString &port)
{
    return {QStringLiteral("Port %1 opened.").arg(port)};
}

QStringList closed(const QString &port)
{
    return {QStringLiteral("Port %1 closed.").arg(port)};
}

// Name, address, type, status, digits and port of every row.
QStringList listRows()
{
    // Rows become plain strings so that one comparison covers content, count and order, and a
    // failure prints the row that differs.
    QStringList rows;
    for (const DeviceRecord &device : SettingsStorage::instance()->deviceModel->devices())
        rows << QStringLiteral("%1 at %2 type %3 status %4 digits %5 port %6")
                    .arg(device.name)
                    .arg(device.address)
                    .arg(device.type)
                    .arg(device.status)
                    .arg(device.length)
                    .arg(device.port);
    return rows;
}

// Appends a row to the shared list as if it had been configured earlier. The port is the fixed
// COM1, which no simulated bus uses, so a row that later shows another port was rewritten by a
// scan.
void addRow(const QString &name, int address, int type, int status, int length)
{
    DeviceModel *devices = SettingsStorage::instance()->deviceModel;
    DeviceController controller(devices);
    const QModelIndex row =
        controller.addDevice(true, address, name, type, status, QStringLiteral("COM1"));
    // The digit count is not among the arguments of addDevice(), so it is set on the new row
    // afterwards.
    controller.setLength(row, length);
}

// Status answers from static boards of eight digits at the given addresses;
// every other address gets bytes without an answer mark, which end the wait
// at once and count as silence.
PtyPeer::Script boardsAt(const QList<int> &addresses)
{
    // The list is captured by value because the script runs long after this function has returned.
    // Only the address of a frame is looked at, not its command, so a board at a listed address
    // gives this same answer to a change of address too.
    return [addresses](int, const SimFrame &frame) {
        PtyPeer::Step step;
        step.replies.append({0, addresses.contains(frame.address)
                                    ? QByteArray::fromHex("E0070001010800")
                                    : QByteArray::fromHex("000000000000")});
        return step;
    };
}

// Gives the same answer to whatever frame arrives, at whatever address.
PtyPeer::Script answering(const QByteArray &answer)
{
    return [answer](int, const SimFrame &) {
        PtyPeer::Step step;
        // An empty answer adds no reply at all, so the sender has to wait out its timeout. That
        // differs from boardsAt(), where an absent board still sends bytes.
        if (!answer.isEmpty())
            step.replies.append({0, answer});
        return step;
    };
}

// Answers the message boxes that open one after another, in order, and keeps
// what each showed. Keys stand for what the operator presses: Yes, No, Ok, or
// Return and Escape for the keyboard.
class BoxAnswers : public QObject
{
public:
    enum Press
    {
        Yes,
        No,
        Ok,
        Return,
        Escape
    };

    // Polling starts here, so the object has to exist before the click that opens the first box.
    // Leaving out the probe keeps probed empty.
    explicit BoxAnswers(QList<Press> presses, std::function<bool()> probe = nullptr)
        : presses(std::move(presses)), probe(std::move(probe))
    {
        connect(&timer, &QTimer::timeout, this, &BoxAnswers::poll);
        // A modal box runs its own event loop inside the click that opened it. The timer keeps
        // firing in that loop, which is how the box gets answered although the test function
        // itself is blocked.
        timer.start(20);
    }

    // "icon|title|text|informative|default button" of every box.
    QStringList seen;
    // What the probe said while each box was open.
    QList<bool> probed;

private:
    // Handles at most one box per tick: it records what the box shows first and presses
    // afterwards, because the press closes the box.
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box can still be the active modal widget on the next tick. Comparing with the last one
        // handled keeps it from being recorded twice and from using up the press meant for the
        // next box.
        if (!box || box == last)
            return;
        last = box;
        if (probe)
            probed << probe();
        // Null when the box names no default button; the last field of the record is then empty.
        QPushButton *defaultButton = box->defaultButton();
        seen << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(int(box->icon()))
                    .arg(box->windowTitle(), box->text(), box->informativeText(),
                         defaultButton ? defaultButton->text() : QString());
        // Once the given presses are used up, each further box gets Ok. A test that expects only
        // plain notices can therefore pass an empty list, but a Yes/No question needs its own
        // entry, since it has no Ok button to click.
        const Press press = presses.isEmpty() ? Ok : presses.takeFirst();
        switch (press) {
        case Yes:
            box->button(QMessageBox::Yes)->click();
            break;
        case No:
            box->button(QMessageBox::No)->click();
            break;
        case Ok:
            box->button(QMessageBox::Ok)->click();
            break;
        case Return:
            // Sent to the box itself instead of a button, so the outcome depends on which button
            // the box made its default.
            QTest::keyClick(box, Qt::Key_Return);
            break;
        case Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        }
    }

    QList<Press> presses;
    std::function<bool()> probe;
    QTimer timer;
    // A QPointer turns null when the box is destroyed, so a later box that happens to be created
    // at the same address still counts as new.
    QPointer<QMessageBox> last;
};

// Closes every display details dialog that opens, as the operator's Cancel
// would, and keeps the name each one showed together with what the probe
// said at that moment.
class DetailsAnswers : public QObject
{
public:
    explicit DetailsAnswers(std::function<QString()> probe = nullptr) : probe(std::move(probe))
    {
        // Works like BoxAnswers: the timer fires inside the event loop of the open dialog. Each
        // helper ignores windows of the other's type, so both can run during one scan.
        connect(&timer, &QTimer::timeout, this, &DetailsAnswers::poll);
        timer.start(20);
    }

    QStringList shown;

private:
    void poll()
    {
        auto *details = qobject_cast<DialogDetails *>(QApplication::activeModalWidget());
        if (!details || details == last)
            return;
        last = details;
        // Read before reject(), while the dialog still holds the name of the board it was opened
        // for.
        QString seen = details->findChild<QLineEdit *>(QStringLiteral("leName"))->text();
        // The probe's words follow the name after a space, so a probe that returns the frame count
        // 8 gives "Display_2 8".
        if (probe)
            seen += QLatin1Char(' ') + probe();
        shown << seen;
        details->reject();
    }

    std::function<QString()> probe;
    QTimer timer;
    QPointer<DialogDetails> last;
};

// Builds a record in the five-field format of BoxAnswers::seen, so the two can be compared as they
// stand. A change to either format has to be made in both.
QString box(QMessageBox::Icon icon, const QString &title, const QString &text,
            const QString &informative = QString(), const QString &defaultButton = "OK")
{
    // The four strings go in with one arg() call, which does not look for place markers in the
    // text it has just inserted. SilentQuestion depends on this: its text carries its own %1 to
    // %3, which stay in place for a later arg(), whereas separate calls would have filled them
    // with the informative text and the button.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(int(icon))
        .arg(title, text, informative, defaultButton);
}

const QString Confirmation =
    box(QMessageBox::Critical, QStringLiteral("Force Address"), QStringLiteral("Attention!"),
        QStringLiteral("You must have only one device connected!\n"
                       "If unsure - press \"No.\"\nContinue?"),
        QStringLiteral("&No"));
// Each box is titled after the tool that raised it.
const QString Successful =
    box(QMessageBox::Information, QStringLiteral("Force Address"), QStringLiteral("Successful!"));
// With the board and its new address beneath.
QString changeSuccessful(const QString &detail)
{
    return box(QMessageBox::Information, QStringLiteral("Change Address"),
               QStringLiteral("Successful!"), detail);
}
// %1 the count, %2 the boards, %3 the scan's summary before the question.
const QString SilentQuestion =
    box(QMessageBox::Question, QStringLiteral("Settings"),
        QStringLiteral("%3\n%1 did not answer the scan: %2.\nRemove them from the list?"),
        QString(), QStringLiteral("&No"));

// The log line expected when a tool finds the line taken; operation is the tool's name as the log
// shows it, for example Refresh for the button pbRefresh.
QString refused(const QString &operation)
{
    return QStringLiteral("\"%1\" was not started: another operation is using the line.")
        .arg(operation);
}

} // namespace

// Qt Test runs init() and cleanup() around each test, and once per row for a test that has a
// matching _data slot, so every row starts with an empty device list.
class TestSettingsDialogBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void scanFindsTheBoardsInAddressOrder();
    void stopWhileAddress7IsAsked();
    void requestsDuringScanDoNotNest();
    void closeRequestDuringScanStopsItFirst_data();
    void closeRequestDuringScanStopsItFirst();
    void closeRequestWhileThePortOpensKeepsTheList();
    void secondScanClickWhileThePortOpensIsIgnored();
    void scanThatCannotOpenThePortKeepsTheList();
    void statusCheckTakesStateAndDigits();
    void statusCheckOfAnEmptyList();
    void brightnessFrames_data();
    void brightnessFrames();
    void brightnessStoredOnlyOnAcceptance_data();
    void brightnessStoredOnlyOnAcceptance();
    void forceAddress_data();
    void forceAddress();
    void changeAddress_data();
    void changeAddress();
    void scanKeepsConfiguredBoards_data();
    void scanKeepsConfiguredBoards();
    void cancelAfterAScanKeepsOnlyTheNewAddress();
    void cancelAfterAScanKeepsTheFieldCountOfNewBoards();
    void toolsOnAHeldLineSayWhy();
    void scanOfTheDemoBusThenSend();
    void addressToolsOnlyInExpertMode_data();
    void addressToolsOnlyInExpertMode();
    void scanOpensDetailsOnlyWhereNeededAndEndsOnTheList();

private:
    // Every Cancel below that drops changes means it.
    DiscardAnswer discarding;
    // Starts a peer that answers by the given script on the port the settings name from then on.
    // The caller owns it and must keep it alive as long as the line is in use.
    std::unique_ptr<PtyPeer> startPeer(PtyPeer::Script script);

    // Shared singletons, fetched once in initTestCase() and not owned here.
    SettingsStorage *settings = nullptr;
    DataSender *sender = nullptr;
    // First lines of the errors the sender reported during the current test.
    QStringList portErrors;
};

void TestSettingsDialogBus::initTestCase()
{
    settings = SettingsStorage::instance();
    sender = DataSender::instance();
    // Scanned boards take their number of fields from the currency list, so the tests need it
    // filled. A failure here makes Qt Test skip all the test functions.
    QVERIFY(settings->currencyModel->rowCount() > 0);
}

void TestSettingsDialogBus::init()
{
    // The list is shared, so rows left by the previous test would otherwise be scanned, sent to or
    // asked about in this one.
    settings->deviceModel->clear();
    // The address tools are visible only in expert mode, and most tests that use the mouse on them
    // rely on this default.
    settings->expertMode = true;
    // With one try per command a silent board costs exactly one frame. That is why a full scan can
    // be expected to send 32 frames whatever boards answer.
    settings->maxTries = 1;
    // Known values that brightnessFrames() later expects to find untouched.
    settings->dayBrightness = 100;
    settings->nightBrightness = 15;
    LogModel::instance()->clear();
    portErrors.clear();
    // Replaces the sender's way of reporting errors, so that a failed open ends up in a list the
    // test can check. Only the text up to the first line break is kept.
    sender->setErrorReporter([this](const QString &, const QString &text) {
        portErrors << text.section(QLatin1Char('\n'), 0, 0);
    });
}

void TestSettingsDialogBus::cleanup()
{
    // Runs after a failed test too, so a port left open cannot make the next test find the line
    // taken. toolsOnAHeldLineSayWhy() leaves its port for this call to close.
    sender->closePort();
}

std::unique_ptr<PtyPeer> TestSettingsDialogBus::startPeer(PtyPeer::Script script)
{
    // The port is written into the settings, so a dialog built before this call remembers the
    // earlier port and one built after it remembers the peer's.
    return startPeerOnPort(settings, std::move(script));
}

void TestSettingsDialogBus::scanFindsTheBoardsInAddressOrder()
{
    SimulatedBus bus;
    // The boards are given out of address order on purpose: 20 comes before 3, while the list must
    // end up as 3, 20.
    QVERIFY(bus.start({"20:dynamic:6:night", "3:static:8"}));
    settings->port = bus.path;
    // No board sits at address 1, so this row brings up the question about silent boards, which is
    // answered with Yes further down.
    addRow(QStringLiteral("Old"), 1, 1, 1, 8);
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    auto *scan = widget<QPushButton>(dialog, "pbScan");
    auto *label = widget<QLabel>(dialog, "lbScan");
    auto *progress = widget<QProgressBar>(dialog, "progressBar");
    const QList<QPushButton *> lineTools = {
        widget<QPushButton>(dialog, "pbRefresh"), widget<QPushButton>(dialog, "pbSetBrighness"),
        widget<QPushButton>(dialog, "pbForce"), widget<QPushButton>(dialog, "pbChange")};

    // What the operator sees whenever events run during the scan.
    QSet<QString> labelsSeen;
    // The sampler can only count; the totals are checked after the click has returned.
    int samples = 0;
    int samplesWithToolsEnabled = 0;
    int samplesWithStopDisabled = 0;
    QTimer sampler;
    connect(&sampler, &QTimer::timeout, this, [&] {
        // The button reads Stop just while a scan runs, so samples from before and after it are
        // left out.
        if (scan->text() != QLatin1String("Stop"))
            return;
        ++samples;
        labelsSeen << label->text();
        QCOMPARE(progress->format(), QStringLiteral("%p%"));
        // The label and the bar are read in the same sample, so this catches a moment at which one
        // has moved on and the other has not.
        QCOMPARE(label->text(), QStringLiteral("Address: %1/31").arg(progress->value()));
        // Adds up to four per sample, one for each tool; a total of zero proves that no tool was
        // enabled in any of them.
        for (QPushButton *tool : lineTools)
            samplesWithToolsEnabled += tool->isEnabled() ? 1 : 0;
        samplesWithStopDisabled += scan->isEnabled() ? 0 : 1;
    });
    // An interval of zero makes the timer fire whenever the event loop gets to run, which is as
    // often as the scan lets events through.
    sampler.start(0);
    int logEntries = 0;
    // Serves as the context of the connection below. The log outlives this test, and the
    // connection must end before the counter it writes to goes away.
    QObject counting;
    connect(LogModel::instance(), &LogModel::itemAdded, &counting, [&] { ++logEntries; });
    // The probe dates each details dialog. One log entry means the port had been opened and
    // nothing logged since, so the dialogs come before the closing entry.
    DetailsAnswers details([&] {
        return QStringLiteral("after %1 log entries, port %2")
            .arg(logEntries)
            .arg(sender->isPortOpen() ? "open" : "closed");
    });
    BoxAnswers question({BoxAnswers::Yes});

    // Returns only when the scan, the question and the details dialogs are all done, so everything
    // below looks at the finished state.
    QTest::mouseClick(scan, Qt::LeftButton);
    sampler.stop();

    QCOMPARE(question.seen,
             QStringList(SilentQuestion.arg("1 listed board(s)", "Old (1)",
                                            "Found: Display_3 (3), Display_20 (20). Did not "
                                            "answer: Old (1).")));

    // In list order, once every address was asked and before the port closes.
    QCOMPARE(details.shown, QStringList({"Display_3 after 1 log entries, port open",
                                         "Display_20 after 1 log entries, port open"}));

    // Old is gone after the Yes, and both boards carry the port they were found on instead of
    // COM1.
    QCOMPARE(listRows(),
             QStringList({"Display_3 at 3 type 1 status 1 digits 8 port " + bus.path,
                          "Display_20 at 20 type 2 status 2 digits 6 port " + bus.path}));
    for (const DeviceRecord &device : settings->deviceModel->devices())
        QVERIFY(device.enabled);
    // Addresses 0 to 31 make 32 requests, so fewer samples would mean that the window stood still
    // for at least one of them.
    QVERIFY2(samples >= 32, "events ran once per address");
    QSet<QString> everyAddress;
    for (int address = 0; address <= 31; ++address)
        everyAddress << QStringLiteral("Address: %1/31").arg(address);
    // Compared as sets, because an address may be sampled several times but none may be missing.
    QCOMPARE(labelsSeen, everyAddress);
    QCOMPARE(samplesWithToolsEnabled, 0);
    QCOMPARE(samplesWithStopDisabled, 0);
    QCOMPARE(scan->text(), QStringLiteral("Scan"));
    QCOMPARE(progress->value(), 0);
    QCOMPARE(label->text(), QStringLiteral("Address: 0/31"));
    for (QPushButton *tool : lineTools)
        QVERIFY(tool->isEnabled());
    QCOMPARE(logMessages(), opened(bus.path) + closed(bus.path));
}

void TestSettingsDialogBus::stopWhileAddress7IsAsked()
{
    SettingsDialog dialog(nullptr, noPorts());
    auto *scan = widget<QPushButton>(dialog, "pbScan");
    // The click reaches the dialog while the first scan asks 7, as the
    // operator's would, and is seen when events next run.
    const auto peer =
        startPeer([scan, boards = boardsAt({2, 7, 9})](int index, const SimFrame &frame) {
            // The index counts frames over the peer's whole life. The first scan starts at address
            // 0, so index 7 is address 7; the second scan runs from index 8 to 39 and is not
            // stopped by this line.
            if (index == 7)
                QMetaObject::invokeMethod(scan, "click", Qt::QueuedConnection);
            return boards(index, frame);
        });
    dialog.show();
    // The probe gives the number of frames so far, which shows that the details open after the
    // scan has ended and not between two addresses.
    DetailsAnswers details([&peer] { return QString::number(peer->frameCount()); });

    QTest::mouseClick(scan, Qt::LeftButton);

    // Addresses 0 to 7 make eight frames. Address 7 was already being asked when Stop came, so its
    // answer still counts and the board is listed, while 9 is not reached.
    QCOMPARE(details.shown, QStringList({"Display_2 8", "Display_7 8"}));
    QCOMPARE(peer->frameCount(), 8);
    QCOMPARE(listRows(),
             QStringList({"Display_2 at 2 type 1 status 1 digits 8 port " + settings->port,
                          "Display_7 at 7 type 1 status 1 digits 8 port " + settings->port}));
    QCOMPARE(scan->text(), QStringLiteral("Scan"));
    QCOMPARE(widget<QProgressBar>(dialog, "progressBar")->value(), 0);
    QCOMPARE(widget<QLabel>(dialog, "lbScan")->text(), QStringLiteral("Address: 0/31"));
    QVERIFY(widget<QPushButton>(dialog, "pbRefresh")->isEnabled());
    QVERIFY(!sender->isPortOpen());

    // Idle again: the next click scans anew.
    QTest::mouseClick(scan, Qt::LeftButton);
    // The peer keeps counting: 8 frames from the stopped scan and 32 from the full one make 40.
    // Boards 2 and 7 are found again without a second row, so 9 brings the list to three.
    QCOMPARE(peer->frameCount(), 8 + 32);
    QCOMPARE(settings->deviceModel->rowCount(), 3);
    QCOMPARE(details.shown.mid(2), QStringList({"Display_2 40", "Display_7 40", "Display_9 40"}));
}

void TestSettingsDialogBus::requestsDuringScanDoNotNest()
{
    SettingsDialog dialog(nullptr, noPorts());
    // The peer answers from its own thread; it only counts.
    std::atomic<int> otherCommands{0};
    // While address 7 is asked, requests arrive as a queued signal or a
    // shortcut would deliver them: each of the dialog's line tools and a
    // command from elsewhere. They reach the dialog when events next run.
    const auto peer = startPeer(
        [&dialog, &otherCommands, boards = boardsAt({2, 7})](int index, const SimFrame &frame) {
            if (frame.command != CommandCode::QueryStatus)
                ++otherCommands;
            if (index == 7) {
                // Queued calls by name need these to be slots or invokable methods of the dialog;
                // a renamed slot would make the call fail at run time and not when compiling.
                for (const char *slot :
                     {"checkStatus", "sendBrightness", "on_pbForce_clicked", "on_pbChange_clicked"})
                    QMetaObject::invokeMethod(&dialog, slot, Qt::QueuedConnection);
                // The dialog serves as context, so the function runs in the dialog's thread and
                // not in the peer's, from which the call is made.
                QMetaObject::invokeMethod(
                    &dialog,
                    [] {
                        QByteArray night(1, char(ModeByte::ModeNight));
                        LineOperations::instance()->sendCommand(CommandCode::SetMode, night);
                    },
                    Qt::QueuedConnection);
            }
            return boards(index, frame);
        });
    dialog.show();
    DetailsAnswers details;
    BoxAnswers boxes({});

    QTest::mouseClick(widget<QPushButton>(dialog, "pbScan"), Qt::LeftButton);

    // Every address was asked, nothing else went out, no box asked anything,
    // and the scan kept its port to the end.
    QCOMPARE(peer->frameCount(), 32);
    QCOMPARE(otherCommands.load(), 0);
    QCOMPARE(details.shown, QStringList({"Display_2", "Display_7"}));
    QCOMPARE(boxes.seen, QStringList());
    // Four refusals for five requests: the command that does not come from one of the dialog's
    // tools is turned away without a log line of its own. The refusals stand between opened and
    // closed, which shows that they arrived during the scan.
    QCOMPARE(logMessages(), opened(settings->port) +
                                QStringList({refused("Refresh"), refused("Brightness"),
                                             refused("Force Address"), refused("Change Address")}) +
                                closed(settings->port));
    QVERIFY(!sender->isBusy());

    // Afterwards the tools work again.
    QTest::mouseClick(widget<QPushButton>(dialog, "pbRefresh"), Qt::LeftButton);
    // Two more frames, one for each board the scan put on the list.
    QCOMPARE(peer->frameCount(), 32 + 2);
}

void TestSettingsDialogBus::closeRequestDuringScanStopsItFirst_data()
{
    // The way the dialog is asked to close and the result that exec() must return for it.
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("result");

    QTest::newRow("Escape") << "escape" << int(QDialog::Rejected);
    QTest::newRow("OK") << "ok" << int(QDialog::Accepted);
    QTest::newRow("Cancel") << "cancel" << int(QDialog::Rejected);
    QTest::newRow("window close button") << "close" << int(QDialog::Rejected);
}

void TestSettingsDialogBus::closeRequestDuringScanStopsItFirst()
{
    QFETCH(QString, request);
    QFETCH(int, result);

    SettingsDialog dialog(nullptr, noPorts());
    auto *buttons = widget<QDialogButtonBox>(dialog, "buttonBox");
    // Written by the close request in the dialog's thread and checked once exec() has returned.
    bool visibleAfterRequest = false;
    auto closeRequest = [&] {
        if (request == QLatin1String("escape"))
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else if (request == QLatin1String("ok"))
            buttons->button(QDialogButtonBox::Ok)->click();
        else if (request == QLatin1String("cancel"))
            buttons->button(QDialogButtonBox::Cancel)->click();
        else
            dialog.close();
        // Taken right after the request, while the scan is still inside its loop. The dialog has
        // to be visible at this point and may close only after the scan has wound up.
        visibleAfterRequest = dialog.isVisible();
    };
    const auto peer = startPeer(
        [&dialog, closeRequest, boards = boardsAt({2, 7, 9})](int index, const SimFrame &frame) {
            // Goes by address here, since each row of data runs a single scan with a peer of its
            // own.
            if (frame.address == 7)
                QMetaObject::invokeMethod(&dialog, closeRequest, Qt::QueuedConnection);
            return boards(index, frame);
        });
    // The dialog was made before the peer took its port, so a Cancel puts
    // the port of before back; the log names the one scanned.
    const QString scannedPort = settings->port;
    // exec() blocks until the dialog closes, so the click is put off until its event loop has
    // started.
    QTimer::singleShot(0, &dialog, [&dialog] {
        QTest::mouseClick(widget<QPushButton>(dialog, "pbScan"), Qt::LeftButton);
    });

    DetailsAnswers details;

    const int returned = dialog.exec();

    QVERIFY2(visibleAfterRequest, "the dialog closed under the running scan");
    // Addresses 0 to 7: a close request ends the scan at the same point as a click on Stop would.
    QCOMPARE(peer->frameCount(), 8);
    // The boards found so far are shown even if the operator asked to cancel.
    QCOMPARE(details.shown, QStringList({"Display_2", "Display_7"}));
    QCOMPARE(returned, result);
    QVERIFY(!dialog.isVisible());
    // Only OK keeps what the scan found; the list was empty before it.
    QCOMPARE(settings->deviceModel->rowCount(), result == QDialog::Accepted ? 2 : 0);
    QCOMPARE(logMessages(), opened(scannedPort) + closed(scannedPort));
}

void TestSettingsDialogBus::closeRequestWhileThePortOpensKeepsTheList()
{
    const auto peer = startPeer(boardsAt({4}));
    addRow(QStringLiteral("Hall"), 1, 1, 1, 8);
    const QStringList before = listRows();
    SettingsDialog dialog(nullptr, noPorts());
    // Pending when the click opens the port: events run inside the port's
    // log entry.
    QTimer::singleShot(0, &dialog, [&dialog] {
        // Posted and followed by the click within one callback, so it cannot be delivered before
        // the click. The first chance is when opening the port lets events run, before address 0
        // is asked.
        QMetaObject::invokeMethod(&dialog, "reject", Qt::QueuedConnection);
        QTest::mouseClick(widget<QPushButton>(dialog, "pbScan"), Qt::LeftButton);
    });

    QCOMPARE(dialog.exec(), int(QDialog::Rejected));

    // The scan gives up before its first frame, yet the log below shows that the port it had
    // opened is closed again.
    QCOMPARE(peer->frameCount(), 0);
    QCOMPARE(listRows(), before);
    QCOMPARE(logMessages(), opened(settings->port) + closed(settings->port));
}

void TestSettingsDialogBus::secondScanClickWhileThePortOpensIsIgnored()
{
    const auto peer = startPeer(boardsAt({4}));
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    auto *scan = widget<QPushButton>(dialog, "pbScan");
    // Pending when the first click opens the port: events run inside the
    // port's log entry.
    QMetaObject::invokeMethod(scan, "click", Qt::QueuedConnection);
    DetailsAnswers details;

    QTest::mouseClick(scan, Qt::LeftButton);

    QCOMPARE(details.shown, QStringList("Display_4"));

    // All 32 addresses once: taken as Stop, the second click would have cut this short, and taken
    // as a new scan it would have added frames and a second opening to the log.
    QCOMPARE(peer->frameCount(), 32);
    QCOMPARE(listRows(),
             QStringList("Display_4 at 4 type 1 status 1 digits 8 port " + settings->port));
    QCOMPARE(logMessages(), opened(settings->port) + closed(settings->port));
}

void TestSettingsDialogBus::scanThatCannotOpenThePortKeepsTheList()
{
    // A port that does not exist, so opening fails before any address can be asked.
    settings->port = QStringLiteral("missing/bus");
    addRow(QStringLiteral("Hall"), 1, 1, 1, 8);
    addRow(QStringLiteral("Window"), 2, 2, 2, 6);
    const QStringList before = listRows();
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    auto *scan = widget<QPushButton>(dialog, "pbScan");

    QTest::mouseClick(scan, Qt::LeftButton);

    QCOMPARE(listRows(), before);
    QCOMPARE(scan->text(), QStringLiteral("Scan"));
    QVERIFY(widget<QPushButton>(dialog, "pbRefresh")->isEnabled());
    // The reporter in init() keeps just the first line, while the log also holds the advice for
    // the operator as an entry of its own.
    QCOMPARE(portErrors, QStringList("Port open error: missing/bus"));
    QCOMPARE(logMessages(), QStringList({"Port open error: missing/bus",
                                         "There is no port missing/bus on this computer. Plug the "
                                         "adapter in, or set the port in main.ini."}));

    // The dialog is idle, not stuck in a scan that never started.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void TestSettingsDialogBus::statusCheckTakesStateAndDigits()
{
    SimulatedBus bus;
    // Board 5 does not answer and board 6 answers with too few bytes; both stand in the list with
    // values that differ from the eight digits on the bus, so a wrongly accepted answer would
    // show.
    QVERIFY(bus.start({"3:static:16:off", "5:static:8:day+silent", "6:static:8:day+short"}));
    settings->port = bus.path;
    addRow(QStringLiteral("Hall"), 3, 0, 0, 0);
    addRow(QStringLiteral("Silent"), 5, 1, 2, 4);
    addRow(QStringLiteral("Short"), 6, 1, 2, 4);
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();

    QTest::mouseClick(widget<QPushButton>(dialog, "pbRefresh"), Qt::LeftButton);

    // Hall goes from status 0 and no digits to status 3 and 16 digits, but keeps type 0 and COM1
    // although the bus has a static board there: unlike a scan, the check leaves type and port
    // alone. The other two rows keep status 2 and 4 digits.
    QCOMPARE(listRows(), QStringList({"Hall at 3 type 0 status 3 digits 16 port COM1",
                                      "Silent at 5 type 1 status 2 digits 4 port COM1",
                                      "Short at 6 type 1 status 2 digits 4 port COM1"}));
    QCOMPARE(logMessages(), opened(bus.path) + closed(bus.path));
}

void TestSettingsDialogBus::statusCheckOfAnEmptyList()
{
    const auto peer = startPeer(answering(Ack));
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();

    QTest::mouseClick(widget<QPushButton>(dialog, "pbRefresh"), Qt::LeftButton);

    // No listed board means nothing to ask. The port is opened and closed all the same, as the log
    // shows.
    QCOMPARE(peer->received(), QByteArray());
    QCOMPARE(logMessages(), opened(settings->port) + closed(settings->port));
}

void TestSettingsDialogBus::brightnessFrames_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("night");
    QTest::addColumn<QByteArray>("frames");

    // The second byte is the address. Hall at 01 is the only board of the four that is sent
    // anything, so the whole traffic is a single frame.
    QTest::newRow("day 10, night 5") << 10 << 5 << QByteArray("aa 01 09 04 00 0c f8 0d 50 f1");
    QTest::newRow("day 0, night 0") << 0 << 0 << QByteArray("aa 01 09 04 ff 3c ff 3d 92 d0");
}

void TestSettingsDialogBus::brightnessFrames()
{
    QFETCH(int, day);
    QFETCH(int, night);
    QFETCH(QByteArray, frames);

    const auto peer = startPeer(answering(Ack));
    // One board of each type, so that the expected traffic also proves which types are passed
    // over.
    addRow(QStringLiteral("Hall"), 1, DeviceType::Static, 1, 8);
    addRow(QStringLiteral("Window"), 2, DeviceType::Dynamic, 1, 6);
    addRow(QStringLiteral("Clock"), 3, DeviceType::Clock, 1, 6);
    addRow(QStringLiteral("Old"), 4, DeviceType::Unknown, 1, 6);
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    widget<QSlider>(dialog, "vsDayBright")->setValue(day);
    widget<QSlider>(dialog, "vsNightBright")->setValue(night);

    QTest::mouseClick(widget<QPushButton>(dialog, "pbSetBrighness"), Qt::LeftButton);

    // Compares all bytes received, so an extra frame to one of the other boards would fail here as
    // well.
    QCOMPARE(peer->received().toHex(' '), frames);
    const QString port = settings->port;
    QCOMPARE(logMessages(), opened(port) + QStringList("Hall 1 Success.") + closed(port));
    // What Set did, beside it: only the rate board takes brightness.
    auto *result = widget<QLabel>(dialog, "lbBrightnessResult");
    QVERIFY(!result->isHidden());
    // The time of sending is not known beforehand and is matched by its shape only. The anchors
    // make sure that nothing else stands in the label.
    const QRegularExpression said(
        QStringLiteral("^Day %1, night %2\\. Brightness sent \\d\\d:\\d\\d — boards that took "
                       "it: 1 of 1$")
            .arg(day)
            .arg(night));
    QVERIFY2(said.match(result->text()).hasMatch(), qPrintable(result->text()));
    // Sending does not store: the settings still hold the values from init(), although the sliders
    // were moved and the boards have the new ones.
    QCOMPARE(settings->dayBrightness, quint8(100));
    QCOMPARE(settings->nightBrightness, quint8(15));
}

void TestSettingsDialogBus::brightnessStoredOnlyOnAcceptance_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("storedDay");
    QTest::addColumn<int>("storedNight");

    // Both rows send steps 3 and 7; only the stored result differs, 3 and 7 after OK and the
    // earlier 10 and 2 after Cancel.
    QTest::newRow("OK stores the steps") << true << 3 << 7;
    QTest::newRow("Cancel keeps the old ones") << false << 10 << 2;
}

void TestSettingsDialogBus::brightnessStoredOnlyOnAcceptance()
{
    QFETCH(bool, accept);
    QFETCH(int, storedDay);
    QFETCH(int, storedNight);

    const auto peer = startPeer(answering(Ack));
    addRow(QStringLiteral("Hall"), 1, DeviceType::Static, 1, 8);
    settings->dayBrightness = 10;
    settings->nightBrightness = 2;
    // Opened through the main window, so the way from the menu action to the stored settings is
    // tested as a whole.
    MainForm window;
    QByteArray sentWhileOpen;
    // trigger() blocks while the dialog is open, so the operator's part is queued first and runs
    // inside the dialog's event loop.
    QTimer::singleShot(0, &window, [&] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        widget<QSlider>(*dialog, "vsDayBright")->setValue(3);
        widget<QSlider>(*dialog, "vsNightBright")->setValue(7);
        QTest::mouseClick(widget<QPushButton>(*dialog, "pbSetBrighness"), Qt::LeftButton);
        // Kept before the dialog is closed, to show that the frame went out on the button press
        // and not on acceptance.
        sentWhileOpen = peer->received().toHex(' ');
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });

    window.findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();

    QCOMPARE(sentWhileOpen, QByteArray("aa 01 09 04 fe 0c e0 0d 9d 46"));
    QCOMPARE(int(settings->dayBrightness), storedDay);
    QCOMPARE(int(settings->nightBrightness), storedNight);
}

void TestSettingsDialogBus::forceAddress_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QList<BoxAnswers::Press>>("presses");
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QStringList>("boxes");

    // Address byte ff instead of Hall's 03, followed later by 07, the new address set in the spin
    // box. The listed boards play no part in this command.
    const QByteArray toAnyAddress("aa ff 06 06 07 7d a4");
    // One press for two boxes: Yes answers the confirmation, and the success notice gets the Ok
    // that BoxAnswers falls back to.
    QTest::newRow("Yes, answered") << Ack << QList<BoxAnswers::Press>({BoxAnswers::Yes})
                                   << toAnyAddress << QStringList({Confirmation, Successful});
    // Without an answer no second box appears; the confirmation is the only thing the operator
    // sees.
    QTest::newRow("Yes, no answer") << QByteArray() << QList<BoxAnswers::Press>({BoxAnswers::Yes})
                                    << toAnyAddress << QStringList(Confirmation);
    QTest::newRow("No sends nothing") << Ack << QList<BoxAnswers::Press>({BoxAnswers::No})
                                      << QByteArray() << QStringList(Confirmation);
    QTest::newRow("Return takes the default No")
        << Ack << QList<BoxAnswers::Press>({BoxAnswers::Return}) << QByteArray()
        << QStringList(Confirmation);
    QTest::newRow("Escape answers No") << Ack << QList<BoxAnswers::Press>({BoxAnswers::Escape})
                                       << QByteArray() << QStringList(Confirmation);
}

void TestSettingsDialogBus::forceAddress()
{
    QFETCH(QByteArray, answer);
    QFETCH(QList<BoxAnswers::Press>, presses);
    QFETCH(QByteArray, frames);
    QFETCH(QStringList, boxes);

    const auto peer = startPeer(answering(answer));
    addRow(QStringLiteral("Hall"), 3, DeviceType::Static, 1, 8);
    const QStringList before = listRows();
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    widget<QSpinBox>(dialog, "sbNewAddr")->setValue(7);
    BoxAnswers operatorAnswers(presses, [this] { return sender->isPortOpen(); });

    QTest::mouseClick(widget<QPushButton>(dialog, "pbForce"), Qt::LeftButton);

    QCOMPARE(operatorAnswers.seen, boxes);
    QCOMPARE(peer->received().toHex(' '), frames);
    // value(0) gives false when no box was opened, so this line also fails if the confirmation is
    // missing.
    QVERIFY2(operatorAnswers.probed.value(0), "the port stays open across the confirmation");
    QVERIFY(!sender->isPortOpen());
    QCOMPARE(logMessages(), opened(settings->port) + closed(settings->port));
    // Forcing an address does not touch the list, answered or not: Hall stays at 3 and does not
    // become 7.
    QCOMPARE(listRows(), before);
}

void TestSettingsDialogBus::changeAddress_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("address");

    // 03 is the present address of Window and 0c is 12, the new one from the spin box.
    const QByteArray toTwelve("aa 03 06 06 0c 16 15");
    QTest::newRow("answered: the row follows")
        << QString() << Ack << 1 << toTwelve
        << QStringList(changeSuccessful("Window now answers at address 12.")) << 12;
    QTest::newRow("no answer: the row keeps 3")
        << QString() << QByteArray() << 1 << toTwelve
        << QStringList(box(QMessageBox::Critical, "Change Address", "No Answer!",
                           "Window did not answer; it keeps address 3."))
        << 3;
    // The choice of a row is checked only after the port has been opened, so this case still logs
    // an opening and a closing though nothing is sent.
    QTest::newRow("no row selected")
        << QString() << Ack << -1 << QByteArray()
        << QStringList(box(QMessageBox::Warning, "Warning", "No devices selected!")) << 3;
    // No row is selected here either, but since the port is opened first, its error is reported
    // and the warning about the selection does not appear.
    QTest::newRow("port error comes before the selection")
        << "missing/bus" << Ack << -1 << QByteArray() << QStringList() << 3;
}

void TestSettingsDialogBus::changeAddress()
{
    QFETCH(QString, port);
    QFETCH(QByteArray, answer);
    QFETCH(int, selectedRow);
    QFETCH(QByteArray, frames);
    QFETCH(QStringList, boxes);
    QFETCH(int, address);

    const auto peer = startPeer(answering(answer));
    // An empty port column means the peer's own port. Otherwise the peer keeps running unused,
    // which lets the test check that it received nothing.
    if (!port.isEmpty())
        settings->port = port;
    addRow(QStringLiteral("Hall"), 1, DeviceType::Static, 1, 8);
    addRow(QStringLiteral("Window"), 3, DeviceType::Static, 1, 8);
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    widget<QSpinBox>(dialog, "sbNewAddr")->setValue(12);
    auto *table = widget<QTableView>(dialog, "tvDevices");
    // An invalid index clears the current row, which is how the -1 of the data stands for no
    // selection.
    table->setCurrentIndex(selectedRow < 0
                               ? QModelIndex()
                               : settings->deviceModel->index(selectedRow, DeviceModel::ColName));
    BoxAnswers operatorAnswers({});

    QTest::mouseClick(widget<QPushButton>(dialog, "pbChange"), Qt::LeftButton);

    QCOMPARE(operatorAnswers.seen, boxes);
    QCOMPARE(peer->received().toHex(' '), frames);
    QCOMPARE(settings->deviceModel->devices().at(1).address, quint8(address));
    // The other board must keep its address, so a change applied to the wrong row is noticed.
    QCOMPARE(settings->deviceModel->devices().at(0).address, quint8(1));
    QVERIFY(!sender->isPortOpen());
    if (port.isEmpty())
        QCOMPARE(logMessages(), opened(settings->port) + closed(settings->port));
    else
        QCOMPARE(portErrors, QStringList("Port open error: " + port));
}

void TestSettingsDialogBus::scanKeepsConfiguredBoards_data()
{
    QTest::addColumn<int>("press");
    QTest::addColumn<bool>("removed");
    QTest::newRow("Return keeps them") << int(BoxAnswers::Return) << false;
    QTest::newRow("No keeps them") << int(BoxAnswers::No) << false;
    QTest::newRow("Yes removes them") << int(BoxAnswers::Yes) << true;
}

void TestSettingsDialogBus::scanKeepsConfiguredBoards()
{
    QFETCH(int, press);
    QFETCH(bool, removed);
    SimulatedBus bus;
    // The board at 5 is on the bus but does not answer a status request, so to the scan it is as
    // silent as the missing one at 1.
    QVERIFY(bus.start({"20:dynamic:6:night", "3:static:8", "5:unknown"}));
    settings->port = bus.path;
    addRow(QStringLiteral("Old"), 1, 1, 1, 8);
    addRow(QStringLiteral("Hall"), 3, 0, 0, 0);
    addRow(QStringLiteral("Cold"), 5, 0, 0, 0);
    DeviceModel *devices = settings->deviceModel;
    // Row 1 is Hall. It gets settings that differ from a freshly found board's, so that a row
    // replaced by the scan could be told from one that was updated.
    DeviceController(devices).setEnabled(devices->index(1, 0), false);
    DeviceController(devices).setSwap(devices->index(1, 0), true);
    const std::shared_ptr<DisplayCurrencyList> hallCurrencies = devices->currencies(1);
    // One currency of length 4 takes eight digits, four for each of two values, which is what the
    // board at 3 reports.
    hallCurrencies->removeRows(0, hallCurrencies->rowCount());
    hallCurrencies->appendCurrency(2, 4);
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    DetailsAnswers details;
    BoxAnswers question({BoxAnswers::Press(press)});

    QTest::mouseClick(widget<QPushButton>(dialog, "pbScan"), Qt::LeftButton);

    // Hall's digits match its currencies: only the new board needs a look.
    QCOMPARE(details.shown, QStringList({"Display_20"}));
    QCOMPARE(question.seen,
             QStringList(SilentQuestion.arg("2 listed board(s)", "Old (1), Cold (5)",
                                            "Found: Hall (3), Display_20 (20). Did not answer: "
                                            "Old (1), Cold (5).")));
    const QString old = "Old at 1 type 1 status 1 digits 8 port COM1";
    const QString cold = "Cold at 5 type 0 status 0 digits 0 port COM1";
    const QString hall = "Hall at 3 type 1 status 1 digits 8 port " + bus.path;
    const QString found = "Display_20 at 20 type 2 status 2 digits 6 port " + bus.path;
    // Yes removes both silent rows and leaves Hall and the new board. In the other cases the
    // silent rows keep their old values, COM1 included, and the new board follows at the end.
    QCOMPARE(listRows(),
             removed ? QStringList({hall, found}) : QStringList({old, hall, cold, found}));
    // With Old removed, Hall moves up from row 1 to row 0.
    const DeviceRecord kept = devices->devices().at(removed ? 0 : 1);
    QVERIFY(!kept.enabled);
    QVERIFY(kept.swap);
    // The very same list object, not an equal copy: the scan changed type, status, digits and port
    // in place and left the currencies alone.
    QCOMPARE(kept.currencies.get(), hallCurrencies.get());
    QCOMPARE(kept.currencies->rowCount(), 1);
    QCOMPARE(kept.currencies->currencyIndex(0), 2);
}

void TestSettingsDialogBus::cancelAfterAScanKeepsOnlyTheNewAddress()
{
    const auto peer = startPeer(boardsAt({3, 20}));
    addRow(QStringLiteral("Hall"), 3, 0, 0, 0);
    // Puts Hall at address 3 into the file first, so that the 12 read back at the end can only
    // come from the change of address.
    QVERIFY(settings->saveMainSettings());
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    DetailsAnswers details;
    QTest::mouseClick(widget<QPushButton>(dialog, "pbScan"), Qt::LeftButton);
    // Hall and the new board at 20; Cancel has to undo this.
    QCOMPARE(settings->deviceModel->rowCount(), 2);

    widget<QSpinBox>(dialog, "sbNewAddr")->setValue(12);
    widget<QTableView>(dialog, "tvDevices")
        ->setCurrentIndex(settings->deviceModel->index(0, DeviceModel::ColName));
    BoxAnswers successful({BoxAnswers::Ok});
    // The board at 3 gives its usual status answer to this command as well, and that is enough for
    // the change to count as accepted.
    QTest::mouseClick(widget<QPushButton>(dialog, "pbChange"), Qt::LeftButton);
    QCOMPARE(successful.seen, QStringList(changeSuccessful("Hall now answers at address 12.")));

    widget<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();

    // The scan's findings are gone; the address the board took stays, in
    // memory and in its file.
    QCOMPARE(listRows(), QStringList("Hall at 12 type 0 status 0 digits 0 port COM1"));
    // A fresh instance reads the stored file, independently of the singleton in memory.
    const SettingsStorage stored;
    QCOMPARE(stored.deviceModel->rowCount(), 1);
    QCOMPARE(stored.deviceModel->devices().at(0).name, QStringLiteral("Hall"));
    QCOMPARE(stored.deviceModel->devices().at(0).address, quint8(12));
}

void TestSettingsDialogBus::cancelAfterAScanKeepsTheFieldCountOfNewBoards()
{
    // A scan gives every board it finds, and every board added after it, as
    // many fields as the currency list holds; Cancel puts the old number back.
    QVERIFY(settings->currencyModel->rowCount() > 2);
    settings->deviceModel->defaultCurrencyCount = 2;
    const auto peer = startPeer(boardsAt({3}));
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    DetailsAnswers details;
    QTest::mouseClick(widget<QPushButton>(dialog, "pbScan"), Qt::LeftButton);
    QCOMPARE(settings->deviceModel->rowCount(), 1);
    QVERIFY(settings->deviceModel->defaultCurrencyCount != 2);

    widget<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Cancel)->click();

    QCOMPARE(settings->deviceModel->rowCount(), 0);
    addRow(QStringLiteral("Door"), 7, 1, 1, 8);
    // Counts the fields of a row added after the Cancel, so it checks what the restored number
    // does and not just its value.
    QCOMPARE(settings->deviceModel->devices().at(0).currencies->rowCount(), 2);
}

void TestSettingsDialogBus::toolsOnAHeldLineSayWhy()
{
    const auto peer = startPeer(boardsAt({3}));
    addRow(QStringLiteral("Hall"), 3, 1, 1, 8);
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    widget<QTableView>(dialog, "tvDevices")
        ->setCurrentIndex(settings->deviceModel->index(0, DeviceModel::ColName));
    // Another operation holds the line, as a head office's send would.
    QVERIFY(sender->openPort(SettingsStorage::instance()->port));
    // Drops the entry for the opening just above, leaving only what the tools write.
    LogModel::instance()->clear();
    BoxAnswers boxes({});

    for (const char *tool : {"pbScan", "pbRefresh", "pbSetBrighness", "pbForce", "pbChange"})
        QTest::mouseClick(widget<QPushButton>(dialog, tool), Qt::LeftButton);

    // One refusal per click, in the order of the clicks. Force Address is refused before its
    // confirmation, so no box opens, although a row is selected and the tools could otherwise go
    // ahead.
    QCOMPARE(logMessages(), QStringList({refused("Scan"), refused("Refresh"), refused("Brightness"),
                                         refused("Force Address"), refused("Change Address")}));
    QCOMPARE(boxes.seen, QStringList());
    QCOMPARE(peer->frameCount(), 0);
    QCOMPARE(widget<QPushButton>(dialog, "pbScan")->text(), QStringLiteral("Scan"));
}

void TestSettingsDialogBus::scanOfTheDemoBusThenSend()
{
    // The boards of the demo (tools/demo.sh).
    SimulatedBus bus;
    QVERIFY(bus.start({"1:static:16", "2:static:16", "3:dynamic", "4:clock", "5:unknown"}));
    settings->port = bus.path;
    MainForm window;
    window.show();
    DetailsAnswers details;
    // Queued before trigger(), which blocks until the dialog closes. Inside, the click returns
    // when the scan is finished, so accept() keeps the complete list.
    QTimer::singleShot(0, &window, [] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QTest::mouseClick(widget<QPushButton>(*dialog, "pbScan"), Qt::LeftButton);
        dialog->accept();
    });

    window.findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();

    // Board 5 is of the old kind that takes plain frames only and never
    // answers a status request, so no scan can find it.
    QCOMPARE(details.shown, QStringList({"Display_1", "Display_2", "Display_3", "Display_4"}));
    // The scan has logged its own opening and closing; they are dropped so that only the sending
    // is compared.
    LogModel::instance()->clear();
    QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("pbSend")), Qt::LeftButton);
    QCOMPARE(logMessages(), opened(bus.path) +
                                QStringList({"Display_1 1 Success.", "Display_2 2 Success.",
                                             "Display_3 3 Success.", "Display_4 4 Success."}) +
                                closed(bus.path));
}

void TestSettingsDialogBus::addressToolsOnlyInExpertMode_data()
{
    QTest::addColumn<bool>("expert");
    QTest::newRow("expert") << true;
    QTest::newRow("operator") << false;
}

void TestSettingsDialogBus::addressToolsOnlyInExpertMode()
{
    QFETCH(bool, expert);
    // Overrides the default from init() before the dialog is built.
    settings->expertMode = expert;
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    // A widget on a tab page that is not in front counts as not visible, so without this the
    // expert row would fail even with the tools shown.
    widget<QTabWidget>(dialog, "tabWidget")->setCurrentIndex(1);
    for (const char *name : {"pbForce", "pbChange", "sbNewAddr"})
        QCOMPARE(widget<QWidget>(dialog, name)->isVisible(), expert);
}

void TestSettingsDialogBus::scanOpensDetailsOnlyWhereNeededAndEndsOnTheList()
{
    // Static boards of eight digits at 3, 7 and 9: Hall's currencies take
    // eight, Door's take ten, and 9 is new.
    const auto peer = startPeer(boardsAt({3, 7, 9}));
    addRow(QStringLiteral("Hall"), 3, 1, 1, 8);
    addRow(QStringLiteral("Door"), 7, 1, 1, 8);
    DeviceModel *devices = settings->deviceModel;
    // The digits needed are twice the currency length: 4 gives Hall eight, which matches its
    // board, and 5 gives Door ten, which does not match the eight its board reports.
    for (const auto &[row, length] : {std::pair{0, 4}, std::pair{1, 5}}) {
        const std::shared_ptr<DisplayCurrencyList> list = devices->currencies(row);
        list->removeRows(0, list->rowCount());
        list->appendCurrency(0, length);
    }
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    dialog.activateWindow();
    // QApplication::focusWidget() is null unless one of the application's windows is active, so
    // the focus checks have to wait for activation.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    DetailsAnswers details;
    BoxAnswers boxes({});
    dialog.showBoardList();
    auto *scan = widget<QPushButton>(dialog, "pbScan");
    QCOMPARE(QApplication::focusWidget(), scan);

    // Space presses the button that has the focus, so this scan is started from the keyboard as an
    // operator would.
    QTest::keyClick(scan, Qt::Key_Space);

    QCOMPARE(details.shown, QStringList({"Door", "Display_9"}));
    // Nobody listed stayed silent: no question, the summary beside the list.
    QCOMPARE(boxes.seen, QStringList());
    auto *summary = widget<QLabel>(dialog, "lbScanSummary");
    QVERIFY(summary->isVisible());
    // The sentence about boards that did not answer is left out altogether when there are none.
    QCOMPARE(summary->text(), QStringLiteral("Found: Hall (3), Door (7), Display_9 (9)."));
    // Enter goes on with the list, not into another scan.
    auto *list = widget<QTableView>(dialog, "tvDevices");
    // Asks the dialog for its own focus widget, which is remembered even while the window is
    // inactive after the details closed.
    QCOMPARE(dialog.focusWidget(), list);
    // The window manager gives the dialog back its activation after the details.
    dialog.activateWindow();
    // Activation arrives from the window system at some later time, so the check is repeated until
    // it holds or times out.
    QTRY_COMPARE(QApplication::focusWidget(), list);
    // A current row is needed for Enter to have something to act on.
    QVERIFY(list->currentIndex().isValid());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestSettingsDialogBus)
#include "tst_settingsdialog_bus.moc"
