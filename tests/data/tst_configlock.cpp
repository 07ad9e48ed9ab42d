#include "data/ConfigLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <memory>
#include <thread>

namespace {

void writeLock(const QString &path, const QByteArray &contents, const QDateTime &changed)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(contents), contents.size());
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(changed, QFileDevice::FileModificationTime));
}

QByteArray ownerLines(qint64 pid, const QString &program)
{
    return QByteArray::number(pid) + '\n' + program.toUtf8() + '\n' +
           QSysInfo::machineHostName().toUtf8() + '\n';
}

// The id of a process that ran and has ended.
qint64 endedProcessId()
{
    QProcess process;
    process.start(QStringLiteral("sleep"), {QStringLiteral("0")});
    if (!process.waitForStarted(10000))
        return 0;
    const qint64 pid = process.processId();
    return process.waitForFinished(10000) ? pid : 0;
}

} // namespace

class TestConfigLock : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void ownerlessLockIsTakenOver_data();
    void ownerlessLockIsTakenOver();
    void interruptedTakeOverDoesNotBlock();
    void liveHolderIsNamedAndKept();
    void emptyLockOfALiveProgramIsKept();
    void freedLockIsTakenWithinTheWait();
    void lockOfANumberNowAnotherProgramsIsTakenOverAndSaid();
    void lockFileIsReadableByItsOwnerOnly();

private:
    std::unique_ptr<QTemporaryDir> folder;
    QString lockPath;
};

void TestConfigLock::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    lockPath = QDir(folder->path()).filePath(QStringLiteral("rateboard.lock"));
}

void TestConfigLock::ownerlessLockIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<int>("ageMs");
    QTest::addColumn<QString>("note");

    const QString empty = QStringLiteral("an empty lock file");
    // The grace is 2 s: a file older than that is taken at once, a younger
    // one once its grace is over.
    QTest::newRow("empty, a minute old") << QByteArray() << 60000 << empty;
    QTest::newRow("empty, just made") << QByteArray() << 0 << empty;
    QTest::newRow("garbage") << QByteArray("\x01\x02 not a lock\n") << 60000 << empty;
    // No process has the id 0: kill(0, 0) asks after the caller's own
    // process group, which always runs, so such a lock would stay for good.
    QTest::newRow("process 0") << ownerLines(0, QStringLiteral("rateboard-cli")) << 60000 << empty;
    QTest::newRow("a negative process id")
        << ownerLines(-1, QStringLiteral("rateboard-cli")) << 60000 << empty;
    const qint64 ended = endedProcessId();
    QTest::newRow("a process that ended")
        << ownerLines(ended, QStringLiteral("rateboard-cli")) << 0
        << QStringLiteral("the lock of rateboard-cli (process %1), which no longer runs")
               .arg(ended);
}

void TestConfigLock::ownerlessLockIsTakenOver()
{
    QFETCH(QByteArray, contents);
    QFETCH(int, ageMs);
    QFETCH(QString, note);

    writeLock(lockPath, contents, QDateTime::currentDateTime().addMSecs(-ageMs));
    ConfigLock lock(folder->path());
    QVERIFY2(lock.tryLock(0), qPrintable(lock.refusal()));
    QVERIFY2(lock.takenOver().startsWith(note), qPrintable(lock.takenOver()));
    // The file now names this process.
    ConfigLock other(folder->path());
    QVERIFY(!other.tryLock(0));
    QVERIFY2(other.refusal().contains(
                 QStringLiteral("process %1 on").arg(QCoreApplication::applicationPid())),
             qPrintable(other.refusal()));
}

void TestConfigLock::interruptedTakeOverDoesNotBlock()
{
    // A taker stopped while removing the lock of an ended process leaves an
    // empty lock of its own beside it, which Qt honours for half a minute.
    const qint64 ended = endedProcessId();
    QVERIFY(ended > 0);
    writeLock(lockPath, ownerLines(ended, QStringLiteral("rateboard")),
              QDateTime::currentDateTime().addSecs(-3600));
    const QString takeOverLock = lockPath + QStringLiteral(".rmlock");
    writeLock(takeOverLock, QByteArray(), QDateTime::currentDateTime());

    ConfigLock lock(folder->path());
    QVERIFY2(lock.tryLock(0), qPrintable(lock.refusal()));
    QVERIFY(lock.takenOver().contains(QStringLiteral("process %1").arg(ended)));
}

