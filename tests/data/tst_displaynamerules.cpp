/*
 * Runs displayNameProblem over a table of names and compares the one problem it reports with the
 * expected one. The rows come in two groups, names that are accepted and names that are refused,
 * with neighbours on both sides of the length limit.
 */
#include "data/DisplayNameRules.h"

#include <QTest>

// The data table passes its values through QVariant, which needs the enum known as a metatype. The
// macro has to stand at namespace scope, before addColumn and QFETCH use the type.
Q_DECLARE_METATYPE(DisplayNameProblem)

class TestDisplayNameRules : public QObject
{
    Q_OBJECT

private slots:
    void displayNameProblem_data();
    void displayNameProblem();
};

void TestDisplayNameRules::displayNameProblem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<DisplayNameProblem>("problem");
    using P = DisplayNameProblem;

    QTest::newRow("plain name") << "Kasse 1" << P::None;
    QTest::newRow("tilde as older versions wrote it") << "Kasse~1" << P::None;
    QTest::newRow("device name of Windows") << "COM1" << P::None;
    QTest::newRow("leading and trailing blanks") << " Front " << P::None;
    QTest::newRow("leading dot") << ".hidden" << P::None;
    QTest::newRow("three dots") << "..." << P::None;
    QTest::newRow("Cyrillic") << QString::fromUtf8("Касса") << P::None;
    QTest::newRow("100 characters") << QString(100, u'x') << P::None;
    // The four UTF-8 bytes become one surrogate pair, so 100 repeats make 200 QChars. The name
    // still passes, which shows that the limit of 100 counts code points and not QChars.
    QTest::newRow("100 characters outside the basic plane")
        << QString::fromUtf8("\xF0\x9F\x92\xB1").repeated(100) << P::None;

    QTest::newRow("empty") << "" << P::Empty;
    QTest::newRow("dot") << "." << P::DotName;
    QTest::newRow("dot dot") << ".." << P::DotName;
    QTest::newRow("slash") << "a/b" << P::PathSeparator;
    // The two dots are just part of this name, so the separator is reported; DotName is for a name
    // that is "." or ".." as a whole.
    QTest::newRow("climbing out") << "../main" << P::PathSeparator;
    QTest::newRow("absolute path") << "/etc/passwd" << P::PathSeparator;
    QTest::newRow("backslash") << "a\\b" << P::PathSeparator;
    QTest::newRow("tab") << "a\tb" << P::ControlCharacter;
    QTest::newRow("line feed at the end") << "Front\n" << P::ControlCharacter;
    // The nul is added as a QChar because a plain C string would end at it and arrive as an empty
    // name.
    QTest::newRow("nul") << QString(QChar(u'\0')) + "x" << P::ControlCharacter;
    QTest::newRow("delete") << "a\x7f" << P::ControlCharacter;
    QTest::newRow("C1 control") << QString(QChar(0x85)) << P::ControlCharacter;
    QTest::newRow("101 characters") << QString(101, u'x') << P::TooLong;
}

void TestDisplayNameRules::displayNameProblem()
{
    QFETCH(QString, name);
    QFETCH(DisplayNameProblem, problem);
    // The leading :: picks the free function. Without it the slot of the same name hides that
    // function and the call does not compile.
    QCOMPARE(::displayNameProblem(name), problem);
}

QTEST_GUILESS_MAIN(TestDisplayNameRules)
#include "tst_displaynamerules.moc"
