#include "data/DeviceFileName.h"
#include "data/IniValues.h"

#include <QDir>
#include <QSet>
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
    void iniTextRestoresUnquotedCommas_data();
    void iniTextRestoresUnquotedCommas();
    void arraySizesAreBounded_data();
    void arraySizesAreBounded();
};

void TestDeviceFileName::plainNamesMapUnchanged_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Display_3") << "Display_3";
    QTest::newRow("blank inside") << "Front door";
    QTest::newRow("dot inside") << "v1.2";
    QTest::newRow("Cyrillic letters") << QString::fromUtf8("Касса 1");
    QTest::newRow("device name inside a word") << "CONSOLE";
}

void TestDeviceFileName::plainNamesMapUnchanged()
{
    QFETCH(QString, name);
    QVERIFY(isPlainDeviceName(name));
    QCOMPARE(deviceFileName(name), name + QStringLiteral(".ini"));
}

void TestDeviceFileName::otherNamesStayInsideTheFolder_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << "../x";
    QTest::newRow("subfolder") << "a/b";
    QTest::newRow("backslash") << "a\\b";
    QTest::newRow("empty") << "";
    QTest::newRow("dot") << ".";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("hidden") << ".x";
    QTest::newRow("line break") << "a\nb";
    QTest::newRow("nul character") << QString(QChar(0)) + "x";
    QTest::newRow("absolute path") << "/etc/passwd";
    QTest::newRow("Windows drive") << "C:x";
    QTest::newRow("Windows device") << "COM1";
    QTest::newRow("Windows device, lower case with extension") << "nul.txt";
    QTest::newRow("trailing dot") << "x.";
    QTest::newRow("leading blank") << " x";
    QTest::newRow("marker of spelt names") << "~414243";
    QTest::newRow("long") << QString(500, QLatin1Char('a'));
    QTest::newRow("long parent path") << QString("../").repeated(100);
}

void TestDeviceFileName::otherNamesStayInsideTheFolder()
{
    QFETCH(QString, name);
    QVERIFY(!isPlainDeviceName(name));
    const QString file = deviceFileName(name);
    QVERIFY(file.startsWith(QLatin1Char('~')));
    QVERIFY(file.endsWith(QStringLiteral(".ini")));
    QVERIFY(file.size() < 200);
    for (QChar c : file)
        QVERIFY2(c.isLetterOrNumber() || c == QLatin1Char('~') || c == QLatin1Char('.'),
                 qPrintable(file));
    const QDir folder(QStringLiteral("/base/devices"));
    QCOMPARE(QFileInfo(folder.filePath(file)).absolutePath(), folder.absolutePath());
}

void TestDeviceFileName::distinctNamesGetDistinctFiles()
{
    const QStringList names{"",
                            ".",
                            "..",
                            "../x",
                            "a/b",
                            "a\\b",
                            "COM1",
                            "com1",
                            "~",
                            "A",
                            "a",
                            QString(QChar(0x0041)) + QChar(0x0301),
                            QString(60, QLatin1Char('/')),
                            QString(61, QLatin1Char('/')),
                            QString(500, QLatin1Char('a')),
                            QString(501, QLatin1Char('a'))};
    QSet<QString> files;
    for (const QString &name : names)
        files.insert(deviceFileName(name));
    QCOMPARE(files.size(), names.size());
}

void TestDeviceFileName::iniTextRestoresUnquotedCommas_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain text") << QVariant("27,5") << "27,5";
    QTest::newRow("unquoted comma") << QVariant(QStringList{"27", "5"}) << "27,5";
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

void TestDeviceFileName::arraySizesAreBounded_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bounded");
    QTest::newRow("negative") << -5 << 0;
    QTest::newRow("300 is kept, not cut to 8 bits") << 300 << 300;
    QTest::newRow("absurd") << 2000000000 << MaxIniArraySize;
}

void TestDeviceFileName::arraySizesAreBounded()
{
    QFETCH(int, size);
    QFETCH(int, bounded);
    QCOMPARE(boundedArraySize(size), bounded);
}

QTEST_GUILESS_MAIN(TestDeviceFileName)
#include "tst_devicefilename.moc"
