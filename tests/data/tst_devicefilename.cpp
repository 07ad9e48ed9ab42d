/*
 * Checks how device names become file names and how INI files are read, judged and replaced. A
 * plain name keeps its text and gains ".ini"; another name gets a substitute starting with a tilde
 * that cannot leave the folder. The reading tests write raw bytes to a temporary folder first, so
 * that QSettings parses them before the helpers see a value. The last test stages several files
 * and makes one replacement fail, to show that a commit leaves either the new state or the old
 * one.
 */
#include "data/DeviceFileName.h"
#include "data/IniFileWriter.h"
#include "data/IniValues.h"

#include <QDir>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestDeviceFileName : public QObject
{
    Q_OBJECT

private slots:
    void plainNamesMapUnchanged_data();
    void plainNamesMapUnchanged();
    void otherNamesStayInsideTheFolder_data();
    void otherNamesStayInsideTheFolder();
    void distinctNamesGetDistinctFiles();
    void sameNameSharesItsFile();
    void iniTextRestoresUnquotedCommas_data();
    void iniTextRestoresUnquotedCommas();
    void flagsTakeFourPairsOfWordsOnly_data();
    void flagsTakeFourPairsOfWordsOnly();
    void arraySizesAreRead_data();
    void arraySizesAreRead();
    void unreadableLinesAreFound_data();
    void unreadableLinesAreFound();
    void failedCommitPutsBackWhatWasReplaced();
};

void TestDeviceFileName::plainNamesMapUnchanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Display_3") << "Display_3";
    QTest::newRow("blank inside") << "Front door";
    QTest::newRow("dot inside") << "v1.2";
    QTest::newRow("Cyrillic letters") << QString::fromUtf8("Касса 1");
    QTest::newRow("device name inside a word") << "CONSOLE";
    QTest::newRow("tilde, as in a short name") << "Kasse~1";
    QTest::newRow("leading dot") << ".x";
    QTest::newRow("leading and trailing blank") << " Lobby ";
    QTest::newRow("marker of spelt names") << "~414243";
    // The limit counts the whole file name, so four bytes are set aside for ".ini".
    QTest::newRow("longest name the file system takes")
        << QString(MaxFileNameBytes - 4, QLatin1Char('a'));
    // U+0416 takes two bytes in UTF-8, so the limit is on bytes and half as many letters fit. The
    // division rounds down, which keeps an odd remainder within the limit.
    QTest::newRow("longest name in two-byte letters")
        << QString((MaxFileNameBytes - 4) / 2, QChar(0x0416));
#ifndef Q_OS_WIN
    // These names are special on Windows but ordinary elsewhere. The same names stand in the other
    // table under the opposite condition, so a new one has to be added to both.
    QTest::newRow("Windows device") << "COM1";
    QTest::newRow("Windows device, lower case with extension") << "nul.txt";
    QTest::newRow("trailing dot") << "x.";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("Windows drive") << "C:x";
    QTest::newRow("line break") << "a\nb";
#endif
}

void TestDeviceFileName::plainNamesMapUnchanged()
{
    QFETCH(QString, name);
    QVERIFY(isPlainDeviceName(name));
    QCOMPARE(deviceFileNames({name}), QStringList{name + QStringLiteral(".ini")});
}

void TestDeviceFileName::otherNamesStayInsideTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../x";
    QTest::newRow("subfolder") << "a/b";
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("nul character") << QString(QChar(0)) + "x";
    QTest::newRow("absolute path") << "/etc/passwd";
    // Half of a surrogate pair has no valid UTF-8 form, so it cannot be written into a file name
    // as it stands.
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + "x";
    // With ".ini" added this comes to MaxFileNameBytes + 1, the smallest length that must be
    // refused.
    QTest::newRow("one byte too long") << QString(MaxFileNameBytes - 3, QLatin1Char('a'));
    QTest::newRow("two-byte letters, too long")
        << QString((MaxFileNameBytes - 4) / 2 + 1, QChar(0x0416));
    QTest::newRow("long") << QString(500, QLatin1Char('a'));
    QTest::newRow("long parent path") << QString("../").repeated(100);
