/*
 * Runs the command-line program as a child process and checks its exit codes, its output, the
 * bytes it puts on the line and the files it changes. The boards are played by a PtyPeer or a
 * SimulatedBus, whose terminal path is written into a configuration folder handed over with
 * --config. For the bytes, the panel's sending code runs inside this process as a reference, next
 * to frames written out by hand. A test usually starts the peer, writes the configuration with its
 * path, runs the program and compares. The temporary folder and the SettingsStorage singleton
 * outlive a single test, so the folder is rewritten and changed rates are put back.
 */
#include "cli/RateboardCli.h"
#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/Payloads.h"
#include "sim/PtyPeer.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SimulatedBus.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The same six bytes answer whatever frame arrives, status requests included, so tests built on
// this reply can check success but not what a board reports about itself.
const QByteArray Ack = QByteArray::fromHex("E00600000000");
// Used both for the board's entry in writeConfig and for the peer's choice of frame format in
// startPeer. The two have to agree, or the peer would read this board's frames in the wrong
// format.
constexpr quint8 PlainBoardAddress = 5;

// Three currencies and four boards, one of each kind whose frames depend only
// on the configuration (a clock's carry the time of the send).
void writeConfig(const QString &folder, const QString &port)
{
    // Safe to call again on the same folder: mkpath succeeds if the path exists, and WriteOnly
    // empties each file it opens. Files not named here stay as they are. A failed QVERIFY returns
    // from this helper alone, so the calling test records the failure but runs on.
    QDir(folder).mkpath(QStringLiteral("devices"));
    QFile main(QDir(folder).filePath(QStringLiteral("main.ini")));
    QVERIFY(main.open(QIODevice::WriteOnly));
    // The values list holds buy and sell in turn, so the currency in row r owns entries 2r+1 and
    // 2r+2: EUR, row 1, has entries 3 and 4. The rates are quoted because QSettings reads an
    // unquoted comma in an ini file as a list separator.
    main.write(QStringLiteral("[StaticSettings]\n"
                              "port=%1\n"
                              "\n"
                              "[Tranmission]\n"
                              "maxTries=2\n"
                              "\n"
                              "[Brightness]\n"
                              "day=9\n"
                              "night=3\n"
                              "\n"
                              "[names]\n"
                              "1\\name=USD\n"
                              "2\\name=EUR\n"
                              "3\\name=GBP\n"
                              "size=3\n"
                              "\n"
                              "[values]\n"
                              "1\\value=\"41,25\"\n"
                              "2\\value=\"41,80\"\n"
                              "3\\value=\"44,90\"\n"
                              "4\\value=\"45,60\"\n"
                              "5\\value=\"52,10\"\n"
                              "6\\value=\"53,40\"\n"
                              "size=6\n"
                              "\n"
                              "[Devices]\n"
                              "1\\name=Hall_left\n"
                              "2\\name=Hall_right\n"
                              "3\\name=Window\n"
                              "4\\name=Old_board\n"
                              "size=4\n")
                   .arg(port)
                   .toUtf8());
    // Each pair in currencies is a currency id and the number of places a rate takes on that
    // board. The array keys in the file count from 1, while the ids count from 0.
    const auto board = [&](const QString &name, int address, int type,
                           QList<QPair<int, int>> currencies) {
        QFile file(QDir(folder).filePath(QStringLiteral("devices/%1.ini").arg(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QString text = QStringLiteral("[Parameters]\nenabled=true\nname=%1\naddress=%2\n"
                                      "status=0\nlength=0\ntype=%3\nport=%4\nswap=false\n\n"
                                      "[currencies]\n")
                           .arg(name)
                           .arg(address)
                           .arg(type)
                           .arg(port);
        for (int i = 0; i < currencies.size(); ++i)
            text += QStringLiteral("%1\\id=%2\n%1\\length=%3\n")
                        .arg(i + 1)
                        .arg(currencies.at(i).first)
                        .arg(currencies.at(i).second);
        text += QStringLiteral("size=%1\n").arg(currencies.size());
        file.write(text.toUtf8());
    };
    // Ids 0 and 1 are USD and EUR, so this board shows those two and Hall_right shows EUR and GBP.
    // The different selections give the two static boards different data bytes in the send test.
    board(QStringLiteral("Hall_left"), 1, 1, {{0, 4}, {1, 4}});
    board(QStringLiteral("Hall_right"), 2, 1, {{1, 4}, {2, 4}});
    board(QStringLiteral("Window"), 3, 2, {{0, 5}, {1, 5}, {2, 5}});
    board(QStringLiteral("Old_board"), PlainBoardAddress, 0, {{0, 5}, {1, 5}});
}

// Every file of a configuration folder with its bytes, to show that nothing
// was written.
QMap<QString, QByteArray> folderContents(const QString &folder)
{
    // Keyed by relative path in a sorted map, so two snapshots compare equal whatever order the
    // directory is read in. A file that cannot be opened is left out.
    QMap<QString, QByteArray> contents;
    // Hidden files are included, so a leftover hidden temporary file would also show up as a
    // change.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The lock and the panel's journal are no configuration.
        const QString relative = QDir(folder).relativeFilePath(path);
        if (relative == QLatin1String("rateboard.lock") ||
            relative.startsWith(QLatin1String("journal/")))
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            contents.insert(relative, file.readAll());
    }
    return contents;
}

// A status request goes out as a CRC frame to every listed board, also to
// one that takes plain frames for its rates: `plainBoard` false lets the peer
// read it as such.
std::unique_ptr<PtyPeer> startPeer(bool answering, bool plainBoard = true)
{
    // Both callbacks run long after this function has returned, so they capture the parameters by
    // value. A step without replies leaves the frame unanswered, which is how a silent board is
    // played.
    auto peer = std::make_unique<PtyPeer>(
        [answering](int, const SimFrame &) {
            PtyPeer::Step step;
            if (answering)
                step.replies.append({0, Ack});
            return step;
        },
        [plainBoard](quint8 address) { return plainBoard && address == PlainBoardAddress; });
    QString error;
    // QVERIFY expands to a plain return and cannot be used in a function that returns a value, so
    // a missing pseudo-terminal ends the whole test program here.
    if (!peer->start(error))
        qFatal("no pseudo-terminal: %s", qPrintable(error));
    // The caller owns the peer and has to keep it until the program under test has finished, as
    // the terminal belongs to it.
    return peer;
}

// The --config option is left to the caller, because the help test runs without a folder. With the
// default input the program finds its standard input empty, which the "import of nothing" row
// relies on.
ProgramRun runCli(const QStringList &arguments, const QByteArray &input = QByteArray())
{
    return runProgram(QStringLiteral(RATEBOARD_CLI_PATH), arguments, input);
}

// The log lines without their time stamps.
QStringList logMessages(const QString &out)
{
    QStringList messages;
    // Cuts a fixed 20 characters, the length of the pattern, without looking at them. It therefore
    // fits stamped lines only; a result line without a stamp would lose its beginning. Empty
    // output gives an empty list, on which first() and last() must not be called.
    for (const QString &line : out.split(u'\n', Qt::SkipEmptyParts))
        messages << line.mid(int(qstrlen("dd.MM.yy|hh:mm:ss - ")));
    return messages;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first. A slot ending
// in _data fills the table for the slot it is named after, which then runs once per row.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void framesAreThePanels_data();
    void framesAreThePanels();
    void exitCodes_data();
    void exitCodes();
    void lostLineExitsWithTwo_data();
    void lostLineExitsWithTwo();
    void writesRefusedWhileThePanelRuns();
    void importWithABadLineChangesNothing_data();
    void importWithABadLineChangesNothing();
    void importedRatesGoOutWithTheNextSend_data();
    void importedRatesGoOutWithTheNextSend();
    void scanOnTheSimulatedBus();
    void helpNamesEveryCommandAndExitCode();

private:
    // What the panel's own DataSender puts on the line for the command.
    QByteArray panelFrames(quint8 command, QByteArray payload);

    // One folder for the whole run, removed when the test object is destroyed. It is not emptied
    // between tests: writeConfig resets main.ini and its four board files, while other files, such
    // as an earlier rates.csv, stay.
    QTemporaryDir config;
};

// Writes main.ini and the devices folder into the current directory, replacing files of the same
// names, so the test should be started in a directory of its own. The row count of 4 shows that
// the panel's side has loaded these boards.
void TestCli::initTestCase()
{
    QVERIFY(config.isValid());
    // The panel's side of the comparisons reads the same configuration.
    writeConfig(QDir::currentPath(), QStringLiteral("unused"));
    QCOMPARE(SettingsStorage::instance()->deviceModel->rowCount(), 4);
}

// Returns the raw bytes of one command sent from inside this process, or an empty array if sending
// failed, so callers should rule out an empty result. Each call starts its own peer and points the
// shared port setting at it, so bytes of an earlier call cannot mix in. The setting keeps the old
// path afterwards, which does no harm as the next call replaces it.
QByteArray TestCli::panelFrames(quint8 command, QByteArray payload)
{
    const auto peer = startPeer(true);
    SettingsStorage::instance()->port = peer->slavePath();
    if (!LineOperations::instance()->sendCommand(command, payload))
        return QByteArray();
    return peer->received();
}

// Each row describes one command three times: as arguments for the program, as command and payload
// for the panel's code, and as the finished bytes.
void TestCli::framesAreThePanels_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("payload");
    // The same frames written out byte by byte, so that a fault in the code
    // the panel and the CLI share cannot pass on both sides.
    QTest::addColumn<QByteArray>("frames");

    // Two static boards at 1 and 2, a dynamic one at 3 and one taking plain
    // frames at 5, which gets each of them twice (maxTries=2).
    const auto modeFrames = [](const char *crcFrame, const char *plainFrame) {
        // The first argument is a frame without its start byte and address. The same ending, check
        // bytes included, is used for addresses 01, 02 and 03, so the check bytes do not depend on
        // the address.
        QByteArray frames;
        // For day mode and address 01 this gives AA 01 06 01 01 2C 5D. The third byte equals the
        // number of bytes after AA, here 6.
        for (const char *address : {"01", "02", "03"})
            frames += QByteArray::fromHex(QByteArray("AA") + address + crcFrame);
        // The peer answers every frame, so the CRC frames are expected once. The plain frame is
        // expected maxTries times even though it is answered as well.
        return frames + QByteArray::fromHex(plainFrame).repeated(2);
    };
    // USD 41,25 41,80, EUR 44,90 45,60, GBP 52,10 53,40: a digit per byte, the
    // point as 0x10 on the digit before it, 0A for an empty place.
    const QByteArray rates =
        QByteArray::fromHex("AA011503 04110205 04110800 04140900 04150600 51E3"
                            "AA021503 04140900 04150600 05120100 05130400 68D1"
                            "AA032303 0A04110205 0A04110800 0A04140900 0A04150600 "
                            "0A05120100 0A05130400 9AA7") +
        QByteArray::fromHex("AA051A14 0A04110205 0A04110800 0A04140900 0A04150600 0A0A0A0A")
            .repeated(2);
    // The payload is empty because the rates come from the configuration. A board with four places
    // gets 41,25 as 04 11 02 05, one with five gets 0A 04 11 02 05. Two currencies at four places
    // make 16 data bytes and a length byte of 0x15, three at five places make 30 and 0x23; both
    // lengths are the data plus 5.
    QTest::newRow("send") << QStringList{"send"} << int(CommandCode::SendData) << QByteArray()
                          << rates;
    // Between the three mode rows only the mode byte, 01, 04 or 08, and the check bytes change.
    // The plain frame has the mode byte last and no check bytes.
    QTest::newRow("day mode") << QStringList{"mode", "day"} << int(CommandCode::SetMode)
                              << QByteArray(1, char(ModeByte::ModeDay))
                              << modeFrames("0601012C5D", "AA050201");
    QTest::newRow("night mode") << QStringList{"mode", "night"} << int(CommandCode::SetMode)
                                << QByteArray(1, char(ModeByte::ModeNight))
                                << modeFrames("060104890D", "AA050204");
    QTest::newRow("off") << QStringList{"mode", "off"} << int(CommandCode::SetMode)
                         << QByteArray(1, char(ModeByte::ModeOff))
                         << modeFrames("06010805CC", "AA050208");
    // Brightness goes to the static boards only.
    QTest::newRow("stored brightness")
        << QStringList{"brightness"} << int(CommandCode::SetBrightness) << brightnessPayload(9, 3)
        << QByteArray::fromHex("AA010904800CFE0DCE86 AA020904800CFE0DCE86");
    // The row above gives no levels, so the program has to take 9 and 3 from the [Brightness]
    // section. This one passes 10, the highest level accepted; exitCodes shows 11 being refused.
    QTest::newRow("given brightness")
        << QStringList{"brightness", "10", "0"} << int(CommandCode::SetBrightness)
        << brightnessPayload(10, 0)
        << QByteArray::fromHex("AA010904000CFF3D945E AA020904000CFF3D945E");
}

void TestCli::framesAreThePanels()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, command);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frames);

    // The panel's code goes first, on a peer that is gone when the call returns. The program then
    // gets a fresh one, so received() holds nothing but the program's own bytes.
    const QByteArray expected = panelFrames(quint8(command), payload);
    QVERIFY(!expected.isEmpty());
    // Compared as spaced hex so that a failure prints readable bytes. This ties the panel's code
    // to the handwritten frames; the later comparison ties the program to the panel's code.
    QCOMPARE(expected.toHex(' '), frames.toHex(' '));

    const auto peer = startPeer(true);
    writeConfig(config.path(), peer->slavePath());
    const ProgramRun run = runCli(QStringList{"--config", config.path()} + arguments);
    QCOMPARE(run.exitCode, int(ExitCode::Success));
    QCOMPARE(run.err, QString());
    QCOMPARE(peer->received().toHex(' '), expected.toHex(' '));
    const QStringList log = logMessages(run.out);
    // The opening and closing of the port have to frame the log, so nothing may be logged before
    // the first or after the second.
    QCOMPARE(log.first(), QStringLiteral("Port %1 opened.").arg(peer->slavePath()));
    QVERIFY(log.contains(QStringLiteral("Hall_left 1 Success.")));
    QCOMPARE(log.last(), QStringLiteral("Port %1 closed.").arg(peer->slavePath()));
}

