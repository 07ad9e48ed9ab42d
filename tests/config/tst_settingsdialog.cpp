/*
 * Drives a real SettingsDialog through its widgets and checks what reaches SettingsStorage, the
 * singleton that the dialog and the tests share. The port lists are injected through PortSources,
 * so a test decides which adapters and system ports the dialog finds and can change them between
 * rebuilds. Choices in the dialog act on the storage at once, so much of the code checks that
 * Cancel brings the earlier state back. Where a click opens a modal dialog, a zero timer is queued
 * first, because the click does not return until that dialog closes. init() resets only part of
 * the storage, so tests about displays, currencies or brightness set those up themselves.
 */
#include "config/SettingsDialog.h"
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "editors/CurrencyNamesDialog.h"
#include "editors/DialogDetails.h"
#include "tests/support/DiscardAnswer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace {

// No adapters and no system ports: the dialog shows what the form holds.
PortSources noPorts()
{
    // With both lists empty the port box keeps the ten items of the form, COM1 to COM10, and the
    // stored portList stays empty.
    return PortSources{[] { return QList<PortEntry>(); }, [] { return QList<SystemPort>(); }};
}

// Searches the whole tree below the dialog for an object with this name and of type T. The result
// is null when either does not match, so callers that use it at once depend on the object names
// and classes of the form.
template <typename T> T *widget(const QWidget &dialog, const char *name)
{
    return dialog.findChild<T *>(QString::fromLatin1(name));
}

// Adapters and system ports a test can change between rebuilds of the list.
struct ScriptedPorts
{
    // Entries with a port name and a description. In the port box they come before the system
    // ports.
    QList<PortEntry> adapters;
    // Ports as the system reports them. A port that is also among the adapters is listed once, and
    // an empty list leaves the box as it was.
    QList<SystemPort> system;

    // The lambdas hold this object's address and read the lists anew at each call, so a change
    // made after the dialog is built is seen at its next rebuild. The object must therefore
    // outlive the dialog and stay where it is; the tests declare it before the dialog.
    PortSources sources()
    {
        return PortSources{[this] { return adapters; }, [this] { return system; }};
    }
};

// The Part's example: the system reports COM1 and COM5, the FTDI library an
// adapter on COM5.
void com1AndCom5(ScriptedPorts &ports)
{
    // PortEntry takes the description first and the port name second, while SystemPort takes the
    // port name first.
    ports.adapters = {PortEntry{QStringLiteral("FT232R USB UART"), QStringLiteral("COM5")}};
    ports.system = {SystemPort{QStringLiteral("COM1"), QStringLiteral("Communications Port")},
                    SystemPort{QStringLiteral("COM5"), QStringLiteral("USB Serial Port")}};
}

// The box is editable: its lineEdit() is what the typing tests write into.
QComboBox *portBox(const QWidget &dialog)
{
    return widget<QComboBox>(dialog, "cbPort");
}

