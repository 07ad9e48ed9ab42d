/*
 * Drives the settings dialog through a real MainForm against a bus simulator started as a separate
 * process. The setup takes the board list out of the demo script, starts the simulator, writes the
 * configuration and moves into the demo folder, and both tests rely on that shared state. Each
 * test opens the dialog by triggering its action, which holds the test function until the dialog
 * closes, so timers queued beforehand do the clicking from inside the dialog's event loop. What
 * they saw is kept in local variables and compared afterwards.
 */
#include "app/MainForm.h"
#include "config/SettingsDialog.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "editors/DialogDetails.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "tests/support/DiscardAnswer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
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
    void scannedDemoBoardsMatchTheirConfiguration();

private:
    // Every Cancel below that drops changes means it.
    DiscardAnswer discarding;
    QProcess simulator;
    QString bus;
};

void TestSettingsDialogOnDemo::initTestCase()
{
    // QDir::mkdir also fails when the folder exists, so the test needs a working directory without
    // an earlier demo folder.
    QVERIFY(QDir().mkdir(QStringLiteral("demo")));
    // The path is made absolute because the current directory changes at the end of this function,
    // and the same string is compared with the stored port later.
    bus = QDir::current().absoluteFilePath(QStringLiteral("demo/bus"));
    // The boards exactly as tools/demo.sh starts them.
    QFile demo(QStringLiteral(RATEBOARD_TEST_DATA "/../../tools/demo.sh"));
    QVERIFY(demo.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(demo.readAll());
    // Keeps what follows the link argument, up to the next ampersand. A line ending in `--link
    // "$bus" A B C &` gives " A B C ", which the split below turns into three arguments without
    // empty ones.
    const QString simLine = script.section(QStringLiteral("rateboard-sim\" --link \"$bus\""), 1)
                                .section(QLatin1Char('&'), 0, 0);
    const QStringList boards = simLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(boards.size(), 5);
    simulator.start(QStringLiteral(RATEBOARD_SIM_PATH),
                    QStringList{QStringLiteral("--link"), bus} + boards);
    QVERIFY(simulator.waitForStarted(5000));
    // A started process may not have made its link yet, so its appearance is awaited before
    // anything uses the bus.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(bus), 5000);

    const QString config = QStringLiteral(RATEBOARD_TEST_DATA "/../../tools/demo-config.sh");
    QCOMPARE(QProcess::execute(QStringLiteral("sh"), {config, QStringLiteral("demo"), bus}), 0);
    // Relative file names, such as main.ini in the first test, resolve inside the demo folder from
    // here on.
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
    // Queued before the action is triggered, since nothing after the trigger runs while the dialog
    // is open.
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

void TestSettingsDialogOnDemo::scannedDemoBoardsMatchTheirConfiguration()
{
    // No found board needs its details: the digits each board reports are
    // those its configured currencies need, and a clock is not held to
    // currencies at all. The board that never answers stays listed.
    QStringList closedWithOk;
    QStringList refusedBoxes;
    QStringList questions;
    QPointer<DialogDetails> current;
    QTimer answering;
    // Each tick handles only the modal widget that is active at that moment, so a message box on
    // top of a details dialog is dealt with first.
    connect(&answering, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            if (box->icon() == QMessageBox::Question) {
                questions << box->text();
                box->button(QMessageBox::No)->click();
            } else {
                refusedBoxes << box->text();
                box->button(QMessageBox::Ok)->click();
                // Refused details would stay open and hold up the scan, so they are cancelled once
                // their message is dismissed.
                if (current)
                    current->reject();
            }
            return;
        }
        auto *details = qobject_cast<DialogDetails *>(modal);
        // OK is pressed once per details dialog. The QPointer becomes null when that dialog is
        // destroyed, so a later one at the same address still counts as new.
        if (!details || details == current)
            return;
        current = details;
        closedWithOk << details->findChild<QLineEdit *>(QStringLiteral("leName"))->text();
        details->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
    });
    answering.start(20);
    MainForm window;
    QTimer::singleShot(0, this, [] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The repeating timer keeps answering the boxes that the scan opens while this click is
        // still being handled.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pbScan")),
                          Qt::LeftButton);
        dialog->reject();
    });
    window.findChild<QAction *>(QStringLiteral("actionSettings"))->trigger();

    // Names are recorded as soon as a details dialog appears, so an empty list means that none
    // opened.
    QCOMPARE(closedWithOk, QStringList());
    QCOMPARE(refusedBoxes, QStringList());
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().startsWith(
                 QStringLiteral("Found: Hall_left (1), Hall_right (2), Window (3), Clock (4). Did "
                                "not answer: Old_board (5).\n")),
             qPrintable(questions.first()));
    QCOMPARE(SettingsStorage::instance()->deviceModel->rowCount(), 5);
}

QTEST_MAIN(TestSettingsDialogOnDemo)
#include "tst_settingsdialog_demo.moc"
