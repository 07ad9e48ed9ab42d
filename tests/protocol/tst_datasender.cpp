/*
 * Exercises sending to the display boards over a pseudo-terminal, where a scripted peer plays the
 * boards and records the bytes it receives. Most tests start a peer, fill the shared device list,
 * run one operation through LineOperations or DataSender, and then compare the bytes on the line,
 * the log entries and the result. Settings, sender, log and operations are shared instances, so
 * the state one test leaves behind would reach the next if it were not reset around each of them.
 * The peer must be started before the port is opened, because starting it is what puts a working
 * path into the settings.
 */
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "operations/BoardJobs.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/FrameCodec.h"
#include "sim/PtyPeer.h"
#include "tests/support/Waiting.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

namespace {

// One row of the device list in short form. Trailing fields can be left out, so {{3}} is a single
// enabled static board at address 3 without currencies. The type is a plain int so that a row can
// also hold a value outside the DeviceType names, such as 7.
struct Board
{
    int address = 0;
    int type = DeviceType::Static;
    bool enabled = true;
    int currencies = 0; // rows of currency 0 with four positions
};
using Boards = QList<Board>;

// A whole answer of the smallest size that ends a collection early: its second byte, 06, equals
// its length of six bytes.
const QByteArray Ack = QByteArray::fromHex("E00600000000");
// Eight characters of date, one bar, eight of time and three for " - " make 20. A change of the
// log's stamp format must be followed here, or all the expected log lines shift.
constexpr int StampLength = 20; // "dd.MM.yy|hh:mm:ss - "

// Answers every frame from the given index on at once; -1 never answers.
PtyPeer::Script answerFrom(int first)
{
    // The index counts the frames of the whole connection, not those of one board. With
    // answerFrom(2) and two tries per board, frames 0 and 1 to the first board stay unanswered and
    // frame 2, the first to the second board, gets its answer.
    return [first](int index, const SimFrame &) {
        PtyPeer::Step step;
        if (first >= 0 && index >= first)
            step.replies.append({0, Ack});
        return step;
    };
}

// The kind of an entry is read back from its background colour, so this tells kinds apart only
// while their colours differ.
QString kindLetter(const QVariant &background)
{
    for (const auto &[kind, letter] :
         {std::pair{LogKind::Success, "S"}, std::pair{LogKind::Error, "E"},
          std::pair{LogKind::Info, "I"}}) {
        if (background.value<QColor>() == logKindBackground(kind))
            return QLatin1String(letter);
    }
    // A colour of no known kind gives a letter that no expected line contains, so the comparison
    // fails and shows the odd entry.
    return QStringLiteral("?");
}

// The log as "kind:message" lines, the time stamps cut off.
QStringList logLines()
{
    LogModel *log = LogModel::instance();
    QStringList lines;
    for (int row = 0; row < log->rowCount(); ++row) {
        const QModelIndex index = log->index(row);
        // Success, error and info become S, E and I, so an entry reads like "S:Display_2 2
        // Success." and one list comparison covers kind, text and order.
        lines.append(kindLetter(log->data(index, Qt::BackgroundRole)) + QLatin1Char(':') +
                     log->data(index, Qt::DisplayRole).toString().mid(StampLength));
    }
    return lines;
}

// A frozen clock makes the clock frames predictable: 24, 3, 14, 9, 5, 7 in hex are the payload
// 18030E090507 that several tests expect.
QDateTime fixedTime()
{
    return QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7));
}

// The name is derived from the address, so a log line such as "Display_3 3" shows the name first
// and then the address itself.
QString boardName(const Board &board)
{
    return QStringLiteral("Display_%1").arg(board.address);
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the test of
// the same name. initTestCase runs once, while init and cleanup run around each test and around
// each row of its table.
class TestDataSender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void openAndCloseAreLogged();
    void busyLineRefusesAnotherOperation_data();
    void busyLineRefusesAnotherOperation();
    void operationAskedForDuringAnEntryDoesNotNest();
    void portThatFailsToOpen_data();
    void portThatFailsToOpen();
    void transactCollects_data();
    void transactCollects();
    void lateBytesLeadTheNextTransaction();
    void answerBeforeTheRequestIsDropped_data();
    void answerBeforeTheRequestIsDropped();
    void sendCommandTriesAndLogs_data();
    void sendCommandTriesAndLogs();
    void sendDataBuildsPayloadPerType_data();
    void sendDataBuildsPayloadPerType();
    void eachEnabledDisplayIsReportedOnce_data();
    void eachEnabledDisplayIsReportedOnce();
    void vanishingLineEndsTheOperation();
    void rowPayloadsReadTheDisplayList();

private:
    void addBoards(const Boards &boards);
    std::unique_ptr<PtyPeer> startPeer(PtyPeer::Script script, const Boards &boards = {});

    // Both point to shared instances that are set in initTestCase and not owned here, so nothing
    // deletes them.
    SettingsStorage *settings = nullptr;
    DataSender *sender = nullptr;
};