// Replaces the text of the port field with real key events and ends with Return, which is what
// makes the dialog take a typed port. Setting the text from code would not send returnPressed.
void typePort(const QWidget &dialog, const QString &text)
{
    QLineEdit *edit = portBox(dialog)->lineEdit();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// Clears what an earlier test left in the shared device model, then adds Hall at address 1 as row
// 0 and Window at address 3 as row 1. Tests refer to the displays by these rows.
void listTwoDisplays()
{
    DeviceModel *devices = SettingsStorage::instance()->deviceModel;
    devices->clear();
    DeviceController controller(devices);
    controller.addDevice(true, 1, QStringLiteral("Hall"), DeviceType::Static, DeviceStatus::Day,
                         QStringLiteral("COM1"));
    controller.addDevice(true, 3, QStringLiteral("Window"), DeviceType::Dynamic, DeviceStatus::Day,
                         QStringLiteral("COM1"));
}

// The port, every currency with its rates, and every display with its
// currencies, as one text to compare.
QString settingsText()
{
    // The snapshot leaves out timer, brightness, tries and the port of each display, so equal
    // texts say nothing about those.
    const SettingsStorage *settings = SettingsStorage::instance();
    QStringList lines{settings->port};
    const CurrencyNamesValues *currencies = settings->currencyModel;
    // values() holds two texts per currency, one currency after the other. Row 2 therefore takes
    // the entries at 4 and 5 and joins them with a slash.
    for (int row = 0; row < currencies->rowCount(); ++row)
        lines << currencies->nameAt(row) + QLatin1Char(' ') +
                     currencies->values().mid(2 * row, 2).join(QLatin1Char('/'));
    for (const DeviceRecord &device : settings->deviceModel->devices()) {
        QString line = QStringLiteral("%1 at %2 swap %3:")
                           .arg(device.name)
                           .arg(device.address)
                           .arg(device.swap);
        // The null test stands in the loop condition so that a display without a currency list
        // ends after the colon. Otherwise each row of the list adds its currency index and length,
        // so a moved or removed currency changes the text.
        for (int row = 0; device.currencies && row < device.currencies->rowCount(); ++row)
            line += QStringLiteral(" %1/%2").arg(device.currencies->currencyIndex(row))
                        .arg(device.currencies->currencyLength(row));
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// The texts are in item order, so comparing them checks the order and the number of items too.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration. A slot ending in
// _data fills the table for the slot of the same name, and init() runs before every row of it. The
// storage lives on between tests, so what init() does not reset is carried over to the next one.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void formShape();
    void widgetTexts_data();
    void widgetTexts();
    void adapterAndSystemPortsMerge();
    void updateListKeepsTheConfiguredPort();
    void absentPortStaysChosenUntilTheOperatorChooses();
    void replugKeepsTheConfiguredPort();
    void noSystemPortsKeepsTheItems();
    void choosingAFormItemTakesItsPort();
    void choosingAPortActsAtOnceUntilCancel_data();
    void choosingAPortActsAtOnceUntilCancel();
    void typedPortNeedsEnterOrOk_data();
    void typedPortNeedsEnterOrOk();
    void cancelPutsBackEverything_data();
    void cancelPutsBackEverything();
    void usbArrivalRebuildsWithoutGrowingTheList();
    void typedPortBecomesThePort_data();
    void typedPortBecomesThePort();
    void typingNothingKeepsThePort();
    void returnInThePortFieldTakesThePortAsTheDialogCloses();
    void configuredPathIsTheCurrentPort();
    void timerWidgetsFollowEnable_data();
    void timerWidgetsFollowEnable();
    void expertWidgetFollowsExpertMode_data();
    void expertWidgetFollowsExpertMode();
    void storedValuesShowClamped_data();
    void storedValuesShowClamped();
    void detailsWithoutARowDoesNothing();
    void detailsOpenForTheCurrentRow_data();
    void detailsOpenForTheCurrentRow();
    void currenciesListOpensTheNamesDialog();
    void cancelAsksBeforeDroppingChanges_data();
    void cancelAsksBeforeDroppingChanges();
    void portThisComputerLacksIsNamed_data();
    void portThisComputerLacksIsNamed();

private:
    // Every Cancel below that drops changes means it.
    DiscardAnswer discarding;
};

// Gives each test the same starting port, COM1, with the timer and expert mode off. The port list
// must be emptied as well, because a dialog that finds no ports leaves it alone and would go on
// with the entries of the test before. Devices, currencies, brightness and tries keep their last
// values.
void TestSettingsDialog::init()
{
    SettingsStorage *settings = SettingsStorage::instance();
    settings->port = QStringLiteral("COM1");
    settings->portList.clear();
    settings->expertMode = false;
    settings->timerEnabled = false;
}

// Holds the form to its object names, ranges and table settings. Sizes that depend on fonts and
// texts are compared with >= or > so that the dialog may grow.
void TestSettingsDialog::formShape()
{
    SettingsDialog dialog(nullptr, noPorts());
    QCOMPARE(dialog.objectName(), QStringLiteral("settingsDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
    // The designed size is where the dialog starts; it grows with its texts.
    QVERIFY(dialog.width() >= 453);
    QVERIFY(dialog.height() >= 436);
    // A maximum above the designed width shows that the width is not fixed.
    QVERIFY(dialog.maximumWidth() > 453);

    auto *tabs = widget<QTabWidget>(dialog, "tabWidget");
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(tabs->tabPosition(), QTabWidget::North);
    QVERIFY(tabs->usesScrollButtons());
    QCOMPARE(tabs->widget(0)->objectName(), QStringLiteral("tab"));
    QCOMPARE(tabs->tabText(0), QStringLiteral("Timer"));
    QCOMPARE(tabs->widget(1)->objectName(), QStringLiteral("tabTable"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Online Table"));

    auto *buttons = widget<QDialogButtonBox>(dialog, "buttonBox");
    QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    // Object name, lowest and highest value. Tries start at 1, and new addresses end at 31, as the
    // scan progress does.
    const QList<std::tuple<const char *, int, int>> ranges = {
        {"sbDayHour", 0, 23},     {"sbDayMinute", 0, 59}, {"sbNightHour", 0, 23},
        {"sbNightMinute", 0, 59}, {"sbTries", 1, 100},    {"sbNewAddr", 0, 31}};
    for (const auto &[name, low, high] : ranges) {
        auto *box = widget<QSpinBox>(dialog, name);
        // Stops at a missing widget before it is used and puts its name into the failure message,
        // which a plain QVERIFY in a loop would not show.
        QVERIFY2(box, name);
        QCOMPARE(box->minimum(), low);
        QCOMPARE(box->maximum(), high);
    }
    for (const char *name : {"vsDayBright", "vsNightBright"}) {
        auto *slider = widget<QSlider>(dialog, name);
        QVERIFY2(slider, name);
        QCOMPARE(slider->orientation(), Qt::Vertical);
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 10);
        QCOMPARE(slider->tickPosition(), QSlider::TicksBothSides);
        // A tick interval of 2 on a range of 0 to 10 puts marks at 0, 2, 4, 6, 8 and 10.
        QCOMPARE(slider->tickInterval(), 2);
    }
    // Each slider shows its value.
    widget<QSlider>(dialog, "vsDayBright")->setValue(3);
    // The two sliders get different values, so a label connected to the wrong slider would show
    // up.
    widget<QSlider>(dialog, "vsNightBright")->setValue(7);
    QCOMPARE(widget<QLabel>(dialog, "lbDayBright")->text(), QStringLiteral("3"));
    QCOMPARE(widget<QLabel>(dialog, "lbNightBright")->text(), QStringLiteral("7"));
    auto *progress = widget<QProgressBar>(dialog, "progressBar");
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 31);
    // A new QProgressBar stands at -1, before its minimum, and shows no text. Having the value at
    // 0 is therefore something the form has to set.
    QCOMPARE(progress->value(), 0);
    QVERIFY(progress->isTextVisible());

    auto *port = widget<QComboBox>(dialog, "cbPort");
    QCOMPARE(port->sizeAdjustPolicy(), QComboBox::AdjustToContents);
    QCOMPARE(port->toolTip(), QStringLiteral("List of available ports"));
    // These are the form's own items, in place because noPorts() found nothing to replace them
    // with.
    QCOMPARE(itemTexts(port), QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
                                           "COM8", "COM9", "COM10"}));
    QCOMPARE(port->view()->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);

    // A maximum width above 80 leaves the buttons room to grow with a longer text.
    for (const char *name : {"pbScan", "pbDetails", "pbRefresh", "pbCurrencies"})
        QVERIFY(widget<QPushButton>(dialog, name)->maximumWidth() > 80);

    auto *table = widget<QTableView>(dialog, "tvDevices");
    // This compares pointers: the table shows the shared model itself, not a copy. Edits to a
    // display are therefore in the storage before OK, and Cancel has to undo them.
    QCOMPARE(table->model(), SettingsStorage::instance()->deviceModel);
    QVERIFY(table->minimumWidth() >= 270);
    QCOMPARE(table->maximumHeight(), 180);
    QCOMPARE(table->frameShape(), QFrame::StyledPanel);
    QCOMPARE(table->frameShadow(), QFrame::Sunken);
    QVERIFY(table->alternatingRowColors());
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!table->isCornerButtonEnabled());
    QCOMPARE(table->horizontalHeader()->minimumSectionSize(), 15);
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    QVERIFY(table->verticalHeader()->isHidden());
    // With tab key navigation off, Tab moves on to the next widget instead of from cell to cell.
    QVERIFY(!table->tabKeyNavigation());
    QCOMPARE(table->toolTip(), QStringLiteral("List of all found devices"));
    // Each column is compared in both directions: the port and swap columns must be hidden and the
    // others must not be. A new column in the model is expected to be visible unless this
    // condition is extended.
    for (int column = 0; column < DeviceModel::ColumnCount; ++column)
        QCOMPARE(table->isColumnHidden(column),
                 column == DeviceModel::ColPort || column == DeviceModel::ColSwap);

    QCOMPARE(widget<QFrame>(dialog, "expertWidget")->frameShape(), QFrame::NoFrame);
    // Help texts are plain text, not fields that take a Tab stop.
    for (const char *name : {"textBrowser", "textBrowser_2"})
        QCOMPARE(widget<QLabel>(dialog, name)->focusPolicy(), Qt::NoFocus);
}

// The first column is the object name that findChild() looks up, the second the exact text. A
// widget renamed in the form needs its row changed here.
void TestSettingsDialog::widgetTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QTest::newRow("timer group") << "groupBox_2"
                                 << "Timer";
    QTest::newRow("enable") << "checkBox"
                            << "Enable";
    QTest::newRow("hour head") << "label_3"
                               << "Hour";
    QTest::newRow("minute head") << "label_4"
                                 << "Minute";
    QTest::newRow("day row") << "label"
                             << "Day";
    QTest::newRow("night row") << "label_2"
                               << "Night";
    QTest::newRow("brightness group") << "groupBox"
                                      << "Brightness";
    QTest::newRow("day slider head") << "label_8"
                                     << "Day";
    QTest::newRow("night slider head") << "label_9"
                                       << "Night";
    QTest::newRow("set") << "pbSetBrighness"
                         << "Set";
    QTest::newRow("port") << "label_5"
                          << "Port";
    QTest::newRow("tries") << "label_11"
                           << "Tries";
    QTest::newRow("update") << "pbUpdate"
                            << "Update List";
    QTest::newRow("scan") << "pbScan"
                          << "Scan";
    // The text before any scan; its 0 and 31 agree with the start value and the maximum of the
    // progress bar.
    QTest::newRow("scan address") << "lbScan"
                                  << "Address: 0/31";
    QTest::newRow("details") << "pbDetails"
                             << "Details";
    QTest::newRow("refresh") << "pbRefresh"
                             << "Refresh";
    // The line break is part of the button's text and is compared with it.
    QTest::newRow("currencies on two lines") << "pbCurrencies"
                                             << "Currencies\nList";
    QTest::newRow("force") << "pbForce"
                           << "Force Address";
    QTest::newRow("change") << "pbChange"
                            << "Change Address";
    QTest::newRow("new address") << "label_12"
                                 << "New Address:";
    QTest::newRow("timer note")
        << "textBrowser"
        << "Automatic day and night switching for old variants of displays without light "
           "sensor. PC must be on to be able to switch modes.";
    QTest::newRow("brightness note")
        << "textBrowser_2"
        << "Day and night brightness for outside displays, sent to every board at once. Do not "
           "set night brightness too high while it will make digits unreadable.";
}

