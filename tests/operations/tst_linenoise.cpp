// A line that talks by itself, and boards that answer late: what the
// operations count as an answer there, and what they tell the operator.

#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "operations/BusScan.h"
#include "operations/BusTools.h"
#include "operations/LineOperations.h"
#include "protocol/DataSender.h"
#include "tests/support/LogMessages.h"
#include "tests/support/SimulatedBus.h"
#include "tests/support/Waiting.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

// The start of the log entry that reports noise. The tests count it by this text, so a change of
// wording in the log must be made here as well: the zero counts would still pass without it.
const QString NoiseEntry = QStringLiteral("Line noise: ");

// Counts lines, not occurrences: a line that holds the text twice adds one. The match is
// case-sensitive.
int countContaining(const QStringList &lines, const QString &text)
{
    int count = 0;
    for (const QString &line : lines)
        count += line.contains(text) ? 1 : 0;
    return count;
}

} // namespace

class TestLineNoise : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sendOnATalkingLineClaimsNoAnswer_data();
    void sendOnATalkingLineClaimsNoAnswer();
    void statusOnATalkingLineFindsNoBoard_data();
    void statusOnATalkingLineFindsNoBoard();
    void realBoardsStillCount_data();
    void realBoardsStillCount();
    void lateAnswerIsNotCreditedToTheNextBoard();
    void lateAnswerIsCreditedToNoBoard_data();
    void lateAnswerIsCreditedToNoBoard();
    void boardsAfterAnAnsweringOneAreAskedOnce();

private:
    bool startBus(const QStringList &arguments);
    void addBoard(int address);
    int printedCount(const QString &text);

    SettingsStorage *settings = SettingsStorage::instance();
    std::unique_ptr<SimulatedBus> bus;
};

// Runs before every data row too, not just once per test. The singletons outlive a row, so boards,
// tries or log lines left by the last one would spoil the counts.
void TestLineNoise::init()
{
    settings->deviceModel->clear();
    settings->deviceModel->defaultCurrencyCount = 1;
    // One try gives each failing board a single "Try 0." line; realBoardsStillCount() raises it
    // for itself.
    settings->maxTries = 1;
    LogModel::instance()->clear();
}

// Runs even when a failed check left the test early, so no simulator stays behind for the next
// row.
void TestLineNoise::cleanup()
{
    bus.reset();
}

// Must come before addBoard(), which copies the port from the settings into the new record. On
// failure the port stays as it was.
bool TestLineNoise::startBus(const QStringList &arguments)
{
    bus = std::make_unique<SimulatedBus>();
    if (!bus->start(arguments))
        return false;
    settings->port = bus->path;
    return true;
}

void TestLineNoise::addBoard(int address)
{
    DeviceController controller(settings->deviceModel);
    controller.addDevice(true, address, QStringLiteral("Board_%1").arg(address), DeviceType::Static,
                         DeviceStatus::Day, settings->port);
}

void TestLineNoise::sendOnATalkingLineClaimsNoAnswer_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("answer mark over and over") << QStringLiteral("--stuck-line");
    QTest::newRow("random bytes") << QStringLiteral("--noisy-line");
}

