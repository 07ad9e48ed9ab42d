#include "app/MainForm.h"
#include "app/Translations.h"

#include <QFile>
#include <QtTest>

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void programTextsComeFromTheWorkingDirectory_data();
    void programTextsComeFromTheWorkingDirectory();
    void missingFilesAreSkipped();
};

void TestTranslations::cleanup()
{
    const QList<QTranslator *> installed = qApp->findChildren<QTranslator *>();
    for (QTranslator *translator : installed) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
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

    QVERIFY(installTranslations(*qApp, locale) >= 1);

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
    QCOMPARE(installTranslations(*qApp, QStringLiteral("xx_YY")), 0);

    MainForm window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Exchange Rates"));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