// Builds a new dialog for each row and reads the text through the class of the widget found, since
// QWidget has no text of its own. A widget of some other class leaves the text empty, and the
// comparison fails.
void TestSettingsDialog::widgetTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    SettingsDialog dialog(nullptr, noPorts());
    // Looks up by name alone, because the rows name buttons, labels and group boxes alike.
    QWidget *found = dialog.findChild<QWidget *>(name);
    QVERIFY(found);
    QString shown;
    // QAbstractButton covers both the push buttons and the check box.
    if (auto *button = qobject_cast<QAbstractButton *>(found))
        shown = button->text();
    else if (auto *label = qobject_cast<QLabel *>(found))
        shown = label->text();
    else if (auto *group = qobject_cast<QGroupBox *>(found))
        shown = group->title();
    else if (auto *browser = qobject_cast<QTextBrowser *>(found))
        shown = browser->toPlainText();
    QCOMPARE(shown, text);
}

// COM5 is reported by both sources but listed once, with the adapter's description. Adapters come
// first, then the system ports that are not listed yet, so the two lists with three entries in all
// give two items.
void TestSettingsDialog::adapterAndSystemPortsMerge()
{
    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    QCOMPARE(itemTexts(portBox(dialog)),
             QStringList({"COM5: FT232R USB UART", "COM1: Communications Port"}));
    // The stored list has the same order as the items of the box: item 0 and entry 0 are both
    // COM5.
    const QList<PortEntry> &list = SettingsStorage::instance()->portList;
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).portName, QStringLiteral("COM5"));
    QCOMPARE(list.at(0).description, QStringLiteral("FT232R USB UART"));
    QCOMPARE(list.at(1).portName, QStringLiteral("COM1"));
}

// A rebuild has to find the configured port again by its name. Falling back to the first item
// would silently switch from COM1 to COM5.
void TestSettingsDialog::updateListKeepsTheConfiguredPort()
{
    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    // COM1 is item 1, because the adapter on COM5 comes before it.
    QCOMPARE(portBox(dialog)->currentIndex(), 1);

    QTest::mouseClick(widget<QPushButton>(dialog, "pbUpdate"), Qt::LeftButton);
    QCOMPARE(portBox(dialog)->count(), 2);
    QCOMPARE(portBox(dialog)->currentIndex(), 1);
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM1"));
}