// The port column holds "peer", "silent" or a path that is written into the configuration as it
// stands. Qt Test stores a plain string literal as a QString, which is why these fit QString
// columns. The codes are written as numbers, so renumbering ExitCode makes rows fail.
void TestCli::exitCodes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    // "peer" is an answering bus, "silent" one that never answers.
    QTest::newRow("every board answers") << QStringList{"send"} << "peer" << 0 << "";
    QTest::newRow("status of answering boards") << QStringList{"status"} << "peer" << 0 << "";
    // Boards that do not answer give code 1 with an empty error text: their failure must not
    // appear on standard error.
    QTest::newRow("boards silent") << QStringList{"mode", "day"} << "silent" << 1 << "";
    QTest::newRow("status of silent boards") << QStringList{"status"} << "silent" << 1 << "";
    QTest::newRow("scan of a silent bus") << QStringList{"scan"} << "silent" << 1 << "";
    QTest::newRow("port missing") << QStringList{"send"} << "/nonexistent/ttyX" << 2
                                  << "Port open error: /nonexistent/ttyX";
    QTest::newRow("status with the port missing")
        << QStringList{"status"} << "/nonexistent/ttyX" << 2 << "Port open error";
    QTest::newRow("no command") << QStringList{} << "peer" << 3 << "no command given";
    QTest::newRow("unknown command") << QStringList{"sned"} << "peer" << 3 << "unknown command";
    QTest::newRow("unknown mode") << QStringList{"mode", "dusk"} << "peer" << 3
                                  << "the mode is day, night or off";
    QTest::newRow("brightness out of range")
        << QStringList{"brightness", "11", "2"} << "peer" << 3 << "a brightness level";
    // The brightness command takes either no level or both, so a single one is a usage error even
    // though 5 is in range.
    QTest::newRow("one brightness level")
        << QStringList{"brightness", "5"} << "peer" << 3 << "wrong arguments for brightness";
    QTest::newRow("save without scan")
        << QStringList{"send", "--save"} << "peer" << 3 << "--save belongs to scan";
    // The limit counts digits: 123456 has six and is refused.
    QTest::newRow("bad rate") << QStringList{"set-rate", "USD", "123456", "1"} << "peer" << 3
                              << "more than five digits";
    QTest::newRow("unknown currency")
        << QStringList{"set-rate", "JPY", "1", "1"} << "peer" << 3 << "no currency \"JPY\"";
    QTest::newRow("missing import file") << QStringList{"import", "nothing-here.csv"} << "peer" << 3
                                         << "cannot read nothing-here.csv";
    QTest::newRow("import of nothing")
        << QStringList{"import", "-"} << "peer" << 3 << "standard input holds no rates";
    // A decimal point and a decimal comma are both accepted, even within one command.
    QTest::newRow("rate stored") << QStringList{"set-rate", "EUR", "44.95", "45,5"} << "peer" << 0
                                 << "";
}