// The two rates set here belong to currency 0, the one addBoards gives to each currency row, and
// they are the source of the expected payload bytes.
void TestDataSender::initTestCase()
{
    settings = SettingsStorage::instance();
    sender = DataSender::instance();
    QVERIFY(settings->currencyModel->rowCount() > 0);
    // In four positions "27,5" is sent as 0A021705 and the "28" below as 0A0A0208. Changing either
    // value changes the expected frames, checksums included.
    settings->currencyModel->setData(settings->currencyModel->index(0, 2), QStringLiteral("27,5"));
    settings->currencyModel->setData(settings->currencyModel->index(0, 3), QStringLiteral("28"));
    LineOperations::instance()->setClock(fixedTime);
}

// One try is the default for a test; those that need repeats set maxTries after this. The port is
// left as it was, so a test that opens the line sets it through startPeer or by hand.
void TestDataSender::init()
{
    settings->deviceModel->clear();
    settings->maxTries = 1;
    LogModel::instance()->clear();
}

// Runs after a failed check too, where the test function has returned early and may have left the
// port open. Closing a port that is already closed does nothing.
void TestDataSender::cleanup()
{
    sender->closePort();
    // Reporters and clocks set by a test capture its local variables by reference. They have to be
    // replaced before anything calls them again, as those variables are gone once the test has
    // returned.
    sender->setErrorReporter(nullptr);
    LineOperations::instance()->setClock(fixedTime);
}

// The boards take the port that is in the settings at this moment, so tests that use the line call
// startPeer or set the port first.
void TestDataSender::addBoards(const Boards &boards)
{
    DeviceController controller(settings->deviceModel);
    for (const Board &board : boards) {
        const QModelIndex row = controller.addDevice(board.enabled, board.address, boardName(board),
                                                     board.type, DeviceStatus::Day, settings->port);
        // Each round adds currency 0 with four positions. A static board needs eight bytes per
        // row, four for each of the two rates.
        for (int i = 0; i < board.currencies; ++i)
            settings->deviceModel->currencies(row.row())->appendCurrency(0, 4);
    }
}

// Starts the scripted boards and points the settings at their end of the line. The boards are
// needed here only when some are of the unknown type, since their frames have another form and the
// peer must know where to expect it.
std::unique_ptr<PtyPeer> TestDataSender::startPeer(PtyPeer::Script script, const Boards &boards)
{
    // The list is copied into the lambda because the peer goes on using it after this call, when
    // the caller's temporary list no longer exists.
    auto plainAt = [boards](quint8 address) {
        for (const Board &board : boards) {
            if (quint8(board.address) == address)
                return board.type == DeviceType::Unknown;
        }
        return false;
    };
    auto peer = std::make_unique<PtyPeer>(std::move(script), plainAt);
    QString error;
    // QVERIFY leaves a function with a bare return, which does not compile in one that returns a
    // value, so a failed start ends the program instead.
    if (!peer->start(error))
        qFatal("no pseudo-terminal: %s", qPrintable(error));
    settings->port = peer->slavePath();
    return peer;
}

// Runs two rounds to show that a closed port can be opened again with the same entries and
// signals.
void TestDataSender::openAndCloseAreLogged()
{
    const auto peer = startPeer(answerFrom(0));
    const QString port = settings->port;
    QSignalSpy busy(sender, &DataSender::busyChanged);

    for (int operation = 0; operation < 2; ++operation) {
        QVERIFY(sender->openPort(SettingsStorage::instance()->port));
        QVERIFY(sender->isPortOpen());
        QVERIFY(sender->isBusy());
        sender->closePort();
        // The second close must stay silent: the lists below hold one "closed" entry and one false
        // signal per round.
        sender->closePort();
        QVERIFY(!sender->isPortOpen());
        QVERIFY(!sender->isBusy());
    }
    QCOMPARE(logLines(),
             QStringList({"I:Port " + port + " opened.", "I:Port " + port + " closed.",
                          "I:Port " + port + " opened.", "I:Port " + port + " closed."}));
    QCOMPARE(busy, (QList<QList<QVariant>>{{true}, {false}, {true}, {false}}));
}

void TestDataSender::busyLineRefusesAnotherOperation_data()
{
    QTest::addColumn<bool>("throughSendCommand");

    QTest::newRow("openPort") << false;
    QTest::newRow("sendCommand") << true;
}

// Asks for a second operation while the first holds the line, and checks that the refusal leaves
// no trace: no entry, no message box, no busy signal, no changed payload and no byte sent.
void TestDataSender::busyLineRefusesAnotherOperation()
{
    QFETCH(bool, throughSendCommand);

    const auto peer = startPeer(answerFrom(0));
    addBoards({{3}});
    int boxes = 0;
    sender->setErrorReporter([&boxes](const QString &, const QString &) { ++boxes; });
    QVERIFY(sender->openPort(SettingsStorage::instance()->port));
    // Removes the "opened" entry, so that the log must be empty after the refusal. The spy below
    // is also created only now and misses the signal of the opening.
    LogModel::instance()->clear();
    QSignalSpy busy(sender, &DataSender::busyChanged);

    QByteArray payload(1, char(ModeByte::ModeNight));
    const bool started =
        throughSendCommand ? LineOperations::instance()->sendCommand(CommandCode::SetMode, payload)
                           : sender->openPort(SettingsStorage::instance()->port);
    QVERIFY(!started);
    QVERIFY(sender->isPortOpen());
    QVERIFY(sender->isBusy());
    QCOMPARE(payload.toHex(), QByteArray("04"));
    QCOMPARE(logLines(), QStringList());
    QCOMPARE(boxes, 0);
    QCOMPARE(busy.size(), 0);

    // The running operation still owns a working line.
    const QByteArray request = encodeFrame(3, CommandCode::QueryStatus, QByteArray());
    QCOMPARE(sender->link()->transact(request).toHex(), Ack.toHex());
    sender->closePort();
    QCOMPARE(busy, (QList<QList<QVariant>>{{false}}));
    // One request is all the peer received, so the refused mode command did not reach the line.
    QCOMPARE(peer->received().toHex(), request.toHex());
}