#ifdef Q_OS_WIN
    QTest::newRow("Windows device") << "COM1";
    QTest::newRow("Windows device, lower case with extension") << "nul.txt";
    QTest::newRow("trailing dot") << "x.";
    QTest::newRow("trailing blank") << "x ";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("Windows drive") << "C:x";
    QTest::newRow("line break") << "a\nb";
#endif
}

void TestDeviceFileName::otherNamesStayInsideTheFolder()
{
    QFETCH(QString, name);
    QVERIFY(!isPlainDeviceName(name));
    const QString file = deviceFileNames({name}).first();
    // The tilde does not prove that a name was replaced, since a plain name may start with one
    // too. Telling the two kinds apart is left to the test for distinct files.
    QVERIFY(file.startsWith(QLatin1Char('~')));
    QVERIFY(file.endsWith(QStringLiteral(".ini")));
    // Holds for the 500-letter name and the 300-character path as well, so a substitute cannot
    // simply grow with its name.
    QVERIFY(file.size() < 200);
    // Letters, digits, tilde and dot leave no room for a separator, a drive colon or a control
    // character.
    for (QChar c : file)
        QVERIFY2(c.isLetterOrNumber() || c == QLatin1Char('~') || c == QLatin1Char('.'),
                 qPrintable(file));
    // The folder need not exist: the paths are only put together and compared as text.
    const QDir folder(QStringLiteral("/base/devices"));
    QCOMPARE(QFileInfo(folder.filePath(file)).absolutePath(), folder.absolutePath());
}

void TestDeviceFileName::distinctNamesGetDistinctFiles()
{
    // Chosen to collide if the mapping loses anything. "~2e" holds the hexadecimal code of a dot,
    // so as a plain name it may look like the substitute for "."; the runs of 60 and 61 slashes,
    // and of 500 and 501 letters, differ in length alone, which a shortened name must still
    // reflect.
    const QStringList names{"",
                            ".",
                            "..",
                            "../x",
                            "a/b",
                            "a\\b",
                            "COM1",
                            "com1",
                            "~",
                            "~2e",
                            "~2e~1",
                            "A",
                            "a",
                            QString(QChar(0x0041)) + QChar(0x0301),
                            QString(60, QLatin1Char('/')),
                            QString(61, QLatin1Char('/')),
                            QString(500, QLatin1Char('a')),
                            QString(501, QLatin1Char('a'))};
    const QStringList files = deviceFileNames(names);
    QCOMPARE(files.size(), names.size());
    // A set drops duplicates, so equal sizes mean that no two names share a file.
    QCOMPARE(QSet<QString>(files.cbegin(), files.cend()).size(), names.size());
    // Plain names keep their files whatever else is listed.
    QCOMPARE(files.at(names.indexOf("~")), QStringLiteral("~.ini"));
    QCOMPARE(files.at(names.indexOf("~2e")), QStringLiteral("~2e.ini"));
    QCOMPARE(files.at(names.indexOf("~2e~1")), QStringLiteral("~2e~1.ini"));
}

void TestDeviceFileName::sameNameSharesItsFile()
{
    // The result follows the order of the input and repeats its duplicates, so callers can match
    // names and files by index. A repeated name is the same device file, not a collision to be
    // resolved with another name.
    const QStringList files = deviceFileNames({"..", "Twin", "..", "Twin"});
    QCOMPARE(files.at(0), files.at(2));
    QCOMPARE(files.at(1), QStringLiteral("Twin.ini"));
    QCOMPARE(files.at(3), QStringLiteral("Twin.ini"));
}

void TestDeviceFileName::iniTextRestoresUnquotedCommas_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain text") << QVariant("27,5") << "27,5";
    // QSettings reads an unquoted 27,5 as a list of two texts; joining them with a comma gives
    // back what stood in the file.
    QTest::newRow("unquoted comma") << QVariant(QStringList{"27", "5"}) << "27,5";
    // The empty last part has to be kept, or "27," would turn into 27 and pass for a complete
    // number.
    QTest::newRow("trailing comma") << QVariant(QStringList{"27", ""}) << "27,";
    QTest::newRow("three parts") << QVariant(QStringList{"1", "2", "3"}) << "1,2,3";
    QTest::newRow("number") << QVariant(0) << "0";
}