void TestCli::exitCodes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, port);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    // value(0) gives an empty string for the "no command" row, where at(0) would be out of range.
    // For status the peer reads address 5 as a CRC board too, since status requests go out in that
    // format.
    const auto peer =
        startPeer(port != QLatin1String("silent"), arguments.value(0) != QLatin1String("status"));
    // The two words stand for the peer's real terminal path. Any other port text is used
    // unchanged, and the peer that was started then stays unused.
    writeConfig(config.path(), port == QLatin1String("peer") || port == QLatin1String("silent")
                                   ? peer->slavePath()
                                   : port);
    const ProgramRun run = runCli(QStringList{"--config", config.path()} + arguments);
    QCOMPARE(run.exitCode, exitCode);
    // An empty error column is a check of its own: nothing at all may be on standard error, also
    // for rows that expect code 1.
    if (error.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.startsWith(QLatin1String("rateboard-cli: ")) && run.err.contains(error),
                 qPrintable(run.err));
}

void TestCli::lostLineExitsWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Whether the command goes to every board, so that boards missed it.
    QTest::addColumn<bool>("toEveryBoard");

    QTest::newRow("status") << QStringList{"status"} << false;
    QTest::newRow("scan") << QStringList{"scan"} << false;
    QTest::newRow("send") << QStringList{"send"} << true;
    QTest::newRow("mode") << QStringList{"mode", "night"} << true;
}

