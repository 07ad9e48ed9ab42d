/*
 * Tests which folder the program works in, from the command line to the lock that keeps a second
 * program out. The first half calls WorkingFolder directly: choose() turns arguments into a
 * Choice, and enter() makes its folder the current one. The second half starts the real program
 * and judges it from outside, by its lock file, journal, output and exit code. Files are written
 * below scratch folders, and the started panels get a configuration home there too.
 */
#include "app/WorkingFolder.h"
#include "data/ConfigLock.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// addColumn() and QFETCH carry these types through the meta-type system. The declarations have to
// stand outside any namespace and before the first use.
Q_DECLARE_METATYPE(WorkingFolder::Request)
Q_DECLARE_METATYPE(WorkingFolder::Entry)

using WorkingFolder::Entry;
using WorkingFolder::Request;

namespace {

// choose() is given the current folder and the configuration home as plain strings, so these two
// need not exist on the machine.
const QString Shell = QStringLiteral("/srv/office");
const QString ConfigHome = QStringLiteral("/home/kasse/.config");

QString lockIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("rateboard.lock"));
}

// The files a start leaves in a folder, to show it left none.
QStringList entriesOf(const QString &folder)
{
    // Hidden entries are included, so a stray dot file would show up. With . and .. left out, an
    // untouched folder gives an empty list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The process id a lock file names, or 0.
qint64 lockOwner(const QString &folder)
{
    QFile file(lockIn(folder));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Text that is not a number gives 0 as well. No started process has that id, so a test that
    // polls goes on waiting while the file is missing or not yet filled.
    return file.readLine().trimmed().toLongLong();
}

} // namespace

class TestWorkingFolder : public QObject
{
    Q_OBJECT

private slots:
    void choice_data();
    void choice();
    void badUsage_data();
    void badUsage();
    void entry_data();
    void entry();
    void panelStartedFromTheMenuWorksInTheConfigurationHome();
    void panelWithConfigWorksInThatFolder();
    void panelRefusesAMissingConfigFolder();
    void panelRefusesAnUnknownOption();
    void panelAnswersHelpWithoutADisplay();
    void panelRefusesAFolderInUse_data();
    void panelRefusesAFolderInUse();
    void panelWaitsForAShortWrite();

private:
    // Starts the panel in `shellFolder` with the given configuration home.
    void startPanel(QProcess &panel, const QString &shellFolder, const QStringList &arguments,
                    const QString &configHome);
};

// The create column tells whether the folder may be made when it is missing. That holds only for a
// --desktop start that falls back to the configuration home; a folder named by hand or taken from
// the shell is not to be made.
void TestWorkingFolder::choice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("configHome");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("create");
    QTest::addColumn<bool>("headOffice");

    QTest::newRow("from a shell: the current folder, never made")
        << QStringList() << ConfigHome << Shell << false << false;
    QTest::newRow("--config names the folder")
        << QStringList{"--config", "/data/rates"} << ConfigHome << "/data/rates" << false << false;
    QTest::newRow("--config=DIR names the folder")
        << QStringList{"--config=/data/rates"} << ConfigHome << "/data/rates" << false << false;
    // The path is joined to the current folder and tidied: /srv/office/branch/../north becomes
    // /srv/office/north.
    QTest::newRow("a relative --config is taken from the current folder")
        << QStringList{"--config", "branch/../north"} << ConfigHome << "/srv/office/north" << false
        << false;
    QTest::newRow("--desktop: rateboard in the configuration home, made on first start")
        << QStringList{"--desktop"} << ConfigHome << "/home/kasse/.config/rateboard" << true
        << false;
    QTest::newRow("--desktop follows a configuration home given by XDG_CONFIG_HOME")
        << QStringList{"--desktop"} << "/tmp/xdg"
        << "/tmp/xdg/rateboard" << true << false;
    // The folder comes back empty, yet the request is still Run, so a caller has to look at the
    // folder as well.
    QTest::newRow("--desktop without a configuration home has no folder")
        << QStringList{"--desktop"} << QString() << QString() << true << false;
    // With --config, create is false even though --desktop is given, so a mistyped folder is not
    // made.
    QTest::newRow("an explicit --config wins over --desktop")
        << QStringList{"--desktop", "--config", "/data/rates"} << ConfigHome << "/data/rates"
        << false << false;
    QTest::newRow("--head-office on the current folder")
        << QStringList{"--head-office"} << ConfigHome << Shell << false << true;
    QTest::newRow("--head-office with --config works in that folder")
        << QStringList{"--config", "/srv/head", "--head-office"} << ConfigHome << "/srv/head"
        << false << true;
    // Both programs lock the folder they work in, so in a shared one they could not run side by
    // side.
    QTest::newRow("--head-office from the menu: a folder of its own beside the panel's")
        << QStringList{"--head-office", "--desktop"} << ConfigHome
        << "/home/kasse/.config/rateboard-head" << true << true;
}