// Starts two further operations from inside the log's signal while a command is running. Both must
// be refused, and the running command must finish as if nothing had been asked.
void TestDataSender::operationAskedForDuringAnEntryDoesNotNest()
{
    // The first board stays silent, so its tries leave time for a request
    // made while an entry lets events run, as a shortcut would.
    const auto peer = startPeer(answerFrom(2));
    addBoards({{1}, {2}});
    settings->maxTries = 2;
    QList<bool> nestedResults;
    // The connection ends with this object. It is declared after the list the lambda writes to, so
    // it is destroyed first and the lambda cannot run on a dead list.
    QObject watching;
    connect(LogModel::instance(), &LogModel::itemAdded, &watching, [&] {
        // Only the first board's first failure carries this text, so the two requests are made
        // once and not again at every entry.
        if (!logLines().constLast().contains(QLatin1String("Try 1.")))
            return;
        QByteArray night(1, char(ModeByte::ModeNight));
        nestedResults << LineOperations::instance()->sendCommand(CommandCode::SetMode, night)
                      << sender->openPort(SettingsStorage::instance()->port);
    });

    QByteArray payload(1, char(ModeByte::ModeDay));
    // False is right although the second board answers: the silent first board fails the whole
    // command.
    QVERIFY(!LineOperations::instance()->sendCommand(CommandCode::SetMode, payload));

    QCOMPARE(nestedResults, QList<bool>({false, false}));
    QVERIFY(!sender->isBusy());
    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    // The second board answers after a silent one, so it is asked twice.
    WAIT_COMPARE(peer->received().toHex(),
                 (hex("AA010601012C5D").repeated(2) + hex("AA020601012C5D").repeated(2)).toHex());
    const QString port = settings->port;
    // The second board got two frames but has one entry, and neither refused request left one.
    QCOMPARE(logLines(), QStringList({"I:Port " + port + " opened.", "E:Display_1 1 Failed. Try 1.",
                                      "E:Display_1 1 Failed. Try 2.", "S:Display_2 2 Success.",
                                      "I:Port " + port + " closed."}));
}

// The advice depends on whether the path exists at all: a missing one is reported as no port on
// this computer, an existing one that cannot be opened as unplugged or in use.
void TestDataSender::portThatFailsToOpen_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<bool>("throughSendCommand");

    QTest::addColumn<QString>("advice");

    const QString nowhere = QStringLiteral(
        "There is no port %1 on this computer. Plug the adapter in, or set the port in main.ini.");
    QTest::newRow("default COM1 is no device here")
        << "COM1" << false << nowhere.arg(QStringLiteral("COM1"));
    QTest::newRow("path to nowhere") << "missing/bus" << false
                                     << nowhere.arg(QStringLiteral("missing/bus"));
    QTest::newRow("sendCommand stops at once")
        << "missing/bus" << true << nowhere.arg(QStringLiteral("missing/bus"));
    QTest::newRow("a file that is no port")
        << "./no-port.txt" << false
        << "Check that the adapter is plugged in and that no other program uses ./no-port.txt, or "
           "set the port in main.ini.";
}

// A failed opening must give the same facts twice, in the log and in one message box, and must
// stop a command before any board is tried.
void TestDataSender::portThatFailsToOpen()
{
    QFETCH(QString, port);
    QFETCH(bool, throughSendCommand);
    QFETCH(QString, advice);

    // Creates the file in the working directory, so that the row with ./no-port.txt finds
    // something that exists but is no serial port.
    QFile notAPort(QStringLiteral("no-port.txt"));
    QVERIFY(notAPort.open(QIODevice::WriteOnly));
    notAPort.close();
    settings->port = port;
    addBoards({{3, DeviceType::Static}});
    QStringList boxes;
    sender->setErrorReporter(
        [&boxes](const QString &title, const QString &text) { boxes << title << text; });

    QByteArray payload(1, char(ModeByte::ModeDay));
    const bool opened = throughSendCommand
                            ? LineOperations::instance()->sendCommand(CommandCode::SetMode, payload)
                            : sender->openPort(SettingsStorage::instance()->port);
    QVERIFY(!opened);
    QVERIFY(!sender->isPortOpen());
    // The reason and the next step are an entry of their own, read whole.
    const QStringList logged = logLines();
    // Two entries and no more: no "closed" for a port that was never open, and no failed try for
    // the board in the list.
    QCOMPARE(logged.size(), 2);
    QCOMPARE(logged.at(0), "E:Port open error: " + port);
    QVERIFY2(logged.at(1).endsWith(advice), qPrintable(logged.at(1)));
    // Each report adds a title and a text, so two strings mean one box.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0), QStringLiteral("Error"));
    const QStringList boxLines = boxes.at(1).split(QLatin1Char('\n'));
    QCOMPARE(boxLines.first(), "Port open error: " + port);
    QVERIFY2(boxLines.size() >= 2 && !boxLines.at(1).isEmpty(), "the box names no reason");
    QVERIFY2(boxes.at(1).endsWith(advice), qPrintable(boxes.at(1)));
}