void TestCli::lostLineExitsWithTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, toEveryBoard);

    // The first frame is answered, the second pulls the line away, as an
    // adapter unplugged in the middle of the command would.
    auto peer = std::make_unique<PtyPeer>([](int index, const SimFrame &) {
        // The index counts frames from 0. The answer depends on it, which startPeer cannot
        // express, so the peer is built here directly.
        PtyPeer::Step step;
        if (index == 0)
            step.replies.append({0, Ack});
        else
            step.hangUp = true;
        return step;
    });
    QString problem;
    QVERIFY2(peer->start(problem), qPrintable(problem));
    writeConfig(config.path(), peer->slavePath());

    const ProgramRun run = runCli(QStringList{"--config", config.path()} + arguments);
    // Losing the line during a command shares its code with a port that cannot be opened, even
    // though the first frame was answered.
    QCOMPARE(run.exitCode, 2);
    QVERIFY(peer->hungUp());
    // Two frames in all: after the loss the program neither repeats the second frame, although
    // maxTries is 2, nor goes on to further boards.
    QCOMPARE(peer->frameCount(), 2);
    const QStringList log = logMessages(run.out);
    QVERIFY2(log.contains(QStringLiteral("Port %1 error: The connection to the displays was lost "
                                         "(adapter unplugged?).")
                              .arg(peer->slavePath())),
             qPrintable(run.out));
    if (!toEveryBoard) {
        if (!toEveryBoard) {
        QCOMPARE(log.last(), QStringLiteral("Port %1 closed.").arg(peer->slavePath()));
        return;
    }
    QCOMPARE(log.at(log.size() - 2), QStringLiteral("Port %1 closed.").arg(peer->slavePath()));
    // The boards behind the lost line are named, with the CLI's own next step.
    QVERIFY2(log.last().endsWith(QLatin1String("Plug the adapter in again (or set the port in "
                                               "main.ini) and repeat it.")),
             qPrintable(log.last()));
        return;
    }
    QCOMPARE(log.at(log.size() - 2), QStringLiteral("Port %1 closed.").arg(peer->slavePath()));
    // The boards behind the lost line are named, with the CLI's own next step.
    QVERIFY2(log.last().endsWith(QLatin1String("Plug the adapter in again (or set the port in "
                                               "main.ini) and repeat it.")),
             qPrintable(log.last()));
}

