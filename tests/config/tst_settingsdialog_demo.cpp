#include "app/MainForm.h"
#include "config/SettingsDialog.h"
#include "data/SettingsStorage.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

// The settings dialog on the configuration that `make run` prepares: the
// port is the bus simulator's link in the demo folder, which no port listing
// reports.
class TestSettingsDialogOnDemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void demoBusIsTheCurrentPortAndStaysAfterAccept();

private:
    QProcess simulator;
    QString bus;
};

void TestSettingsDialogOnDemo::initTestCase()
{
    QVERIFY(QDir().mkdir(QStringLiteral("demo")));
    bus = QDir::current().absoluteFilePath(QStringLiteral("demo/bus"));
    // The boards of tools/demo.sh.
    simulator.start(QStringLiteral(RATEBOARD_SIM_PATH),
                    {QStringLiteral("--link"), bus, QStringLiteral("1:static:16"),
                     QStringLiteral("2:static:16"), QStringLiteral("3:dynamic"),
                     QStringLiteral("4:clock"), QStringLiteral("5:unknown")});
    QVERIFY(simulator.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(bus), 5000);

    const QString script = QStringLiteral(RATEBOARD_TEST_DATA "/../../tools/demo-config.sh");
    QCOMPARE(QProcess::execute(QStringLiteral("sh"), {script, QStringLiteral("demo"), bus}), 0);
    QVERIFY(QDir::setCurrent(QStringLiteral("demo")));
    QCOMPARE(SettingsStorage::instance()->port, bus);
}

void TestSettingsDialogOnDemo::cleanupTestCase()
{
    simulator.terminate();
    simulator.waitForFinished(3000);
}

void TestSettingsDialogOnDemo::demoBusIsTheCurrentPortAndStaysAfterAccept()
{
    MainForm window;
    QString shownPort;
    QTimer::singleShot(0, this, [&shownPort] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shownPort = dialog->findChild<QComboBox *>(QStringLiteral("cbPort"))->currentText();
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
            ->button(QDialogButtonBox::Ok)
            ->click();
    });
    window.findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();
    QCOMPARE(shownPort, bus);
    QCOMPARE(SettingsStorage::instance()->port, bus);

    // The demo still works: every board answers a send on the bus.
    QByteArray payload;
    QVERIFY(LineOperations::instance()->sendCommand(CommandCode::SendData, payload));

    window.close();
    QSettings mainFile(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(mainFile.value(QStringLiteral("StaticSettings/port")).toString(), bus);
}

QTEST_MAIN(TestSettingsDialogOnDemo)
#include "tst_settingsdialog_demo.moc"