void TestConfigLock::liveHolderIsNamedAndKept()
{
    ConfigLock holder(folder->path());
    QVERIFY(holder.tryLock(0));
    const QDateTime taken = QFileInfo(lockPath).lastModified();
    QVERIFY(taken.isValid());

    ConfigLock writer(folder->path());
    QVERIFY(!writer.tryLock(0));
    QCOMPARE(writer.error(), QLockFile::LockFailedError);
    const QString refusal = writer.refusal();
    QVERIFY2(refusal.startsWith(QStringLiteral("the folder %1 is in use by ").arg(folder->path())),
             qPrintable(refusal));
    QVERIFY2(refusal.endsWith(QStringLiteral(", process %1 on %2, since %3")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(QSysInfo::machineHostName(),
                                       taken.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))),
             qPrintable(refusal));
    QVERIFY(writer.takenOver().isEmpty());
    QVERIFY(holder.isLocked());
}

void TestConfigLock::emptyLockOfALiveProgramIsKept()
{
    // A program that has made the lock file and locked it, but not yet
    // written its name (here held so by the system's flock tool), is alive:
    // neither its empty file nor its age make the lock free.
    const QString flockTool = QStandardPaths::findExecutable(QStringLiteral("flock"));
    if (flockTool.isEmpty())
        QSKIP("this system has no flock tool");
    QProcess holder;
    holder.start(flockTool, {lockPath, QStringLiteral("sleep"), QStringLiteral("600")});
    QVERIFY(holder.waitForStarted(10000));
    const auto stop = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished(10000);
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(lockPath), 10000);
    {
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    }
    // Without waiting for the grace, since the file is older than that.
    ConfigLock lock(folder->path());
    QVERIFY(!lock.tryLock(0));
    QVERIFY2(lock.refusal().contains(QLatin1String("a program that is just taking its lock")),
             qPrintable(lock.refusal()));
    QVERIFY(QFileInfo::exists(lockPath));

    // Once it has written its name, a refusal names it.
    {
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ownerLines(holder.processId(), QStringLiteral("flock")));
    }
    QVERIFY(!lock.tryLock(0));
    QVERIFY2(lock.refusal().contains(
                 QStringLiteral("in use by flock, process %1 on").arg(holder.processId())),
             qPrintable(lock.refusal()));
}

void TestConfigLock::freedLockIsTakenWithinTheWait()
{
    // A script's short write: the lock comes free while the panel waits.
    auto holder = std::make_unique<ConfigLock>(folder->path());
    QVERIFY(holder->tryLock(0));
    std::thread script([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.reset();
    });
    ConfigLock lock(folder->path());
    const bool taken = lock.tryLock(60000);
    script.join();
    QVERIFY2(taken, qPrintable(lock.refusal()));
    QVERIFY(lock.takenOver().isEmpty());
}

void TestConfigLock::lockOfANumberNowAnotherProgramsIsTakenOverAndSaid()
{
#ifdef Q_OS_LINUX
    // The panel that wrote the lock is gone, and its process number went to
    // another program, which runs.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    QVERIFY(other.waitForStarted(10000));
    const auto stop = qScopeGuard([&] {
        other.kill();
        other.waitForFinished(10000);
    });
    writeLock(lockPath, ownerLines(other.processId(), QStringLiteral("rateboard")),
              QDateTime::currentDateTime().addSecs(-3600));
    ConfigLock lock(folder->path());
    QVERIFY2(lock.tryLock(0), qPrintable(lock.refusal()));
    QCOMPARE(lock.takenOver(),
             QStringLiteral("the lock of rateboard (process %1), which no longer runs, was taken "
                            "over; process %1 is now sleep")
                 .arg(other.processId()));
#else
    QSKIP("which program a process runs is read from /proc");
#endif
}

void TestConfigLock::lockFileIsReadableByItsOwnerOnly()
{
    ConfigLock lock(folder->path());
    QVERIFY(lock.tryLock(0));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFileInfo(lockPath).permissions();
    QCOMPARE(permissions & others, QFileDevice::Permissions());
    QVERIFY(permissions & QFileDevice::ReadOwner);
}

QTEST_GUILESS_MAIN(TestConfigLock)
#include "tst_configlock.moc"