// A configured port that is not found must not be replaced by one that is. It stays in the storage
// under its plain name, and the box shows it with a note.
void TestSettingsDialog::absentPortStaysChosenUntilTheOperatorChooses()
{
    SettingsStorage::instance()->port = QStringLiteral("COM9");
    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    QCOMPARE(portBox(dialog)->currentText(), QStringLiteral("COM9 (not connected)"));
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM9"));

    QTest::mouseClick(widget<QPushButton>(dialog, "pbUpdate"), Qt::LeftButton);
    // The missing port comes after the found ones, as item 2, and the rebuild does not add it a
    // second time.
    QCOMPARE(itemTexts(portBox(dialog)), QStringList({"COM5: FT232R USB UART",
                                                      "COM1: Communications Port",
                                                      "COM9 (not connected)"}));
    QCOMPARE(portBox(dialog)->currentIndex(), 2);
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM9"));

    // An explicit choice is what replaces the missing port. The storage gets the port name COM5,
    // not the whole item text.
    portBox(dialog)->setCurrentIndex(0);
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM5"));
}

// Pulling the adapter out and plugging it in again must leave the configured port alone, or the
// displays would be addressed through another port afterwards.
void TestSettingsDialog::replugKeepsTheConfiguredPort()
{
    SettingsStorage::instance()->port = QStringLiteral("COM5");
    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    QCOMPARE(portBox(dialog)->currentIndex(), 0);

    // The adapter is pulled: the system still lists COM1.
    ports.adapters.clear();
    // Removes COM5, the last system port, and leaves COM1. At least one must remain, since an
    // empty system list keeps the old items and the note would not appear.
    ports.system.removeLast();
    dialog.EnumComm();
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM5"));
    QCOMPARE(portBox(dialog)->currentText(), QStringLiteral("COM5 (not connected)"));

    // And plugged in again.
    com1AndCom5(ports);
    dialog.EnumComm();
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM5"));
    QCOMPARE(portBox(dialog)->currentText(), QStringLiteral("COM5: FT232R USB UART"));
    // Two items again: the one marked as not connected is gone once the port is found.
    QCOMPARE(portBox(dialog)->count(), 2);
}

// An empty system list is taken as no answer rather than as no ports: items, stored list and
// choice stay as they were, even though the adapter list still has its entry.
void TestSettingsDialog::noSystemPortsKeepsTheItems()
{
    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());

    ports.system.clear();
    // Updating twice shows that repeated empty answers neither remove nor double the items.
    QTest::mouseClick(widget<QPushButton>(dialog, "pbUpdate"), Qt::LeftButton);
    QTest::mouseClick(widget<QPushButton>(dialog, "pbUpdate"), Qt::LeftButton);
    QCOMPARE(itemTexts(portBox(dialog)),
             QStringList({"COM5: FT232R USB UART", "COM1: Communications Port"}));
    QCOMPARE(SettingsStorage::instance()->portList.size(), 2);
    QCOMPARE(portBox(dialog)->currentIndex(), 1);
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM1"));
}

// The items of the form have no entry in portList, so the chosen port must come from the item
// itself. Index 9 gives COM10 and index 2 gives COM3.
void TestSettingsDialog::choosingAFormItemTakesItsPort()
{
    // Without any port found the form's ten items have no entry in the list;
    // the last of them is the furthest past its end.
    SettingsDialog dialog(nullptr, noPorts());
    // Makes sure of the precondition: with entries in the list, the choices below would not reach
    // past its end.
    QVERIFY(SettingsStorage::instance()->portList.isEmpty());
    portBox(dialog)->setCurrentIndex(9);
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM10"));
    portBox(dialog)->setCurrentIndex(2);
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM3"));
}

// Both rows choose COM5 while COM1 is configured; they differ in how the dialog is closed.
void TestSettingsDialog::choosingAPortActsAtOnceUntilCancel_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK keeps it") << true;
    QTest::newRow("Cancel puts the old one back") << false;
}

// The choice reaches the storage while the dialog is still open. Closing then either leaves it
// there or puts back the port from before the dialog.
void TestSettingsDialog::choosingAPortActsAtOnceUntilCancel()
{
    QFETCH(bool, accept);
    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    portBox(dialog)->setCurrentIndex(0);
    // At once, so that the dialog's own tools use it.
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM5"));
    // reject() asks about the changed port first; the discarding member answers that question, so
    // the call does not wait for a user.
    if (accept)
        dialog.accept();
    else
        dialog.reject();
    QCOMPARE(SettingsStorage::instance()->port,
             accept ? QStringLiteral("COM5") : QStringLiteral("COM1"));
}

// Leaving the field with Tab must not take the text. OK takes it and Cancel drops it.
void TestSettingsDialog::typedPortNeedsEnterOrOk_data()
{
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("port");
    QTest::newRow("Tab, then Cancel") << "cancel" << "COM1";
    // The blank inside the name is kept: COM 5 is a port of its own and does not match the listed
    // COM5.
    QTest::newRow("Tab, then OK") << "ok" << "COM 5";
}

// Needs a shown, active window with real focus, because it is about what happens when the field
// loses the focus.
void TestSettingsDialog::typedPortNeedsEnterOrOk()
{
    QFETCH(QString, end);
    QFETCH(QString, port);
    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    dialog.show();
    dialog.activateWindow();
    // A widget gets the keyboard focus only in the active window, so the test waits for activation
    // before it calls setFocus().
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // The port box is on the second page, and a widget on a hidden page cannot take the focus.
    widget<QTabWidget>(dialog, "tabWidget")->setCurrentIndex(1);
    QLineEdit *edit = portBox(dialog)->lineEdit();
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("COM 5"));
    QTest::keyClick(edit, Qt::Key_Tab);
    // Confirms that Tab left the field. Without this, the unchanged port checked next would prove
    // nothing.
    QVERIFY(!edit->hasFocus());
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM1"));

    auto *buttons = widget<QDialogButtonBox>(dialog, "buttonBox");
    // Clicks the real button, so the connection from the button box to the dialog is tested too.
    buttons->button(end == QLatin1String("ok") ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
        ->click();
    QCOMPARE(SettingsStorage::instance()->port, port);
}

