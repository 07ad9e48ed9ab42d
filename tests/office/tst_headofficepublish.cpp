/*
 * Publishes rates for two branches through HeadOffice and compares the result with what a broker
 * started by the fixture then holds. init() gives each test its own broker and temporary folder,
 * writes main.ini there and makes the folder current, since HeadOffice is given no path. The
 * publishing tests hand the folder's lock to the office with useHeldLock() before they call
 * publish(). The outcome is read from the office's answers and messages, from its record file and
 * from the messages retained on the broker.
 */
#include "data/ConfigLock.h"
#include "office/BranchWatch.h"
#include "office/HeadOffice.h"
#include "office/MqttClient.h"
#include "tests/support/BrokerFixture.h"
#include "tests/support/Waiting.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString Kyiv = QStringLiteral("kyiv");
const QString Lviv = QStringLiteral("lviv");
constexpr int WaitMs = LoadedMachineWaitMs;

const QList<OfficeRate> Rates = {
    {QStringLiteral("USD"), QStringLiteral("39,5"), QStringLiteral("40,75")},
    {QStringLiteral("GBP"), QStringLiteral("51,2"), QStringLiteral("52,9")}};

// Replaces the whole file, so lines of an earlier main.ini or record do not survive. A failed
// check returns from this helper only: the calling test is marked as failed but runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

// The head office's publishing as the window calls it: in the program's own
// process, with the folder's lock already held by the caller.
class TestHeadOfficePublish : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void publishesUnderTheCallersLock();
    void refusesWhenTheLockIsNotHeld();
    void noVersionsAfterARefusal();
    void theWatchSeesWhatWasPublished();
    void endpointOfTheFolder();

private:
    OfficeResult publish(HeadOffice &office, const QStringList &branches);
    QJsonObject retainedRates(const QString &branch) const;

    std::unique_ptr<BrokerFixture> broker;
    std::unique_ptr<QTemporaryDir> head;
    QString startFolder;
    // Filled by the callbacks the tests give their HeadOffice. One test object serves all the
    // tests, so init() has to empty both lists.
    QStringList said;
    QStringList complaints;
};

void TestHeadOfficePublish::initTestCase()
{
    SKIP_WITHOUT_BROKER();
    startFolder = QDir::currentPath();
}

void TestHeadOfficePublish::init()
{
    // A new broker holds no retained rates and a new folder no record, which is why the tests can
    // expect the first published version to be 1.
    broker = std::make_unique<BrokerFixture>(QStringList{Kyiv, Lviv});
    QString error;
    QVERIFY2(broker->start(error), qPrintable(error));
    head = std::make_unique<QTemporaryDir>();
    QVERIFY(head->isValid());
    QVERIFY(broker->writeCredentials(head->filePath(QStringLiteral("credentials")),
                                     QString::fromLatin1(BrokerFixture::HeadUser)));
    writeFile(head->filePath(QStringLiteral("main.ini")),
              "[Office]\nbroker=" + broker->url().toUtf8() + "\nca=" + broker->caFile().toUtf8() +
                  "\ncredentials=credentials\n");
    // The head office works on its current folder, as the window does on
    // the one it was opened on.
    QVERIFY(QDir::setCurrent(head->path()));
    said.clear();
    complaints.clear();
}

void TestHeadOfficePublish::cleanup()
{
    // Leave the folder before its removal: some systems do not delete a directory that is a
    // process's current one.
    QDir::setCurrent(startFolder);
    head.reset();
    broker.reset();
}

OfficeResult TestHeadOfficePublish::publish(HeadOffice &office, const QStringList &branches)
{
    return office.publish(branches, Rates);
}

// Reads as the branch's own user, so its right to the topic is tested along with the content.
// Where nothing is retained or the text is not JSON, the object is empty and its version reads as
// 0, which no test expects.
QJsonObject TestHeadOfficePublish::retainedRates(const QString &branch) const
{
    return QJsonDocument::fromJson(
               broker->retained(BrokerFixture::branchUser(branch),
                                QStringLiteral("rateboard/%1/rates").arg(branch)))
        .object();
}