void TestWorkingFolder::choice()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, configHome);
    QFETCH(QString, folder);
    QFETCH(bool, create);
    QFETCH(bool, headOffice);

    const WorkingFolder::Choice choice = WorkingFolder::choose(arguments, Shell, configHome);
    QCOMPARE(choice.request, Request::Run);
    QCOMPARE(choice.folder, folder);
    QCOMPARE(choice.create, create);
    QCOMPARE(choice.headOffice, headOffice);
}

void TestWorkingFolder::badUsage_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Request>("request");
    QTest::addColumn<QString>("text");

    QTest::newRow("--config without a folder")
        << QStringList{"--config"} << Request::BadUsage << "--config needs a folder";
    // An empty value counts as a missing one and does not fall back to the current folder.
    QTest::newRow("--config= with an empty folder")
        << QStringList{"--config="} << Request::BadUsage << "--config needs a folder";
    // The first unknown argument is the one named: --confg, although /data would be unknown too.
    QTest::newRow("an unknown option is named")
        << QStringList{"--confg", "/data"} << Request::BadUsage << "unknown argument --confg";
    QTest::newRow("a stray word is named")
        << QStringList{"main.ini"} << Request::BadUsage << "unknown argument main.ini";
    QTest::newRow("an unknown option before --help is still bad usage")
        << QStringList{"--bogus", "--help"} << Request::BadUsage << "unknown argument --bogus";
    // The text stays empty here because the test looks at it for bad usage only.
    QTest::newRow("-h asks for help") << QStringList{"-h"} << Request::Help << QString();
}

void TestWorkingFolder::badUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(Request, request);
    QFETCH(QString, text);

    const WorkingFolder::Choice choice = WorkingFolder::choose(arguments, Shell, ConfigHome);
    QCOMPARE(choice.request, request);
    if (request == Request::BadUsage)
        QCOMPARE(WorkingFolder::badUsageText(choice), text);
}

// existsAfter tells whether anything is at the path afterwards, which is also true of a plain file
// in the way. Failure with create off ends as Missing or NotEntered, with create on as NotCreated.
void TestWorkingFolder::entry_data()
{
    QTest::addColumn<QString>("relativeFolder");
    QTest::addColumn<bool>("create");
    QTest::addColumn<Entry>("entry");
    QTest::addColumn<bool>("existsAfter");

    QTest::newRow("an existing folder is entered") << "existing" << false << Entry::Entered << true;
    QTest::newRow("a missing named folder is not made")
        << "missing" << false << Entry::Missing << false;
    // Neither home nor .config is in the scratch folder, so the whole chain has to be made.
    QTest::newRow("the per-user folder is made with its parents")
        << "home/.config/rateboard" << true << Entry::Entered << true;
    QTest::newRow("a file in place of the named folder is refused")
        << "afile" << false << Entry::NotEntered << true;
    QTest::newRow("a file in place of the per-user folder is refused")
        << "afile" << true << Entry::NotCreated << true;
    // A file cannot hold a folder, so the making fails and nothing exists at the path.
    QTest::newRow("a per-user folder below a file cannot be made")
        << "afile/rateboard" << true << Entry::NotCreated << false;
}

