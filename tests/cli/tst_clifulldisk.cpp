#include "cli/ExitCode.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// A main.ini of forty currencies and a board: large enough that a disk with
// a few KiB left cannot take a second copy of it.
QByteArray mainIniText()
{
    QByteArray text = "[Devices]\n1\\name=Hall\nsize=1\n\n[StaticSettings]\nport=/dev/null\n\n"
                      "[Tranmission]\nmaxTries=2\n\n[names]\n";
    for (int i = 1; i <= 40; ++i)
        text += QByteArray::number(i) + "\\name=" + (i == 1 ? "USD" : "C" + QByteArray::number(i)) +
                '\n';
    text += "size=40\n\n[values]\n";
    for (int i = 1; i <= 80; ++i)
        text += QByteArray::number(i) + "\\value=\"40," + QByteArray::number(10 + i) + "\"\n";
    text += "size=80\n";
    return text;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct Outcome
{
    int exitCode = -1;
    QString err;
};

// Runs set-rate in folder with the size of every file the program writes
// capped at limitBytes, as a full disk does (writes past it fail with EFBIG).
Outcome setRate(const QString &folder, qint64 limitBytes)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // The rates' source names the system user: one name of a known length
    // keeps the size of main.ini the same for every user who runs the suite.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("USER"), QStringLiteral("anna"));
    environment.remove(QStringLiteral("LOGNAME"));
    environment.remove(QStringLiteral("USERNAME"));
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([limitBytes] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(limitBytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    process.start(QStringLiteral(RATEBOARD_CLI_PATH),
                  {QStringLiteral("set-rate"), QStringLiteral("USD"), QStringLiteral("41.30"),
                   QStringLiteral("41.85")});
    Outcome outcome;
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return outcome;
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

} // namespace

// Saves on a disk that is full, or nearly: main.ini either takes the new rate
// whole or stays byte for byte as it was, and a refusal says why.
class TestCliFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fileSizeLimit_data();
    void fileSizeLimit();
    void nearlyFullTmpfs_data();
    void nearlyFullTmpfs();

private:
    void checkLandedOrUntouched(const QString &mainIni, const Outcome &outcome,
                                const QString &systemReason, bool &landed);

    std::unique_ptr<QTemporaryDir> folder;
};

void TestCliFullDisk::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QFile main(folder->filePath(QStringLiteral("main.ini")));
    QVERIFY(main.open(QIODevice::WriteOnly));
    QCOMPARE(main.write(mainIniText()), mainIniText().size());
}

void TestCliFullDisk::checkLandedOrUntouched(const QString &mainIni, const Outcome &outcome,
                                             const QString &systemReason, bool &landed)
{
    const QByteArray after = contentsOf(mainIni);
    landed = outcome.exitCode == ExitCode::Success;
    if (landed) {
        // Whole: the new rate and every other key of the file.
        const QSettings read(mainIni, QSettings::IniFormat);
        QCOMPARE(read.value(QStringLiteral("values/1/value")).toString(), QStringLiteral("41,30"));
        QCOMPARE(read.value(QStringLiteral("values/2/value")).toString(), QStringLiteral("41,85"));
        QCOMPARE(read.value(QStringLiteral("values/80/value")).toString(), QStringLiteral("40,90"));
        QCOMPARE(read.value(QStringLiteral("names/40/name")).toString(), QStringLiteral("C40"));
        QCOMPARE(read.value(QStringLiteral("Devices/1/name")).toString(), QStringLiteral("Hall"));
        QCOMPARE(read.value(QStringLiteral("StaticSettings/port")).toString(),
                 QStringLiteral("/dev/null"));
    } else {
        QCOMPARE(outcome.exitCode, int(ExitCode::NotWritten));
        QCOMPARE(after, mainIniText());
        // Refused either at the lock (no room for even that) or at the save,
        // then with the system's words.
        QVERIFY2(outcome.err.contains(QLatin1String("cannot make the lock file")) ||
                     (outcome.err.contains(QLatin1String("the rates could not be saved")) &&
                      outcome.err.contains(systemReason)),
                 qPrintable(outcome.err));
    }
    QVERIFY(!QFile::exists(mainIni + QStringLiteral(".tmp")));
    QVERIFY(!QFile::exists(mainIni + QStringLiteral(".old.tmp")));
}

