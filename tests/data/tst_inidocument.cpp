/*
 * Compares the text that IniDocument builds in memory with the bytes QSettings writes to a file
 * for the same keys and values. One test does this value by value, with QSettings itself as the
 * reference; the other two spell out the expected bytes for groups, arrays and keys loaded from an
 * existing file. The comparisons are byte for byte, so section order, blank lines, quoting and
 * escapes all count.
 */
#include "data/IniDocument.h"

#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// A file that cannot be opened gives empty bytes, which then fail the comparison, as the expected
// text is not empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The text of an IniDocument is the one QSettings itself would write, so the
// files read back as they always did.
class TestIniDocument : public QObject
{
    Q_OBJECT

private slots:
    void sameTextAsQSettings_data();
    void sameTextAsQSettings();
    void groupsAndArrays();
    void keysOfTheFileAreKept();
};

void TestIniDocument::sameTextAsQSettings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");

    QTest::newRow("plain text") << "StaticSettings/port" << QVariant(QStringLiteral("COM1"));
    // Without quotes the comma would split the value into a list when it is read back.
    QTest::newRow("decimal comma, quoted") << "values/1/value" << QVariant(QStringLiteral("41,25"));
    QTest::newRow("empty text") << "values/2/value" << QVariant(QString());
    QTest::newRow("blanks on the ends") << "a/b" << QVariant(QStringLiteral(" x "));
    QTest::newRow("quotes and backslashes") << "a/b" << QVariant(QStringLiteral("say \"a\\b\""));
    // The literal is split after \x01 because a hexadecimal escape takes in all the hex digits
    // that follow; joined, it would be read as \x011.
    QTest::newRow("control characters")
        << "a/b" << QVariant(QStringLiteral("line\nnext\ttab\r\x01" "1\x7f"));
    // The 7 is a hexadecimal digit too. Written plainly after an escaped NUL it would be read as
    // part of the escape, so it has to be escaped as well.
    QTest::newRow("a NUL before a digit") << "a/b" << QVariant(QString(QChar(0)) + u'7');
    QTest::newRow("Cyrillic and an emoji")
        << "names/1/name" << QVariant(QStringLiteral("Злотий 💶"));
    // QSettings marks typed values with a leading at sign. This text must be escaped, or it would
    // come back as a QPoint.
    QTest::newRow("an at sign first") << "a/b" << QVariant(QStringLiteral("@Point(1 2)"));
    QTest::newRow("semicolon and equals") << "a/b" << QVariant(QStringLiteral("a;b=c"));
    QTest::newRow("integer") << "Tranmission/maxTries" << QVariant(3);
    QTest::newRow("negative integer") << "a/b" << QVariant(-17);
    // Does not fit in 32 bits, so the value must not pass through an int on its way to the text.
    QTest::newRow("large version") << "Office/appliedVersion" << QVariant(qint64(9007199254740991));
    QTest::newRow("bool") << "Timer/enabled" << QVariant(true);
    QTest::newRow("double") << "RateGuard/maxChangePercent" << QVariant(12.5);
    QTest::newRow("point") << "MainWindow/pos" << QVariant(QPoint(200, -3));
    QTest::newRow("rect") << "a/b" << QVariant(QRect(1, 2, 3, 4));
    QTest::newRow("size") << "a/b" << QVariant(QSize(5, 6));
    QTest::newRow("bytes") << "a/b" << QVariant(QByteArray("\x01raw\xff", 5));
    QTest::newRow("list of texts")
        << "a/b" << QVariant(QStringList{QStringLiteral("41"), QStringLiteral("25, x")});
    QTest::newRow("empty list") << "a/b" << QVariant(QStringList());
    // A fixed offset of 7200 seconds, two hours east of UTC, keeps the row independent of the time
    // zone of the machine.
    QTest::newRow("date and time")
        << "a/b"
        << QVariant(QDateTime(QDate(2026, 12, 16), QTime(8, 0, 2), QTimeZone(7200)));
    QTest::newRow("a type kept as its stream") << "a/b" << QVariant(QDate(2026, 12, 16));
    // A key without a group goes under [General]. The next row uses a real group of that name,
    // which must be written differently so that the two do not merge.
    QTest::newRow("top level, as General") << "key" << QVariant(1);
    QTest::newRow("a group named General") << "General/key" << QVariant(1);
    // Blanks and signs in a key are percent-encoded, and so is the percent sign itself, or the key
    // could not be decoded unambiguously.
    QTest::newRow("key with blanks and signs")
        << "Office/branch name%+" << QVariant(QStringLiteral("kyiv"));
    QTest::newRow("key beyond Latin-1") << "published/київ" << QVariant(12);
}