void TestHeadOfficePublish::publishesUnderTheCallersLock()
{
    // Declared before the office, so it is destroyed after it and is there for as long as the
    // office may use it.
    ConfigLock lock(head->path());
    QVERIFY(lock.tryLock(0));
    HeadOffice office([this](const QString &line) { said << line; },
                      [this](const QString &text) { complaints << text; });
    office.useHeldLock(lock);

    QCOMPARE(publish(office, {Kyiv, Lviv}), OfficeResult::Done);
    QCOMPARE(complaints, QStringList());
    QCOMPARE(said, QStringList({"kyiv: version 1 published.", "lviv: version 1 published."}));
    const QMap<QString, qint64> first{{Kyiv, 1}, {Lviv, 1}};
    QCOMPARE(office.publishedVersions(), first);

    // The record of versions counts on, as for rateboard-cli publish.
    QSettings record(head->filePath(QString::fromLatin1(HeadOffice::RecordFile)),
                     QSettings::IniFormat);
    QCOMPARE(record.value(QStringLiteral("published/kyiv")).toLongLong(), 1);
    QCOMPARE(publish(office, {Kyiv}), OfficeResult::Done);
    // Only the branches of the latest call are in the map: lviv was published in the first call
    // and is gone from it, while kyiv goes from 1 to 2.
    const QMap<QString, qint64> second{{Kyiv, 2}};
    QCOMPARE(office.publishedVersions(), second);
    QCOMPARE(complaints, QStringList());

    const QJsonObject kyiv = retainedRates(Kyiv);
    QCOMPARE(kyiv.value(QStringLiteral("version")).toInteger(), 2);
    const QJsonArray rates = kyiv.value(QStringLiteral("rates")).toArray();
    QCOMPARE(rates.size(), 2);
    QCOMPARE(rates.at(1).toObject().value(QStringLiteral("currency")).toString(),
             QStringLiteral("GBP"));
    QCOMPARE(rates.at(1).toObject().value(QStringLiteral("sell")).toString(),
             QStringLiteral("52,9"));
    QCOMPARE(retainedRates(Lviv).value(QStringLiteral("version")).toInteger(), 1);
    // The caller's lock is still the caller's.
    QVERIFY(lock.isLocked());
}

// A caller that says it holds the lock but does not would let two programs
// count versions on at once.
void TestHeadOfficePublish::refusesWhenTheLockIsNotHeld()
{
    // The lock object exists but tryLock() is not called on it, so the office is given a lock that
    // is not held.
    ConfigLock lock(head->path());
    HeadOffice office([this](const QString &line) { said << line; },
                      [this](const QString &text) { complaints << text; });
    office.useHeldLock(lock);

    QCOMPARE(publish(office, {Kyiv}), OfficeResult::NotRecorded);
    QCOMPARE(said, QStringList());
    QCOMPARE(complaints.size(), 1);
    QVERIFY2(complaints.first().contains(QStringLiteral("nothing was published")),
             qPrintable(complaints.first()));
    QVERIFY(office.publishedVersions().isEmpty());
    // The refusal has to come before any effect: no record file is created and no message is
    // retained.
    QVERIFY(!QFile::exists(head->filePath(QString::fromLatin1(HeadOffice::RecordFile))));
    QCOMPARE(
        broker->retained(BrokerFixture::branchUser(Kyiv), QStringLiteral("rateboard/kyiv/rates")),
        QByteArray());
}