// Each reply is a delay and the bytes sent after it. The rows cover both conditions for ending
// early: at least six bytes, and a whole answer piece among them, whose length is given by the
// byte after E0.
void TestDataSender::transactCollects_data()
{
    QTest::addColumn<QList<SimReply>>("replies");
    QTest::addColumn<QByteArray>("received");

    const QByteArray eight = QByteArray::fromHex("E008000300000000");
    QTest::newRow("eight bytes at once") << QList<SimReply>{{0, eight}} << eight;
    QTest::newRow("eight bytes in two bursts of four")
        << QList<SimReply>{{0, eight.left(4)}, {100, eight.mid(4)}} << eight;
    // More than five bytes end the collection once they hold a whole answer
    // piece: five are not yet enough even when their piece is whole, six are.
    QTest::newRow("five bytes in one burst, the rest later")
        << QList<SimReply>{{0, eight.left(5)}, {100, eight.mid(5)}} << eight;
    QTest::newRow("status answer split after its fifth byte")
        << QList<SimReply>{{0, QByteArray::fromHex("E007000202")},
                           {100, QByteArray::fromHex("0600")}}
        << QByteArray::fromHex("E0070002020600");
    // E005000000 is complete by its own length byte, yet five bytes do not end the wait, so the
    // two later ones are collected as well.
    QTest::newRow("five bytes of a whole piece wait for more")
        << QList<SimReply>{{0, QByteArray::fromHex("E005000000")},
                           {100, QByteArray::fromHex("1122")}}
        << QByteArray::fromHex("E0050000001122");
    // The tail is sent long after the sixth byte, so a collection that went on waiting would
    // return eight bytes instead of six.
    QTest::newRow("six bytes of a whole piece end it before the rest")
        << QList<SimReply>{{0, Ack}, {400, QByteArray::fromHex("1122")}} << Ack;
    // The tail of a longer piece would otherwise wait on the line and be
    // taken for talk that nobody asked for.
    QTest::newRow("six bytes of a longer piece wait for its end")
        << QList<SimReply>{{0, eight.left(6)}, {300, eight.mid(6)}} << eight;
    // The piece is found behind the junk, and the junk is returned with it: three bytes and six
    // make nine.
    QTest::newRow("junk before the answer")
        << QList<SimReply>{{0, QByteArray::fromHex("112233") + Ack}}
        << QByteArray::fromHex("112233") + Ack;
    QTest::newRow("three bytes, then silence")
        << QList<SimReply>{{0, QByteArray::fromHex("E00300")}} << QByteArray::fromHex("E00300");
    QTest::newRow("silence") << QList<SimReply>{} << QByteArray();
}

// Works on the link directly, below the tries and log entries of a command, so the returned bytes
// are exactly what was collected.
void TestDataSender::transactCollects()
{
    QFETCH(QList<SimReply>, replies);
    QFETCH(QByteArray, received);

    const auto peer = startPeer([replies](int, const SimFrame &) {
        // The second value tells the peer whether to hang up; here the line stays up in every row.
        return PtyPeer::Step{replies, false};
    });
    QVERIFY(sender->openPort(SettingsStorage::instance()->port));
    const QByteArray request = encodeFrame(3, CommandCode::QueryStatus, QByteArray());
    QElapsedTimer stopwatch;
    stopwatch.start();
    QCOMPARE(sender->link()->transact(request).toHex(), received.toHex());
    // Fewer than six bytes end only when the wait is over.
    if (received.size() <= 5)
        QVERIFY(stopwatch.elapsed() >= 500);
    WAIT_COMPARE(peer->received().toHex(), request.toHex());
    // Silence is no line error: the port stays open, which lets a command go on to its next try.
    QVERIFY(sender->isPortOpen());
}

// At this level nothing is thrown away: bytes that arrive after a transaction has ended are
// returned by the next one, ahead of its own answer. Dropping them is left to the command, as the
// next test shows.
void TestDataSender::lateBytesLeadTheNextTransaction()
{
    const QByteArray late = QByteArray::fromHex("0102");
    const QByteArray second = QByteArray::fromHex("E00600050505");
    const auto peer = startPeer([&](int index, const SimFrame &) {
        // The first transaction ends with the six bytes of the answer, so 0102 arrives when it is
        // over. The second answer is delayed further, so that it comes behind them: 0102 and
        // E00600050505.
        if (index == 0)
            return PtyPeer::Step{{{0, Ack}, {100, late}}, false};
        return PtyPeer::Step{{{200, second}}, false};
    });
    QVERIFY(sender->openPort(SettingsStorage::instance()->port));
    const QByteArray request = encodeFrame(3, CommandCode::QueryStatus, QByteArray());
    QCOMPARE(sender->link()->transact(request).toHex(), Ack.toHex());
    QCOMPARE(sender->link()->transact(request).toHex(), (late + second).toHex());
}

