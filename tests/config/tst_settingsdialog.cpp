#include "config/SettingsDialog.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>

namespace {

// No adapters and no system ports: the dialog shows what the form holds.
PortSources noPorts()
{
    return PortSources{[] { return QList<PortEntry>(); }, [] { return QList<SystemPort>(); }};
}

template <typename T> T *widget(const QWidget &dialog, const char *name)
{
    return dialog.findChild<T *>(QString::fromLatin1(name));
}

QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void formShape();
    void widgetTexts_data();
    void widgetTexts();
};

void TestSettingsDialog::init()
{
    SettingsStorage *settings = SettingsStorage::instance();
    settings->port = QStringLiteral("COM1");
    settings->portList.clear();
    settings->expertMode = false;
}

void TestSettingsDialog::formShape()
{
    SettingsDialog dialog(nullptr, noPorts());
    QCOMPARE(dialog.objectName(), QStringLiteral("settingsDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
    QCOMPARE(dialog.minimumSize(), QSize(453, 436));
    QCOMPARE(dialog.maximumSize(), QSize(453, 436));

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

    const QList<std::tuple<const char *, int, int>> ranges = {
        {"sbDayHour", 0, 23},     {"sbDayMinute", 0, 59}, {"sbNightHour", 0, 23},
        {"sbNightMinute", 0, 59}, {"sbTries", 1, 100},    {"sbNewAddr", 0, 31}};
    for (const auto &[name, low, high] : ranges) {
        auto *box = widget<QSpinBox>(dialog, name);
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
        QCOMPARE(slider->tickInterval(), 2);
    }
    auto *progress = widget<QProgressBar>(dialog, "progressBar");
    QCOMPARE(progress->minimum(), 0);
    QCOMPARE(progress->maximum(), 31);
    QCOMPARE(progress->value(), 0);
    QVERIFY(progress->isTextVisible());

    auto *port = widget<QComboBox>(dialog, "cbPort");
    QCOMPARE(port->minimumWidth(), 100);
    QCOMPARE(port->maximumWidth(), 100);
    QCOMPARE(port->toolTip(), QStringLiteral("List of available ports"));
    QCOMPARE(itemTexts(port), QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7",
                                           "COM8", "COM9", "COM10"}));
    QCOMPARE(port->view()->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);

    for (const char *name : {"pbScan", "pbDetails", "pbRefresh", "pbCurrencies"})
        QCOMPARE(widget<QPushButton>(dialog, name)->maximumWidth(), 80);

    auto *table = widget<QTableView>(dialog, "tvDevices");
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
    QCOMPARE(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    QVERIFY(table->verticalHeader()->isHidden());
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), 16);
    QCOMPARE(table->verticalHeader()->minimumSectionSize(), 12);
    QCOMPARE(table->toolTip(), QStringLiteral("List of all found devices"));
    for (int column = 0; column < DeviceModel::ColumnCount; ++column)
        QCOMPARE(table->isColumnHidden(column),
                 column == DeviceModel::ColPort || column == DeviceModel::ColSwap);

    QCOMPARE(widget<QFrame>(dialog, "expertWidget")->frameShape(), QFrame::NoFrame);
    QVERIFY(widget<QTextBrowser>(dialog, "textBrowser")->isReadOnly());
}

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
    QTest::newRow("scan address") << "lbScan"
                                  << "Address: 0/31";
    QTest::newRow("details") << "pbDetails"
                             << "Details";
    QTest::newRow("refresh") << "pbRefresh"
                             << "Refresh";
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
        << "Day and night brightness for outside displays. For selective brightness settings "
           "use \"Online Table\" tab. Do not set night brightness too high while it will make "
           "digits unreadable.";
}

void TestSettingsDialog::widgetTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);

    SettingsDialog dialog(nullptr, noPorts());
    QWidget *found = dialog.findChild<QWidget *>(name);
    QVERIFY(found);
    QString shown;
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

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
