/*
 * Builds the Debian package with CPack in a temporary folder and inspects the result as an
 * installer would see it. initTestCase() makes the package, records the path and mode of its
 * regular files and unpacks it; the tests then read that record, the unpacked tree or the package
 * itself. They depend on that first step but not on each other. Outside tools do much of the
 * checking, and where an optional one is not installed, the test is skipped rather than failed.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

namespace {

// Comes from the build as a macro that must expand to a string literal. It names the desktop
// entries, the metainfo file and the icons.
const QString AppId = QStringLiteral(RATEBOARD_APP_ID);

// What came of one outside program. The exit code of -1 stands for a program that did not start or
// crashed, so a comparison with 0 covers both cases.
struct Run
{
    bool started = false;
    int exitCode = -1;
    QString out;
};

// Runs a program to its end and blocks meanwhile. An empty working directory means that of the
// test itself.
Run run(const QString &program, const QStringList &arguments,
        const QString &workingDirectory = QString())
{
    QProcess process;
    // Error output goes into the same text, so a failed check can print what the tool complained
    // about.
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    Run result;
    result.started = process.waitForStarted(30000);
    if (!result.started)
        return result;
    // Five minutes, far more than the start is given, because building the package and checking it
    // run through here too.
    process.waitForFinished(300000);
    // After a crash the exit code of the process means nothing, so it is replaced.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAll());
    return result;
}

// Every regular file the package is to hold, nothing more: no suite, bench,
// fuzzer, helper or static library may slip in.
QStringList expectedFiles()
{
    // Twelve fixed paths and eight icons, twenty in all. A newly installed file must be added
    // here, or the comparison with the package fails.
    QStringList files{
        QStringLiteral("/usr/bin/rateboard"),
        QStringLiteral("/usr/bin/rateboard-cli"),
        QStringLiteral("/usr/bin/rateboard-sim"),
        QStringLiteral("/usr/share/rateboard/translations/velmo_ru.qm"),
        QStringLiteral("/usr/share/applications/%1.desktop").arg(AppId),
        QStringLiteral("/usr/share/applications/%1.HeadOffice.desktop").arg(AppId),
        QStringLiteral("/usr/share/metainfo/%1.metainfo.xml").arg(AppId),
        QStringLiteral("/usr/share/man/man1/rateboard.1.gz"),
        QStringLiteral("/usr/share/man/man1/rateboard-cli.1.gz"),
        QStringLiteral("/usr/share/man/man1/rateboard-sim.1.gz"),
        QStringLiteral("/usr/share/doc/rateboard/copyright"),
        QStringLiteral("/usr/share/doc/rateboard/changelog.Debian.gz"),
    };
    // The first arg() fills both places marked %1, so 16 gives 16x16; the second puts in the
    // application id.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        files << QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId);
    // The list from the package is sorted the same way; the two are compared element by element.
    files.sort();
    return files;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void holdsExactlyTheInstalledFiles();
    void programsAreStrippedWithoutRunPath_data();
    void programsAreStrippedWithoutRunPath();
    void controlNamesTheLibrariesTheProgramsLink();
    void compressedFilesAreMadeTheDebianWay_data();
    void compressedFilesAreMadeTheDebianWay();
    void copyrightIsMachineReadable();
    void iconsHaveTheirSize();
    void desktopEntryStartsThePanelInItsOwnFolder_data();
    void desktopEntryStartsThePanelInItsOwnFolder();
    void metainfoValidates();
    void lintianFindsNoErrors();

private:
    // Holds the package and the unpacked tree, and removes both when the test object goes.
    QTemporaryDir scratch;
    QString deb;
    // The top of the unpacked tree. Paths in the package begin with a slash, so they are appended
    // to it directly.
    QString root;
    QStringList files;
    // The mode of each regular file as dpkg-deb prints it, by its path in the package.
    QMap<QString, QString> modes;
};

// Qt Test runs this once before the other tests. A skip or a failure here keeps all of them from
// running, so they can take the package and the tree for granted.
void TestPackage::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-deb")).isEmpty())
        QSKIP("dpkg-deb is not installed (package dpkg): the package cannot be looked into");
    if (QStandardPaths::findExecutable(QStringLiteral("dpkg-shlibdeps")).isEmpty())
        QSKIP("dpkg-shlibdeps is not installed (package dpkg-dev): the package cannot be built");
    QVERIFY(scratch.isValid());

    // The output folder and the working directory are both the temporary folder, which keeps the
    // package out of the build tree.
    const Run cpack =
        run(QStringLiteral(RATEBOARD_CPACK),
            {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
             QStringLiteral(RATEBOARD_CPACK_CONFIG), QStringLiteral("-B"), scratch.path()},
            scratch.path());
    QVERIFY2(cpack.started && cpack.exitCode == 0, qPrintable(cpack.out));
    // The version in the file name is left open. Exactly one match is required before first() is
    // used, so a build that splits the package in two fails here.
    const QStringList debs =
        QDir(scratch.path()).entryList({QStringLiteral("rateboard_*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    deb = QDir(scratch.path()).filePath(debs.first());
    qInfo("%s: %lld bytes", qPrintable(debs.first()), QFileInfo(deb).size());

    // "-rwxr-xr-x root/root 513376 2026-12-15 23:02 ./usr/bin/rateboard"
    const Run contents = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
    QCOMPARE(contents.exitCode, 0);
    for (const QString &line : contents.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Mode, owner, size, date, time and path make six fields; a shorter line is not a listing
        // entry and would be misread below.
        QVERIFY2(fields.size() >= 6, qPrintable(line));
        // Stands ahead of the check for regular files so that the owner of directories is checked
        // as well.
        QVERIFY2(fields.at(1) == QLatin1String("root/root"), qPrintable(line));
        // A regular file has a dash as its first mode letter. Directories and links are left out
        // of the list.
        if (!fields.first().startsWith(QLatin1Char('-')))
            continue;
        // Drops the leading dot: ./usr/bin/rateboard becomes /usr/bin/rateboard.
        const QString path = fields.last().mid(1);
        files << path;
        modes.insert(path, fields.first());
    }
    files.sort();

    root = QDir(scratch.path()).filePath(QStringLiteral("root"));
    QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb, root}).exitCode, 0);
}

void TestPackage::holdsExactlyTheInstalledFiles()
{
    // Equality of the sorted lists catches a missing file as well as an extra one.
    QCOMPARE(files, expectedFiles());
    for (const QString &file : std::as_const(files)) {
        const bool program = file.startsWith(QLatin1String("/usr/bin/"));
        // Programs may be run by everyone and written by root; everything else, manuals and icons
        // included, must not be executable.
        QCOMPARE(modes.value(file),
                 program ? QStringLiteral("-rwxr-xr-x") : QStringLiteral("-rw-r--r--"));
    }
}

void TestPackage::programsAreStrippedWithoutRunPath_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("panel") << "rateboard";
    QTest::newRow("command line") << "rateboard-cli";
    QTest::newRow("simulator") << "rateboard-sim";
}

void TestPackage::programsAreStrippedWithoutRunPath()
{
    QFETCH(QString, program);
    if (QStandardPaths::findExecutable(QStringLiteral("readelf")).isEmpty())
        QSKIP("readelf is not installed (package binutils)");

    const QString path = root + QStringLiteral("/usr/bin/") + program;
    const Run sections = run(QStringLiteral("readelf"), {QStringLiteral("-S"), path});
    QCOMPARE(sections.exitCode, 0);
    // The common start of the names covers .debug_info, .debug_line and the rest of that family.
    QVERIFY2(!sections.out.contains(QLatin1String(".debug_")), "debugging sections left in");
    // The dynamic symbols sit in .dynsym, which stripping leaves in because the loader needs it.
    QVERIFY2(!sections.out.contains(QLatin1String(".symtab")), "symbol table left in");

    const Run dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), path});
    QCOMPARE(dynamic.exitCode, 0);
    // Shows that readelf did list a dynamic section; with empty output the check for run paths
    // below would pass without proving anything.
    QVERIFY2(dynamic.out.contains(QLatin1String("(NEEDED)")), qPrintable(dynamic.out));
    // A run path would make the loader search folders fixed at build time. Both names are tested
    // since neither contains the other.
    QVERIFY2(!dynamic.out.contains(QLatin1String("RPATH")) &&
                 !dynamic.out.contains(QLatin1String("RUNPATH")),
             qPrintable(dynamic.out));
}

void TestPackage::controlNamesTheLibrariesTheProgramsLink()
{
    const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb});
    QCOMPARE(info.exitCode, 0);
    QMap<QString, QString> fields;
    for (const QString &line : info.out.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // A line that starts with a space continues the field above. Skipping it means that a
        // colon in the long description cannot start a false field, and that Description holds its
        // first line only.
        if (colon > 0 && !line.startsWith(QLatin1Char(' ')))
            fields.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    QCOMPARE(fields.value(QStringLiteral("Package")), QStringLiteral("rateboard"));
    QVERIFY(!fields.value(QStringLiteral("Section")).isEmpty());
    QVERIFY(fields.value(QStringLiteral("Maintainer")).contains(QLatin1Char('@')));
    QVERIFY(fields.value(QStringLiteral("Description")).contains(QLatin1String("exchange-rate")));

    // Found by dpkg-shlibdeps from what the programs link: the toolkit's
    // serial port library, and udev for the adapter hot-plug.
    const QString depends = fields.value(QStringLiteral("Depends"));
    // Looks for part of the text, so version bounds and longer package names such as
    // libqt6core6t64 pass too.
    for (const char *library :
         {"libqt6core6", "libqt6gui6", "libqt6widgets6", "libqt6serialport6", "libudev1", "libc6"})
        QVERIFY2(depends.contains(QLatin1String(library)), qPrintable(depends));
    // Named by hand: Qt's own Russian texts, loaded at run time.
    QVERIFY2(depends.contains(QLatin1String("qt6-translations-l10n")), qPrintable(depends));
}

void TestPackage::compressedFilesAreMadeTheDebianWay_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("panel manual") << "/usr/share/man/man1/rateboard.1.gz"
                                  << QByteArray(".TH RATEBOARD 1");
    QTest::newRow("cli manual") << "/usr/share/man/man1/rateboard-cli.1.gz"
                                << QByteArray(".TH RATEBOARD-CLI 1");
    QTest::newRow("simulator manual")
        << "/usr/share/man/man1/rateboard-sim.1.gz" << QByteArray(".TH RATEBOARD-SIM 1");
    QTest::newRow("changelog") << "/usr/share/doc/rateboard/changelog.Debian.gz"
                               << QByteArray("rateboard (");
}

// Maximum compression and no time stamp in the header, so that every build of
// the package holds the same bytes.
void TestPackage::compressedFilesAreMadeTheDebianWay()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, start);

    QFile file(root + path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The fixed part of a gzip header is ten bytes: two of signature, four of time stamp from
    // offset 4, and the compression hint at offset 8.
    const QByteArray header = file.read(10);
    QCOMPARE(header.size(), 10);
    QCOMPARE(header.left(2), QByteArray::fromHex("1f8b"));
    // Zero is gzip's value for no time stamp.
    QCOMPARE(header.mid(4, 4), QByteArray(4, '\0'));
    QCOMPARE(quint8(header.at(8)), quint8(2)); // XFL: slowest, best compression

    // Unpacks to the output and leaves the file alone. The exit code also covers the checksum at
    // the end of the data, and the first bytes tell that the right text is behind the name.
    const Run unpacked = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), root + path});
    QCOMPARE(unpacked.exitCode, 0);
    QVERIFY2(unpacked.out.toUtf8().startsWith(start), qPrintable(unpacked.out.left(80)));
}

void TestPackage::copyrightIsMachineReadable()
{
    QFile file(root + QStringLiteral("/usr/share/doc/rateboard/copyright"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(),
             QStringLiteral(
                 "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
    QVERIFY(lines.contains(QStringLiteral("Files: *")));
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(QLatin1String("Copyright: ")) && line.size() > 15;
    }));
    // "License: " is 9 characters, so at least one must follow.
    QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
        return line.startsWith(QLatin1String("License: ")) && line.size() > 9;
    }));
}

void TestPackage::iconsHaveTheirSize()
{
    const QString prefix = QStringLiteral("/usr/share/icons/hicolor/");
    int icons = 0;
    for (const QString &file : std::as_const(files)) {
        if (!file.startsWith(prefix))
            continue;
        ++icons;
        // From 48x48/apps/ and the file name the part before the first x is 48. A folder without a
        // number gives 0, a size that no loaded image has.
        const int size = file.mid(prefix.size()).section(QLatin1Char('x'), 0, 0).toInt();
        QImage image;
        // Naming the format makes a file of another kind fail even if Qt could read it.
        QVERIFY2(image.load(root + file, "PNG"), qPrintable(file));
        QCOMPARE(image.size(), QSize(size, size));
    }
    // Without the count the test would pass if no path matched the prefix.
    QCOMPARE(icons, 8);
}

void TestPackage::desktopEntryStartsThePanelInItsOwnFolder_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("name");
    QTest::newRow("panel") << AppId + QStringLiteral(".desktop") << "Exec=rateboard --desktop"
                           << "Name=Exchange Rates";
    // The head office's window, on a folder of its own beside the panel's.
    QTest::newRow("head office") << AppId + QStringLiteral(".HeadOffice.desktop")
                                 << "Exec=rateboard --head-office --desktop"
                                 << "Name=Exchange Rates — Head Office";
}

void TestPackage::desktopEntryStartsThePanelInItsOwnFolder()
{
    QFETCH(QString, entry);
    QFETCH(QString, exec);
    QFETCH(QString, name);
    const QString path = root + QStringLiteral("/usr/share/applications/") + entry;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The whole line must match, so an added or missing option in the start command is noticed.
    QVERIFY(lines.contains(exec));
    QVERIFY(lines.contains(name));
    // The menu shows the icon the package installs.
    QVERIFY(lines.contains(QStringLiteral("Icon=") + AppId));

    // The checks above need no tool and have already counted by now; the skip gives up only the
    // validator's opinion.
    if (QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate")).isEmpty())
        QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
    const Run validate = run(QStringLiteral("desktop-file-validate"), {path});
    qInfo("desktop-file-validate: %s",
          qPrintable(validate.out.isEmpty() ? QStringLiteral("no remarks") : validate.out));
    // The validator can print warnings and still end with 0, so its output must be empty as well.
    QVERIFY2(validate.exitCode == 0 && validate.out.trimmed().isEmpty(), qPrintable(validate.out));
}

void TestPackage::metainfoValidates()
{
    const QString metainfo =
        root + QStringLiteral("/usr/share/metainfo/%1.metainfo.xml").arg(AppId);
    QFile file(metainfo);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    // The id and both launchable entries must name the installed desktop files; this ties the
    // three files together through AppId.
    QVERIFY(text.contains(QStringLiteral("<id>%1</id>").arg(AppId)));
    QVERIFY(text.contains(
        QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(AppId)));
    QVERIFY(text.contains(
        QStringLiteral("<launchable type=\"desktop-id\">%1.HeadOffice.desktop</launchable>")
            .arg(AppId)));

    if (QStandardPaths::findExecutable(QStringLiteral("appstreamcli")).isEmpty())
        QSKIP("appstreamcli is not installed (package appstream)");
    // Without network access the result does not depend on whether links in the file can be
    // reached.
    const Run validate =
        run(QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                             QStringLiteral("--pedantic"), metainfo});
    qInfo("appstreamcli validate: %s", qPrintable(validate.out.trimmed()));
    // Remarks that leave the exit code at 0 are written to the test log above but do not fail the
    // test.
    QVERIFY2(validate.exitCode == 0, qPrintable(validate.out));
}

void TestPackage::lintianFindsNoErrors()
{
    if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
        QSKIP("lintian is not installed (package lintian)");
    const Run lintian = run(QStringLiteral("lintian"), {QStringLiteral("--pedantic"), deb});
    // Only the start is checked here. The exit code waits until the end, so that the errors found
    // are shown first.
    QVERIFY(lintian.started);
    QStringList errors;
    for (const QString &line : lintian.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Lines with the mark E: fail the test. Others that name the package, such as warnings,
        // are passed on to the test log for the reader.
        if (line.startsWith(QLatin1String("E: ")))
            errors << line;
        else if (line.contains(QLatin1String("rateboard")))
            qInfo("lintian: %s", qPrintable(line));
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    // Errors end lintian with a failure even where the lines did not say so.
    QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.out));
}

QTEST_MAIN(TestPackage)
#include "tst_package.moc"
