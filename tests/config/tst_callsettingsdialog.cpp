/*
 * Opens the settings dialog from the main window's own action and checks what Ok, Cancel, a failed
 * save and a USB arrival leave behind. The open dialog holds up the test, so each test first
 * queues a callback with onNextModal and then triggers the action; the callback works the widgets
 * and closes the dialog, and the checks follow once the trigger returns. The tests share one
 * SettingsStorage and the files in the current folder, set up once before the first window, so
 * values accepted in one test are still there in the next.
 */
#include "app/MainForm.h"
#include "config/SettingsDialog.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "tests/support/DiscardAnswer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

using Files = QMap<QString, QByteArray>;

void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

// "main.ini" and every display file with their bytes.
Files configurationFiles()
{
    // A file that is missing or cannot be read gets no entry, so a comparison of two results also
    // shows a file that was added or removed.
    Files files;
    QStringList paths = {QStringLiteral("main.ini")};
    const QStringList displays = QDir(QStringLiteral("devices")).entryList(QDir::Files);
    for (const QString &name : displays)
        paths << QStringLiteral("devices/") + name;
    for (const QString &path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(path, file.readAll());
    }
    return files;
}

// Acts on the modal window that the next action opens, once it is up.
void onNextModal(const std::function<void(QWidget *)> &act)
{
    // The timer fires when an event loop next runs, and with the action triggered right after,
    // that is the loop of the window it opens; so call this before the trigger. The callback gets
    // null when no modal window is up. The lambda holds a copy of act, but what act captured by
    // reference must live until then.
    QTimer::singleShot(0, qApp, [act] { act(QApplication::activeModalWidget()); });
}

template <typename T> T *child(QWidget *parent, const char *name)
{
    return parent ? parent->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

void press(QWidget *dialog, QDialogButtonBox::StandardButton which)
{
    if (auto *buttons = child<QDialogButtonBox>(dialog, "buttonBox"))
        buttons->button(which)->click();
}

// Sets every stored widget; another shift gives other values throughout.
void setTimerAndBrightness(QWidget *dialog, int shift = 0)
{
    // With shift 0 this is 6:30, 22:15, timer on, brightness 7 and 2, 4 tries; with shift 1 it is
    // 7:31, 23:16, timer off, 8 and 3, 5 tries. A shift above 1 would take the night hour past 23.
    // The dialog must hold all of these widgets.
    child<QSpinBox>(dialog, "sbDayHour")->setValue(6 + shift);
    child<QSpinBox>(dialog, "sbDayMinute")->setValue(30 + shift);
    child<QSpinBox>(dialog, "sbNightHour")->setValue(22 + shift);
    child<QSpinBox>(dialog, "sbNightMinute")->setValue(15 + shift);
    child<QCheckBox>(dialog, "checkBox")->setChecked(shift % 2 == 0);
    child<QSlider>(dialog, "vsDayBright")->setValue(7 + shift);
    child<QSlider>(dialog, "vsNightBright")->setValue(2 + shift);
    child<QSpinBox>(dialog, "sbTries")->setValue(4 + shift);
}

QAction *settingsAction(const MainForm &window)
{
    return window.findChild<QAction *>(QStringLiteral("actionSettings"));
}

} // namespace

class TestCallSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void acceptStoresTheWidgetsAndSaves();
    void rejectStoresAndWritesNothingAndPutsThePortBack();
    void failedSaveIsToldOnce();
    void usbArrivalRefreshesTheOpenDialogOnly();

private:
    // Every Cancel below that drops changes means it.
    DiscardAnswer discarding;
    SettingsStorage *settings = nullptr;
};

