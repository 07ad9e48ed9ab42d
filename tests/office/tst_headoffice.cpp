/*
 * Runs the built rateboard-cli as a separate process against a broker and a temporary
 * configuration folder, and checks its publish and offices commands from outside. Before each test
 * init starts a broker for three branches and fills the emptied folder with main.ini, credentials
 * and rates.csv; the test then prepares its case, runs the program and compares exit code, output
 * and error text. What a branch would receive is read back from the broker as a retained message,
 * and what the head office remembers is read from published.ini. The version number ties these two
 * together.
 */
#include "cli/RateboardCli.h"
#include "data/ConfigLock.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/inotify.h>
#include <csignal>
#include <unistd.h>

namespace {

const QString Kyiv = QStringLiteral("kyiv");
const QString Lviv = QStringLiteral("lviv");
const QString Odesa = QStringLiteral("odesa");

// Truncating keeps the mode of a file that exists, so credentials rewritten with a wrong password
// keep the mode they had. The destructor closes and flushes the file before the caller goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// What a branch would report back, written as the branch's own user.
QByteArray statusMessage(int version, bool windowOk)
{
    // The first arg fills %1 with the version, the second %2 with a bare true or false, which JSON
    // takes as a boolean. So statusMessage(1, false) reports version 1 applied, with the board
    // Window at address 3 failed.
    return QStringLiteral(R"({"version": %1, "time": "2026-12-15T08:55:03+02:00", "boards": [)"
                          R"({"name": "Hall", "address": 1, "ok": true}, )"
                          R"({"name": "Window", "address": 3, "ok": %2}]})")
        .arg(version)
        .arg(windowOk ? QStringLiteral("true") : QStringLiteral("false"))
        .toUtf8();
}

} // namespace

// Qt Test runs the private slots in the order declared, takes the rows of a test from the slot of
// the same name ending in _data, and calls init and cleanup around every row. Each row therefore
// starts with a new broker and an emptied folder.
class TestHeadOffice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void publishToOneBranch();
    void versionFollowsTheNewestKnown_data();
    void versionFollowsTheNewestKnown();
    void publishToEveryListedBranch();
    void refusals_data();
    void refusals();
    void officesShowWhatEveryBranchApplied();
    void officesShowEveryBranchOfTheList();
    void officesShowNamesWithoutActingOnTheTerminal();
    void officesSayWhatABrokerCrashLost();
    void rateGuard_data();
    void rateGuard();
    void versionLimit_data();
    void versionLimit();
    void concurrentPublishesNeverShareAVersion();
    void publishWaitsForTheLockItMeets();

private:
    ProgramRun cli(const QStringList &arguments, const QByteArray &input = QByteArray());
    QString headPath(const QString &name) const { return QDir(head.path()).filePath(name); }

    std::unique_ptr<BrokerFixture> broker;
    QTemporaryDir head;
};

