/*
 * Checks the simulated rate boards at three depths: text and payload decoding, a bus held in
 * memory, and the simulator program run as its own process. The bus tests feed raw frames to
 * SimBus and compare both the answer bytes and the event lines it reports. The process tests read
 * the pseudo-terminal path from the program's first output line, then drive it through the
 * application's own sending code, a signal or command line arguments. The sending test goes
 * through the shared settings, device model and log, so it sets or clears what it relies on before
 * it sends.
 */
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/FrameCodec.h"
#include "sim/BoardText.h"
#include "sim/SimBus.h"
#include "tests/support/Waiting.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {

const auto hex = [](const char *text) { return QByteArray::fromHex(text); };

// Builds boards from their command line form. A text that does not parse ends the whole run
// through qFatal, since the mistake would then lie in the test's own data.
QList<SimBoard> boardsOf(const QStringList &boardTexts)
{
    QList<SimBoard> boards;
    for (const QString &boardText : boardTexts) {
        SimBoard board;
        QString error;
        if (!SimBoard::parse(boardText, board, error))
            qFatal("bad board %s: %s", qPrintable(boardText), qPrintable(error));
        boards.append(board);
    }
    return boards;
}

// Joins the pieces of an answer in order, so a split answer compares as one run of bytes and the
// place of the cut is not checked.
QByteArray answerBytes(const QList<SimReply> &replies)
{
    QByteArray bytes;
    for (const SimReply &reply : replies)
        bytes += reply.bytes;
    return bytes;
}

} // namespace

// Qt Test runs each private slot as a test and calls it once per row of the slot with the same
// name plus _data. The helper is no slot, so it is not run as a test.
class TestSimulator : public QObject
{
    Q_OBJECT

private slots:
    void decodesDigits_data();
    void decodesDigits();
    void decodesBrightness_data();
    void decodesBrightness();
    void rejectsBadBoardSpecs_data();
    void rejectsBadBoardSpecs();
    void busReacts_data();
    void busReacts();
    void followsAddressAndModeChanges();
    void simulatorProcessServesTheProgram();
    void boardsGetPowerLater();
    void commandLineAnswers_data();
    void commandLineAnswers();

private:
    void startSimulator(QProcess &sim, const QStringList &boards, QString &port);
};

void TestSimulator::decodesDigits_data()
{
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<QString>("text");

    // 0A is a blank, and the bit 0x10 lights the point behind its digit: 0A 02 17 05 becomes
    // blank, 2, 7 with a point, 5.
    QTest::newRow("0A021705 shows 27.5") << hex("0A021705") << " 27.5";
    QTest::newRow("0D01 shows a minus") << hex("0D01") << "-1";
    QTest::newRow("0B shows an unknown code") << hex("0B") << "?";
    QTest::newRow("1A shows a lit point on a blank") << hex("1A") << " .";
}

void TestSimulator::decodesDigits()
{
    QFETCH(QByteArray, codes);
    QFETCH(QString, text);
    QCOMPARE(digitsText(codes), text);
}

void TestSimulator::decodesBrightness_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("night");

    // The level falls as the value rises: 00 0C reads as day 10, F8 0D as night 5, and FF 3C in
    // the next row as 0.
    QTest::newRow("000CF80D day 10 night 5") << hex("000CF80D") << true << 10 << 5;
    QTest::newRow("FF3CFF3D both 0") << hex("FF3CFF3D") << true << 0 << 0;
    QTest::newRow("markers swapped") << hex("000DF80C") << false << 0 << 0;
    QTest::newRow("too short") << hex("000C") << false << 0 << 0;
}

void TestSimulator::decodesBrightness()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, valid);
    QFETCH(int, day);
    QFETCH(int, night);

    // -2 is no level in the table, so a level left unwritten fails even in the row that expects 0
    // for both.
    int gotDay = -2;
    int gotNight = -2;
    QCOMPARE(brightnessLevels(payload, gotDay, gotNight), valid);
    if (valid) {
        QCOMPARE(gotDay, day);
        QCOMPARE(gotNight, night);
    }
}