void TestCli::writesRefusedWhileThePanelRuns()
{
    const auto peer = startPeer(true);
    writeConfig(config.path(), peer->slavePath());
    // Written before the panel starts and before the snapshot, so the file is in both snapshots
    // and does not count as a change. Closing it flushes the line for the child process to read.
    QFile rates(QDir(config.path()).filePath(QStringLiteral("rates.csv")));
    QVERIFY(rates.open(QIODevice::WriteOnly));
    rates.write("USD,40,41\n");
    rates.close();

    // Declared after the peer and so destroyed before it. If a check fails early, the QProcess
    // destructor kills the panel, so it does not outlive the test.
    QProcess panel;
    // The panel gets no arguments; its working directory tells it which configuration to use.
    panel.setWorkingDirectory(config.path());
    panel.start(QStringLiteral(RATEBOARD_APP_PATH), QStringList());
    QVERIFY(panel.waitForStarted(10000));
    const QString lockPath = QDir(config.path()).filePath(QStringLiteral("rateboard.lock"));
    // A started process has not necessarily claimed the folder yet. The lock file is the sign that
    // it has, so the refusals are tested from here on.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockPath), 20000);
    // Taken once the lock exists, so files the panel wrote before that are not held against the
    // program.
    const QMap<QString, QByteArray> before = folderContents(config.path());

    for (const QStringList &arguments :
         {QStringList{"set-rate", "USD", "40", "41"}, QStringList{"import", rates.fileName()},
          QStringList{"scan", "--save"}}) {
        const ProgramRun run = runCli(QStringList{"--config", config.path()} + arguments);
        // The README's code for a configuration that was not written.
        QCOMPARE(run.exitCode, 4);
        QVERIFY2(
            run.err.contains(
                QStringLiteral("is in use by rateboard, process %1 on ").arg(panel.processId())),
            qPrintable(run.err));
        // Empty output means the refusal comes before any work: "scan --save" is turned down
        // without even logging that it opened the port.
        QCOMPARE(run.out, QString());
    }
    QCOMPARE(folderContents(config.path()), before);

    // Commands that only read the folder or talk to the boards still work.
    QCOMPARE(runCli({"--config", config.path(), "rates"}).exitCode, int(ExitCode::Success));
    QCOMPARE(runCli({"--config", config.path(), "mode", "night"}).exitCode, int(ExitCode::Success));

    // A panel that died without letting go leaves a stale lock, taken over.
    panel.kill();
    QVERIFY(panel.waitForFinished(10000));
    QVERIFY(QFile::exists(lockPath));
    const ProgramRun run = runCli({"--config", config.path(), "set-rate", "USD", "40", "41"});
    QCOMPARE(run.exitCode, int(ExitCode::Success));
    QSettings main(QDir(config.path()).filePath(QStringLiteral("main.ini")), QSettings::IniFormat);
    // Entry 1 is the buy rate of USD, the first currency. It is stored as typed, "40", without
    // added decimals.
    QCOMPARE(main.value(QStringLiteral("values/1/value")).toString(), QStringLiteral("40"));
}