void TestLineNoise::sendOnATalkingLineClaimsNoAnswer()
{
    QFETCH(QString, line);
    // Two real boards behind the noise: even they cannot be told apart from it.
    QVERIFY(startBus({line, QStringLiteral("1:static:4"), QStringLiteral("2:static:4")}));
    addBoard(1);
    addBoard(2);

    const SendOutcome outcome = LineOperations::instance()->sendRates();

    const QStringList log = logMessages();
    QVERIFY2(!outcome.ok, qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(countContaining(log, QStringLiteral(" Success.")), 0);
    // One entry for two boards: the noise is reported for the line, not once per board.
    QCOMPARE(countContaining(log, NoiseEntry), 1);
    for (const BoardOutcome &board : outcome.boards)
        QVERIFY(!board.answered);
}

void TestLineNoise::statusOnATalkingLineFindsNoBoard_data()
{
    sendOnATalkingLineClaimsNoAnswer_data();
}

void TestLineNoise::statusOnATalkingLineFindsNoBoard()
{
    QFETCH(QString, line);
    QVERIFY(startBus({line, QStringLiteral("1:static:4")}));
    // Address 1 has a simulated board behind the noise and address 5 has none; the expected result
    // is the same for both.
    addBoard(1);
    addBoard(5);
    LineOperations *operations = LineOperations::instance();

    // refreshStatus() is handed the sender and works on a line the caller has opened, while
    // sendRates() is called without that step.
    QVERIFY(operations->openLine());
    const QList<std::optional<StatusAnswer>> answers =
        refreshStatus(DataSender::instance(), settings->deviceModel);
    operations->closeLine();

    // The size comes first because at() on a missing element would abort the run instead of
    // failing the test.
    QCOMPARE(answers.size(), 2);
    QVERIFY(!answers.at(0).has_value());
    QVERIFY(!answers.at(1).has_value());
    QCOMPARE(countContaining(logMessages(), NoiseEntry), 1);
}

void TestLineNoise::realBoardsStillCount_data()
{
    QTest::addColumn<QString>("board");
    QTest::newRow("plain answer") << QStringLiteral("1:static:4");
    QTest::newRow("answer in two pieces") << QStringLiteral("1:static:4+split");
    QTest::newRow("bytes ahead of the answer") << QStringLiteral("1:static:4+noise");
    // 300 ms lies inside the 500 ms wait, so this answer still belongs to its own request.
    QTest::newRow("late within the wait") << QStringLiteral("1:static:4+late=300");
}

void TestLineNoise::realBoardsStillCount()
{
    QFETCH(QString, board);
    QVERIFY(startBus({board, QStringLiteral("2:static:4+split")}));
    addBoard(1);
    addBoard(2);
    // Replaces the single try from init(), which puts it back before the next row.
    settings->maxTries = 2;

    const SendOutcome outcome = LineOperations::instance()->sendRates();
    QVERIFY(LineOperations::instance()->openLine());
    const QList<std::optional<StatusAnswer>> answers =
        refreshStatus(DataSender::instance(), settings->deviceModel);
    LineOperations::instance()->closeLine();

    const QStringList log = logMessages();
    QVERIFY2(outcome.ok, qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(countContaining(log, NoiseEntry), 0);
    QCOMPARE(answers.size(), 2);
    QVERIFY(answers.at(0).has_value());
    QCOMPARE(answers.at(0)->length, 4);
    QVERIFY(answers.at(1).has_value());
}

void TestLineNoise::lateAnswerIsNotCreditedToTheNextBoard()
{
    // The first board answers 560 ms after its request, past the 500 ms
    // wait; the second never answers.
    QVERIFY(startBus({QStringLiteral("1:static:4+late=560"), QStringLiteral("2:static:4+silent")}));
    addBoard(1);
    addBoard(2);

    const SendOutcome outcome = LineOperations::instance()->sendRates();

    const QStringList log = logMessages();
    QCOMPARE(outcome.boards.size(), 2);
    QVERIFY2(!outcome.boards.at(1).answered, qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(countContaining(log, QStringLiteral("Board_2 2 Success.")), 0);
    QCOMPARE(countContaining(log, QStringLiteral("Board_2 2 Failed. Try 1.")), 1);
    QCOMPARE(countContaining(log, NoiseEntry), 0);
}

int TestLineNoise::printedCount(const QString &text)
{
    return countContaining(bus->printed(), text);
}

// The operations that ask boards one after another.
enum class Walk
{
    Send,
    Status,
    Scan
};

Q_DECLARE_METATYPE(Walk)

void TestLineNoise::lateAnswerIsCreditedToNoBoard_data()
{
    QTest::addColumn<Walk>("walk");
    QTest::addColumn<int>("lateMs");
    // The answer comes as the next board's wait ends: it may come just after
    // that wait, between two requests, where it is taken for the line
    // talking by itself (then no later answer counts either).
    QTest::addColumn<bool>("atTheEndOfAWait");

    const QList<std::pair<Walk, const char *>> walks{
        {Walk::Send, "send"}, {Walk::Status, "status"}, {Walk::Scan, "scan"}};
    for (const auto &[walk, name] : walks) {
        // Inside the second board's wait, its end, and inside the third's.
        QTest::addRow("%s, answer 620 ms late", name) << walk << 620 << false;
        QTest::addRow("%s, answer 1000 ms late", name) << walk << 1000 << true;
        QTest::addRow("%s, answer 1250 ms late", name) << walk << 1250 << false;
    }
}

void TestLineNoise::lateAnswerIsCreditedToNoBoard()
{
    QFETCH(Walk, walk);
    QFETCH(int, lateMs);
    QFETCH(bool, atTheEndOfAWait);
    // Board 1 answers only after its wait, boards 2 and 3 never; board 4 is
    // a board of another kind and size that answers at once.
    QVERIFY(startBus({QStringLiteral("1:static:4+late=%1").arg(lateMs),
                      QStringLiteral("2:static:4+silent"), QStringLiteral("3:static:4+silent"),
                      QStringLiteral("4:dynamic:16")}));
    for (int address = 1; address <= 4; ++address)
        addBoard(address);
    LineOperations *operations = LineOperations::instance();

    // Who was taken to have answered, and board 4's digits where known.
    QList<int> answered;
    int digitsOfBoard4 = -1;
    switch (walk) {
    case Walk::Send: {
        const SendOutcome outcome = operations->sendRates();
        for (const BoardOutcome &board : outcome.boards) {
            if (board.answered)
                answered << board.address;
        }
        break;
    }
    case Walk::Status: {
        QVERIFY(operations->openLine());
        const QList<std::optional<StatusAnswer>> answers =
            refreshStatus(DataSender::instance(), settings->deviceModel);
        operations->closeLine();
        QCOMPARE(answers.size(), 4);
        for (int row = 0; row < answers.size(); ++row) {
            if (answers.at(row))
                answered << row + 1;
        }
        if (answers.at(3))
            digitsOfBoard4 = answers.at(3)->length;
        break;
    }
    case Walk::Scan: {
        BusScan scan(DataSender::instance(), settings);
        QVERIFY(scan.open());
        // Addresses 0 to 5 show it; the rest of the bus is silent.
        scan.run([&scan](int address) {
            if (address == 5)
                scan.stop();
        });
        scan.close();
        for (const BusScan::Found &board : scan.found()) {
            answered << board.address;
            if (board.address == 4)
                digitsOfBoard4 = board.answer.length;
        }
        break;
    }
    }

    const QStringList log = logMessages();
    const bool noisy = countContaining(log, NoiseEntry) == 1;
    QVERIFY2(!noisy || atTheEndOfAWait, qPrintable(log.join(QLatin1Char('\n'))));
    // Board 1's answer came too late to be its own, and is nobody else's.
    QCOMPARE(answered, noisy ? QList<int>() : QList<int>{4});
    QCOMPARE(countContaining(log, QStringLiteral("Board_2 2 Success.")), 0);
    QCOMPARE(countContaining(log, QStringLiteral("Board_3 3 Success.")), 0);
    if (walk != Walk::Send && !noisy)
        QCOMPARE(digitsOfBoard4, 16);
    // Board 4, answering after silent boards, was asked a second time.
    const QString askedBoard4 = walk == Walk::Send ? QStringLiteral("board 4 (dynamic): shows")
                                                   : QStringLiteral("board 4 (dynamic): status asked");
    if (!noisy)
        WAIT_COMPARE(printedCount(askedBoard4), 2);
}

void TestLineNoise::boardsAfterAnAnsweringOneAreAskedOnce()
{
    // Nothing was silent before them, so no answer is in doubt and the rule
    // for late answers costs nothing.
    QVERIFY(startBus({QStringLiteral("1:static:4"), QStringLiteral("2:static:8"),
                      QStringLiteral("3:dynamic:16")}));
    for (int address = 1; address <= 3; ++address)
        addBoard(address);
    LineOperations *operations = LineOperations::instance();

    QVERIFY(operations->sendRates().ok);
    QVERIFY(operations->openLine());
    const QList<std::optional<StatusAnswer>> answers =
        refreshStatus(DataSender::instance(), settings->deviceModel);
    operations->closeLine();

    QCOMPARE(answers.size(), 3);
    for (const std::optional<StatusAnswer> &answer : answers)
        QVERIFY(answer.has_value());
    WAIT_COMPARE(countContaining(bus->printed(), QStringLiteral("status asked")), 3);
    QCOMPARE(countContaining(bus->printed(), QStringLiteral(": shows ")), 3);
}

QTEST_GUILESS_MAIN(TestLineNoise)
#include "tst_linenoise.moc"