void TestSimulator::rejectsBadBoardSpecs_data()
{
    QTest::addColumn<QString>("boardText");
    QTest::addColumn<bool>("valid");

    QTest::newRow("every field and flags") << "3:static:8:night+late=700+noise" << true;
    QTest::newRow("kind only") << "4:clock" << true;
    QTest::newRow("unknown kind") << "3:round" << false;
    QTest::newRow("address above 255") << "300:static" << false;
    QTest::newRow("bad state") << "3:static:8:dusk" << false;
    QTest::newRow("unknown flag") << "3:static+loud" << false;
    QTest::newRow("negative delay") << "3:static+late=-5" << false;
    QTest::newRow("power later") << "3:static+poweron=1500" << true;
    QTest::newRow("power on a signal") << "3:static+unpowered" << true;
    QTest::newRow("power before the start") << "3:static+poweron=-1" << false;
    QTest::newRow("power at no time") << "3:static+poweron=soon" << false;
}

void TestSimulator::rejectsBadBoardSpecs()
{
    QFETCH(QString, boardText);
    QFETCH(bool, valid);
    SimBoard board;
    QString error;
    QCOMPARE(SimBoard::parse(boardText, board, error), valid);
    // The error text must be filled exactly when parsing fails.
    QCOMPARE(error.isEmpty(), valid);
}

void TestSimulator::busReacts_data()
{
    QTest::addColumn<QStringList>("boards");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("events");

    // In the question, 03 is the address, the first 05 counts the bytes after AA, the second 05 is
    // the command and 5FB2 the CRC. In the answer, 07 counts all bytes from E0 on, followed by 00,
    // kind 01, state 02 and 08 digits.
    QTest::newRow("status AA0305055FB2 answered with kind, state and digits")
        << QStringList{"3:static:8:night"} << hex("AA0305055FB2") << hex("E0070001020800")
        << QStringList{"board 3 (static): status asked: night, 8 digits"};
    QTest::newRow("a board without power hears nothing")
        << QStringList{"1:static+unpowered"} << hex("AA010601012C5D") << QByteArray()
        << QStringList{};
    QTest::newRow("bad CRC ignored")
        << QStringList{"3:static"} << hex("AA0305055FB3") << QByteArray() << QStringList{};
    QTest::newRow("other address ignored")
        << QStringList{"3:static"} << hex("AA02050556B2") << QByteArray() << QStringList{};
    // The junk ends in AA, the start byte itself, so the bus must drop that false start and still
    // find the real frame behind it.
    QTest::newRow("junk before a frame skipped")
        << QStringList{"1:static"} << hex("0011AA") + hex("AA010601012C5D") << hex("E00600010000")
        << QStringList{"board 1 (static): mode day"};
    // Static rates come in fields of four codes: 0A021705 gives " 27.5" and 0A0A0208 gives "  28",
    // reported as one text.
    QTest::newRow("static rates decoded")
        << QStringList{"2:static"} << hex("AA020D030A0217050A0A02084B0C") << hex("E00600030000")
        << QStringList{"board 2 (static): shows \" 27.5  28\""};
    QTest::newRow("dynamic rates in fields of five")
        << QStringList{"4:dynamic"} << hex("AA040F030A0A0217050A0A0A02088F78")
        << hex("E00600030000") << QStringList{"board 4 (dynamic): shows \"  27.5\" \"   28\""};
    // This frame has no command code: after AA 05 12 come one blank, two fields of five codes and
    // six blanks. The answer carries 00 where other boards repeat the command.
    QTest::newRow("unknown board reads a plain frame")
        << QStringList{"5:unknown"}
        << hex("AA0512"
               "0A"
               "0A0A0217050A0A0A0208"
               "0A0A0A0A0A0A")
        << hex("E00600000000") << QStringList{"board 5 (unknown): shows \"  27.5\" \"   28\""};
    // The date bytes are plain binary, not decimal digits: 0x18 is 24 for 2024 and 0x0E is day 14.
    QTest::newRow("clock shows its date")
        << QStringList{"7:clock"} << hex("AA070B0318030E090507DE75") << hex("E00600030000")
        << QStringList{"board 7 (clock): clock 2024-03-14 09:05:07"};
    QTest::newRow("brightness decoded")
        << QStringList{"1:static"} << hex("AA010904000CF80D50F1") << hex("E00600040000")
        << QStringList{"board 1 (static): brightness day 10 night 5"};
    // The padding is counted too: the second byte rises from 06 to 08 and two zero bytes follow
    // the usual answer.
    QTest::newRow("split answer padded to eight bytes in two pieces")
        << QStringList{"1:static+split"} << hex("AA010601012C5D")
        << hex("E00800010000"
               "0000")
        << QStringList{"board 1 (static): mode day"};
    QTest::newRow("noise before the answer")
        << QStringList{"1:static+noise"} << hex("AA010601012C5D") << hex("112233E00600010000")
        << QStringList{"board 1 (static): mode day"};
    QTest::newRow("silent board acts but does not answer")
        << QStringList{"1:static+silent"} << hex("AA010601012C5D") << QByteArray()
        << QStringList{"board 1 (static): mode day [silent, no answer]"};
}