// Each case comes twice, since leftover bytes can wait in two places: already read by the port
// object, or still in the system's buffer. Both must be noticed before the second board's request.
void TestDataSender::answerBeforeTheRequestIsDropped_data()
{
    QTest::addColumn<QList<SimReply>>("firstBoard");
    QTest::addColumn<bool>("secondAnswers");
    QTest::addColumn<bool>("stillInTheSystem");
    QTest::addColumn<int>("maxTries");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("clockFrames");

    // The answer comes well after the first board's wait.
    const QList<SimReply> late{{700, Ack}};
    // A noisy board's answer in two pieces whose tail, without an answer
    // mark, comes after the wait.
    const QList<SimReply> split{{0, QByteArray::fromHex("112233E0")},
                                {700, QByteArray::fromHex("08000100000000")}};
    // Bytes that come while nobody was asked make every later answer of the
    // operation doubtful: the second board's answer is not taken, and the
    // operator is told why.
    const QStringList lateLog{"E:Display_1 1 Failed. Try 1.", "E:Display_2 2 Failed. Try 1.",
                              "E:Line noise: 6 bytes that no board was asked for; answers on "
                              "this line cannot be trusted."};
    const QStringList splitLog{"S:Display_1 1 Success.", "E:Display_2 2 Failed. Try 1.",
                               "E:Display_2 2 Failed. Try 2.",
                               "E:Line noise: 7 bytes that no board was asked for; answers on "
                               "this line cannot be trusted."};

    QTest::newRow("late answer read by the port, silent board next")
        << late << false << false << 1 << lateLog << false << 1;
    QTest::newRow("late answer still in the system, silent board next")
        << late << false << true << 1 << lateLog << false << 1;
    QTest::newRow("split tail read by the port, answering board next")
        << split << true << false << 2 << splitLog << false << 2;
    QTest::newRow("split tail still in the system, answering board next")
        << split << true << true << 2 << splitLog << false << 2;
}

// Holds the command at a chosen moment until the first board's late bytes have arrived, then
// checks that the second board's answer is not believed, even when it really answers.
void TestDataSender::answerBeforeTheRequestIsDropped()
{
    QFETCH(QList<SimReply>, firstBoard);
    QFETCH(bool, secondAnswers);
    QFETCH(bool, stillInTheSystem);
    QFETCH(int, maxTries);
    QFETCH(QStringList, log);
    QFETCH(bool, result);
    QFETCH(int, clockFrames);

    const auto peer = startPeer([&](int, const SimFrame &frame) {
        // The script goes by address and not by index, because the number of frames differs
        // between the rows.
        if (frame.address == 1)
            return PtyPeer::Step{firstBoard, false};
        return PtyPeer::Step{secondAnswers ? QList<SimReply>{{0, Ack}} : QList<SimReply>{}, false};
    });
    // A clock second: its time is read right before its request is written,
    // after the last entry has let events run.
    addBoards({{1, DeviceType::Dynamic}, {2, DeviceType::Clock}});
    settings->maxTries = quint8(maxTries);
    QByteArray everything;
    for (const SimReply &reply : std::as_const(firstBoard))
        everything += reply.bytes;
    // Waits until the peer has sent all of the first board's bytes and they are where the row
    // wants them. The time limit keeps a failing case from hanging the test.
    const auto waitForTheLastBytes = [&] {
        QElapsedTimer limit;
        limit.start();
        while (limit.elapsed() < LoadedMachineWaitMs &&
               (peer->sent() != everything || peer->lineHasUnread() != stillInTheSystem)) {
            // Sleeping runs no events, so the port object cannot fetch the bytes and they stay in
            // the system. Processing events lets it read them, which is what the other rows need.
            if (stillInTheSystem)
                QThread::msleep(1);
            else
                QCoreApplication::processEvents();
        }
    };

    // The first board's last bytes wait on the line before the second
    // request: read by the port while its entry lets events run, or still in
    // the system when the request goes out.
    QObject watching;
    // Used by the rows where the port reads the bytes: the first board's entry is written after
    // its wait and before the second board's request.
    connect(LogModel::instance(), &LogModel::itemAdded, &watching, [&] {
        if (!stillInTheSystem && logLines().constLast().contains(QLatin1String("Display_1")))
            waitForTheLastBytes();
    });
    // Used by the rows where the bytes stay unread: the clock is asked after the last entry, so no
    // events run between this wait and the request.
    LineOperations::instance()->setClock([&] {
        if (stillInTheSystem)
            waitForTheLastBytes();
        return fixedTime();
    });

    QByteArray payload;
    QCOMPARE(LineOperations::instance()->sendCommand(CommandCode::SendData, payload), result);

    // Only the start is compared, as the second board's own answers may follow the first board's
    // bytes.
    QCOMPARE(peer->sent().left(everything.size()).toHex(), everything.toHex());
    const QByteArray clockFrame =
        encodeFrame(2, CommandCode::SendData, QByteArray::fromHex("18030E090507"));
    // The first board is dynamic and has no currencies, so its frame has an empty payload. It is
    // sent once even with two tries allowed, because the first one succeeded.
    WAIT_COMPARE(peer->received().toHex(), (encodeFrame(1, CommandCode::SendData, QByteArray()) +
                                            clockFrame.repeated(clockFrames))
                                               .toHex());
    // The port's path is known only once the peer runs, so these two lines cannot stand in the
    // table.
    log.prepend("I:Port " + settings->port + " opened.");
    log.append("I:Port " + settings->port + " closed.");
    QCOMPARE(logLines(), log);
}

