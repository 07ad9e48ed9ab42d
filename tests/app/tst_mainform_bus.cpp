#include "app/MainForm.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "log/Log.h"
#include "log/LogModel.h"
#include "tools/sim/PtyPeer.h"

#include <QAction>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

namespace {

// The display-bus simulator on a pseudo-terminal of its own.
class SimulatedBus
{
public:
    ~SimulatedBus()
    {
        process.terminate();
        process.waitForFinished(3000);
    }

    bool start(const QStringList &boards)
    {
        process.start(QStringLiteral(RATEBOARD_SIM_PATH), boards);
        if (!process.waitForStarted(5000))
            return false;
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(5000))
                return false;
        }
        const QByteArray line = process.readLine().trimmed();
        if (!line.startsWith("pty: "))
            return false;
        path = QString::fromLocal8Bit(line.mid(5));
        return true;
    }

    QString path;

private:
    QProcess process;
};

QStringList logMessages()
{
    QStringList messages;
    LogModel *log = LogModel::instance();
    for (int row = 0; row < log->rowCount(); ++row)
        messages << log->index(row).data().toString().mid(int(qstrlen(LogStampFormat)));
    return messages;
}

void addBoard(const QString &name, int address, int type, QList<QPair<int, int>> currencies = {})
{
    DeviceModel *devices = SettingsStorage::instance()->deviceModel;
    DeviceController controller(devices);
    const QModelIndex row = controller.addDevice(true, address, name, type, 0, QString());
    const std::shared_ptr<DisplayCurrencyList> list = devices->currencies(row.row());
    list->removeRows(0, list->rowCount());
    for (const auto &[index, length] : currencies)
        list->appendCurrency(index, length);
}

} // namespace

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

private:
    std::unique_ptr<MainForm> window;
};

void TestMainFormOnBus::init()
{
    SettingsStorage *settings = SettingsStorage::instance();
    settings->deviceModel->clear();
    settings->maxTries = 1;
    window = std::make_unique<MainForm>();
    window->show();
    LogModel::instance()->clear();
}

void TestMainFormOnBus::cleanup()
{
    window.reset();
}

void TestMainFormOnBus::sendToAnsweringBoardsClosesTheLogWindow()
{
    SimulatedBus bus;
    QVERIFY(bus.start({"1:static:16", "3:dynamic", "4:clock"}));
    SettingsStorage::instance()->port = bus.path;
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}, {1, 4}});
    addBoard(QStringLiteral("Window"), 3, 2, {{0, 5}});
    addBoard(QStringLiteral("Clock"), 4, 3);

    // What the operator sees while the boards are being written.
    int entriesWithWindowShown = 0;
    int entriesWithSendDisabled = 0;
    QElapsedTimer sinceClosedEntry;
    auto *send = window->findChild<QPushButton *>(QStringLiteral("pbSend"));
    QObject watching;
    connect(LogModel::instance(), &LogModel::itemAdded, &watching, [&] {
        const QList<Log *> logs = window->findChildren<Log *>();
        if (logs.size() == 1 && logs.first()->isVisible())
            ++entriesWithWindowShown;
        if (!send->isEnabled())
            ++entriesWithSendDisabled;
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
    QVERIFY2(sinceClosedEntry.elapsed() >= 500, "the entries stay readable for half a second");
    QVERIFY(window->findChildren<Log *>().isEmpty());
    QVERIFY(send->isEnabled());
}

void TestMainFormOnBus::sendWithSilentBoardLeavesTheLogWindowOpen()
{
    SimulatedBus bus;
    QVERIFY(bus.start({"1:static:16", "9:static:16+silent"}));
    SettingsStorage::instance()->port = bus.path;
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

    QCOMPARE(board.received().toHex(' '), QByteArray("aa 01 06 01 01 2c 5d"));
    QVERIFY(logMessages().contains(QStringLiteral("Hall 1 Success.")));
    QVERIFY(window->findChildren<Log *>().isEmpty());
}

void TestMainFormOnBus::missingPortShowsTheBoxAndKeepsTheLogWindow()
{
    SettingsStorage::instance()->port = QStringLiteral("/dev/rateboard-no-such-port");
    addBoard(QStringLiteral("Hall"), 1, 1, {{0, 4}});

    QString boxText;
    QTimer::singleShot(0, this, [&boxText] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxText = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    window->findChild<QAction *>(QStringLiteral("actionSetNight"))->trigger();

    QVERIFY2(boxText.startsWith(QLatin1String("Port open error: /dev/rateboard-no-such-port")),
             qPrintable(boxText));
    QCOMPARE(logMessages(),
             QStringList{QStringLiteral("Port open error: /dev/rateboard-no-such-port")});
    QCOMPARE(LogModel::instance()->index(0).data(Qt::BackgroundRole).value<QColor>(),
             logKindBackground(LogKind::Error));
    const QList<Log *> logs = window->findChildren<Log *>();
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs.first()->isVisible());
}

QTEST_MAIN(TestMainFormOnBus)
#include "tst_mainform_bus.moc"