// One row for each way of changing the shared settings: through the currency list in two ways,
// through the details of a display, and through the port box.
void TestSettingsDialog::cancelPutsBackEverything_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("currency removed") << "remove";
    QTest::newRow("currency moved") << "move";
    QTest::newRow("board details edited") << "details";
    QTest::newRow("port chosen") << "port";
}

// Sets up three currencies and two displays, records them as text, changes something and rejects
// the dialog. Afterwards the text must be the same and Hall must still have the same list object.
void TestSettingsDialog::cancelPutsBackEverything()
{
    QFETCH(QString, change);
    SettingsStorage *settings = SettingsStorage::instance();
    CurrencyNamesValues *currencies = settings->currencyModel;
    // The currency model is shared, so names left by earlier tests are removed first and USD, EUR
    // and GBP become rows 0, 1 and 2.
    currencies->removeRows(0, currencies->rowCount());
    for (const char *name : {"USD", "EUR", "GBP"}) {
        currencies->addName(QString::fromLatin1(name));
        // addName() puts the new currency last, so its row is the count less one: after EUR the
        // count is 2 and the row is 1.
        const int row = currencies->rowCount() - 1;
        currencies->setData(currencies->index(row, CurrencyNamesValues::ColBuy),
                            QString::fromLatin1(name) + QStringLiteral(" buy"));
        currencies->setData(currencies->index(row, CurrencyNamesValues::ColSell),
                            QString::fromLatin1(name) + QStringLiteral(" sell"));
    }
    listTwoDisplays();
    DisplayCurrencyList *hall = settings->deviceModel->currencies(0).get();
    // Hall starts from an empty list, whatever addDevice() put there, so that the two entries
    // below are its whole content.
    hall->removeRows(0, hall->rowCount());
    hall->appendCurrency(0, 5);
    hall->appendCurrency(2, 4);
    // Must be taken before the dialog exists, so that it shows the state Cancel has to bring back.
    const QString before = settingsText();
    // Owning the list through this pointer keeps it alive, so no new list can be given the same
    // address. The comparison of addresses at the end is reliable only because of that.
    const std::shared_ptr<DisplayCurrencyList> hallList = settings->deviceModel->currencies(0);

    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    dialog.show();
    if (change == QLatin1String("remove") || change == QLatin1String("move")) {
        // Queued before the click below, which does not return while the currency dialog is open.
        // The timer fires inside that dialog's event loop, makes the change and closes it.
        QTimer::singleShot(0, &dialog, [change] {
            auto *names = qobject_cast<CurrencyNamesDialog *>(QApplication::activeModalWidget());
            if (!names)
                return;
            CurrencyNamesValues *model = SettingsStorage::instance()->currencyModel;
            if (change == QLatin1String("remove")) {
                // Makes USD the current row, the one that pbRemove is to act on.
                names->findChild<QListView *>(QStringLiteral("lvCurrencyNames"))
                    ->setCurrentIndex(model->index(0, CurrencyNamesValues::ColName));
                // Hall shows the currency: the removal is asked about first.
                QTimer::singleShot(0, names, [] {
                    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                        box->button(QMessageBox::Yes)->click();
                });
                // The timer for the answer has to be queued before this click, because the
                // confirmation box would otherwise hold the click with nobody to answer it.
                names->findChild<QAbstractButton *>(QStringLiteral("pbRemove"))->click();
            } else {
                // Moves GBP from row 2 to the front, giving GBP, USD, EUR. The move is made on the
                // shared model itself, not through the buttons of the dialog.
                model->moveRows(QModelIndex(), 2, 1, QModelIndex(), 0);
            }
            names->accept();
        });
        QTest::mouseClick(widget<QPushButton>(dialog, "pbCurrencies"), Qt::LeftButton);
    } else if (change == QLatin1String("details")) {
        // Works like the timer for the currencies: it edits Hall inside the event loop of the
        // details dialog and closes that dialog with OK, so its changes are already accepted when
        // the settings are cancelled.
        QTimer::singleShot(0, &dialog, [] {
            auto *details = qobject_cast<DialogDetails *>(QApplication::activeModalWidget());
            if (!details)
                return;
            auto *name = details->findChild<QLineEdit *>(QStringLiteral("leName"));
            name->setFocus();
            name->setText(QStringLiteral("Lobby"));
            // Text set from code does not count as a finished edit in a QLineEdit; the Return key
            // ends it as a user would.
            QTest::keyClick(name, Qt::Key_Return);
            details->findChild<QCheckBox *>(QStringLiteral("cbSwap"))->click();
            const DisplayCurrencyList *list =
                SettingsStorage::instance()->deviceModel->currencies(0).get();
            // Makes the first currency of Hall current so that the remove button has a row to work
            // on. The name, the swap flag and the currency list are thus all changed.
            details->findChild<QTableView *>(QStringLiteral("tableView"))
                ->setCurrentIndex(list->index(0, 0));
            details->findChild<QPushButton *>(QStringLiteral("pbRemove"))->click();
            details->findChild<QPushButton *>(QStringLiteral("pbOk"))->click();
        });
        dialog.showDialog(settings->deviceModel->index(0, DeviceModel::ColName));
    } else {
        portBox(dialog)->setCurrentIndex(0);
    }
    // Guards against an empty success: had the change never reached the storage, the comparison
    // after reject() would pass without anything being restored.
    QVERIFY2(settingsText() != before, "the change reached the shared settings");

    dialog.reject();

    QCOMPARE(settingsText(), before);
    // The board is the same object a send or a view may hold.
    QCOMPARE(settings->deviceModel->currencies(0).get(), hallList.get());
}