void TestWorkingFolder::entry()
{
    QFETCH(QString, relativeFolder);
    QFETCH(bool, create);
    QFETCH(Entry, entry);
    QFETCH(bool, existsAfter);

    // enter() changes the current folder of the whole test process, so the old one is kept for
    // going back.
    const QString before = QDir::currentPath();
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("existing")));
    QFile file(QDir(scratch.path()).filePath(QStringLiteral("afile")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    WorkingFolder::Choice choice;
    choice.folder = QDir(scratch.path()).filePath(relativeFolder);
    choice.create = create;
    const Entry result = WorkingFolder::enter(choice);
    const QString now = QDir::currentPath();
    // Goes back before the checks, because a failing check returns at once and would leave the
    // process in a scratch folder about to be deleted. The folder reached was read just before.
    QVERIFY(QDir::setCurrent(before));

    QCOMPARE(result, entry);
    QCOMPARE(QFileInfo::exists(choice.folder), existsAfter);
    // The temporary folder may be reached through a symbolic link, which the system resolves in
    // the current path, so both sides are made canonical.
    if (entry == Entry::Entered)
        QCOMPARE(QFileInfo(now).canonicalFilePath(), QFileInfo(choice.folder).canonicalFilePath());
    else
        QCOMPARE(now, before);
    // A message for the user is there exactly when the folder was not entered.
    QCOMPARE(WorkingFolder::entryProblemText(result, choice.folder).isEmpty(),
             entry == Entry::Entered);
}

// Returns once the program is running. A failing QVERIFY leaves this helper but not the test that
// called it, so callers ask currentTestFailed() and return themselves. The caller owns the process
// and has to end it.
void TestWorkingFolder::startPanel(QProcess &panel, const QString &shellFolder,
                                   const QStringList &arguments, const QString &configHome)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // Windows are drawn into memory, so no display is needed.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    panel.setProcessEnvironment(environment);
    // The folder a start without options works in, and the base for a relative --config.
    panel.setWorkingDirectory(shellFolder);
    panel.start(QStringLiteral(RATEBOARD_APP_PATH), arguments);
    QVERIFY(panel.waitForStarted(10000));
}

void TestWorkingFolder::panelStartedFromTheMenuWorksInTheConfigurationHome()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString shell = QDir(scratch.path()).filePath(QStringLiteral("shell"));
    const QString configHome = QDir(scratch.path()).filePath(QStringLiteral("xdg"));
    // configHome is not made here: the start with --desktop has to make it along with the folder
    // inside.
    QVERIFY(QDir().mkpath(shell));

    QProcess panel;
    startPanel(panel, shell, {QStringLiteral("--desktop")}, configHome);
    if (QTest::currentTestFailed())
        return;
    const QString folder = QDir(configHome).filePath(QStringLiteral("rateboard"));
    // The program runs in its own process and takes its time to start, so its files are polled
    // for, up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockIn(folder)), 20000);
    // The journal of the first log entry follows the folder too.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(QDir(folder).filePath(QStringLiteral("journal"))).isDir(),
                             20000);
    // The panel would run until closed, so it is killed. Waiting for its end means nothing more is
    // written while the folder is listed.
    panel.kill();
    QVERIFY(panel.waitForFinished(10000));

    // Nothing lands where it was started.
    QCOMPARE(entriesOf(shell), QStringList());
}

void TestWorkingFolder::panelWithConfigWorksInThatFolder()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString shell = QDir(scratch.path()).filePath(QStringLiteral("shell"));
    const QString office = QDir(scratch.path()).filePath(QStringLiteral("office"));
    const QString configHome = QDir(scratch.path()).filePath(QStringLiteral("xdg"));
    QVERIFY(QDir().mkpath(shell));
    QVERIFY(QDir().mkpath(office));

    QProcess panel;
    // The path is taken from the folder the panel starts in: seen from shell, ../office is the
    // folder made beside it.
    startPanel(panel, shell, {QStringLiteral("--config"), QStringLiteral("../office")}, configHome);
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lockIn(office)), 20000);
    panel.kill();
    QVERIFY(panel.waitForFinished(10000));

    QCOMPARE(entriesOf(shell), QStringList());
    // A named folder leaves the configuration home alone; it is not even made.
    QVERIFY(!QFileInfo::exists(configHome));
}