void TestSimulator::busReacts()
{
    QFETCH(QStringList, boards);
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, events);

    SimBus bus(boardsOf(boards));
    QStringList seen;
    // Byte by byte, as a slow line would deliver it.
    QList<SimReply> replies;
    // The bus has to keep an unfinished frame between calls. Events gather in one list, so a frame
    // acted on twice would show up as an extra line.
    for (const char byte : line)
        replies += bus.receive(QByteArray(1, byte), seen);
    QCOMPARE(answerBytes(replies).toHex(), answer.toHex());
    QCOMPARE(seen, events);
}

void TestSimulator::followsAddressAndModeChanges()
{
    SimBus bus(boardsOf({"3:static:8", "9:dynamic"}));
    QStringList events;
    bus.receive(hex("AA0306060C1615"), events); // 3 -> 12
    // One frame to AnyAddress must reach both boards: the status answer below shows state 03 for
    // the static one, and the last check finds the dynamic one off.
    bus.receive(encodeFrame(AnyAddress, CommandCode::SetMode, hex("08")), events);
    const QByteArray status =
        answerBytes(bus.receive(encodeFrame(12, CommandCode::QueryStatus, {}), events));
    QCOMPARE(status.toHex(), hex("E0070001030800").toHex());
    // After the move to 12, the old address 3 must stay silent.
    QVERIFY(answerBytes(bus.receive(hex("AA0305055FB2"), events)).isEmpty());
    QCOMPARE(bus.boards().at(1).state(), SimBoard::Off);
}

// QVERIFY leaves a function with a bare return, so this helper has to be void and hands the port
// back through a reference. Cutting the five characters of "pty: " leaves a path that begins with
// the slash.
void TestSimulator::startSimulator(QProcess &sim, const QStringList &boards, QString &port)
{
    sim.start(QStringLiteral(RATEBOARD_SIM_PATH), boards);
    QVERIFY(sim.waitForStarted());
    QVERIFY(sim.waitForReadyRead(10000));
    const QString first = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY2(first.startsWith(QLatin1String("pty: /")), qPrintable(first));
    port = first.mid(5);
}