void TestDeviceFileName::iniTextRestoresUnquotedCommas()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QCOMPARE(iniText(value), text);
}

void TestDeviceFileName::flagsTakeFourPairsOfWordsOnly_data()
{
    // The value as it stands in the file; -1 for refused.
    QTest::addColumn<QByteArray>("written");
    // An int rather than a bool, because there are three outcomes: 1, 0 and -1 for refused.
    QTest::addColumn<int>("flag");
    QTest::newRow("true") << QByteArray("true") << 1;
    QTest::newRow("TRUE") << QByteArray("TRUE") << 1;
    QTest::newRow("yes") << QByteArray("yes") << 1;
    QTest::newRow("On") << QByteArray("On") << 1;
    QTest::newRow("1") << QByteArray("1") << 1;
    QTest::newRow("false") << QByteArray("false") << 0;
    QTest::newRow("no") << QByteArray("no") << 0;
    QTest::newRow("OFF") << QByteArray("OFF") << 0;
    QTest::newRow("No") << QByteArray("No") << 0;
    QTest::newRow("0") << QByteArray("0") << 0;
    // QSettings takes the quotes off, so this reaches iniFlag as plain false.
    QTest::newRow("quoted false") << QByteArray("\"false\"") << 0;
    QTest::newRow("empty") << QByteArray("") << -1;
    QTest::newRow("2") << QByteArray("2") << -1;
    QTest::newRow("00") << QByteArray("00") << -1;
    QTest::newRow("y") << QByteArray("y") << -1;
    QTest::newRow("nope") << QByteArray("nope") << -1;
    QTest::newRow("falsy") << QByteArray("falsy") << -1;
    QTest::newRow("enable") << QByteArray("enable") << -1;
    // Arrives as a list of two texts, not as one word, and must not be judged by its first part.
    QTest::newRow("list") << QByteArray("yes,no") << -1;
    QTest::newRow("Cyrillic") << QString::fromUtf8("да").toUtf8() << -1;
}

void TestDeviceFileName::flagsTakeFourPairsOfWordsOnly()
{
    QFETCH(QByteArray, written);
    QFETCH(int, flag);
    // Through a file, as the program reads it: QSettings trims, unquotes and
    // splits at unquoted commas before the value is seen.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("flag.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The blanks around the value are part of the test: they must not keep a word from being
    // recognised.
    file.write("[Group]\nkey= " + written + " \n");
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    const std::optional<bool> read = iniFlag(settings.value(QStringLiteral("Group/key")));
    QCOMPARE(read.has_value() ? int(*read) : -1, flag);
}

void TestDeviceFileName::arraySizesAreRead_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("note");
    // Elements 1, 2 and 5 with a gap: the expected count of 5 is the highest number present, not
    // the three entries, so that element 5 is still reached.
    const QByteArray three("[a]\n1\\k=x\n2\\k=x\n5\\k=x\n");
    // Without a size the array counts as empty, although element 1 is there.
    QTest::newRow("missing") << QByteArray("[a]\n1\\k=x\n") << 0 << int(ArraySize::AsStored);
    // A size within the limit is taken at its word: 7 stands, though the last element is 5.
    QTest::newRow("as stored, beyond the elements") << three + "size=7\n"
                                                    << 7 << int(ArraySize::AsStored);
    QTest::newRow("limit itself") << three + "size=10\n" << 10 << int(ArraySize::AsStored);
    // 11 is above the limit of 10, so the size is dropped and the highest element, 5, is used
    // instead of the limit.
    QTest::newRow("above the limit: elements present") << three + "size=11\n"
                                                       << 5 << int(ArraySize::Cut);
    QTest::newRow("absurd: elements present") << three + "size=2000000000\n"
                                              << 5 << int(ArraySize::Cut);
    // Too large for a 32-bit int, yet it is still a number, so the note is Cut and not Unreadable.
    QTest::newRow("beyond 32 bits: elements present") << three + "size=99999999999\n"
                                                      << 5 << int(ArraySize::Cut);
    QTest::newRow("negative: elements present") << three + "size=-4\n"
                                                << 5 << int(ArraySize::Unreadable);
    QTest::newRow("text: elements present") << three + "size=many\n"
                                            << 5 << int(ArraySize::Unreadable);
    // The fallback is bound by the limit too: the size 40 is refused, the highest element is also
    // 40, and 10 remains.
    QTest::newRow("elements above the limit are cut")
        << QByteArray("[a]\n1\\k=x\n40\\k=x\nsize=40\n") << 10 << int(ArraySize::Cut);
}