void TestWorkingFolder::panelRefusesAMissingConfigFolder()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString missing = QDir(scratch.path()).filePath(QStringLiteral("typo"));

    QProcess panel;
    startPanel(panel, scratch.path(), {QStringLiteral("--config"), missing},
               QDir(scratch.path()).filePath(QStringLiteral("xdg")));
    if (QTest::currentTestFailed())
        return;
    // The same words then go into a box for a start from the menu, which a
    // test cannot close from outside; the line before it is enough.
    const QByteArray expected =
        QStringLiteral("The folder %1 does not exist.").arg(missing).toUtf8();
    QByteArray err;
    // Reading empties the buffer and the message may arrive in pieces, so what was read is
    // gathered over the attempts.
    QTRY_VERIFY_WITH_TIMEOUT((err += panel.readAllStandardError()).contains(expected), 20000);
    panel.kill();
    QVERIFY(panel.waitForFinished(10000));
    // Neither the missing folder nor the configuration home was made.
    QCOMPARE(entriesOf(scratch.path()), QStringList());
}

void TestWorkingFolder::panelRefusesAnUnknownOption()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());

    QProcess panel;
    startPanel(panel, scratch.path(), {QStringLiteral("--confg"), QStringLiteral("x")},
               QDir(scratch.path()).filePath(QStringLiteral("xdg")));
    if (QTest::currentTestFailed())
        return;
    // A bad command line ends the program by itself, so nothing has to be killed here.
    QVERIFY(panel.waitForFinished(20000));
    QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
    // The exit code tells bad usage, 2, from a request for help, 0.
    QCOMPARE(panel.exitCode(), 2);
    const QString err = QString::fromUtf8(panel.readAllStandardError());
    QVERIFY2(err.contains(QLatin1String("unknown argument --confg")), qPrintable(err));
    QVERIFY2(err.contains(QLatin1String("usage: rateboard")), qPrintable(err));
    QCOMPARE(entriesOf(scratch.path()), QStringList());
}

void TestWorkingFolder::panelAnswersHelpWithoutADisplay()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // startPanel() would set a platform, so it is not used. With these variables gone, the help
    // has to be answered without a connection to a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    QProcess panel;
    panel.setProcessEnvironment(environment);
    panel.setWorkingDirectory(scratch.path());
    panel.start(QStringLiteral(RATEBOARD_APP_PATH), {QStringLiteral("--help")});
    QVERIFY(panel.waitForFinished(20000));
    QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(panel.exitCode(), 0);
    // Help that was asked for goes to standard output, while the usage after a bad option goes to
    // standard error.
    const QString out = QString::fromUtf8(panel.readAllStandardOutput());
    QVERIFY2(out.contains(QLatin1String("usage: rateboard")), qPrintable(out));
    QCOMPARE(entriesOf(scratch.path()), QStringList());
}

// The refused column is the start of the message and names the program that is turned away, not
// the one holding the folder.
void TestWorkingFolder::panelRefusesAFolderInUse_data()
{
    QTest::addColumn<QStringList>("firstArguments");
    QTest::addColumn<QStringList>("secondArguments");
    QTest::addColumn<QString>("refused");
    const QString panel = QStringLiteral("The panel cannot work");
    QTest::newRow("a second panel") << QStringList() << QStringList() << panel;
    // The head office's window stores the rates it publishes and counts the
    // folder's versions: it holds the lock as the panel does.
    QTest::newRow("a panel beside the head office's window")
        << QStringList{"--head-office"} << QStringList() << panel;
    QTest::newRow("the head office's window beside a panel")
        << QStringList() << QStringList{"--head-office"}
        << QStringLiteral("The head office's window cannot work");
}