void TestCli::importWithABadLineChangesNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");

    // The two good lines come before the bad one, so this row fails if lines are stored as they
    // are read instead of after the whole file has been checked.
    QTest::newRow("unknown currency in the last line")
        << QByteArray("USD,40,41\nEUR,44,45\nJPY,1,2\n")
        << "line 3: no currency \"JPY\" in the currency list";
    QTest::newRow("sixth digit in the first line")
        << QByteArray("USD,400000,41\nEUR,44,45\n") << "line 1: buy rate \"400000\"";
    QTest::newRow("decimal commas unquoted")
        << QByteArray("currency,buy,sell\nUSD,40,5,41,5\n") << "line 2: 5 fields";
}

void TestCli::importWithABadLineChangesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);

    const auto peer = startPeer(true);
    writeConfig(config.path(), peer->slavePath());
    const QMap<QString, QByteArray> before = folderContents(config.path());

    const ProgramRun run = runCli({"--config", config.path(), "import", "-"}, file);
    QCOMPARE(run.exitCode, int(ExitCode::BadUsage));
    QVERIFY2(run.err.contains(QLatin1String("standard input, ") + error), qPrintable(run.err));
    QVERIFY(run.err.contains(QLatin1String("nothing was stored")));
    QCOMPARE(folderContents(config.path()), before);
    // An import does not talk to the boards, so nothing may have reached the line either.
    QCOMPARE(peer->received(), QByteArray());
}