void TestCliFullDisk::fileSizeLimit_data()
{
    QTest::addColumn<qint64>("limitBytes");
    QTest::addColumn<bool>("lands");

    // The rewritten main.ini is 7673 bytes: the rates, and for the rate
    // guard the last prices and the rates the boards took.
    QTest::newRow("no room at all") << qint64(0) << false;
    QTest::newRow("room for the lock, not the file") << qint64(200) << false;
    QTest::newRow("half the file") << qint64(3800) << false;
    // 7673 bytes of rates, settings and what the guard judges against, and 38
    // of "[RateSource]" saying "set-rate" by anna.
    QTest::newRow("one byte short") << qint64(7710) << false;
    QTest::newRow("just room") << qint64(7711) << true;
    QTest::newRow("plenty") << qint64(1 << 20) << true;
}

void TestCliFullDisk::fileSizeLimit()
{
    QFETCH(qint64, limitBytes);
    QFETCH(bool, lands);

    const Outcome outcome = setRate(folder->path(), limitBytes);
    bool landed = false;
    checkLandedOrUntouched(folder->filePath(QStringLiteral("main.ini")), outcome,
                           QString::fromLocal8Bit(std::strerror(EFBIG)), landed);
    QCOMPARE(landed, lands);
}

void TestCliFullDisk::nearlyFullTmpfs_data()
{
    QTest::addColumn<int>("freeKiB");
    for (int free : {0, 4, 8, 12, 16})
        QTest::addRow("%d KiB free", free) << free;
}

// A 256 KiB tmpfs of its own, in a user and mount namespace, filled up to the
// given room; where the system allows no such namespace, there is nothing to
// run it in.
void TestCliFullDisk::nearlyFullTmpfs()
{
    QFETCH(int, freeKiB);
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        QSKIP("no unshare here");
    const QString outside = folder->filePath(QStringLiteral("outside"));
    QVERIFY(QDir().mkpath(outside));
    const QString disk = folder->filePath(QStringLiteral("disk"));
    QVERIFY(QDir().mkpath(disk));
    QVERIFY(QFile::rename(folder->filePath(QStringLiteral("main.ini")),
                          QDir(outside).filePath(QStringLiteral("main.ini"))));
    // Mounts, copies main.ini in, fills the disk, runs the program with its
    // output outside, and brings main.ini back out before the namespace goes.
    const QString script =
        QStringLiteral("set -e; mount -t tmpfs -o size=256k tmpfs \"$1\"; cd \"$1\"; "
                       "cp \"$2/main.ini\" main.ini; "
                       "avail=$(df -k --output=avail . | tail -n 1); fill=$((avail - $3)); "
                       "if [ $fill -gt 0 ]; then head -c $((fill * 1024)) /dev/zero > filler "
                       "2>/dev/null || true; fi; "
                       "df -k --output=avail . | tail -n 1 > \"$2/free\"; set +e; "
                       "\"$4\" set-rate USD 41.30 41.85 2> \"$2/err\"; echo $? > \"$2/rc\"; "
                       "cp main.ini \"$2/main.after\"; ls -a > \"$2/files\"");
    QProcess process;
    process.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                            script, QStringLiteral("sh"), disk, outside,
                            QString::number(freeKiB), QStringLiteral(RATEBOARD_CLI_PATH)});
    QVERIFY(process.waitForStarted(10000));
    QVERIFY(process.waitForFinished(60000));
    if (process.exitCode() != 0 || !QFile::exists(QDir(outside).filePath(QStringLiteral("rc"))))
        QSKIP(qPrintable(QStringLiteral("no tmpfs of its own here: ") +
                         QString::fromLocal8Bit(process.readAllStandardError())));

    Outcome outcome;
    outcome.exitCode = contentsOf(QDir(outside).filePath(QStringLiteral("rc"))).trimmed().toInt();
    outcome.err = QString::fromLocal8Bit(contentsOf(QDir(outside).filePath(QStringLiteral("err"))));
    const QString after = QDir(outside).filePath(QStringLiteral("main.after"));
    bool landed = false;
    checkLandedOrUntouched(after, outcome, QString::fromLocal8Bit(std::strerror(ENOSPC)), landed);
    const QByteArray left = contentsOf(QDir(outside).filePath(QStringLiteral("files")));
    QVERIFY2(!left.contains("main.ini.tmp") && !left.contains("main.ini.old.tmp"),
             left.constData());
    qInfo("%s KiB free: %s", contentsOf(QDir(outside).filePath(QStringLiteral("free"))).trimmed().constData(),
          landed ? "landed whole" : qPrintable(QStringLiteral("refused cleanly: ") + outcome.err.trimmed()));
    // The issue's own figure: with 16 KiB left a save has room.
    if (freeKiB >= 16)
        QVERIFY(landed);
}

QTEST_GUILESS_MAIN(TestCliFullDisk)
#include "tst_clifulldisk.moc"