void TestWorkingFolder::panelRefusesAFolderInUse()
{
    QFETCH(QStringList, firstArguments);
    QFETCH(QStringList, secondArguments);
    QFETCH(QString, refused);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString configHome = QDir(scratch.path()).filePath(QStringLiteral("xdg"));

    QProcess first;
    startPanel(first, scratch.path(), firstArguments, configHome);
    if (QTest::currentTestFailed())
        return;
    // Stops the process on whatever way the test is left, a failed check included. As it is
    // declared after the scratch folder and the process, it runs before they are destroyed.
    const auto stopFirst = qScopeGuard([&] {
        first.kill();
        first.waitForFinished(10000);
    });
    // The second start must meet a lock already held, so the file has to name the first process;
    // its mere presence is not enough.
    QTRY_COMPARE_WITH_TIMEOUT(lockOwner(scratch.path()), first.processId(), 20000);
    const QString journal = QDir(scratch.path()).filePath(QStringLiteral("journal"));
    // The panel's first log entry makes the journal; the head office's
    // window without a broker logs nothing.
    if (firstArguments.isEmpty())
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(journal).isDir(), 20000);
    // Cleared so that a journal found later points to the second process. The wait above keeps the
    // first log entry from making it again after this. A journal that does not exist counts as
    // removed.
    QVERIFY(QDir(journal).removeRecursively());

    // A second panel on the same folder would write its own rates back over
    // the first one's when it closes.
    QProcess second;
    startPanel(second, scratch.path(), secondArguments, configHome);
    if (QTest::currentTestFailed())
        return;
    const auto stopSecond = qScopeGuard([&] {
        second.kill();
        second.waitForFinished(10000);
    });
    // The text stops before the owner of the lock, whose process id is checked separately.
    const QByteArray expected =
        QStringLiteral("rateboard: %1 on this folder: the folder %2 is in use by ")
            .arg(refused, scratch.path())
            .toUtf8();
    QByteArray err;
    // The limit leaves room for the up to 5 seconds the second process first waits for the lock.
    QTRY_VERIFY2_WITH_TIMEOUT((err += second.readAllStandardError()).contains(expected),
                              err.constData(), 30000);
    QVERIFY2(err.contains(QStringLiteral(", process %1 on ").arg(first.processId()).toUtf8()),
             err.constData());
    // Its box is up and nothing of it started: no journal, the lock is the
    // first panel's.
    QCOMPARE(second.state(), QProcess::Running);
    QVERIFY(!QFileInfo::exists(journal));
    QCOMPARE(lockOwner(scratch.path()), first.processId());
}

void TestWorkingFolder::panelWaitsForAShortWrite()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    // The test process itself takes the lock, in the part of a script that writes for a moment.
    // Holding it by pointer lets reset() give it up in the middle of the test.
    auto script = std::make_unique<ConfigLock>(scratch.path());
    QVERIFY(script->tryLock(0));

    QProcess panel;
    startPanel(panel, scratch.path(), {}, QDir(scratch.path()).filePath(QStringLiteral("xdg")));
    if (QTest::currentTestFailed())
        return;
    const auto stop = qScopeGuard([&] {
        panel.kill();
        panel.waitForFinished(10000);
    });
    QByteArray err;
    // The line must be seen before the lock is given up, or the panel might find the folder free
    // and the waiting would go untested.
    QTRY_VERIFY2_WITH_TIMEOUT((err += panel.readAllStandardError())
                                  .contains("rateboard: waiting up to 5 s for it to end"),
                              err.constData(), 20000);
    // The owner named is this test's own process, since it took the lock.
    QVERIFY2(err.contains(
                 QStringLiteral("process %1 on").arg(QCoreApplication::applicationPid()).toUtf8()),
             err.constData());

    // The script is done: the panel takes the folder and starts.
    script.reset();
    // The release has to come within the 5 seconds; after that the panel would refuse the folder,
    // as in panelRefusesAFolderInUse().
    QTRY_COMPARE_WITH_TIMEOUT(lockOwner(scratch.path()), panel.processId(), 20000);
    // The journal shows that the panel went on past the lock and wrote its first log entry.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo(QDir(scratch.path()).filePath(QStringLiteral("journal"))).isDir(), 20000);
}

QTEST_MAIN(TestWorkingFolder)
#include "tst_workingfolder.moc"