// The answerFrom column is the index of the first answered frame, with -1 for none. In the framed
// form the third byte is the payload size plus 5, so one byte of mode gives 06; in the plain form
// for unknown boards it is the size plus 1.
void TestDataSender::sendCommandTriesAndLogs_data()
{
    QTest::addColumn<Boards>("boards");
    QTest::addColumn<int>("maxTries");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("answerFrom");
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<bool>("result");

    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    const int mode = CommandCode::SetMode;
    const QByteArray night = hex("04");
    const QByteArray day = hex("01");

    // Both frames end in 890D although their addresses differ; the last two bytes change with the
    // command and payload.
    QTest::newRow("two static boards answer night mode")
        << Boards{{1}, {2}} << 1 << mode << night << 0
        << hex("AA01060104890D"
               "AA02060104890D")
        << QStringList{"S:Display_1 1 Success.", "S:Display_2 2 Success."} << true;
    QTest::newRow("silent board, three tries")
        << Boards{{3}} << 3 << mode << night << -1 << hex("AA03060104890D").repeated(3)
        << QStringList{"E:Display_3 3 Failed. Try 1.", "E:Display_3 3 Failed. Try 2.",
                       "E:Display_3 3 Failed. Try 3."}
        << false;
    // The result tells whether every try went well, not whether every board was reached in the
    // end, so one failed try makes it false.
    QTest::newRow("answer at the second try still fails the result")
        << Boards{{3}} << 3 << mode << night << 1 << hex("AA03060104890D").repeated(2)
        << QStringList{"E:Display_3 3 Failed. Try 1.", "S:Display_3 3 Success."} << false;
    QTest::newRow("disabled board gets nothing")
        << Boards{{3, DeviceType::Static, false}} << 1 << mode << night << 0 << QByteArray()
        << QStringList{} << true;
    QTest::newRow("empty list opens and closes")
        << Boards{} << 1 << mode << night << 0 << QByteArray() << QStringList{} << true;
    QTest::newRow("maxTries 0 still makes one try")
        << Boards{{3}, {4, DeviceType::Unknown}} << 0 << mode << night << 0
        << hex("AA03060104890D"
               "AA040204")
        << QStringList{"S:Display_3 3 Success.", "S:Display_4 4 Success."} << true;
    QTest::newRow("maxTries 0 with a silent board fails")
        << Boards{{3}} << 0 << mode << night << -1 << hex("AA03060104890D")
        << QStringList{"E:Display_3 3 Failed. Try 1."} << false;
    // No answer is awaited from an unknown board. A written frame counts as a success, yet it is
    // repeated for the full number of tries, hence two frames and two success entries.
    QTest::newRow("unknown board gets plain frames AA030201")
        << Boards{{3, DeviceType::Unknown}} << 2 << mode << day << -1 << hex("AA030201AA030201")
        << QStringList{"S:Display_3 3 Success.", "S:Display_3 3 Success."} << true;
    QTest::newRow("unassigned address 255 goes to AnyAddress")
        << Boards{{255}} << 1 << mode << hex("08") << 0 << hex("AAFF06010805CC")
        << QStringList{"S:Display_255 255 Success."} << true;
    QTest::newRow("brightness only for static boards")
        << Boards{{1}, {2, DeviceType::Dynamic}, {3, DeviceType::Clock}, {4, DeviceType::Unknown}}
        << 1 << int(CommandCode::SetBrightness) << hex("000CF80D") << 0
        << hex("AA010904000CF80D50F1") << QStringList{"S:Display_1 1 Success."} << true;
    QTest::newRow("other type values get nothing")
        << Boards{{6, 7}} << 1 << mode << night << 0 << QByteArray() << QStringList{} << true;
    // With 255 bytes of payload even the plain form would need 256 in its one-byte length, which
    // would wrap to 0. The board gets no frame, an entry and no further tries.
    QTest::newRow("oversized payload is refused, not wrapped")
        << Boards{{1}, {2, DeviceType::Unknown}} << 1 << mode << QByteArray(255, '\x01') << 0
        << QByteArray()
        << QStringList{"E:Display_1 1 Failed. Too much data for one frame.",
                       "E:Display_2 2 Failed. Too much data for one frame."}
        << false;
}

// Runs one whole command, from opening to closing, and compares everything it leaves behind.
void TestDataSender::sendCommandTriesAndLogs()
{
    QFETCH(Boards, boards);
    QFETCH(int, maxTries);
    QFETCH(int, command);
    QFETCH(QByteArray, payload);
    QFETCH(int, answerFrom);
    QFETCH(QByteArray, frames);
    QFETCH(QStringList, log);
    QFETCH(bool, result);

    // The leading colons are needed: the fetched column of the same name hides the function inside
    // this test.
    const auto peer = startPeer(::answerFrom(answerFrom), boards);
    addBoards(boards);
    settings->maxTries = quint8(maxTries);
    // A copy to compare with afterwards, as the command must hand the caller's payload back
    // unchanged.
    const QByteArray sent = payload;

    QCOMPARE(LineOperations::instance()->sendCommand(quint8(command), payload), result);
    QCOMPARE(payload.toHex(), sent.toHex());
    QVERIFY(!sender->isPortOpen());
    WAIT_COMPARE(peer->received().toHex(), frames.toHex());
    log.prepend("I:Port " + settings->port + " opened.");
    log.append("I:Port " + settings->port + " closed.");
    QCOMPARE(logLines(), log);
}