void TestDeviceFileName::arraySizesAreRead()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, count);
    QFETCH(int, note);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    QSettings settings(path, QSettings::IniFormat);
    // The limit of 10 is what the rows are built around; changing it here means reworking their
    // sizes and counts.
    const ArraySize size = readArraySize(settings, QStringLiteral("a"), 10);
    QCOMPARE(size.count, count);
    QCOMPARE(int(size.note), note);
}

void TestDeviceFileName::unreadableLinesAreFound_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<bool>("unreadable");
    // In the file the last value is "x\\": the second backslash belongs to the first, so the
    // closing quote does close the text.
    QTest::newRow("clean") << QByteArray("[a]\nk=1\n\n; note\n[b]\nv=\"x\\\\\"\n") << false;
    QTest::newRow("clean with CR LF") << QByteArray("[a]\r\nk=1\r\n") << false;
    QTest::newRow("line without =") << QByteArray("[a]\nk=1\nnothing\n") << true;
    // A semicolon starts a comment in these files, a hash does not, so this is a line without an
    // equals sign.
    QTest::newRow("hash comment") << QByteArray("[a]\n# note\nk=1\n") << true;
    QTest::newRow("unclosed [") << QByteArray("[a\nk=1\n") << true;
    // A single backslash escapes the line end and joins the next line to this value, so j would be
    // lost as a key. In the next row the backslash is itself escaped and the line ends normally.
    QTest::newRow("trailing backslash") << QByteArray("[a]\nk=1\\\nj=2\n") << true;
    QTest::newRow("trailing escaped backslash") << QByteArray("[a]\nk=1\\\\\nj=2\n") << false;
    // The byte 0xFF does not occur in valid UTF-8.
    QTest::newRow("stray 0xFF") << QByteArray("[a]\nk=1\xff\n") << true;
    // The length is given because the first byte is a NUL, at which a plain C string would end and
    // leave the array empty.
    QTest::newRow("binary") << QByteArray("\x00\x01\x89PNG\r\n\x1a", 8) << true;
}

void TestDeviceFileName::unreadableLinesAreFound()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, unreadable);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();
    QCOMPARE(hasUnreadableLines(path), unreadable);
}

void TestDeviceFileName::failedCommitPutsBackWhatWasReplaced()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.ini"));
    const QString created = dir.filePath(QStringLiteral("created.ini"));
    const QString last = dir.filePath(QStringLiteral("last.ini"));
    // created.ini is left out on purpose: it is the file that the commit makes anew and has to
    // take away again.
    for (const QString &path : {first, last}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[a]\nk=old\n");
    }
    const auto write = [](IniDocument &settings) {
        settings.setValue(QStringLiteral("a/k"), QStringLiteral("new"));
    };
    IniFileWriter writer;
    // Staging writes the new content beside the target, under its name with ".tmp" added, and
    // leaves the target alone until commit.
    QVERIFY(writer.stage(first, IniStart::Empty, write));
    QVERIFY(writer.stage(created, IniStart::Empty, write));
    QVERIFY(writer.stage(last, IniStart::Empty, write));
    // The last replacement fails once the others are done.
    QVERIFY(QFile::remove(last + QStringLiteral(".tmp")));
    // The files are replaced in the order they were staged, so first.ini and created.ini are
    // already done when last.ini fails.
    QVERIFY(!writer.commit());
    for (const QString &path : {first, last}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("[a]\nk=old\n"));
    }
    // Undoing a file that was not there before means removing it, not leaving it empty.
    QVERIFY(!QFile::exists(created));
    // Hidden files are listed too, so a forgotten staging file or backup copy would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"first.ini", "last.ini"}));
}

QTEST_GUILESS_MAIN(TestDeviceFileName)
#include "tst_devicefilename.moc"
