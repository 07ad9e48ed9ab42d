/*
 * Checks that the program's texts have usable Russian. problemsIn() reads a translation file in
 * one pass, gathers the parts of a message from its elements and judges them when the message
 * closes. The table-driven test feeds it one small message at a time, wrapped by tsWith(). The
 * other test lets lupdate refresh a copy of the project's translation file from the sources and
 * expects no problem in it.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <set>

namespace {

// Placeholders such as %1 and %n, which a translation must keep, or arg()
// fills the wrong place or none.
std::set<QString> placeholders(const QString &text)
{
    // The digits are taken greedily, so %10 is one marker and not %1 followed by a 0. The pattern
    // is built once and shared by later calls.
    static const QRegularExpression marker(QStringLiteral("%(?:\\d+|n)"));
    // A set drops order and repeats, so "%2 of %1" has the same markers as "%1 of %2" and a
    // translation may turn the words round.
    std::set<QString> found;
    for (const QRegularExpressionMatch &match : marker.globalMatch(text))
        found.insert(match.captured());
    return found;
}

// Every message of a translation file that would show the operator English
// or a broken text: unfinished, empty, or with placeholders not those of the
// source. Each problem names the context and the source text.
QStringList problemsIn(const QByteArray &tsFile, int *messages)
{
    QStringList problems;
    *messages = 0;
    QXmlStreamReader xml(tsFile);
    QString context;
    QString source;
    QString type;
    QStringList translations;
    bool inTranslation = false;
    bool sawForm = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (name == QLatin1String("message")) {
                // Without this a message lacking a source or translation element would be judged
                // by the parts of the one before it. The context stays, as it holds for the
                // messages that follow it.
                source.clear();
                type.clear();
                translations.clear();
            } else if (name == QLatin1String("source")) {
                // Moves on to the closing tag, which therefore does not reach the end-element
                // branch. An element nested in the text raises an error, reported after the loop.
                source = xml.readElementText();
            } else if (name == QLatin1String("translation")) {
                type = xml.attributes().value(QLatin1String("type")).toString();
                inTranslation = true;
                sawForm = false;
                // Starts with one empty entry for the text to be appended to. A translation
                // element with nothing in it keeps that entry and so counts as empty.
                translations = QStringList{QString()};
            } else if (name == QLatin1String("numerusform") && inTranslation) {
                const QString form = xml.readElementText();
                // The first form replaces the entry made at the opening tag and later ones are
                // added: three forms give three entries, not four with an empty one in front.
                if (sawForm)
                    translations.append(form);
                else
                    translations.last() = form;
                sawForm = true;
            }
        } else if (xml.isCharacters() && inTranslation && !xml.isWhitespace()) {
            // The reader may hand over a text in pieces, hence the appending. Blank runs are
            // passed over, or the line breaks between plural forms would end up in a form.
            translations.last() += xml.text();
        } else if (xml.isEndElement()) {
            if (name == QLatin1String("translation")) {
                inTranslation = false;
            } else if (name == QLatin1String("message")) {
                ++*messages;
                // Both values go in with a single arg() call, which does not look for markers in
                // what it inserts: the %1 of "Port %1 opened." stays as it is.
                const QString what = QStringLiteral("%1: \"%2\"").arg(context, source);
                // The first condition that applies ends the chain, so a message gives at most one
                // problem. One that is both unfinished and empty is reported as unfinished.
                if (type == QLatin1String("unfinished"))
                    problems << what + QStringLiteral(" is unfinished");
                else if (translations.isEmpty() ||
                         std::any_of(translations.cbegin(), translations.cend(),
                                     [](const QString &t) { return t.trimmed().isEmpty(); }))
                    problems << what + QStringLiteral(" has an empty translation");
                else if (std::any_of(translations.cbegin(), translations.cend(),
                                     [&](const QString &t) {
                                         // Plural forms are compared one by one. For "%n board(s)"
                                         // the form "табло" gives an empty set against the
                                         // source's %n and is reported.
                                         return placeholders(t) != placeholders(source);
                                     }))
                    problems << what + QStringLiteral(" loses or adds a placeholder");
            }
        }
    }
    // An error also ends the loop, so the problems found up to there are kept and the error is
    // added to them.
    if (xml.hasError())
        problems << QStringLiteral("unreadable: %1").arg(xml.errorString());
    return problems;
}

// Wraps a message in a minimal file whose context is DataSender, which is why the expected
// problems begin with that name.
QByteArray tsWith(const QByteArray &message)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
           "<TS version=\"2.1\" language=\"ru_RU\">\n<context>\n<name>DataSender</name>\n" +
           message + "\n</context>\n</TS>\n";
}

} // namespace

class TestTranslationCoverage : public QObject
{
    Q_OBJECT

private slots:
    void checkerFindsWhatTheOperatorWouldMiss_data();
    void checkerFindsWhatTheOperatorWouldMiss();
    void russianCoversEveryOperatorText();
};

void TestTranslationCoverage::checkerFindsWhatTheOperatorWouldMiss_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("problem");

    QTest::newRow("finished with its placeholder")
        << QByteArray("<message><source>Port %1 opened.</source>"
                      "<translation>Порт %1 открыт.</translation></message>")
        << QString();
    QTest::newRow("unfinished, even with a text")
        << QByteArray("<message><source>Port %1 opened.</source>"
                      "<translation type=\"unfinished\">Порт %1 открыт.</translation></message>")
        << "DataSender: \"Port %1 opened.\" is unfinished";
    QTest::newRow("empty")
        << QByteArray("<message><source>Send</source><translation></translation></message>")
        << "DataSender: \"Send\" has an empty translation";
    QTest::newRow("a placeholder lost")
        << QByteArray("<message><source>Port %1 opened.</source>"
                      "<translation>Порт открыт.</translation></message>")
        << "DataSender: \"Port %1 opened.\" loses or adds a placeholder";
    QTest::newRow("a placeholder added")
        << QByteArray("<message><source>Port opened.</source>"
                      "<translation>Порт %2 открыт.</translation></message>")
        << "DataSender: \"Port opened.\" loses or adds a placeholder";
    QTest::newRow("plural forms all filled")
        << QByteArray("<message numerus=\"yes\"><source>%n board(s)</source><translation>"
                      "<numerusform>%n табло</numerusform><numerusform>%n табло</numerusform>"
                      "<numerusform>%n табло</numerusform></translation></message>")
        << QString();
    // The empty form is in the middle, so a check of the first or the last form alone would miss
    // it.
    QTest::newRow("a plural form left empty")
        << QByteArray("<message numerus=\"yes\"><source>%n board(s)</source><translation>"
                      "<numerusform>%n табло</numerusform><numerusform></numerusform>"
                      "<numerusform>%n табло</numerusform></translation></message>")
        << "DataSender: \"%n board(s)\" has an empty translation";
    QTest::newRow("a plural form without its count")
        << QByteArray("<message numerus=\"yes\"><source>%n board(s)</source><translation>"
                      "<numerusform>%n табло</numerusform><numerusform>табло</numerusform>"
                      "<numerusform>%n табло</numerusform></translation></message>")
        << "DataSender: \"%n board(s)\" loses or adds a placeholder";
}

void TestTranslationCoverage::checkerFindsWhatTheOperatorWouldMiss()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, problem);

    int messages = 0;
    const QStringList problems = problemsIn(tsWith(message), &messages);
    QCOMPARE(messages, 1);
    QCOMPARE(problems, problem.isEmpty() ? QStringList() : QStringList{problem});
}

// The texts are collected afresh from the sources into a copy of the
// translation, as the update_translations target would, so that a text added
// to the code without its Russian shows up here as unfinished.
void TestTranslationCoverage::russianCoversEveryOperatorText()
{
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString copy = QDir(scratch.path()).filePath(QStringLiteral("velmo_ru.ts"));
    QVERIFY(QFile::copy(QStringLiteral(RATEBOARD_TS_FILE), copy));
    // A copy takes over the permissions of its source, so lupdate could not rewrite one made from
    // a read-only tree.
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));

    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    // -no-obsolete drops messages whose text has left the sources; problemsIn() would judge them
    // like current ones. The @ makes lupdate take the names of the sources from the list file.
    lupdate.start(QStringLiteral(RATEBOARD_LUPDATE),
                  {QStringLiteral("-no-obsolete"), QStringLiteral("-locations"),
                   QStringLiteral("none"), QStringLiteral("-I"),
                   QStringLiteral(RATEBOARD_SOURCE_DIR),
                   QStringLiteral("@" RATEBOARD_TRANSLATABLE_LIST), QStringLiteral("-ts"), copy});
    // Also false when lupdate could not be started; errorString() then says why.
    QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
    const QByteArray output = lupdate.readAll();
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
             output.constData());

    QFile updated(copy);
    QVERIFY(updated.open(QIODevice::ReadOnly));
    int messages = 0;
    const QStringList problems = problemsIn(updated.readAll(), &messages);
    // A run that found no sources would leave nothing to check.
    QVERIFY2(messages > 100, output.constData());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTranslationCoverage)
#include "tst_translationcoverage.moc"