// Calls EnumComm() directly in place of a real device arrival. The second call finds the same
// ports and must still give three items, so the list is rebuilt and not appended to.
void TestSettingsDialog::usbArrivalRebuildsWithoutGrowingTheList()
{
    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    ports.system.append(SystemPort{QStringLiteral("COM7"), QStringLiteral("USB Serial Port")});
    dialog.EnumComm();
    dialog.EnumComm();
    QCOMPARE(itemTexts(portBox(dialog)),
             QStringList(
                 {"COM5: FT232R USB UART", "COM1: Communications Port", "COM7: USB Serial Port"}));
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM1"));
}

// The box starts with two items. A port that is not listed becomes the third, so the row expects 3
// items and index 2; a listed one is chosen where it stands.
void TestSettingsDialog::typedPortBecomesThePort_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("port");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("current");

    QTest::newRow("pseudo-terminal path") << "/dev/pts/7"
                                          << "/dev/pts/7" << 3 << 2;
    QTest::newRow("blanks around it dropped") << "  /dev/pts/7 "
                                              << "/dev/pts/7" << 3 << 2;
    // COM5 is matched with the port name and not with the item text, which goes on with the
    // description. The count stays 2 and item 0 becomes current.
    QTest::newRow("name of a listed port chooses its item") << "COM5"
                                                            << "COM5" << 2 << 0;
    QTest::newRow("unlisted device name") << "ttyS9"
                                          << "ttyS9" << 3 << 2;
}

// Types the same port twice, because the first entry may add an item that the second one then has
// to find again.
void TestSettingsDialog::typedPortBecomesThePort()
{
    QFETCH(QString, typed);
    QFETCH(QString, port);
    QFETCH(int, items);
    QFETCH(int, current);

    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    typePort(dialog, typed);
    QCOMPARE(SettingsStorage::instance()->port, port);
    QCOMPARE(portBox(dialog)->count(), items);
    QCOMPARE(portBox(dialog)->currentIndex(), current);

    // Typing it again neither adds an item nor changes the choice.
    typePort(dialog, typed);
    QCOMPARE(portBox(dialog)->count(), items);
    QCOMPARE(SettingsStorage::instance()->port, port);
}

// Blanks alone count as no input. The port stays, nothing is added, and the field shows the text
// of the current item again instead of the blanks.
void TestSettingsDialog::typingNothingKeepsThePort()
{
    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    typePort(dialog, QStringLiteral("   "));
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("COM1"));
    QCOMPARE(portBox(dialog)->count(), 2);
    QCOMPARE(portBox(dialog)->currentText(), QStringLiteral("COM1: Communications Port"));
}

// One key press has two effects here, and their order matters: a dialog that closed before taking
// the text would leave COM1 in the storage.
void TestSettingsDialog::returnInThePortFieldTakesThePortAsTheDialogCloses()
{
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    widget<QTabWidget>(dialog, "tabWidget")->setCurrentIndex(1);
    portBox(dialog)->setFocus();
    // Return accepts the dialog as in any of its fields; the typed port is
    // taken first.
    typePort(dialog, QStringLiteral("/dev/pts/4"));
    QCOMPARE(SettingsStorage::instance()->port, QStringLiteral("/dev/pts/4"));
    // The result must be Accepted, since closing by rejection would put the earlier port back.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// A path that no source reports is shown exactly as configured, without the note that a missing
// COM port gets. absoluteFilePath() only builds the text, and the test does not create the link.
void TestSettingsDialog::configuredPathIsTheCurrentPort()
{
    // Like the demo: the port is the simulator's link in the working folder.
    const QString bus = QDir::current().absoluteFilePath(QStringLiteral("demo/bus"));
    SettingsStorage::instance()->port = bus;
    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    QCOMPARE(portBox(dialog)->currentText(), bus);

    QTest::mouseClick(widget<QPushButton>(dialog, "pbUpdate"), Qt::LeftButton);
    QCOMPARE(portBox(dialog)->currentText(), bus);
    QCOMPARE(SettingsStorage::instance()->port, bus);
    // Accepting an untouched dialog must not exchange the path for one of the listed ports.
    dialog.accept();
    QCOMPARE(SettingsStorage::instance()->port, bus);
}

void TestSettingsDialog::timerWidgetsFollowEnable_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("timer off") << false;
    QTest::newRow("timer on") << true;
}

// Checks the time fields for the stored state and then after two clicks, so each row covers both
// directions of the switch.
void TestSettingsDialog::timerWidgetsFollowEnable()
{
    QFETCH(bool, stored);
    // Set before the dialog is built, because the check box takes its state from the storage at
    // construction.
    SettingsStorage::instance()->timerEnabled = stored;
    SettingsDialog dialog(nullptr, noPorts());
    auto *enable = widget<QCheckBox>(dialog, "checkBox");
    const char *const times[] = {"sbDayHour", "sbDayMinute", "sbNightHour", "sbNightMinute"};

    QCOMPARE(enable->isChecked(), stored);
    for (const char *name : times)
        QCOMPARE(widget<QSpinBox>(dialog, name)->isEnabled(), stored);

    enable->click();
    // The check box itself must stay usable while the timer is off, or nobody could switch the
    // timer on again.
    QVERIFY(enable->isEnabled());
    for (const char *name : times)
        QCOMPARE(widget<QSpinBox>(dialog, name)->isEnabled(), !stored);
    enable->click();
    for (const char *name : times)
        QCOMPARE(widget<QSpinBox>(dialog, name)->isEnabled(), stored);
}

void TestSettingsDialog::expertWidgetFollowsExpertMode_data()
{
    QTest::addColumn<bool>("expert");
    QTest::newRow("operator") << false;
    QTest::newRow("expert") << true;
}