// The timer, brightness and tries values differ from those setTimerAndBrightness sets with shift 0
// (8:00 against 6:30, brightness 10 against 7, 2 tries against 4), so the accept test sees a
// change in each.
void TestCallSettingsDialog::initTestCase()
{
    // An office configured by hand before the first start of this run.
    writeText(QStringLiteral("main.ini"), "[StaticSettings]\nport=COM1\n\n"
                                          "[Tranmission]\nmaxTries=2\n\n"
                                          "[names]\n1\\name=USD\n2\\name=EUR\nsize=2\n\n"
                                          "[Devices]\n1\\name=Hall\n2\\name=Window\nsize=2\n\n"
                                          "[Timer]\nenabled=false\nDay\\hours=8\nDay\\minutes=0\n"
                                          "Night\\hours=20\nNight\\minutes=0\n\n"
                                          "[Brightness]\nday=10\nnight=5\n");
    writeText(QStringLiteral("devices/Hall.ini"),
              "[Parameters]\nenabled=true\nname=Hall\naddress=1\nstatus=1\nlength=8\ntype=1\n"
              "port=COM1\nswap=false\n\n[currencies]\n1\\id=0\n1\\length=4\n2\\id=1\n"
              "2\\length=4\nsize=2\n");
    writeText(QStringLiteral("devices/Window.ini"),
              "[Parameters]\nenabled=true\nname=Window\naddress=3\nstatus=1\nlength=0\ntype=2\n"
              "port=COM1\nswap=false\n\n[currencies]\n1\\id=1\n1\\length=5\nsize=1\n");
    // Fetched after the files are written, because the two boards it must hold come from them.
    settings = SettingsStorage::instance();
    QCOMPARE(settings->deviceModel->rowCount(), 2);
}

void TestCallSettingsDialog::init()
{
    // Removes what failedSaveIsToldOnce leaves when it stops early; with that folder in place,
    // later saves would fail too. Nothing happens when it is absent.
    QDir().rmdir(QStringLiteral("main.ini.tmp"));
    // A window with the timer on switches the boards as it comes up, on a
    // port that does not exist here; these tests are about the dialog.
    settings->timerEnabled = false;
}

void TestCallSettingsDialog::acceptStoresTheWidgetsAndSaves()
{
    MainForm window;
    // A change a scan or an address change makes in place while the dialog
    // is open.
    DeviceController(settings->deviceModel)
        .setAddress(settings->deviceModel->index(1, DeviceModel::ColAddress), 12);

    // Stays false when the dialog never opened or another window came up, so the test cannot pass
    // without having worked the dialog.
    bool answered = false;
    onNextModal([&answered](QWidget *dialog) {
        if (!qobject_cast<SettingsDialog *>(dialog))
            return;
        setTimerAndBrightness(dialog);
        answered = true;
        press(dialog, QDialogButtonBox::Ok);
    });
    settingsAction(window)->trigger();
    QVERIFY(answered);

    QCOMPARE(settings->dayHours, quint8(6));
    QCOMPARE(settings->dayMinutes, quint8(30));
    QCOMPARE(settings->nightHours, quint8(22));
    QCOMPARE(settings->nightMinutes, quint8(15));
    QVERIFY(settings->timerEnabled);
    QCOMPARE(settings->dayBrightness, quint8(7));
    QCOMPARE(settings->nightBrightness, quint8(2));
    QCOMPARE(settings->maxTries, quint8(4));

    QSettings mainFile(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(mainFile.value(QStringLiteral("Timer/enabled")).toBool(), true);
    QCOMPARE(mainFile.value(QStringLiteral("Timer/Day/hours")).toInt(), 6);
    QCOMPARE(mainFile.value(QStringLiteral("Timer/Day/minutes")).toInt(), 30);
    QCOMPARE(mainFile.value(QStringLiteral("Timer/Night/hours")).toInt(), 22);
    QCOMPARE(mainFile.value(QStringLiteral("Timer/Night/minutes")).toInt(), 15);
    QCOMPARE(mainFile.value(QStringLiteral("Brightness/day")).toInt(), 7);
    QCOMPARE(mainFile.value(QStringLiteral("Brightness/night")).toInt(), 2);
    QCOMPARE(mainFile.value(QStringLiteral("Devices/size")).toInt(), 2);
    QCOMPARE(mainFile.value(QStringLiteral("Devices/2/name")).toString(), QStringLiteral("Window"));
    QCOMPARE(mainFile.value(QStringLiteral("names/size")).toInt(), 2);
    // The tries are written with the port when the window closes.
    QCOMPARE(mainFile.value(QStringLiteral("Tranmission/maxTries")).toInt(), 2);

    QSettings display(QStringLiteral("devices/Window.ini"), QSettings::IniFormat);
    // The address went from 3 to 12 in the model, not in the dialog; Ok must write it with the
    // rest and leave the type and currencies below unchanged.
    QCOMPARE(display.value(QStringLiteral("Parameters/address")).toInt(), 12);
    QCOMPARE(display.value(QStringLiteral("Parameters/type")).toInt(), 2);
    QCOMPARE(display.value(QStringLiteral("currencies/size")).toInt(), 1);
    QCOMPARE(display.value(QStringLiteral("currencies/1/id")).toInt(), 1);
    QCOMPARE(QDir(QStringLiteral("devices")).entryList(QDir::Files),
             QStringList({"Hall.ini", "Window.ini"}));
}

void TestCallSettingsDialog::rejectStoresAndWritesNothingAndPutsThePortBack()
{
    MainForm window;
    // Taken once the window exists, so anything written while it starts is not counted against the
    // dialog.
    const Files before = configurationFiles();
    const quint8 dayHours = settings->dayHours;
    const quint8 dayBrightness = settings->dayBrightness;
    const quint8 maxTries = settings->maxTries;
    const bool timerEnabled = settings->timerEnabled;

    bool answered = false;
    onNextModal([&answered](QWidget *dialog) {
        if (!qobject_cast<SettingsDialog *>(dialog))
            return;
        setTimerAndBrightness(dialog, 1);
        // The operator types a port and confirms it.
        QLineEdit *edit = child<QComboBox>(dialog, "cbPort")->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("/dev/pts/41"));
        // The signal is emitted directly, so no Enter key reaches the dialog, where it could also
        // press a default button.
        emit edit->returnPressed();
        // Shows that the port was taken over before Cancel; without this, the check for COM1 at
        // the end would also pass if nothing had ever changed.
        QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("/dev/pts/41"));
        answered = true;
        press(dialog, QDialogButtonBox::Cancel);
    });
    settingsAction(window)->trigger();
    QVERIFY(answered);

    QCOMPARE(configurationFiles(), before);
    QCOMPARE(settings->dayHours, dayHours);
    QCOMPARE(settings->dayBrightness, dayBrightness);
    QCOMPARE(settings->maxTries, maxTries);
    QCOMPARE(settings->timerEnabled, timerEnabled);

    // Cancel puts the port chosen in the dialog back; the file keeps it.
    QCOMPARE(settings->port, QStringLiteral("COM1"));
    // The window writes the port when it closes, so the file can be judged only after this.
    window.close();
    QSettings mainFile(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(mainFile.value(QStringLiteral("StaticSettings/port")).toString(),
             QStringLiteral("COM1"));
}