void TestHeadOffice::init()
{
    SKIP_WITHOUT_BROKER();
    broker = std::make_unique<BrokerFixture>(QStringList{Kyiv, Lviv, Odesa});
    QString error;
    QVERIFY2(broker->start(error), qPrintable(error));
    QVERIFY(head.isValid());
    // Hidden files go too. A published.ini left from the test before would raise the version that
    // the next one expects to be 1.
    for (const QString &name : QDir(head.path()).entryList(QDir::Files | QDir::Hidden))
        QVERIFY(QFile::remove(headPath(name)));
    // One refusal row makes published.ini a folder, which the removal of files passes over.
    for (const QString &name : QDir(head.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QVERIFY(QDir(headPath(name)).removeRecursively());

    QVERIFY(broker->writeCredentials(headPath(QStringLiteral("credentials")),
                                     QString::fromLatin1(BrokerFixture::HeadUser)));
    // [Office] has to stay the last group: officesShowEveryBranchOfTheList appends its branches=
    // line to the end of this file. The file holds currency names but no rates, so the guard
    // against large moves has nothing to compare until rateGuard stores some. The credentials are
    // named relative to the folder.
    writeFile(headPath(QStringLiteral("main.ini")),
              "[names]\n1\\name=USD\n2\\name=EUR\n3\\name=GBP\nsize=3\n\n"
              "[Office]\nbroker=" +
                  broker->url().toUtf8() + "\nca=" + broker->caFile().toUtf8() +
                  "\ncredentials=credentials\n");
    // One row uses a decimal point, the other a quoted decimal comma, and both have to arrive with
    // a comma. EUR is left out, so a publication of this file carries two rates.
    writeFile(headPath(QStringLiteral("rates.csv")),
              "currency,buy,sell\nUSD,39.5,40.75\nGBP,\"51,2\",\"52,9\"\n");
}

void TestHeadOffice::cleanup()
{
    broker.reset();
}

// Puts the test's folder in front of the arguments, so a case lists only what it is about. The
// result carries the exit code, so the program has ended and its files can be read when this
// returns.
ProgramRun TestHeadOffice::cli(const QStringList &arguments, const QByteArray &input)
{
    return runProgram(QStringLiteral(RATEBOARD_CLI_PATH),
                      QStringList{"--config", head.path()} + arguments, input);
}

void TestHeadOffice::publishToOneBranch()
{
    const ProgramRun first = cli({"publish", "--branch", "kyiv", "rates.csv"});
    QCOMPARE(first.err, QString());
    QCOMPARE(first.exitCode, int(ExitCode::Success));
    QCOMPARE(first.out, QStringLiteral("kyiv: version 1 published.\n"));

    // As the branch reads it: the documented format, rates as the rate field
    // stores them.
    const QJsonObject message =
        QJsonDocument::fromJson(broker->retained(BrokerFixture::branchUser(Kyiv),
                                                 QStringLiteral("rateboard/kyiv/rates")))
            .object();
    QCOMPARE(message.value(QStringLiteral("version")).toInteger(), 1);
    const QDateTime time =
        QDateTime::fromString(message.value(QStringLiteral("time")).toString(), Qt::ISODateWithMs);
    QVERIFY(time.isValid());
    // secsTo compares instants, so the offset written in the message does not matter; an hour
    // leaves room for a slow run.
    QVERIFY(qAbs(time.secsTo(QDateTime::currentDateTime())) < 3600);
    // 39.5 from the file becomes "39,5": only the separator changes, no zero is added, and the
    // order of the file is kept.
    QCOMPARE(message.value(QStringLiteral("rates")).toArray(),
             QJsonArray({QJsonObject{{"currency", "USD"}, {"buy", "39,5"}, {"sell", "40,75"}},
                         QJsonObject{{"currency", "GBP"}, {"buy", "51,2"}, {"sell", "52,9"}}}));

    // From standard input, the next version.
    const ProgramRun second = cli({"publish", "--branch", "kyiv", "-"}, QByteArray("EUR;44,90;45,60\n"));
    // Unlike rates.csv this input has semicolons, no heading line and unquoted decimal commas, and
    // 44,90 has to keep its last zero.
    QCOMPARE(second.exitCode, int(ExitCode::Success));
    QCOMPARE(second.out, QStringLiteral("kyiv: version 2 published.\n"));
    const QJsonObject next =
        QJsonDocument::fromJson(broker->retained(BrokerFixture::branchUser(Kyiv),
                                                 QStringLiteral("rateboard/kyiv/rates")))
            .object();
    QCOMPARE(next.value(QStringLiteral("version")).toInteger(), 2);
    QCOMPARE(next.value(QStringLiteral("rates")).toArray(),
             QJsonArray({QJsonObject{{"currency", "EUR"}, {"buy", "44,90"}, {"sell", "45,60"}}}));
    QSettings record(headPath(QStringLiteral("published.ini")), QSettings::IniFormat);
    QCOMPARE(record.value(QStringLiteral("published/kyiv")).toLongLong(), 2);
}

// The next version is one more than the larger of the broker's and the recorded one: 7 and 4 give
// 8, 3 and 12 give 13. A missing or unreadable side counts as nothing, so garbage beside a record
// of 2 gives 3. In the recorded column -1 means that no published.ini is written.
void TestHeadOffice::versionFollowsTheNewestKnown_data()
{
    QTest::addColumn<QByteArray>("onBroker");
    QTest::addColumn<int>("recorded");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("warning");

    const QByteArray seven = R"({"version": 7, "time": "2026-12-14T08:00:00Z", "rates": []})";
    const QByteArray three = R"({"version": 3, "time": "2026-12-14T08:00:00Z", "rates": []})";
    QTest::newRow("nothing known yet") << QByteArray() << -1 << 1 << "";
    QTest::newRow("published elsewhere, newer than this folder's record") << seven << 4 << 8 << "";
    QTest::newRow("broker restored from an old copy") << three << 12 << 13 << "";
    QTest::newRow("broker lost its retained rates") << QByteArray() << 5 << 6 << "";
    QTest::newRow("unreadable rates on the broker")
        << QByteArray("garbage") << 2 << 3 << "kyiv: the rates on the broker cannot be read";
}

void TestHeadOffice::versionFollowsTheNewestKnown()
{
    QFETCH(QByteArray, onBroker);
    QFETCH(int, recorded);
    QFETCH(int, version);
    QFETCH(QString, warning);

    // A row without content publishes nothing: in MQTT an empty retained message deletes what is
    // kept.
    if (!onBroker.isEmpty())
        QVERIFY(broker->publish(QString::fromLatin1(BrokerFixture::HeadUser),
                                QStringLiteral("rateboard/kyiv/rates"), onBroker));
    if (recorded >= 0)
        writeFile(headPath(QStringLiteral("published.ini")),
                  "[published]\nkyiv=" + QByteArray::number(recorded) + "\n");

    const ProgramRun run = cli({"publish", "--branch", "kyiv", "rates.csv"});
    QCOMPARE(run.exitCode, int(ExitCode::Success));
    QCOMPARE(run.out, QStringLiteral("kyiv: version %1 published.\n").arg(version));
    if (warning.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(warning), qPrintable(run.err));
    const QJsonObject message =
        QJsonDocument::fromJson(broker->retained(BrokerFixture::branchUser(Kyiv),
                                                 QStringLiteral("rateboard/kyiv/rates")))
            .object();
    QCOMPARE(message.value(QStringLiteral("version")).toInteger(), version);
}

void TestHeadOffice::publishToEveryListedBranch()
{
    // Blank lines and lines starting with # are skipped, so odesa is not served, and the output
    // below follows the order of the list rather than the alphabet.
    writeFile(headPath(QStringLiteral("branches.txt")), "# west\nlviv\n\nkyiv\n# odesa\n");
    // Each branch counts for itself: 41 on the broker makes lviv's next version 42, while kyiv
    // starts at 1.
    QVERIFY(broker->publish(QString::fromLatin1(BrokerFixture::HeadUser),
                            QStringLiteral("rateboard/lviv/rates"),
                            R"({"version": 41, "time": "2026-12-14T08:00:00Z", "rates": []})"));

    const ProgramRun run =
        cli({"publish", "--all", headPath(QStringLiteral("branches.txt")), "rates.csv"});
    QCOMPARE(run.err, QString());
    QCOMPARE(run.exitCode, int(ExitCode::Success));
    QCOMPARE(run.out, QStringLiteral("lviv: version 42 published.\n"
                                     "kyiv: version 1 published.\n"));
    for (const QString &branch : {Kyiv, Lviv}) {
        const QJsonObject message =
            QJsonDocument::fromJson(
                broker->retained(BrokerFixture::branchUser(branch),
                                 QStringLiteral("rateboard/%1/rates").arg(branch)))
                .object();
        QCOMPARE(message.value(QStringLiteral("rates")).toArray().size(), 2);
    }
    QCOMPARE(broker->retained(QString::fromLatin1(BrokerFixture::HeadUser),
                              QStringLiteral("rateboard/odesa/rates")),
             QByteArray());
}

void TestHeadOffice::refusals_data()
{
    // The change column names the preparation that refusals() makes, and is empty when the
    // arguments alone cause the refusal. The exit codes are written as numbers, so that
    // renumbering the enum shows up here: 3 for arguments, input or settings, 4 when the folder's
    // record or lock cannot be had, 5 when the broker cannot be used.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");

    const QStringList toKyiv = {"publish", "--branch", "kyiv", "rates.csv"};
    QTest::newRow("no branch named") << QStringList{"publish", "rates.csv"} << "" << 3
                                     << "publish needs --branch NAME or --all LIST";
    QTest::newRow("both --branch and --all")
        << QStringList{"publish", "--branch", "kyiv", "--all", "list.txt", "rates.csv"} << "" << 3
        << "either --branch or --all";
    QTest::newRow("--branch with another command")
        << QStringList{"offices", "--branch", "kyiv"} << "" << 3
        << "--branch and --all belong to publish";
    // In MQTT # is a wildcard, which a topic to publish to must not contain.
    QTest::newRow("wildcard as branch")
        << QStringList{"publish", "--branch", "#", "rates.csv"} << "" << 3 << "\"#\"";
    QTest::newRow("bad line in the branch list")
        << QStringList{"publish", "--all", "list.txt", "rates.csv"} << "list" << 3
        << "list.txt, line 2";
    QTest::newRow("missing branch list") << QStringList{"publish", "--all", "none.txt", "rates.csv"}
                                         << "" << 3 << "cannot read none.txt: ";
    QTest::newRow("branch list without a branch")
        << QStringList{"publish", "--all", "list.txt", "rates.csv"} << "empty list" << 3
        << "list.txt: the list names no branch; nothing was published";
    // Bounded like every input: 1024 characters a line, 1048576 bytes.
    QTest::newRow("endless branch list")
        << QStringList{"publish", "--all", "/dev/zero", "rates.csv"} << "" << 3
        << "/dev/zero, line 1: longer than 1024 characters or past 1048576 bytes, more than any "
           "branch list holds (the line begins \"" +
               QString(40, u'?') + "...\"); nothing was published";
    QTest::newRow("bad line in the rates")
        << toKyiv << "rates" << 3 << "rates.csv, line 2: no currency \"JPY\"";
    QTest::newRow("missing rate file") << QStringList{"publish", "--branch", "kyiv", "none.csv"}
                                       << "" << 3 << "cannot read none.csv";
    QTest::newRow("no broker configured") << toKyiv << "no broker" << 3 << "No broker is given";
    QTest::newRow("credentials readable by others")
        << toKyiv << "open credentials" << 3 << "credentials";
    QTest::newRow("wrong password") << toKyiv << "wrong password" << 5 << "broker";
    // With ca empty the program no longer checks the broker's certificate against the fixture's
    // own authority, and the connection has to fail.
    QTest::newRow("broker not trusted") << toKyiv << "system CAs" << 5 << "broker";
    QTest::newRow("broker down") << toKyiv << "broker down" << 5 << "broker";
    QTest::newRow("offices with the broker down")
        << QStringList{"offices"} << "broker down" << 5 << "broker";
    // Not written, as with every command that keeps the folder's files:
    // exit code 4, whatever the broker did.
    QTest::newRow("published.ini cannot be written")
        << toKyiv << "record is a folder" << 4
        << "the version to publish could not be recorded in published.ini (cannot replace ";
    // The wait is the documented 30 s.
    QTest::newRow("the lock held all along")
        << toKyiv << "lock held" << 4 << "; nothing was published";
}

// Nothing reaches the broker when a run is refused.
void TestHeadOffice::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, change);
    QFETCH(int, exitCode);
    QFETCH(QString, error);

    const QString main = headPath(QStringLiteral("main.ini"));
    // The QSettings object is destroyed when the lambda returns and writes main.ini then, so the
    // change is on disk before the program starts.
    const auto setOffice = [&](const QString &key, const QString &value) {
        QSettings settings(main, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Office/") + key, value);
    };
    if (change == QLatin1String("list"))
        writeFile(headPath(QStringLiteral("list.txt")), "kyiv\nlviv/rates\n");
    else if (change == QLatin1String("empty list"))
        writeFile(headPath(QStringLiteral("list.txt")), "# nothing yet\n");
    else if (change == QLatin1String("rates"))
        writeFile(headPath(QStringLiteral("rates.csv")), "USD,1,2\nJPY,3,4\n");
    else if (change == QLatin1String("no broker"))
        setOffice(QStringLiteral("broker"), QString());
    else if (change == QLatin1String("open credentials"))
        QVERIFY(QFile::setPermissions(headPath(QStringLiteral("credentials")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    else if (change == QLatin1String("wrong password"))
        writeFile(headPath(QStringLiteral("credentials")), "head:not-the-password\n");
    else if (change == QLatin1String("system CAs"))
        setOffice(QStringLiteral("ca"), QString());
    else if (change == QLatin1String("broker down"))
        broker->stop();
    else if (change == QLatin1String("record is a folder"))
        QVERIFY(QDir().mkpath(headPath(QStringLiteral("published.ini"))));
    // Declared outside the branch, because the lock has to be held until the program has given up;
    // in the other rows it is made but not taken.
    ConfigLock holder(head.path());
    if (change == QLatin1String("lock held"))
        QVERIFY(holder.tryLock(0));

    const ProgramRun run = cli(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.err.startsWith(QLatin1String("rateboard-cli: ")) && run.err.contains(error),
             qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // Neither the real password nor the wrong one from the row may appear in the message.
    QVERIFY(!run.err.contains(broker->password(QString::fromLatin1(BrokerFixture::HeadUser))));
    QVERIFY(!run.err.contains(QLatin1String("not-the-password")));

    // The row that stopped the broker needs it back to ask what it retains; in the other rows it
    // was not stopped, and start has to succeed there too.
    QString restartError;
    QVERIFY2(broker->start(restartError), qPrintable(restartError));
    QCOMPARE(broker->retained(QString::fromLatin1(BrokerFixture::HeadUser),
                              QStringLiteral("rateboard/kyiv/rates")),
             QByteArray());
    // isFile rather than exists, since one row leaves a folder of this name. For the rest it shows
    // that no version was recorded for a refused run.
    QVERIFY(!QFileInfo(headPath(QStringLiteral("published.ini"))).isFile());
}

// Three states of the chain follow one another: nothing on the broker, two branches behind, and
// all three up to date.
void TestHeadOffice::officesShowWhatEveryBranchApplied()
{
    // Knowing nothing is no news of a healthy chain.
    const ProgramRun empty = cli({"offices"});
    QCOMPARE(empty.exitCode, int(ExitCode::BoardFailed));
    QCOMPARE(empty.out, QStringLiteral("The broker holds nothing about any branch. Name the "
                                       "chain's branches in the group \"Office\" (branches=) "
                                       "to see those that never reported.\n"));

    // kyiv and lviv are published twice and odesa once, so the newest versions are 2, 2 and 1.
    writeFile(headPath(QStringLiteral("branches.txt")), "kyiv\nlviv\nodesa\n");
    QCOMPARE(cli({"publish", "--all", "branches.txt", "rates.csv"}).exitCode, 0);
    QCOMPARE(cli({"publish", "--branch", "kyiv", "rates.csv"}).exitCode, 0);
    QCOMPARE(cli({"publish", "--branch", "lviv", "rates.csv"}).exitCode, 0);
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/status"), statusMessage(2, true)));
    QVERIFY(broker->publish(BrokerFixture::branchUser(Lviv),
                            QStringLiteral("rateboard/lviv/status"), statusMessage(1, false)));
    // As a follower says it is there.
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/online"), "true"));

    const ProgramRun lagging = cli({"offices"});
    QCOMPARE(lagging.err, QString());
    // lviv applied 1 of 2 and has a failed board, and odesa has no status: the exit code says that
    // the chain is not up to date.
    QCOMPARE(lagging.exitCode, int(ExitCode::BoardFailed));
    QCOMPARE(lagging.out.split(u'\n', Qt::SkipEmptyParts),
             QStringList({"branch  online  published  applied  applied at                 failed boards",
                          "kyiv    yes     2          2        2026-12-15T08:55:03+02:00  -",
                          "lviv    -       2          1        2026-12-15T08:55:03+02:00  Window (3)",
                          "odesa   -       1          -        -                          -"}));

    QVERIFY(broker->publish(BrokerFixture::branchUser(Lviv),
                            QStringLiteral("rateboard/lviv/status"), statusMessage(2, true)));
    QVERIFY(broker->publish(BrokerFixture::branchUser(Odesa),
                            QStringLiteral("rateboard/odesa/status"), statusMessage(1, true)));
    const ProgramRun current = cli({"offices"});
    // Only kyiv is online, yet the run succeeds: a branch without that sign does not count as a
    // failure.
    QCOMPARE(current.exitCode, int(ExitCode::Success));
    QVERIFY2(current.out.contains(QLatin1String("odesa   -       1          1        ")),
             qPrintable(current.out));
}

void TestHeadOffice::officesShowEveryBranchOfTheList()
{
    // Appended text falls into the last group of main.ini, which init makes [Office].
    QFile ini(headPath(QStringLiteral("main.ini")));
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("branches=branches.txt\n");
    ini.close();
    writeFile(headPath(QStringLiteral("branches.txt")), "kyiv\nlviv\n");

    const ProgramRun silent = cli({"offices"});
    QCOMPARE(silent.err, QString());
    // Listed branches appear even with nothing on the broker, and their silence counts as a
    // failure.
    QCOMPARE(silent.exitCode, int(ExitCode::BoardFailed));
    QCOMPARE(silent.out.split(u'\n', Qt::SkipEmptyParts),
             QStringList({"branch  online  published  applied  applied at  failed boards",
                          "kyiv    no word yet", "lviv    no word yet"}));

    QCOMPARE(cli({"publish", "--all", "branches.txt", "rates.csv"}).exitCode, 0);
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/status"), statusMessage(1, true)));
    // A branch the list does not name is named, and does not count.
    QVERIFY(broker->publish(BrokerFixture::branchUser(Odesa),
                            QStringLiteral("rateboard/odesa/status"), statusMessage(7, false)));
    const ProgramRun halfway = cli({"offices"});
    QCOMPARE(halfway.exitCode, int(ExitCode::BoardFailed));
    QCOMPARE(
        halfway.out.split(u'\n', Qt::SkipEmptyParts),
        QStringList({"branch  online  published  applied  applied at                 failed boards",
                     "kyiv    -       1          1        2026-12-15T08:55:03+02:00  -",
                     "lviv    -       1          -        -                          -",
                     "On the broker but not in the branch list: odesa."}));

    QVERIFY(broker->publish(BrokerFixture::branchUser(Lviv),
                            QStringLiteral("rateboard/lviv/status"), statusMessage(1, true)));
    const ProgramRun current = cli({"offices"});
    // Success although odesa reports a failed board, as it is not in the list. The four lines are
    // the heading, two branches and the note about odesa.
    QCOMPARE(current.exitCode, int(ExitCode::Success));
    QCOMPARE(current.out.split(u'\n', Qt::SkipEmptyParts).size(), 4);

    // A list that cannot be used is said, not taken for no list.
    writeFile(headPath(QStringLiteral("branches.txt")), "kyiv\nkyiv\n");
    const ProgramRun twice = cli({"offices"});
    QCOMPARE(twice.exitCode, int(ExitCode::BadUsage));
    QCOMPARE(twice.out, QString());
    QVERIFY2(twice.err.contains(QLatin1String("listed twice")), qPrintable(twice.err));
}

// A branch's user writes its own status; what it puts into board names must
// not clear the head office's terminal or forge a row of its table.
void TestHeadOffice::officesShowNamesWithoutActingOnTheTerminal()
{
    QCOMPARE(cli({"publish", "--branch", "kyiv", "rates.csv"}).exitCode, 0);
    QCOMPARE(cli({"publish", "--branch", "lviv", "rates.csv"}).exitCode, 0);
    // The raw string keeps the escapes as text, so it is the JSON reader that turns them into
    // ESC[2J, which clears a terminal, and a line break before a made-up row for odesa.
    QVERIFY(
        broker->publish(BrokerFixture::branchUser(Kyiv), QStringLiteral("rateboard/kyiv/status"),
                        R"({"version": 1, "time": "2026-12-15T08:55:03+02:00", "boards": [)"
                        R"({"name": "Hall\u001b[2J\r\nodesa   yes     99         99       fake", )"
                        R"("address": 1, "ok": true}]})"));
    QVERIFY(broker->publish(BrokerFixture::branchUser(Lviv),
                            QStringLiteral("rateboard/lviv/status"),
                            R"({"version": 1, "time": "2026-12-15T08:55:03+02:00", "boards": [)"
                            R"({"name": "Door\u202eroW", "address": 4, "ok": false}]})"));
    const ProgramRun shown = cli({"offices"});
    QCOMPARE(shown.exitCode, int(ExitCode::BoardFailed));
    // Control characters make the whole status unreadable, so kyiv shows no applied version. The
    // right-to-left override U+202E in lviv's board name is printed as its escape instead, and the
    // rest of that status still counts: version 1, address 4.
    QCOMPARE(shown.out.split(u'\n', Qt::SkipEmptyParts),
             QStringList({"branch  online  published  applied     applied at                 "
                          "failed boards",
                          "kyiv    -       1          unreadable  -                          -",
                          "lviv    -       1          1           2026-12-15T08:55:03+02:00  "
                          "Door\\u202EroW (4)"}));
}

// A broker killed outright comes back with what it saved last: a
// publication it acknowledged may be gone, and the branch then looks current
// with the version before.
void TestHeadOffice::officesSayWhatABrokerCrashLost()
{
    QCOMPARE(cli({"publish", "--branch", "kyiv", "rates.csv"}).exitCode, 0);
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/status"), statusMessage(1, true)));
    // A clean stop saves version 1 and its status.
    QString error;
    QVERIFY2(broker->restart(error), qPrintable(error));
    const ProgramRun second = cli({"publish", "--branch", "kyiv", "rates.csv"});
    QCOMPARE(second.out, QStringLiteral("kyiv: version 2 published.\n"));
    // SIGKILL cannot be caught, so the broker has no chance to save version 2.
    QCOMPARE(::kill(pid_t(broker->processId()), SIGKILL), 0);
    QVERIFY2(broker->restart(error), qPrintable(error));

    // Broker and branch agree on 1, and only published.ini still has 2. That difference is what
    // gives the note and the failing exit code.
    const ProgramRun after = cli({"offices"});
    QCOMPARE(after.exitCode, int(ExitCode::BoardFailed));
    QCOMPARE(
        after.out.split(u'\n', Qt::SkipEmptyParts),
        QStringList({"branch  online  published  applied  applied at                 failed boards",
                     "kyiv    -       1          1        2026-12-15T08:55:03+02:00  -",
                     "kyiv: version 2 was published from here, the broker holds 1: it never "
                     "arrived or the broker lost it; publish again."}));
    // The count goes on from the record, not from what the broker kept.
    QCOMPARE(cli({"publish", "--branch", "kyiv", "rates.csv"}).out,
             QStringLiteral("kyiv: version 3 published.\n"));
}

// The head office's own currency list holds the rates it works with.
void TestHeadOffice::rateGuard_data()
{
    // The stored rates are those rateGuard() writes, and a move of more than 10 % against them is
    // refused. 45,60 to 4 is a fall of about 91 %, 41,25 to 412,5 a rise of 900 %. The message
    // counts input lines from 1, and this input has no heading line.
    QTest::addColumn<QByteArray>("rates");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QString>("error");

    QTest::newRow("truncated sell rate")
        << QByteArray("USD,41.25,41.80\nEUR,44.90,4") << false
        << "standard input, line 2: the sell rate of EUR moves from 45,60 to 4, more than 10 %";
    QTest::newRow("slipped digit") << QByteArray("USD,412.5,41.80\n") << false
                                   << "line 1: the buy rate of USD moves from 41,25 to 412,5";
    QTest::newRow("--force publishes it")
        << QByteArray("USD,41.25,41.80\nEUR,44.90,4") << true << "";
    QTest::newRow("a currency without a stored rate passes")
        << QByteArray("GBP,1,2\n") << false << "";
}

void TestHeadOffice::rateGuard()
{
    QFETCH(QByteArray, rates);
    QFETCH(bool, force);
    QFETCH(QString, error);

    {
        QSettings main(headPath(QStringLiteral("main.ini")), QSettings::IniFormat);
        // Buy and sell for each name in main.ini, in that order: USD, EUR, then GBP without rates.
        // The index is counted from 0 here and from 1 in the file.
        const QStringList values = {"41,25", "41,80", "44,90", "45,60", "", ""};
        main.beginWriteArray(QStringLiteral("values"));
        for (int i = 0; i < values.size(); ++i) {
            main.setArrayIndex(i);
            main.setValue(QStringLiteral("value"), values.at(i));
        }
        main.endArray();
    }
    QStringList arguments{"publish", "--branch", "kyiv", "-"};
    if (force)
        arguments.insert(1, QStringLiteral("--force"));
    const ProgramRun run = cli(arguments, rates);
    const QByteArray onBroker =
        broker->retained(BrokerFixture::branchUser(Kyiv), QStringLiteral("rateboard/kyiv/rates"));
    if (error.isEmpty()) {
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, int(ExitCode::Success));
        QCOMPARE(run.out, QStringLiteral("kyiv: version 1 published.\n"));
        QCOMPARE(QJsonDocument::fromJson(onBroker).object().value("version").toInteger(), 1);
        return;
    }
    QCOMPARE(run.exitCode, int(ExitCode::BadUsage));
    QVERIFY2(run.err.contains(error) && run.err.contains(QLatin1String("nothing was published")) &&
                 run.err.contains(QLatin1String("--force")),
             qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(onBroker, QByteArray());
    // The guard works before a version is recorded, so a refused run uses up no number.
    QVERIFY(!QFile::exists(headPath(QStringLiteral("published.ini"))));
}

void TestHeadOffice::versionLimit_data()
{
    // Up to this limit a double holds each whole number exactly, and many JSON readers keep
    // numbers as doubles. A record of 9007199254740990 gives 9007199254740991, which is still
    // sent. From 9007199254740991 the next would be 2^53 and is refused, whether the number comes
    // from the record or from the broker. An empty published column stands for a refusal.
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QByteArray>("onBroker");
    QTest::addColumn<QString>("published");

    // The largest version a branch takes is 2^53 - 1.
    QTest::newRow("the largest version itself is published")
        << "kyiv" << QByteArray("kyiv=9007199254740990") << QByteArray()
        << "kyiv: version 9007199254740991 published.\n";
    QTest::newRow("recorded at the top")
        << "kyiv" << QByteArray("kyiv=9007199254740991") << QByteArray() << "";
    QTest::newRow("on the broker at the top")
        << "kyiv" << QByteArray()
        << QByteArray(R"({"version": 9007199254740991, "time": "2026-12-14T08:00:00Z", )"
                      R"("rates": []})")
        << "";
    // kyiv comes first and could be served, but lviv has no version left, so neither gets one.
    QTest::newRow("one branch of the list at the top")
        << "kyiv\nlviv\n"
        << QByteArray("lviv=9007199254740991") << QByteArray() << "";
}

// A branch ignores every version past the largest it takes: such a
// publication is refused, never reported as done, and refused before any
// branch of the list is served.
void TestHeadOffice::versionLimit()
{
    QFETCH(QString, list);
    QFETCH(QByteArray, record);
    QFETCH(QByteArray, onBroker);
    QFETCH(QString, published);

    writeFile(headPath(QStringLiteral("branches.txt")), list.toUtf8());
    if (!record.isEmpty())
        writeFile(headPath(QStringLiteral("published.ini")), "[published]\n" + record + "\n");
    if (!onBroker.isEmpty())
        QVERIFY(broker->publish(QString::fromLatin1(BrokerFixture::HeadUser),
                                QStringLiteral("rateboard/kyiv/rates"), onBroker));
    // Taken after the preparation and before the run. A missing file reads as empty, so the
    // comparison at the end also notices content in a record that the refused run created.
    const QByteArray recordBefore = [&] {
        QFile file(headPath(QStringLiteral("published.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    const ProgramRun run =
        cli({"publish", "--all", headPath(QStringLiteral("branches.txt")), "rates.csv"});
    if (!published.isEmpty()) {
        QCOMPARE(run.err, QString());
        QCOMPARE(run.exitCode, int(ExitCode::Success));
        QCOMPARE(run.out, published);
        return;
    }
    QCOMPARE(run.exitCode, int(ExitCode::BadUsage));
    QCOMPARE(run.out, QString());
    // Both branches are asked even when the list names only kyiv. What the row itself put on the
    // broker may still be there; anything else would come from the refused run.
    for (const QString &branch : {Kyiv, Lviv}) {
        const QByteArray retained = broker->retained(
            BrokerFixture::branchUser(branch), QStringLiteral("rateboard/%1/rates").arg(branch));
        QVERIFY2(retained.isEmpty() || retained == onBroker, qPrintable(branch));
    }
    QVERIFY2(run.err.contains(QLatin1String("version 9007199254740991 is the largest a branch "
                                            "takes")) &&
                 run.err.contains(QLatin1String("nothing was published")) &&
                 run.err.contains(QLatin1String("appliedVersion=0")),
             qPrintable(run.err));
    QFile file(headPath(QStringLiteral("published.ini")));
    QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), recordBefore);
}

// Two head-office scripts at once on one folder: each takes its own version.
void TestHeadOffice::concurrentPublishesNeverShareAVersion()
{
    // Two runs in each of four rounds have to yield the versions 1 to 8, without a gap or a
    // repeat.
    constexpr int Rounds = 4;
    QList<qint64> versions;
    for (int round = 0; round < Rounds; ++round) {
        QProcess first;
        QProcess second;
        // Both are started before either is waited for, so that they can overlap.
        for (QProcess *process : {&first, &second}) {
            process->start(QStringLiteral(RATEBOARD_CLI_PATH),
                           {"--config", head.path(), "publish", "--branch", "kyiv", "rates.csv"});
        }
        for (QProcess *process : {&first, &second}) {
            // 90 s leaves room for the 30 s that a run may wait for the lock.
            QVERIFY(process->waitForFinished(90000));
            const QString err = QString::fromUtf8(process->readAllStandardError());
            QCOMPARE(err, QString());
            QCOMPARE(process->exitCode(), int(ExitCode::Success));
            const QString out = QString::fromUtf8(process->readAllStandardOutput());
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("^kyiv: version (\\d+) published\\.\n$"))
                    .match(out);
            QVERIFY2(match.hasMatch(), qPrintable(out));
            versions.append(match.captured(1).toLongLong());
        }
    }
    std::sort(versions.begin(), versions.end());
    QList<qint64> expected;
    for (qint64 version = 1; version <= 2 * Rounds; ++version)
        expected.append(version);
    QCOMPARE(versions, expected);
    const QJsonObject last =
        QJsonDocument::fromJson(broker->retained(BrokerFixture::branchUser(Kyiv),
                                                 QStringLiteral("rateboard/kyiv/rates")))
            .object();
    // The highest version also has to be the one retained: a lower one sent later would have
    // replaced it, so choosing the number and sending it must stay together under the lock.
    QCOMPARE(last.value(QStringLiteral("version")).toInteger(), 2 * Rounds);
}

// A publish that meets another holder of the folder's lock waits for it
// rather than giving up at its first try. The holder lets go as soon as the
// publish has met it: every try that is refused reads the lock file to see
// whether its holder still runs, which a watch on the file sees.
void TestHeadOffice::publishWaitsForTheLockItMeets()
{
    // Held through a pointer so that the lock can be let go in the middle of the test. It has to
    // be taken before the watch is set, since the lock file must exist for that and its own
    // opening must not count.
    auto holder = std::make_unique<ConfigLock>(head.path());
    QVERIFY(holder->tryLock(0));
    // Nonblocking, so that the read in lockRead returns at once when there is no event and
    // waitUntil can ask again.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto lockRead = [watch] {
        char events[4096];
        return ::read(watch, events, sizeof(events)) > 0;
    };
    // The watch stands before the publish starts, or its first look at the lock could be missed.
    // The result is kept and checked further down, so that the lock is released and the watch
    // closed in either case.
    const bool watching =
        ::inotify_add_watch(watch, QFile::encodeName(headPath(ConfigLock::fileName())).constData(),
                            IN_OPEN) >= 0;

    QProcess publish;
    publish.start(QStringLiteral(RATEBOARD_CLI_PATH),
                  {"--config", head.path(), "publish", "--branch", "kyiv", "rates.csv"});
    const bool met = watching && waitUntil(lockRead);
    // Letting go only now shows that the publish met a held lock and went on trying; it could not
    // have succeeded before.
    holder.reset();
    ::close(watch);
    QVERIFY(watching);
    QVERIFY2(met, "the publish never looked at the lock");

    // The events the wait let run may have seen the end already.
    QVERIFY(waitUntil([&publish] { return publish.state() == QProcess::NotRunning; }));
    QCOMPARE(QString::fromUtf8(publish.readAllStandardError()), QString());
    QCOMPARE(publish.exitCode(), int(ExitCode::Success));
    QCOMPARE(QString::fromUtf8(publish.readAllStandardOutput()),
             QStringLiteral("kyiv: version 1 published.\n"));
}

QTEST_GUILESS_MAIN(TestHeadOffice)
#include "tst_headoffice.moc"