void TestSimulator::simulatorProcessServesTheProgram()
{
    QProcess sim;
    QString port;
    startSimulator(sim, {"1:static", "2:static+split", "3:static+silent", "4:dynamic+noise"}, port);

    SettingsStorage *settings = SettingsStorage::instance();
    settings->port = port;
    // Two tries give the silent board exactly the log lines "Try 0" and "Try 1" expected below.
    settings->maxTries = 2;
    settings->deviceModel->clear();
    DeviceController controller(settings->deviceModel);
    // Addresses and kinds mirror the boards the simulator was started with; only number 4 is
    // dynamic.
    for (int address = 1; address <= 4; ++address)
        controller.addDevice(true, address, QStringLiteral("Display_%1").arg(address),
                             address == 4 ? DeviceType::Dynamic : DeviceType::Static,
                             DeviceStatus::Day, port);
    LogModel::instance()->clear();

    QByteArray payload(1, char(ModeByte::ModeNight));
    // The result is false because display 3 never answers, although the other three succeed.
    QVERIFY(!LineOperations::instance()->sendCommand(CommandCode::SetMode, payload));

    QStringList log;
    // The first 20 characters of each row are dropped, so only the message behind them is
    // compared.
    for (int row = 0; row < LogModel::instance()->rowCount(); ++row)
        log << LogModel::instance()
                   ->data(LogModel::instance()->index(row), Qt::DisplayRole)
                   .toString()
                   .mid(20);
    QCOMPARE(log, QStringList({"Port " + port + " opened.", "Display_1 1 Success.",
                               "Display_2 2 Success.", "Display_3 3 Failed. Try 0.",
                               "Display_3 3 Failed. Try 1.", "Display_4 4 Success.",
                               "Port " + port + " closed."}));

    QByteArray printed;
    // Boards 1, 2 and 4 report the mode once and the silent board 3 once per try: 3 + 2 = 5. Each
    // readAll empties the buffer, so the output is gathered across polls.
    WAIT_VERIFY((printed += sim.readAll()).count("mode night") == 5);
    QVERIFY(printed.contains("board 3 (static): mode night [silent, no answer]"));

    // The simulator has to end by itself with code 0 when asked to terminate; being killed by the
    // signal would count as a crash exit.
    sim.terminate();
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 0);
}

void TestSimulator::boardsGetPowerLater()
{
    QProcess sim;
    QString port;
    startSimulator(sim, {"1:static:8:night+unpowered", "2:static+poweron=300"}, port);
    QByteArray printed;
    // The macro evaluates its expression again on each poll, and the += keeps what earlier polls
    // read, so a line arriving in parts is still found.
    QTRY_VERIFY_WITH_TIMEOUT((printed += sim.readAll())
                                 .contains("board 2 (static): powered on, mode day, shows nothing"),
                             10000);
    // This must come before the signal: it shows that the timed power of board 2 did not switch on
    // board 1 as well.
    QVERIFY(!printed.contains("board 1 (static): powered on"));
    QCOMPARE(::kill(pid_t(sim.processId()), SIGUSR1), 0);
    // Board 1 comes up in night mode, so the state from its specification survives the time
    // without power.
    QTRY_VERIFY_WITH_TIMEOUT(
        (printed += sim.readAll())
            .contains("board 1 (static): powered on, mode night, shows nothing"),
        10000);
    sim.terminate();
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitCode(), 0);
}

void TestSimulator::commandLineAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("usageOnStdout");

    QTest::newRow("--help") << QStringList{"--help"} << 0 << true;
    QTest::newRow("-h") << QStringList{"-h"} << 0 << true;
    // Help wins even when a valid board stands before it, so no simulation starts.
    QTest::newRow("--help after a board") << QStringList{"1:static", "--help"} << 0 << true;
    QTest::newRow("no board") << QStringList{} << 2 << false;
    // Anything that is not exactly a help option is read as a board, and a bad board ends with
    // code 2, as no board does.
    QTest::newRow("a board that is no board") << QStringList{"--helps"} << 2 << false;
}

void TestSimulator::commandLineAnswers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(bool, usageOnStdout);

    QProcess sim;
    sim.start(QStringLiteral(RATEBOARD_SIM_PATH), arguments);
    QVERIFY(sim.waitForFinished(10000));
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), exitCode);
    const QByteArray out = sim.readAllStandardOutput();
    const QByteArray err = sim.readAllStandardError();
    // Help opens no pseudo-terminal: nothing but the usage is printed.
    QCOMPARE(out.startsWith("usage: rateboard-sim"), usageOnStdout);
    // The usage goes to one stream only: standard output when asked for, standard error when the
    // arguments are wrong.
    QCOMPARE(err.contains("usage: rateboard-sim"), !usageOnStdout);
    QVERIFY(!out.contains("pty: "));
}

// The moc include after this line must stay, because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestSimulator)
#include "tst_simulator.moc"