// The mode is stored before the dialog is built. In operator mode the controls for changing
// addresses are hidden, but scanning stays.
void TestSettingsDialog::expertWidgetFollowsExpertMode()
{
    QFETCH(bool, expert);
    SettingsStorage::instance()->expertMode = expert;
    SettingsDialog dialog(nullptr, noPorts());
    // The page has to be the current one, because widgets on the other page of a tab widget count
    // as hidden in either mode.
    widget<QTabWidget>(dialog, "tabWidget")->setCurrentIndex(1);
    for (const char *name : {"pbForce", "pbChange", "label_12", "sbNewAddr"})
        QCOMPARE(widget<QWidget>(dialog, name)->isVisibleTo(&dialog), expert);
    // The button outside the expert group shows that the mode hides that group and not the whole
    // page.
    QVERIFY(widget<QWidget>(dialog, "pbScan")->isVisibleTo(&dialog));
}

// The shown list repeats the order of the columns before it: day brightness, night brightness,
// tries, day hours, night minutes.
void TestSettingsDialog::storedValuesShowClamped_data()
{
    QTest::addColumn<int>("dayBrightness");
    QTest::addColumn<int>("nightBrightness");
    QTest::addColumn<int>("maxTries");
    QTest::addColumn<int>("dayHours");
    QTest::addColumn<int>("nightMinutes");
    QTest::addColumn<QList<int>>("shown");

    QTest::newRow("in range") << 3 << 7 << 5 << 6 << 45 << QList<int>({3, 7, 5, 6, 45});
    // 100 and 15 are both above the slider's maximum of 10 and show as 10; the other three values
    // are in range and stay.
    QTest::newRow("defaults of a file without brightness")
        << 100 << 15 << 1 << 8 << 0 << QList<int>({10, 10, 1, 8, 0});
    // No tries is raised to the minimum of 1, while 255 is lowered to 23 for the hour and to 59
    // for the minute.
    QTest::newRow("no tries shows one")
        << 10 << 5 << 0 << 255 << 255 << QList<int>({10, 5, 1, 23, 59});
}

void TestSettingsDialog::storedValuesShowClamped()
{
    QFETCH(int, dayBrightness);
    QFETCH(int, nightBrightness);
    QFETCH(int, maxTries);
    QFETCH(int, dayHours);
    QFETCH(int, nightMinutes);
    QFETCH(QList<int>, shown);

    SettingsStorage *settings = SettingsStorage::instance();
    // The storage fields are bytes, so the rows keep to 0 to 255; a larger number would wrap here
    // before the dialog saw it.
    settings->dayBrightness = quint8(dayBrightness);
    settings->nightBrightness = quint8(nightBrightness);
    settings->maxTries = quint8(maxTries);
    settings->dayHours = quint8(dayHours);
    settings->nightMinutes = quint8(nightMinutes);
    SettingsDialog dialog(nullptr, noPorts());
    QCOMPARE(widget<QSlider>(dialog, "vsDayBright")->value(), shown.at(0));
    QCOMPARE(widget<QSlider>(dialog, "vsNightBright")->value(), shown.at(1));
    QCOMPARE(widget<QSpinBox>(dialog, "sbTries")->value(), shown.at(2));
    QCOMPARE(widget<QSpinBox>(dialog, "sbDayHour")->value(), shown.at(3));
    QCOMPARE(widget<QSpinBox>(dialog, "sbNightMinute")->value(), shown.at(4));
    // The getters return what the widgets show, not the stored values, so out-of-range settings
    // leave the dialog clamped.
    QCOMPARE(QList<int>({dialog.dayBrightness(), dialog.nightBrightness(), dialog.maxTries(),
                         dialog.dayHours(), dialog.nightMinutes()}),
             shown);
}

// Checks that something does not happen: the timer would note a modal dialog and close it, so a
// failure does not leave the test waiting.
void TestSettingsDialog::detailsWithoutARowDoesNothing()
{
    listTwoDisplays();
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    widget<QTableView>(dialog, "tvDevices")->setCurrentIndex(QModelIndex());
    bool opened = false;
    QTimer::singleShot(0, &dialog, [&opened] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = true;
            modal->close();
        }
    });
    QTest::mouseClick(widget<QPushButton>(dialog, "pbDetails"), Qt::LeftButton);
    // Without a modal dialog no event loop has run yet, so the timer is still pending. It runs
    // here, while the local flag it refers to exists.
    QCoreApplication::processEvents();
    QVERIFY(!opened);
}

void TestSettingsDialog::detailsOpenForTheCurrentRow_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("Details button") << "button";
    QTest::newRow("double click") << "double click";
    QTest::newRow("Enter on the row") << "enter";
}

// Opens the details in three ways and reads the name they show, then cancels them.
void TestSettingsDialog::detailsOpenForTheCurrentRow()
{
    QFETCH(QString, route);
    listTwoDisplays();
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    widget<QTabWidget>(dialog, "tabWidget")->setCurrentIndex(1);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *table = widget<QTableView>(dialog, "tvDevices");
    // The second row is used so that a dialog that ignored the current row and opened the first
    // would show Hall and fail.
    const QModelIndex second = table->model()->index(1, DeviceModel::ColName);
    table->setCurrentIndex(second);

    QString shownName;
    // Copies the name before cancelling, while the details dialog is still open. If it never
    // opens, the name stays empty and the comparison fails.
    QTimer::singleShot(0, &dialog, [&shownName] {
        auto *details = qobject_cast<DialogDetails *>(QApplication::activeModalWidget());
        if (!details)
            return;
        shownName = details->findChild<QLineEdit *>(QStringLiteral("leName"))->text();
        details->findChild<QPushButton *>(QStringLiteral("pbCancel"))->click();
    });
    if (route == QLatin1String("double click")) {
        // visualRect() is in viewport coordinates, so the mouse events go to the viewport and not
        // to the table itself.
        const QRect cell = table->visualRect(second);
        // A view reacts to a double click only after the press before it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    } else if (route == QLatin1String("enter")) {
        table->setFocus();
        QTest::keyClick(table, Qt::Key_Return);
    } else {
        QTest::mouseClick(widget<QPushButton>(dialog, "pbDetails"), Qt::LeftButton);
    }
    QCOMPARE(shownName, QStringLiteral("Window"));
    // Enter opened the row's details; it did not accept the settings.
    QVERIFY(dialog.isVisible());
    // The details were cancelled, so the name in the shared model must be untouched.
    QCOMPARE(SettingsStorage::instance()->deviceModel->devices().at(1).name,
             QStringLiteral("Window"));
}