void TestIniDocument::sameTextAsQSettings()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("qt.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        // A second section beside the one under test, so that the order of sections and the blank
        // line between them are compared as well.
        settings.setValue(QStringLiteral("Devices/size"), 2);
        settings.setValue(key, value);
        // Writes the file now; without it status() would say nothing about the writing.
        settings.sync();
        QCOMPARE(settings.status(), QSettings::NoError);
    }
    IniDocument document;
    document.setValue(QStringLiteral("Devices/size"), 2);
    document.setValue(key, value);
    QCOMPARE(document.text(), readAll(path));
}

void TestIniDocument::groupsAndArrays()
{
    IniDocument document;
    document.beginGroup(QStringLiteral("Timer"));
    // The first part of a key names the section; a slash further on becomes a backslash, so this
    // is Day\hours under [Timer].
    document.setValue(QStringLiteral("Day/hours"), 8);
    document.endGroup();
    document.beginWriteArray(QStringLiteral("names"));
    for (int row = 0; row < 2; ++row) {
        // Indexes start at 0 here but at 1 in the file: row 0 becomes 1\name. The size is written
        // as 2, one more than the last index.
        document.setArrayIndex(row);
        document.setValue(QStringLiteral("name"), row == 0 ? "USD" : "EUR");
    }
    document.endArray();
    // An array with nothing written is one of size 0.
    document.beginGroup(QStringLiteral("/Parameters//"));
    document.beginWriteArray(QStringLiteral("currencies"));
    document.endArray();
    document.endGroup();
    // Sections come out sorted, capitals before small letters, not in the order of writing:
    // Parameters was written last and stands first.
    QCOMPARE(document.text(), QByteArray("[Parameters]\ncurrencies\\size=0\n\n"
                                         "[Timer]\nDay\\hours=8\n\n"
                                         "[names]\n1\\name=USD\n2\\name=EUR\nsize=2\n"));
}

void TestIniDocument::keysOfTheFileAreKept()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("main.ini"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A longer array before: its size shrinks, its surplus elements stay.
    file.write("[names]\n1\\name=USD\n2\\name=EUR\n3\\name=GBP\nsize=3\n\n"
               "[Office]\nbroker=mqtts://10.0.0.5\n");
    // Closing flushes the buffered bytes; loadKeys opens the file by its path and would otherwise
    // find it incomplete.
    file.close();

    IniDocument document;
    // Loaded before anything is set, so that the new values replace those of the file and not the
    // other way round.
    document.loadKeys(path);
    document.beginWriteArray(QStringLiteral("names"));
    document.setArrayIndex(0);
    document.setValue(QStringLiteral("name"), QStringLiteral("PLN"));
    document.endArray();
    // Writing merges by key: 1\name is replaced, size drops from 3 to 1, and elements 2 and 3 stay
    // although the size no longer covers them. The untouched [Office] section is kept.
    QCOMPARE(document.text(), QByteArray("[Office]\nbroker=mqtts://10.0.0.5\n\n"
                                         "[names]\n1\\name=PLN\n2\\name=EUR\n3\\name=GBP\n"
                                         "size=1\n"));
}

QTEST_GUILESS_MAIN(TestIniDocument)
#include "tst_inidocument.moc"
