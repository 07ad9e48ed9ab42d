/*
 * Checks how a writing command of the command-line program treats the lock file of its
 * configuration folder. A test first puts the lock in some state, by hand, through ConfigLock in
 * this process or through a second program that waits on its input; then setRate() tries to store
 * a rate. The exit code and error text tell whether the lock was taken over or respected, and
 * storedBuy() tells whether the write took place.
 */
#include "data/ConfigLock.h"
#include "tests/support/ProgramRun.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

ProgramRun setRate(const QString &folder)
{
    return runProgram(QStringLiteral(RATEBOARD_CLI_PATH),
                      {QStringLiteral("--config"), folder, QStringLiteral("set-rate"),
                       QStringLiteral("USD"), QStringLiteral("40"), QStringLiteral("41")});
}

QString storedBuy(const QString &folder)
{
    QSettings main(QDir(folder).filePath(QStringLiteral("main.ini")), QSettings::IniFormat);
    return main.value(QStringLiteral("values/1/value")).toString();
}

} // namespace

class TestCliLock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lockLeftByAStoppedWriterIsTakenOver_data();
    void lockLeftByAStoppedWriterIsTakenOver();
    void refusalNamesTheHolder();
    void importWaitingOnItsInputIsNamed();

private:
    std::unique_ptr<QTemporaryDir> folder;
};

void TestCliLock::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QFile main(folder->filePath(QStringLiteral("main.ini")));
    QVERIFY(main.open(QIODevice::WriteOnly));
    // The buy rate starts at 1 and setRate() writes 40, so storedBuy() can tell a refused write
    // from one that went through.
    main.write("[names]\n1\\name=USD\nsize=1\n\n[values]\n1\\value=1\n2\\value=2\nsize=2\n");
}

void TestCliLock::lockLeftByAStoppedWriterIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("interruptedTakeOver");
    QTest::addColumn<QString>("note");

    QTest::newRow("empty lock of a writer killed while taking it")
        << QByteArray() << false << QStringLiteral("an empty lock file, made at ");
    // A writer killed while taking over the lock of an ended process leaves
    // an empty lock of its own beside it.
    QProcess ended;
    ended.start(QStringLiteral("sleep"), {QStringLiteral("0")});
    QVERIFY(ended.waitForStarted(10000));
    // Read before the wait for the end, because QProcess reports 0 once the process has finished.
    // That wait also reaps the child, so the id no longer belongs to it when the lock is written.
    const qint64 pid = ended.processId();
    QVERIFY(ended.waitForFinished(10000));
    // A process id means something only on its own host, so the lock carries the local host name
    // as its third line.
    const QByteArray owner =
        QByteArray::number(pid) + "\nrateboard-cli\n" + QSysInfo::machineHostName().toUtf8() + '\n';
    QTest::newRow("interrupted take-over of an ended writer's lock")
        << owner << true
        << QStringLiteral("the lock of rateboard-cli (process %1), which no longer runs").arg(pid);
}

void TestCliLock::lockLeftByAStoppedWriterIsTakenOver()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, interruptedTakeOver);
    QFETCH(QString, note);

    const QString lock = folder->filePath(QStringLiteral("rateboard.lock"));
    {
        QFile file(lock);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(contents), contents.size());
        // Flushed before the time is set, since bytes written on closing would renew the
        // modification time and the lock would no longer look a minute old.
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    }
    const QString takeOver = lock + QStringLiteral(".rmlock");
    if (interruptedTakeOver) {
        QFile file(takeOver);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    const ProgramRun run = setRate(folder->path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.err.contains(note) && run.err.contains(QLatin1String("was taken over")),
             qPrintable(run.err));
    QCOMPARE(storedBuy(folder->path()), QStringLiteral("40"));
    QVERIFY(!QFileInfo::exists(lock));
}

void TestCliLock::refusalNamesTheHolder()
{
    // Whoever holds the folder, a follower or a script, is named as it is;
    // it is not called a panel.
    ConfigLock holder(folder->path());
    // holder stays in scope during setRate(), so the holder that the program must name is this
    // test itself, by its file name and process id.
    QVERIFY(holder.tryLock(0));

    const ProgramRun run = setRate(folder->path());
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(
        run.err.contains(QStringLiteral("is in use by %1, process %2 on ")
                             .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                             .arg(QCoreApplication::applicationPid())),
        qPrintable(run.err));
    QVERIFY2(!run.err.contains(QLatin1String("panel is running")), qPrintable(run.err));
    QCOMPARE(storedBuy(folder->path()), QStringLiteral("1"));
}

// A script's import that waits on a slow download holds the folder for as
// long; a writer meanwhile learns that it is that import, not a panel.
void TestCliLock::importWaitingOnItsInputIsNamed()
{
    QProcess import;
    import.start(QStringLiteral(RATEBOARD_CLI_PATH),
                 {QStringLiteral("--config"), folder->path(), QStringLiteral("import"),
                  QStringLiteral("-")});
    QVERIFY(import.waitForStarted(10000));
    // A started process does not yet hold the lock, so this polls until a holder shows up. A try
    // asks a temporary ConfigLock for the holder and does not call tryLock(), which could get the
    // folder ahead of the import.
    QTRY_VERIFY_WITH_TIMEOUT(!ConfigLock(folder->path()).holder().isEmpty(), 10000);

    const ProgramRun run = setRate(folder->path());
    QCOMPARE(run.exitCode, 4);
    QVERIFY2(
        run.err.contains(
            QStringLiteral("is in use by rateboard-cli, process %1 on ").arg(import.processId())),
        qPrintable(run.err));
    QVERIFY2(!run.err.contains(QLatin1String("panel is running")), qPrintable(run.err));

    import.write("USD,1.05,2\n");
    import.closeWriteChannel();
    // Closing the write channel gives the import its end of input, on which it stores and exits. 1
    // to 1,05 is a change of 5 % and the sell rate stays 2, within the default guard of 10 %.
    QVERIFY(import.waitForFinished(10000));
    QCOMPARE(import.exitCode(), 0);
    QCOMPARE(storedBuy(folder->path()), QStringLiteral("1,05"));
}

QTEST_GUILESS_MAIN(TestCliLock)
#include "tst_clilock.moc"