// A report says whether a board was reached in the end, which is not the same as the result of the
// command: an answer at the second try counts here, while sendCommand returns false for it.
void TestDataSender::eachEnabledDisplayIsReportedOnce_data()
{
    QTest::addColumn<Boards>("boards");
    QTest::addColumn<int>("maxTries");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("answerFrom");
    QTest::addColumn<QStringList>("reports");

    const int mode = CommandCode::SetMode;
    const int data = CommandCode::SendData;
    QTest::newRow("answer at the second try counts as answered")
        << Boards{{3}} << 3 << mode << 1 << QStringList{"Display_3 3 answered"};
    QTest::newRow("silent board") << Boards{{3}} << 2 << mode << -1
                                  << QStringList{"Display_3 3 silent"};
    QTest::newRow("disabled board is not reported")
        << Boards{{1}, {2, DeviceType::Static, false}} << 1 << mode << 0
        << QStringList{"Display_1 1 answered"};
    // The peer never answers, but frames to an unknown board count as answered once written, and
    // two tries still give one report.
    QTest::newRow("unknown board whose frames reached the line")
        << Boards{{4, DeviceType::Unknown}} << 2 << mode << -1
        << QStringList{"Display_4 4 answered"};
    // The first board is reported as silent without having been sent anything. The second board's
    // frame is therefore the first on the line, with index 0, and gets the answer.
    QTest::newRow("static board without currencies gets no rates")
        << Boards{{1, DeviceType::Static, true, 0}, {2, DeviceType::Static, true, 1}} << 1 << data
        << 0 << QStringList{"Display_1 1 silent", "Display_2 2 answered"};
}

void TestDataSender::eachEnabledDisplayIsReportedOnce()
{
    QFETCH(Boards, boards);
    QFETCH(int, maxTries);
    QFETCH(int, command);
    QFETCH(int, answerFrom);
    QFETCH(QStringList, reports);

    const auto peer = startPeer(::answerFrom(answerFrom), boards);
    addBoards(boards);
    settings->maxTries = quint8(maxTries);
    QStringList reported;
    // Ends the connection when the test returns; the sender lives on and would otherwise keep
    // calling a lambda whose list is gone.
    QObject listening;
    connect(sender, &DataSender::deviceDone, &listening,
            [&reported](const QString &name, quint8 address, bool answered) {
                reported << QStringLiteral("%1 %2 %3")
                                .arg(name)
                                .arg(address)
                                .arg(answered ? QStringLiteral("answered")
                                              : QStringLiteral("silent"));
            });
    QByteArray payload(1, char(ModeByte::ModeNight));
    LineOperations::instance()->sendCommand(quint8(command), payload);
    QCOMPARE(reported, reports);
}

// An empty frame means that nothing may be sent, and the test also takes it as the command's
// expected failure.
void TestDataSender::sendDataBuildsPayloadPerType_data()
{
    QTest::addColumn<Board>("board");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("entry");

    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };
    // Eight bytes of payload plus 5 give the length byte 0D. A dynamic board gets ten bytes and so
    // 0F, a clock six and so 0B.
    QTest::newRow("static AA020D03...4B0C")
        << Board{2, DeviceType::Static, true, 1} << hex("AA020D030A0217050A0A02084B0C")
        << hex("0A0217050A0A0208") << "S:Display_2 2 Success.";
    QTest::newRow("dynamic AA040F03...8F78")
        << Board{4, DeviceType::Dynamic, true, 1} << hex("AA040F030A0A0217050A0A0A02088F78")
        << hex("0A0A0217050A0A0A0208") << "S:Display_4 4 Success.";
    QTest::newRow("clock AA070B03...DE75")
        << Board{7, DeviceType::Clock, true, 1} << hex("AA070B0318030E090507DE75")
        << hex("18030E090507") << "S:Display_7 7 Success.";
    // The payload is the dynamic one between fillers: 1 + 10 + 6 = 17 bytes, and 17 + 1 gives the
    // length byte 12 in hex.
    QTest::newRow("unknown AA0512 + 17 bytes") << Board{5, DeviceType::Unknown, true, 1}
                                               << hex("AA0512"
                                                      "0A"
                                                      "0A0A0217050A0A0A0208"
                                                      "0A0A0A0A0A0A")
                                               << hex("0A"
                                                      "0A0A0217050A0A0A0208"
                                                      "0A0A0A0A0A0A")
                                               << "S:Display_5 5 Success.";
    // Without currencies a dynamic board still gets a frame and can answer it, while the static
    // board in the next row is refused before sending.
    QTest::newRow("dynamic without currencies sends an empty payload")
        << Board{4, DeviceType::Dynamic, true, 0} << hex("AA04050399D2") << QByteArray()
        << "S:Display_4 4 Success.";
    QTest::newRow("static without currencies gets no frame")
        << Board{2, DeviceType::Static, true, 0} << QByteArray() << QByteArray()
        << "E:Display_2 2 Failed. No currencies added for this display.";
    // Forty rows of eight bytes make 320, more than the one-byte length can tell. The zero bytes
    // only stand for that size and are not compared.
    QTest::newRow("static with 40 currencies is too much for a frame")
        << Board{2, DeviceType::Static, true, 40} << QByteArray() << QByteArray(320, '\0')
        << "E:Display_2 2 Failed. Too much data for one frame.";
}

