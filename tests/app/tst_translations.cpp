/*
 * Tests how the Russian texts are found and put in place. The tests copy .qm files into the
 * working folder or a scratch folder, call installTranslations(), then build a window and read its
 * title to see which file was used. Translators and the copy in the working folder outlast a test
 * function, so cleanup() takes both away after it and between data rows. The folder of an
 * installation is worked out by installedTranslationsFolder() and compared as text.
 */
#include "app/MainForm.h"
#include "app/Translations.h"

#include <QFile>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void programTextsComeFromTheWorkingDirectory_data();
    void programTextsComeFromTheWorkingDirectory();
    void missingFilesAreSkipped();
    void toolkitButtonsSpeakRussian();
    void installedFolderServesWhenTheWorkingFolderHasNone_data();
    void installedFolderServesWhenTheWorkingFolderHasNone();
    void installedFolderIsFoundBesideTheExecutable_data();
    void installedFolderIsFoundBesideTheExecutable();
};

void TestTranslations::cleanup()
{
    // Finds the translators as children of the application. One with another parent would stay
    // installed and change the texts the next row sees.
    const QList<QTranslator *> installed = qApp->findChildren<QTranslator *>();
    for (QTranslator *translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    // QFile::copy() does not overwrite, so a file left here would make the next copy fail, and
    // missingFilesAreSkipped() would find a translation.
    QFile::remove(QStringLiteral("velmo_ru.qm"));
}

void TestTranslations::programTextsComeFromTheWorkingDirectory_data()
{
    QTest::addColumn<QString>("locale");

    QTest::newRow("ru_RU finds velmo_ru.qm") << "ru_RU";
    QTest::newRow("ru finds velmo_ru.qm") << "ru";
}

void TestTranslations::programTextsComeFromTheWorkingDirectory()
{
    QFETCH(QString, locale);
    QVERIFY(QFile::copy(QStringLiteral(RATEBOARD_QM_DIR "/velmo_ru.qm"),
                        QStringLiteral("velmo_ru.qm")));

    // At least one, since the toolkit's own Russian file is counted too where it is installed.
    QVERIFY(installTranslations(*qApp, locale) >= 1);

    // Built after the translators are installed, so that its texts are looked up through them.
    MainForm window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Курсы валют"));
    QCOMPARE(QCoreApplication::translate("DataSender", "Port %1 opened."),
             QStringLiteral("Порт %1 открыт."));
}

void TestTranslations::missingFilesAreSkipped()
{
    // No "velmo_" file in the working directory; the toolkit's own may or may
    // not be installed on this machine.
    QVERIFY(installTranslations(*qApp, QStringLiteral("ru_RU")) <= 1);
    // No file is expected for this locale, from the program or the toolkit, so the count must be
    // exactly 0.
    QCOMPARE(installTranslations(*qApp, QStringLiteral("xx_YY")), 0);

    MainForm window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Exchange Rates"));
}

void TestTranslations::toolkitButtonsSpeakRussian()
{
    // Qt's own texts (the boxes' Yes, No, Cancel) come from qt6-translations-l10n,
    // which the package depends on and `make` installs.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Checked first, so a machine without the package fails with this hint and not with an English
    // button text.
    QVERIFY2(QFile::exists(folder + QStringLiteral("/qtbase_ru.qm")),
             qPrintable(folder + QStringLiteral(" holds no qtbase_ru.qm: install "
                                                "qt6-translations-l10n")));

    QVERIFY(installTranslations(*qApp, QStringLiteral("ru_RU")) >= 1);

    QMessageBox box(QMessageBox::Question, QString(), QString(),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The & marks the shortcut letter and its place depends on the translation, so it is taken out
    // before comparing.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')),
             QStringLiteral("Отмена"));
}

void TestTranslations::installedFolderServesWhenTheWorkingFolderHasNone_data()
{
    QTest::addColumn<bool>("inWorkingFolder");
    QTest::addColumn<bool>("inInstalledFolder");
    QTest::addColumn<QString>("title");

    // The installed file carries a title of its own, so the title alone tells which of the two
    // files was used.
    QTest::newRow("only installed: the installed texts")
        << false << true << QStringLiteral("Курсы валют (установленные)");
    QTest::newRow("both: the working folder wins") << true << true << QStringLiteral("Курсы валют");
    QTest::newRow("only in the working folder: those texts")
        << true << false << QStringLiteral("Курсы валют");
    QTest::newRow("neither: untranslated") << false << false << QStringLiteral("Exchange Rates");
}

void TestTranslations::installedFolderServesWhenTheWorkingFolderHasNone()
{
    QFETCH(bool, inWorkingFolder);
    QFETCH(bool, inInstalledFolder);
    QFETCH(QString, title);

    QTemporaryDir installed;
    QVERIFY(installed.isValid());
    if (inWorkingFolder)
        QVERIFY(QFile::copy(QStringLiteral(RATEBOARD_QM_DIR "/velmo_ru.qm"),
                            QStringLiteral("velmo_ru.qm")));
    if (inInstalledFolder)
        QVERIFY(QFile::copy(QStringLiteral(RATEBOARD_INSTALLED_QM),
                            QDir(installed.path()).filePath(QStringLiteral("velmo_ru.qm"))));

    // The count is left aside, as it may include the toolkit's file; the title decides.
    installTranslations(*qApp, QStringLiteral("ru_RU"), installed.path());

    MainForm window;
    QCOMPARE(window.windowTitle(), title);
}

void TestTranslations::installedFolderIsFoundBesideTheExecutable_data()
{
    QTest::addColumn<QString>("executableFolder");
    QTest::addColumn<QString>("folder");

    // The expected folder lies in the share folder next to the executable's own:
    // /opt/rateboard/bin leads to /opt/rateboard/share.
    QTest::newRow("the package's /usr/bin") << "/usr/bin"
                                            << "/usr/share/rateboard/translations";
    QTest::newRow("an installation moved to /opt") << "/opt/rateboard/bin"
                                                   << "/opt/rateboard/share/rateboard/translations";
    QTest::newRow("a trailing slash changes nothing") << "/usr/local/bin/"
                                                      << "/usr/local/share/rateboard/translations";
}

void TestTranslations::installedFolderIsFoundBesideTheExecutable()
{
    QFETCH(QString, executableFolder);
    QFETCH(QString, folder);

    QCOMPARE(installedTranslationsFolder(executableFolder), folder);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