void TestCli::importedRatesGoOutWithTheNextSend_data()
{
    QTest::addColumn<bool>("fromStandardInput");
    QTest::newRow("from a file") << false;
    QTest::newRow("from standard input") << true;
}

void TestCli::importedRatesGoOutWithTheNextSend()
{
    QFETCH(bool, fromStandardInput);

    const auto peer = startPeer(true);
    writeConfig(config.path(), peer->slavePath());
    // USD uses decimal points, GBP quoted decimal commas, and EUR is missing. The listing below
    // must show the first two in the same comma form and EUR with its earlier 44,90 and 45,60.
    const QByteArray file = "currency,buy,sell\nUSD,39.5,40.75\nGBP,\"51,2\",\"52,9\"\n";
    const QString fileName = QDir(config.path()).filePath(QStringLiteral("feed.csv"));
    QFile feed(fileName);
    QVERIFY(feed.open(QIODevice::WriteOnly));
    feed.write(file);
    feed.close();

    const ProgramRun imported = fromStandardInput
                             ? runCli({"--config", config.path(), "import", "-"}, file)
                             : runCli({"--config", config.path(), "import", fileName});
    QCOMPARE(imported.exitCode, int(ExitCode::Success));
    QCOMPARE(imported.err, QString());

    // A separate run of the program, so the rates it lists must have come from the stored
    // configuration.
    const ProgramRun listed = runCli({"--config", config.path(), "rates"});
    QCOMPARE(listed.out, QStringLiteral("currency,buy,sell\n"
                                        "USD,\"39,5\",\"40,75\"\n"
                                        "EUR,\"44,90\",\"45,60\"\n"
                                        "GBP,\"51,2\",\"52,9\"\n"));

    const ProgramRun sent = runCli({"--config", config.path(), "send"});
    QCOMPARE(sent.exitCode, int(ExitCode::Success));

    // The panel's frames for the same rates.
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    // A copy of the rates, buy and sell in turn: row 1 has them at positions 2 and 3. It is needed
    // to undo the change below.
    const QStringList old = currencies->values();
    const QStringList importedValues = {"39,5", "40,75", "44,90", "45,60", "51,2", "52,9"};
    for (int row = 0; row < currencies->rowCount(); ++row) {
        currencies->setData(currencies->index(row, CurrencyNamesValues::ColBuy),
                            importedValues.at(2 * row));
        currencies->setData(currencies->index(row, CurrencyNamesValues::ColSell),
                            importedValues.at(2 * row + 1));
    }
    const QByteArray expected = panelFrames(CommandCode::SendData, QByteArray());
    // The model belongs to the singleton and is shared with the other tests, so the rates go back
    // at once. No check stands between the change and this loop, as a failing one would return and
    // leave the new rates in place.
    for (int row = 0; row < currencies->rowCount(); ++row) {
        currencies->setData(currencies->index(row, CurrencyNamesValues::ColBuy), old.at(2 * row));
        currencies->setData(currencies->index(row, CurrencyNamesValues::ColSell),
                            old.at(2 * row + 1));
    }
    // With the earlier rates restored the panel's frames must differ. Otherwise the next
    // comparison would also pass for a program that had sent the old rates.
    QVERIFY(expected != panelFrames(CommandCode::SendData, QByteArray()));
    QCOMPARE(peer->received().toHex(' '), expected.toHex(' '));
}

