/*
 * Checks how CredentialsFile::read takes a user and a password from a file, and which files it
 * turns away. The tests write office.cred into the working directory with a chosen content and
 * mode, call read, and compare the filled Credentials or the problem text. A refusal is told from
 * another by that text, so a test also looks for the words that name its own reason. The last test
 * forks a child to see what read does to the process itself.
 */
#include "office/CredentialsFile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTest>

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

const QString FileName = QStringLiteral("office.cred");
// The colon inside shows that only the first one on the line separates: branch7:s3cr:et-pass gives
// the user branch7 and the password s3cr:et-pass.
const QString Secret = QStringLiteral("s3cr:et-pass");

// The old file goes first because a row may have left it with mode 0400, which an ordinary user
// cannot open for writing. A failed check here marks the test as failed but returns only from this
// helper.
void writeFile(const QString &path, const QByteArray &content, mode_t mode)
{
    QFile::remove(path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();
    // Set explicitly, since the mode of a newly created file depends on the umask.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

class TestCredentialsFile : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void refuses_data();
    void refuses();
    void refusesAFolder();
    void refusesAPipe();
    void refusesAMissingFile();
    void followsALinkToAPrivateFile();
    void refusesALinkToAFileOfAnotherUser();
    void aProcessHoldingThePasswordCannotBeDumped();
};

void TestCredentialsFile::reads_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("owner read only")
        << QByteArray("branch7:" + Secret.toUtf8()) << 0400 << "branch7" << Secret;
    QTest::newRow("owner read write, newline") << QByteArray("branch7:pw\n") << 0600 << "branch7"
                                               << "pw";
    QTest::newRow("CRLF") << QByteArray("branch7:pw\r\n") << 0600 << "branch7"
                          << "pw";
    QTest::newRow("empty password") << QByteArray("branch7:") << 0600 << "branch7"
                                    << "";
    // Two bytes for u and the colon plus MaxBytes - 2 of password make MaxBytes exactly, which is
    // still accepted.
    QTest::newRow("exactly the limit")
        << QByteArray("u:" + QByteArray(CredentialsFile::MaxBytes - 2, 'p')) << 0600 << "u"
        << QString(CredentialsFile::MaxBytes - 2, u'p');
}

void TestCredentialsFile::reads()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QString, user);
    QFETCH(QString, password);

    writeFile(FileName, content, mode_t(mode));
    Credentials credentials;
    QString problem;
    QVERIFY2(CredentialsFile::read(FileName, credentials, problem), qPrintable(problem));
    QCOMPARE(credentials.user, user);
    QCOMPARE(credentials.password, password);
}

void TestCredentialsFile::refuses_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("problemPart");

    const QByteArray good = "branch7:" + Secret.toUtf8();
    // One right beyond the owner's is enough: 0640 is 0600 plus read for the group, 0601 is 0600
    // plus execute for others.
    QTest::newRow("group may read") << good << 0640 << "chmod 600";
    QTest::newRow("others may read") << good << 0604 << "chmod 600";
    QTest::newRow("group may write") << good << 0620 << "chmod 600";
    QTest::newRow("others may execute") << good << 0601 << "chmod 600";
    // Two bytes plus MaxBytes - 1 are one more than the limit, and the message has to name that
    // limit.
    QTest::newRow("one byte too long")
        << QByteArray("u:" + QByteArray(CredentialsFile::MaxBytes - 1, 'p')) << 0600 << "4096";
    QTest::newRow("no colon") << QByteArray("branch7") << 0600 << "one line";
    QTest::newRow("no user") << QByteArray(":" + Secret.toUtf8()) << 0600 << "one line";
    QTest::newRow("two lines") << QByteArray(good + "\nother:pw\n") << 0600 << "one line";
    QTest::newRow("empty") << QByteArray() << 0600 << "one line";
    // An editor that saves as UTF-16 puts a NUL beside every character; the
    // login would then go out with them and be refused without saying why.
    QTest::newRow("saved as UTF-16")
        << QByteArray(QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)
                          .encode(u"branch7:pw"))
        << 0600 << "one line";
    // The length 11 is given because a QByteArray built from a literal alone ends at the first
    // NUL: eight bytes up to the colon, then p, NUL and w.
    QTest::newRow("NUL inside the password")
        << QByteArray("branch7:p\0w", 11) << 0600 << "one line";
}

