// A line that talks by itself, and boards that answer late: what the
// operations count as an answer there, and what they tell the operator.

#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "operations/BusTools.h"
#include "operations/LineOperations.h"
#include "protocol/DataSender.h"
#include "tests/support/LogMessages.h"
#include "tests/support/SimulatedBus.h"

#include <QElapsedTimer>
#include <QtTest>

namespace {

const QString NoiseEntry = QStringLiteral("Line noise: ");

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

private:
    bool startBus(const QStringList &arguments);
    void addBoard(int address);

    SettingsStorage *settings = SettingsStorage::instance();
    std::unique_ptr<SimulatedBus> bus;
};

void TestLineNoise::init()
{
    settings->deviceModel->clear();
    settings->deviceModel->defaultCurrencyCount = 1;
    settings->maxTries = 1;
    LogModel::instance()->clear();
}

void TestLineNoise::cleanup()
{
    bus.reset();
}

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
    addBoard(1);
    addBoard(5);
    LineOperations *operations = LineOperations::instance();

    QVERIFY(operations->openLine());
    const QList<std::optional<StatusAnswer>> answers =
        refreshStatus(DataSender::instance(), settings->deviceModel);
    operations->closeLine();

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
    QTest::newRow("late within the wait") << QStringLiteral("1:static:4+late=300");
}

void TestLineNoise::realBoardsStillCount()
{
    QFETCH(QString, board);
    QVERIFY(startBus({board, QStringLiteral("2:static:4+split")}));
    addBoard(1);
    addBoard(2);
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

QTEST_GUILESS_MAIN(TestLineNoise)
#include "tst_linenoise.moc"