// The timer checks the open currency dialog and rejects it; only then does the click return and
// the flag get tested.
void TestSettingsDialog::currenciesListOpensTheNamesDialog()
{
    SettingsDialog dialog(nullptr, noPorts());
    dialog.show();
    bool opened = false;
    QTimer::singleShot(0, &dialog, [&opened] {
        auto *names = qobject_cast<CurrencyNamesDialog *>(QApplication::activeModalWidget());
        if (!names)
            return;
        // window() climbs from the parent widget to its top-level window, so the test passes
        // whether the parent is the settings dialog or a widget inside it.
        opened = names->parentWidget() &&
                 names->parentWidget()->window()->objectName() == QLatin1String("settingsDialog");
        names->reject();
    });
    QTest::mouseClick(widget<QPushButton>(dialog, "pbCurrencies"), Qt::LeftButton);
    QVERIFY(opened);
}

// An empty question means that none may be asked. Several changed parts share one question,
// separated by commas, as in the last row.
void TestSettingsDialog::cancelAsksBeforeDroppingChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("question");
    QTest::newRow("nothing changed") << "" << QString();
    QTest::newRow("a port chosen") << "port" << "Discard the changes to the port?";
    QTest::newRow("a board renamed") << "board" << "Discard the changes to the board list?";
    QTest::newRow("brightness and tries")
        << "widgets" << "Discard the changes to the brightness, the tries?";
}

// Presses Escape twice: the first time the question is answered with Cancel, the second time with
// Discard. The row without changes ends after the first, because the dialog closes without asking.
void TestSettingsDialog::cancelAsksBeforeDroppingChanges()
{
    QFETCH(QString, change);
    QFETCH(QString, question);
    SettingsStorage *settings = SettingsStorage::instance();
    settings->deviceModel->clear();
    // A temporary controller is enough, since the display is stored in the model.
    DeviceController(settings->deviceModel)
        .addDevice(true, 3, QStringLiteral("Hall"), 1, 0, QStringLiteral("COM1"));
    // A failed QCOMPARE returns from the function at once; the guard removes the display from the
    // shared model in that case too.
    const auto emptied = qScopeGuard([settings] { settings->deviceModel->clear(); });
    ScriptedPorts ports;
    com1AndCom5(ports);
    SettingsDialog dialog(nullptr, ports.sources());
    dialog.show();
    const QString portBefore = settings->port;
    // The three changes lie in different places: the port and the board name are in the shared
    // storage at once, while brightness and tries are changed in the widgets.
    if (change == QLatin1String("port"))
        portBox(dialog)->setCurrentIndex(portBox(dialog)->currentIndex() == 0 ? 1 : 0);
    else if (change == QLatin1String("board"))
        settings->deviceModel->setData(settings->deviceModel->index(0, DeviceModel::ColName),
                                       QStringLiteral("Lobby"));
    else if (change == QLatin1String("widgets")) {
        widget<QSlider>(dialog, "vsDayBright")->setValue(3);
        auto *tries = widget<QSpinBox>(dialog, "sbTries");
        // Picks a value that differs from the current one, since tries are not reset between
        // tests: 2 becomes 3, and anything else becomes 2.
        tries->setValue(tries->value() == 2 ? 3 : 2);
    }
    const QString changed = settingsText();
    // The member collects questions from earlier tests as well, and the comparison below expects
    // only those of this one.
    discarding.asked.clear();

    // Cancel in the question: the dialog stays, with the changes.
    discarding.setPress(QMessageBox::Cancel);
    // Later tests rely on Discard being pressed, so the guard restores it however this test ends.
    const auto restore = qScopeGuard([this] { discarding.setPress(QMessageBox::Discard); });
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // Exactly one question with this wording, or none at all. An extra question would make the
    // lists differ.
    QCOMPARE(discarding.asked, question.isEmpty() ? QStringList() : QStringList{question});
    QCOMPARE(dialog.isVisible(), !question.isEmpty());
    if (question.isEmpty())
        return;
    // Backing out of the question must not undo anything: the storage still holds the change.
    QCOMPARE(settingsText(), changed);

    // Discard: everything as it was.
    discarding.setPress(QMessageBox::Discard);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(settings->port, portBefore);
    QCOMPARE(settings->deviceModel->devices().at(0).name, QStringLiteral("Hall"));
    discarding.asked.clear();
}

// The rows use the real device names of the computer: the first expects that COM1 does not exist
// there, the second that /dev/null does.
void TestSettingsDialog::portThisComputerLacksIsNamed_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("problem");
    QTest::newRow("the first start's COM1 on Linux")
        << "COM1"
        << "There is no port COM1 on this computer: plug the adapter in and choose its port in "
           "the list, or type its path.";
    QTest::newRow("a device this computer has") << "/dev/null" << QString();
}

// Checks the warning at construction and again after a port that exists is entered.
void TestSettingsDialog::portThisComputerLacksIsNamed()
{
    QFETCH(QString, port);
    QFETCH(QString, problem);
    SettingsStorage::instance()->port = port;
    SettingsDialog dialog(nullptr, noPorts());
    auto *label = dialog.findChild<QLabel *>(QStringLiteral("lbPortProblem"));
    // The dialog is not shown, so isVisible() would be false for every label. isHidden() tells
    // whether this label itself was hidden.
    QCOMPARE(label->isHidden(), problem.isEmpty());
    if (!problem.isEmpty())
        QCOMPARE(label->text(), problem);

    // Choosing a port that exists takes the warning away at once.
    auto *box = dialog.findChild<QComboBox *>(QStringLiteral("cbPort"));
    // Editing the text alone does not choose a port; the Return key sent next does.
    box->setEditText(QStringLiteral("/dev/null"));
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    QVERIFY(label->isHidden());
    dialog.reject();
}

// Creates the QApplication and runs the slots of the class. The generated .moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