void TestHeadOfficePublish::noVersionsAfterARefusal()
{
    ConfigLock lock(head->path());
    QVERIFY(lock.tryLock(0));
    HeadOffice office([this](const QString &line) { said << line; },
                      [this](const QString &text) { complaints << text; });
    office.useHeldLock(lock);
    QCOMPARE(publish(office, {Kyiv}), OfficeResult::Done);
    QCOMPARE(office.publishedVersions().value(Kyiv), 1);

    // lviv is at the largest version a branch takes (2^53 - 1).
    writeFile(head->filePath(QString::fromLatin1(HeadOffice::RecordFile)),
              "[published]\nkyiv=1\nlviv=9007199254740991\n");
    QCOMPARE(publish(office, {Kyiv, Lviv}), OfficeResult::BadSettings);
    // The map still held kyiv's 1 from the successful call. A refused call has to empty it, or the
    // caller would take that version for a result of this call.
    QVERIFY(office.publishedVersions().isEmpty());
    QCOMPARE(retainedRates(Kyiv).value(QStringLiteral("version")).toInteger(), 1);
}

// The window's cycle: the versions publish() hands back are the ones the
// watch then sees on the broker, and the follower's status closes it.
void TestHeadOfficePublish::theWatchSeesWhatWasPublished()
{
    MqttEndpoint endpoint;
    QStringList problems;
    QVERIFY2(HeadOffice::readEndpoint(endpoint, problems), qPrintable(problems.join(u'\n')));
    BranchWatch watch(endpoint, {Kyiv, Lviv});
    QString problem;
    QVERIFY2(watch.start(problem), qPrintable(problem));
    // The watch is connected before anything is published, so it starts from an empty broker and
    // the versions reach it as they are published.
    QTRY_VERIFY_WITH_TIMEOUT(watch.isConnected(), WaitMs);

    ConfigLock lock(head->path());
    QVERIFY(lock.tryLock(0));
    HeadOffice office([this](const QString &line) { said << line; },
                      [this](const QString &text) { complaints << text; });
    office.useHeldLock(lock);
    QCOMPARE(publish(office, {Kyiv, Lviv}), OfficeResult::Done);
    const QMap<QString, qint64> versions = office.publishedVersions();
    QCOMPARE(versions.size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(watch.report(Kyiv).publishedVersion, versions.value(Kyiv), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(watch.report(Lviv).publishedVersion, versions.value(Lviv), WaitMs);
    QVERIFY(!watch.report(Kyiv).upToDate());

    // Stands in for the follower at kyiv: with version 1 published, the text reports version 1 and
    // one board that is ok. lviv sends no such status and so has to stay not up to date.
    const QByteArray status =
        QStringLiteral(R"({"version": %1, "time": "2026-12-15T08:55:03+02:00", "boards": [)"
                       R"({"name": "Hall", "address": 1, "ok": true}]})")
            .arg(versions.value(Kyiv))
            .toUtf8();
    QVERIFY(broker->publish(BrokerFixture::branchUser(Kyiv),
                            QStringLiteral("rateboard/kyiv/status"), status));
    QTRY_VERIFY_WITH_TIMEOUT(watch.report(Kyiv).upToDate(), WaitMs);
    QVERIFY(!watch.report(Lviv).upToDate());
}

void TestHeadOfficePublish::endpointOfTheFolder()
{
    MqttEndpoint endpoint;
    QStringList problems;
    QVERIFY2(HeadOffice::readEndpoint(endpoint, problems), qPrintable(problems.join(u'\n')));
    QCOMPARE(problems, QStringList());
    QCOMPARE(endpoint.port, broker->port());
    QCOMPARE(endpoint.credentials.user, QString::fromLatin1(BrokerFixture::HeadUser));

    writeFile(head->filePath(QStringLiteral("main.ini")),
              "[Office]\nbroker=mqtt://" + broker->address().toUtf8() + "\n");
    QVERIFY(!HeadOffice::readEndpoint(endpoint, problems));
    QVERIFY(!problems.isEmpty());
    for (const QString &text : std::as_const(problems))
        QVERIFY2(text.startsWith(QStringLiteral("main.ini, group \"Office\": ")), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestHeadOfficePublish)
#include "tst_headofficepublish.moc"