void TestCallSettingsDialog::failedSaveIsToldOnce()
{
    // A folder where the staging file of "main.ini" must go makes its write
    // fail.
    QVERIFY(QDir().mkdir(QStringLiteral("main.ini.tmp")));
    MainForm window;
    QStringList boxes;
    // A std::function can name itself in its own body, which queuing the handler again needs. It
    // is captured by reference, so it must outlive the last queued call.
    std::function<void(QWidget *)> answerBox = [&boxes, &answerBox](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return;
        boxes << box->windowTitle() + QLatin1Char('|') + QString::number(box->icon());
        // Should a second box follow, it is answered too and counted.
        onNextModal(answerBox);
        box->button(QMessageBox::Ok)->click();
    };
    // Ok leads to the error box, so the handler for that box must be queued before the press.
    onNextModal([&answerBox](QWidget *dialog) {
        if (!qobject_cast<SettingsDialog *>(dialog))
            return;
        onNextModal(answerBox);
        press(dialog, QDialogButtonBox::Ok);
    });
    settingsAction(window)->trigger();
    // Runs the handler still queued while the locals it refers to exist. With no box left it finds
    // no message box and returns.
    QCoreApplication::processEvents();
    QCOMPARE(boxes, QStringList({"Error|" + QString::number(QMessageBox::Critical)}));
    QVERIFY(QDir().rmdir(QStringLiteral("main.ini.tmp")));
}

void TestCallSettingsDialog::usbArrivalRefreshesTheOpenDialogOnly()
{
    MainForm window;
    QString toolTipAfterArrival;
    onNextModal([&window, &toolTipAfterArrival](QWidget *dialog) {
        auto *port = child<QComboBox>(dialog, "cbPort");
        if (!port)
            return;
        // Emptied so that the text read after the arrival can come only from the refresh.
        port->setToolTip(QString());
        emit window.usbArrived();
        toolTipAfterArrival = port->toolTip();
        dialog->close();
    });
    settingsAction(window)->trigger();
    QCOMPARE(toolTipAfterArrival, QStringLiteral("List of available ports"));
    // The dialog is gone; a later arrival reaches nothing of it.
    emit window.usbArrived();
    // The closed dialog must be deleted, not just hidden, or it would still be found as a child of
    // the window.
    QVERIFY(window.findChildren<SettingsDialog *>().isEmpty());
}

QTEST_MAIN(TestCallSettingsDialog)
#include "tst_callsettingsdialog.moc"