void TestCli::scanOnTheSimulatedBus()
{
    SimulatedBus bus;
    // A board is given as address, kind, digits and mode. The one at 7 names no mode and is
    // expected to report Day.
    QVERIFY(bus.start({"--quiet", "2:static:16:night", "7:dynamic:20", "31:clock:4:off"}));
    writeConfig(config.path(), bus.path);
    const QMap<QString, QByteArray> before = folderContents(config.path());

    const ProgramRun scanned = runCli({"--config", config.path(), "scan"});
    QCOMPARE(scanned.exitCode, int(ExitCode::Success));
    const QStringList found = {"address 2: Static, Night, 16 digits",
                               "address 7: Dynamic, Day, 20 digits",
                               "address 31: Clock, Off, 4 digits"};
    QStringList lines = scanned.out.split(u'\n', Qt::SkipEmptyParts);
    // One log line, three boards and a closing line. Only the first goes through logMessages,
    // because the board lines carry no time stamp and would be cut.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(logMessages(lines.first()).first(), QStringLiteral("Port %1 opened.").arg(bus.path));
    QCOMPARE(lines.mid(1, 3), found);
    // Without --save the scan leaves the configuration alone, although three of the four listed
    // boards are not on this bus.
    QCOMPARE(folderContents(config.path()), before);

    // The board at a listed address keeps its name; the silent ones go
    // only because they are asked to.
    const ProgramRun saved = runCli({"--config", config.path(), "scan", "--save", "--drop-silent"});
    QCOMPARE(saved.exitCode, int(ExitCode::Success));
    QCOMPARE(saved.out.split(u'\n', Qt::SkipEmptyParts).mid(1, 3), found);
    QSettings main(QDir(config.path()).filePath(QStringLiteral("main.ini")), QSettings::IniFormat);
    // Of the listed addresses 1, 2, 3 and 5 only 2 answers, so Hall_right stays and the other
    // three are dropped. Addresses 7 and 31 are new and are named after their address, which makes
    // three.
    QCOMPARE(main.value(QStringLiteral("Devices/size")).toInt(), 3);
    QCOMPARE(main.value(QStringLiteral("Devices/1/name")).toString(), QStringLiteral("Hall_right"));
    QCOMPARE(main.value(QStringLiteral("Devices/3/name")).toString(), QStringLiteral("Display_31"));
    QCOMPARE(QDir(config.path(), QStringLiteral("*.ini")).entryList().size(), 1);
    // The files of the dropped boards must be gone too. entryList sorts by name, so Display_31
    // comes before Display_7 here, while main.ini lists the boards by address.
    QCOMPARE(QDir(QDir(config.path()).filePath(QStringLiteral("devices")), QStringLiteral("*.ini"))
                 .entryList(),
             QStringList({"Display_31.ini", "Display_7.ini", "Hall_right.ini"}));

    // The saved list is what the next status asks.
    const ProgramRun status = runCli({"--config", config.path(), "status"});
    QCOMPARE(status.exitCode, int(ExitCode::Success));
    QCOMPARE(status.out.split(u'\n', Qt::SkipEmptyParts).mid(1, 3),
             QStringList({"Hall_right (address 2): Static, Night, 16 digits",
                          "Display_7 (address 7): Dynamic, Day, 20 digits",
                          "Display_31 (address 31): Clock, Off, 4 digits"}));
}

void TestCli::helpNamesEveryCommandAndExitCode()
{
    const ProgramRun run = runCli({"--help"});
    QCOMPARE(run.exitCode, int(ExitCode::Success));
    // Both texts are trimmed, so blank space at the ends does not matter. The phrases below are
    // spelled out because this comparison alone would still pass if usage() lost a command.
    QCOMPARE(run.out.trimmed(), RateboardCli::usage().trimmed());
    for (const char *word :
         {"--config DIR", "send", "mode day|night|off", "brightness [DAY NIGHT]", "status",
          "scan [--save [--drop-silent]]", "rates", "set-rate CUR BUY SELL",
          "import [--force] FILE|-", "  0  success", "  1  a board failed",
          "  2  the port could not be opened", "  3  bad usage",
          "  4  the configuration was not written", "  5  the broker could not be reached"})
        QVERIFY2(run.out.contains(QLatin1String(word)), word);
}

// Creates a QCoreApplication, so the tests need no display. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