void TestCredentialsFile::refuses()
{
    QFETCH(QByteArray, content);
    QFETCH(int, mode);
    QFETCH(QString, problemPart);

    writeFile(FileName, content, mode_t(mode));
    // Filled beforehand to show that a refused read leaves the caller's values as they were.
    Credentials credentials{QStringLiteral("before"), QStringLiteral("unchanged")};
    QString problem;
    QVERIFY(!CredentialsFile::read(FileName, credentials, problem));
    QVERIFY2(problem.contains(problemPart), qPrintable(problem));
    QVERIFY2(problem.contains(FileName), qPrintable(problem));
    // The operator's message never carries the secret.
    QVERIFY2(!problem.contains(QStringLiteral("et-pass")), qPrintable(problem));
    QCOMPARE(credentials.user, QStringLiteral("before"));
    QCOMPARE(credentials.password, QStringLiteral("unchanged"));
}

void TestCredentialsFile::refusesAFolder()
{
    // Mode 0700 gives nothing to group or others, so the permissions cannot be the reason for the
    // refusal.
    QVERIFY(QDir().mkpath(QStringLiteral("folder.cred")));
    ::chmod("folder.cred", 0700);
    Credentials credentials;
    QString problem;
    QVERIFY(!CredentialsFile::read(QStringLiteral("folder.cred"), credentials, problem));
    QVERIFY2(problem.contains(QStringLiteral("not a regular file")), qPrintable(problem));
}

void TestCredentialsFile::refusesAPipe()
{
    QCOMPARE(::mkfifo("pipe.cred", 0600), 0);
    Credentials credentials;
    QString problem;
    // Nobody writes the pipe: reading it would hang.
    QVERIFY(!CredentialsFile::read(QStringLiteral("pipe.cred"), credentials, problem));
    QVERIFY2(problem.contains(QStringLiteral("not a regular file")), qPrintable(problem));
}

void TestCredentialsFile::refusesAMissingFile()
{
    Credentials credentials;
    QString problem;
    QVERIFY(!CredentialsFile::read(QStringLiteral("missing.cred"), credentials, problem));
    QVERIFY2(problem.contains(QStringLiteral("missing.cred")), qPrintable(problem));
    QVERIFY2(problem.contains(QStringLiteral("cannot be read")), qPrintable(problem));
}

void TestCredentialsFile::followsALinkToAPrivateFile()
{
    // A link's own mode on Linux is 0777, so this read succeeds only if the mode of the target is
    // what counts.
    writeFile(FileName, "branch7:pw", 0600);
    QFile::remove(QStringLiteral("link.cred"));
    QVERIFY(QFile::link(FileName, QStringLiteral("link.cred")));
    Credentials credentials;
    QString problem;
    QVERIFY2(CredentialsFile::read(QStringLiteral("link.cred"), credentials, problem),
             qPrintable(problem));
    QCOMPARE(credentials.user, QStringLiteral("branch7"));
}

void TestCredentialsFile::refusesALinkToAFileOfAnotherUser()
{
    // Root could read the file whoever owns it, so the refusal below shows that ownership itself
    // is checked.
    if (::geteuid() != 0)
        QSKIP("giving a file to another user needs root; run the suite as root to check it");
    // Readable by its owner only, but that owner is "nobody".
    writeFile(FileName, "branch7:pw", 0600);
    QCOMPARE(::chown(QFile::encodeName(FileName).constData(), 65534, 65534), 0);
    QFile::remove(QStringLiteral("link.cred"));
    QVERIFY(QFile::link(FileName, QStringLiteral("link.cred")));
    Credentials credentials;
    QString problem;
    QVERIFY(!CredentialsFile::read(QStringLiteral("link.cred"), credentials, problem));
    QVERIFY2(problem.contains(QStringLiteral("belongs to another user (uid 65534)")),
             qPrintable(problem));
    QVERIFY(credentials.user.isEmpty());
    QVERIFY(credentials.password.isEmpty());
}

// A core file of a process that holds the password would hold it too, and a
// debugger of the same user could read it out of the running process.
void TestCredentialsFile::aProcessHoldingThePasswordCannotBeDumped()
{
#ifdef Q_OS_LINUX
    // The secret alone already has the form of a line: user s3cr, password et-pass.
    writeFile(FileName, Secret.toUtf8(), 0600);
    // In a child of its own, dumpable as a fresh program is (the reads of
    // the other tests switched this process off already).
    const pid_t child = ::fork();
    // The child must not return into the test runner, which would then go on in two processes;
    // _exit also skips the exit handlers and buffered output copied from the parent. Its code is 0
    // only when the read succeeded and the dumpable flag went from 1 to 0.
    if (child == 0) {
        ::prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
        const int before = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        Credentials credentials;
        QString problem;
        const bool read = CredentialsFile::read(FileName, credentials, problem);
        const int after = ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
        ::_exit(read && before == 1 && after == 0 ? 0 : 1);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
#else
    QSKIP("the dump switch is Linux's");
#endif
}

// No GUI is needed. The moc output is included below because the class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(TestCredentialsFile)
#include "tst_credentialsfile.moc"