void TestDataSender::sendDataBuildsPayloadPerType()
{
    QFETCH(Board, board);
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, payload);
    QFETCH(QString, entry);

    const auto peer = startPeer(answerFrom(0), {board});
    addBoards({board});
    const bool sent = !frame.isEmpty();

    QCOMPARE(LineOperations::instance()->sendCommand(CommandCode::SendData), sent);
    // The jobs are built a second time, apart from the command, so that the payload can be checked
    // even where no frame was sent.
    const QList<BoardJob> jobs =
        boardJobs(CommandCode::SendData, QByteArray(), settings->deviceModel->devices(),
                  settings->currencyModel->values());
    QCOMPARE(jobs.size(), 1);
    // A clock's job is only marked for the time of sending, so its bytes come from the sender's
    // clock and not from the job.
    const QByteArray built =
        jobs.first().timeOfSending ? sender->clockPayload() : jobs.first().payload;
    if (payload.size() == 320)
        QCOMPARE(built.size(), 320);
    else
        QCOMPARE(built.toHex(), payload.toHex());
    WAIT_COMPARE(peer->received().toHex(), frame.toHex());
    // The entry between "opened" and "closed" is the board's own.
    QCOMPARE(logLines().mid(1, 1), QStringList(entry));
}

// The peer hangs up at the first frame. The command must stop there, in spite of three allowed
// tries and a second board, and must name both boards as missed.
void TestDataSender::vanishingLineEndsTheOperation()
{
    const auto peer = startPeer([](int, const SimFrame &) { return PtyPeer::Step{{}, true}; });
    addBoards({{1}, {2}});
    settings->maxTries = 3;
    const QString port = settings->port;

    QByteArray payload(1, char(ModeByte::ModeNight));
    QVERIFY(!LineOperations::instance()->sendCommand(CommandCode::SetMode, payload));
    QVERIFY(peer->hungUp());
    QVERIFY(!sender->isPortOpen());
    QVERIFY(!sender->isBusy());

    // In the order things happened: the try, the lost line, the closing.
    QCOMPARE(logLines(),
             QStringList({"I:Port " + port + " opened.", "E:Display_1 1 Failed. Try 1.",
                          "E:Port " + port +
                              " error: The connection to the displays was lost (adapter "
                              "unplugged?).",
                          "I:Port " + port + " closed.",
                          // Every board that missed it, the one of the lost try and the
                          // one never reached, with the way back.
                          "E:Did not get this transmission: Display_1 (1), Display_2 (2). Plug "
                          "the adapter in again (or set the port in main.ini) and repeat it."}));

    // The next operation finds the line free: it tries the port again.
    QVERIFY(!sender->openPort(SettingsStorage::instance()->port));
    // A failed opening writes two entries, the error and then the reason with its advice, so the
    // error is the last but one.
    QCOMPARE(logLines().at(logLines().size() - 2), "E:Port open error: " + port);
}

// Asks for each payload form by row number without opening a port. The form follows the method
// called and not the board's type, so static boards serve for all of them.
void TestDataSender::rowPayloadsReadTheDisplayList()
{
    addBoards({{2, DeviceType::Static, true, 1}, {3, DeviceType::Static, true, 1}});
    // Row 1 is the board at address 3. Its static payload then has the two rates exchanged,
    // 0A0A0208 before 0A021705, while its dynamic payload below keeps the usual order.
    DeviceController(settings->deviceModel).setSwap(settings->deviceModel->index(1, 0), true);
    const auto hex = [](const char *text) { return QByteArray::fromHex(text); };

    QCOMPARE(LineOperations::instance()->staticPayload(0).toHex(), hex("0A0217050A0A0208").toHex());
    QCOMPARE(LineOperations::instance()->staticPayload(1).toHex(), hex("0A0A02080A021705").toHex());
    QCOMPARE(LineOperations::instance()->dynamicPayload(1).toHex(),
             hex("0A0A0217050A0A0A0208").toHex());
    QCOMPARE(LineOperations::instance()->unknownPayload(0).toHex(),
             hex("0A0A0A0217050A0A0A02080A0A0A0A0A0A").toHex());
    QCOMPARE(LineOperations::instance()->clockPayload().toHex(), hex("18030E090507").toHex());
    // With rows 0 and 1 in the list, these are the nearest numbers outside it on either side; a
    // missing row gives an empty payload.
    for (const int missing : {-1, 2}) {
        QVERIFY(LineOperations::instance()->staticPayload(missing).isEmpty());
        QVERIFY(LineOperations::instance()->dynamicPayload(missing).isEmpty());
        QVERIFY(LineOperations::instance()->unknownPayload(missing).isEmpty());
    }
}

// Creates the application object that the signals, timers and port events in these tests rely on.
// The include below it is needed because the Q_OBJECT class is declared in a source file and not
// in a header.
QTEST_MAIN(TestDataSender)
#include "tst_datasender.moc"
