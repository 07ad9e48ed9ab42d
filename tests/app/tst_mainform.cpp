/*
 * Checks the main window from the outside: its shape, actions, icons, saved settings,
 * retranslation, rates table, board list offer and Send shortcut. Tests build a real MainForm,
 * find its parts by object name, drive them with simulated keys, clicks or model changes, then
 * read back widgets, models or main.ini. The windows share process-wide state, namely the
 * SettingsStorage and LogModel instances, plus main.ini and logo.png in the working folder. Tests
 * therefore reset what they depend on, and some leave currencies behind for the next. Modal boxes
 * are answered by timers started beforehand, because the call that opens a box does not return
 * until it closes.
 */
#include "app/MainForm.h"
#include "config/SettingsDialog.h"
#include "data/CurrencyNamesValues.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "editors/CurrencyNamesDialog.h"
#include "iconpainter/IconPainter.h"
#include "iconpainter/PaintedIconEngine.h"
#include "log/Log.h"
#include "log/LogModel.h"
#include "tests/support/Waiting.h"

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>

namespace {

// Stands in for a translation file: every text of the main window's context
// comes back in capitals, so a missed retranslation is plain to see.
class ShoutingTranslator : public QTranslator
{
public:
    // Called by Qt for each text looked up while the translator is installed. The null string for
    // another context means "not translated here", so Qt goes on to the next translator or the
    // source text.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "MainForm") != 0)
            return QString();
        // Capitals leave the ampersand in place, so "&Send" becomes "&SEND" and keeps S as its
        // mnemonic.
        return QString::fromUtf8(sourceText).toUpper();
    }
    // A translator that loaded no file counts as empty, and installTranslator() sends no
    // LanguageChange event for an empty one. Without this override the window would never be told
    // to retranslate.
    bool isEmpty() const override { return false; }
};

// Gives the Send button the text a translation without an S in it would.
class RussianSendTranslator : public QTranslator
{
public:
    // Answers for one text of one context. The mnemonic moves from S to a Cyrillic letter, which
    // leaves Alt+S without a mnemonic; all other texts stay in the source language.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "MainForm") == 0 && qstrcmp(sourceText, "&Send") == 0)
            return QStringLiteral("&Отправить");
        return QString();
    }
    // Needed for the same reason as in ShoutingTranslator: no file is loaded, yet installing it
    // has to send LanguageChange.
    bool isEmpty() const override { return false; }
};

// Searches the window's children at any depth. The name must belong to an existing action, since
// callers use the result without a null check.
QAction *action(const MainForm &window, const char *name)
{
    return window.findChild<QAction *>(QString::fromLatin1(name));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase() first. A slot
// ending in _data fills the table for the slot of the same name, which then runs once per row.
// Moving a slot changes which currencies and files it finds left by those before it.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowShape();
    void actions_data();
    void actions();
    void toolBarOrder();
    void everyIconIsDrawnAtEverySizeAndScale();
    void windowIconSizesComeDrawnAsTheyWouldBePainted();
    void startEntryIsLogged();
    void logWindowActionBringsTheOneWindowForward();
    void toolBarCannotBeLost();
    void positionRestoredAndSavedOnClose();
    void closeInEmptyFolderWritesTheSettings();
    void unwritableSettingsAtCloseShowAnErrorBox();
    void languageChangeRetranslates();
    void aboutQtShowsTheToolkitsBox();
    void ratesTableShowsTheCurrencies();
    void tableHeightFollowsTheCurrencies();
    void operatorsLogoReplacesTheBuiltInOne();
    void unreadableLogoKeepsTheBuiltInOne();
    void manyCurrenciesScroll();
    void currentCellTakesTypingAgain_data();
    void currentCellTakesTypingAgain();
    void manyCurrenciesAtAStoredPositionStayInSight();
    void noBoardsOffersSettingsOnTheBoardList();
    void typedRatesAreMarkedUntilSentOrTakenBack();
    void aboutNamesTheVersionAndTheHelp();
    void altSSendsInEveryLanguage_data();
    void altSSendsInEveryLanguage();
};

// A failure here stops the whole run, since Qt Test executes no test function once initTestCase()
// has failed. The relative path means the working folder, where later tests write and delete the
// same file.
void TestMainForm::initTestCase()
{
    // The suite runs in an empty temporary folder: a first start.
    QVERIFY(!QFile::exists(QStringLiteral("main.ini")));
}

void TestMainForm::windowShape()
{
    MainForm window;
    QCOMPARE(window.objectName(), QStringLiteral("MainForm"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Exchange Rates"));
    // Equal minimum and maximum fix the width at 250 pixels, so the height is the one dimension
    // left to follow the table.
    QCOMPARE(window.minimumWidth(), 250);
    QCOMPARE(window.maximumWidth(), 250);
    // No height limit of its own: the screen bounds it (manyCurrenciesScroll).
    QVERIFY(window.maximumHeight() > 355);
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.font().family(), QStringLiteral("Arial"));
    QVERIFY(window.font().bold());
    // The name identifies which icon was asked for; the pixels are compared in
    // windowIconSizesComeDrawnAsTheyWouldBePainted().
    QCOMPARE(window.windowIcon().name(), QStringLiteral("icon"));

    auto *logo = window.findChild<QLabel *>(QStringLiteral("logo"));
    QVERIFY(logo);
    QVERIFY(!logo->pixmap().isNull());
    auto *send = window.findChild<QPushButton *>(QStringLiteral("pbSend"));
    QVERIFY(send);
    QCOMPARE(send->text(), QStringLiteral("&Send"));
    QVERIFY2(send->toolTip().contains(QLatin1String("Ctrl+Enter")), qPrintable(send->toolTip()));
    // A paper plane: what sends, not the circling arrows of a refresh.
    QCOMPARE(send->icon().name(), QStringLiteral("send"));
    QVERIFY(window.findChild<QTableView *>(QStringLiteral("tableView")));

    auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("toolBar"));
    QVERIFY(toolBar);
    QCOMPARE(window.toolBarArea(toolBar), Qt::BottomToolBarArea);
    // A floatable tool bar could be dragged off into a window of its own.
    QVERIFY(!toolBar->isFloatable());
}

// One row per action. The values after each row name must follow the order and types of the
// columns declared first, because QFETCH reads them by column name.
void TestMainForm::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<QString>("icon");

    QTest::newRow("turn off") << "actionTurnOff"
                              << "TurnOff"
                              << "Turns off the display" << QKeySequence(QStringLiteral("Ctrl+U"))
                              << "exit";
    QTest::newRow("day") << "actionDayMode"
                         << "DayMode"
                         << "Set day mode" << QKeySequence(QStringLiteral("Ctrl+D")) << "day";
    QTest::newRow("night") << "actionSetNight"
                           << "SetNight"
                           << "Set night mode" << QKeySequence(QStringLiteral("Ctrl+N")) << "night";
    QTest::newRow("settings") << "actionSettings"
                              << "Settings"
                              << "Call settings dialog" << QKeySequence(QStringLiteral("Ctrl+S"))
                              << "gear";
    QTest::newRow("log window") << "actionLogWindow"
                                << "LogWindow"
                                << "Show log window" << QKeySequence(QStringLiteral("Ctrl+L"))
                                << "info";
    // An empty key sequence states that this action has no shortcut, so giving it one would fail
    // the row.
    QTest::newRow("about Qt") << "actionAboutQt"
                              << "AboutQt"
                              << "Show about Qt info" << QKeySequence() << "zorvat";
}

// Builds a new window for each row, so an action is judged as the constructor leaves it, before
// anything has triggered it.
void TestMainForm::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QKeySequence, shortcut);
    QFETCH(QString, icon);

    MainForm window;
    auto *act = window.findChild<QAction *>(name);
    QVERIFY(act);
    QCOMPARE(act->text(), text);
    QCOMPARE(act->toolTip(), toolTip);
    QCOMPARE(act->shortcut(), shortcut);
    QCOMPARE(act->icon().name(), icon);
}

// Every icon the windows show comes at every size a style or a larger font
// may ask for, and with twice the pixels on a doubled screen.
void TestMainForm::everyIconIsDrawnAtEverySizeAndScale()
{
    MainForm window;
    // The dialog is never shown; its buttons and their icons exist as soon as it is constructed.
    CurrencyNamesDialog names(SettingsStorage::instance()->currencyModel);
    QList<QPair<QString, QIcon>> shown{
        {QStringLiteral("window"), window.windowIcon()},
        {QStringLiteral("pbSend"),
         window.findChild<QPushButton *>(QStringLiteral("pbSend"))->icon()},
        {QStringLiteral("pbAdd"), names.findChild<QToolButton *>(QStringLiteral("pbAdd"))->icon()},
        {QStringLiteral("pbRemove"),
         names.findChild<QToolButton *>(QStringLiteral("pbRemove"))->icon()}};
    for (const QAction *action :
         window.findChild<QToolBar *>(QStringLiteral("toolBar"))->actions()) {
        if (!action->isSeparator())
            shown.append({action->objectName(), action->icon()});
    }
    // Four icons are listed by hand and the tool bar adds seven, its two separators being skipped:
    // 4 + 7 = 11. A new tool bar action changes this number as well as the list in toolBarOrder().
    QCOMPARE(shown.size(), 11);

    for (const auto &[owner, icon] : shown) {
        QVERIFY2(!icon.isNull(), qPrintable(owner));
        for (const int pixels : {16, 24, 32, 48}) {
            for (const qreal ratio : {1.0, 2.0}) {
                // The size is given in device-independent pixels and the ratio multiplies it: 24
                // at ratio 2 must give a pixmap of 48 by 48 real pixels that still measures 24 by
                // 24 on screen.
                const QPixmap pixmap = icon.pixmap(QSize(pixels, pixels), ratio);
                const QString what =
                    QStringLiteral("%1 at %2@%3x").arg(owner).arg(pixels).arg(ratio);
                QVERIFY2(!pixmap.isNull(), qPrintable(what));
                // QIcon may hand back a smaller pixmap than requested rather than enlarge a stored
                // picture, so the exact size shows that the icon was available at this size.
                QCOMPARE(pixmap.size(), QSize(pixels, pixels) * ratio);
                QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(pixels, pixels));
            }
        }
    }
}

// The window icon's sizes are read from pictures the build drew, so that a
// start does not paint them; they must be the very pixels painted now.
void TestMainForm::windowIconSizesComeDrawnAsTheyWouldBePainted()
{
    MainForm window;
    const QIcon icon = window.windowIcon();
    // Lists are compared element by element, so the icon has to report its sizes in the same order
    // as windowIconSizes(), not merely the same set.
    QCOMPARE(icon.availableSizes(), PaintedIconEngine::windowIconSizes());
    QCOMPARE(PaintedIconEngine::windowIconSizes(),
             QList<QSize>({{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}}));
    for (const QSize &size : PaintedIconEngine::windowIconSizes()) {
        // A single arg() fills both places of %1: width 16 gives ":/window/16x16/apps/icon.png".
        const QString file =
            QStringLiteral(":/window/%1x%1/apps/icon.png").arg(size.width());
        const QImage drawn(file);
        QVERIFY2(!drawn.isNull(), qPrintable(file));
        const QImage painted = IconPainter::paintIcon(QStringLiteral("icon"), size.width());
        // Images in different pixel formats compare as unequal, and a loaded PNG need not have the
        // format of a painted image. Both sides are brought to one format so that the pixels
        // decide.
        QCOMPARE(drawn.convertToFormat(QImage::Format_ARGB32),
                 painted.convertToFormat(QImage::Format_ARGB32));
        // The file being right does not prove that the icon uses it, so the pixels the window's
        // icon delivers are compared too.
        QCOMPARE(icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
                 painted.convertToFormat(QImage::Format_ARGB32));
    }
}

// Turns the tool bar into a list of object names with "|" for a separator, so one comparison
// covers the order, the grouping and any extra or missing action.
void TestMainForm::toolBarOrder()
{
    MainForm window;
    const QList<QAction *> actions =
        window.findChild<QToolBar *>(QStringLiteral("toolBar"))->actions();
    QStringList names;
    for (const QAction *a : actions)
        names << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
    QCOMPARE(names, QStringList({"actionDayMode", "actionSetNight", "actionTurnOff", "|",
                                 "actionSettings", "|", "actionLogWindow", "actionAboutQt",
                                 "actionAbout"}));
}

void TestMainForm::startEntryIsLogged()
{
    // The log model is one instance for the whole process and already holds entries from windows
    // of earlier tests. Cleared just before the window is built, it must then hold exactly one
    // row.
    LogModel::instance()->clear();
    MainForm window;
    LogModel *log = LogModel::instance();
    QCOMPARE(log->rowCount(), 1);
    const QModelIndex entry = log->index(0);
    // Just the end of the text is compared; whatever stands before the dash is left open.
    QVERIFY(entry.data().toString().endsWith(QLatin1String(" - Programm Started")));
    QCOMPARE(entry.data(Qt::BackgroundRole).value<QColor>(), logKindBackground(LogKind::Info));
}

void TestMainForm::logWindowActionBringsTheOneWindowForward()
{
    MainForm window;
    // In the corner of the screen the window leaves the most room beside it, which the check for
    // overlapping frames at the end relies on.
    window.move(0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The log window is created on request, so none exists before the action is triggered.
    QCOMPARE(window.findChildren<Log *>().size(), 0);

    // Triggered twice on purpose: the second call has to reuse the first window, or two Log
    // children would be found below.
    action(window, "actionLogWindow")->trigger();
    action(window, "actionLogWindow")->trigger();

    const QList<Log *> logs = window.findChildren<Log *>();
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs.first()->isVisible());
    QVERIFY(!logs.first()->isModal());
    // Beside the rates, not over them.
    QVERIFY(!logs.first()->frameGeometry().intersects(window.frameGeometry()));
}

void TestMainForm::toolBarCannotBeLost()
{
    MainForm window;
    window.show();
    window.activateWindow();
    // Window shortcuts fire only in the active window, so the key press further down would go
    // unanswered if it came earlier.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("toolBar"));
    // No menu offers to hide it...
    QCOMPARE(window.contextMenuPolicy(), Qt::PreventContextMenu);
    // The toggle action is what a context menu would use to hide the bar; disabled, it cannot do
    // so from any other place either.
    QVERIFY(!toolBar->toggleViewAction()->isEnabled());

    // ...and were it hidden all the same, the shortcuts still work.
    toolBar->hide();
    // Qt ignores a window shortcut whose action sits only on hidden widgets. The log window
    // appearing therefore shows that the action is also attached somewhere that stays visible.
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(window.findChildren<Log *>().size(), 1);
}

void TestMainForm::positionRestoredAndSavedOnClose()
{
    {
        // The inner block ends the life of this QSettings object, which writes the file at the
        // latest on destruction. The window built after it thus finds the position on disk.
        QSettings file(QStringLiteral("main.ini"), QSettings::IniFormat);
        file.setValue(QStringLiteral("MainWindow/pos"), QPoint(-400, 3000));
    }
    MainForm window;
    // A position from another, larger screen would hide Send: the window
    // comes back onto this one, its whole height in view.
    const QRect room = window.screen()->availableGeometry();
    // The window has not been shown, so the correction is expected to be done by the end of the
    // constructor. An x of -400 lies left of the screen and is brought to its left edge.
    QCOMPARE(window.pos().x(), room.left());
    // QRect::bottom() is top + height - 1, hence the + 1. On a screen from 0 with height 600,
    // bottom() is 599, and a window may end at y + height = 600.
    QVERIFY2(window.pos().y() >= room.top() &&
                 window.pos().y() + window.height() <= room.bottom() + 1,
             qPrintable(QStringLiteral("at %1 on a screen %2 high")
                            .arg(window.pos().y())
                            .arg(room.height())));

    window.move(321, 123);
    // Qt delivers the close event to a window even if it was never shown, so the position is saved
    // here without show().
    window.close();
    QSettings file(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("MainWindow/pos")).toPoint(), QPoint(321, 123));
}

void TestMainForm::closeInEmptyFolderWritesTheSettings()
{
    // The test before this one left a main.ini with a position in it; without removing that, the
    // default of 200, 200 would not be seen.
    QFile::remove(QStringLiteral("main.ini"));
    {
        MainForm window;
        QCOMPARE(window.pos(), QPoint(200, 200));
        window.show();
        window.close();
    }
    // Read after the block above has closed and destroyed the window, so the file has its final
    // contents.
    QSettings file(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("MainWindow/pos")).toPoint(), QPoint(200, 200));
    QCOMPARE(file.value(QStringLiteral("StaticSettings/port")).toString(), QStringLiteral("COM1"));
    QCOMPARE(file.value(QStringLiteral("StaticSettings/speed")).toInt(), 9600);
    QCOMPARE(file.value(QStringLiteral("StaticSettings/ExpertMode")).toInt(), 0);
    QCOMPARE(file.value(QStringLiteral("Tranmission/timeout")).toInt(), 1);
    QCOMPARE(file.value(QStringLiteral("Tranmission/maxTries")).toInt(), 1);
    QCOMPARE(file.value(QStringLiteral("Tranmission/transControl")).toBool(), false);
    // QSettings stores an array as a size and entries counted from 1, so values/1 is the first of
    // the six and values/6 the last.
    QCOMPARE(file.value(QStringLiteral("values/size")).toInt(), 6);
    QCOMPARE(file.value(QStringLiteral("values/1/value")).toString(), QStringLiteral("0"));
    QCOMPARE(file.value(QStringLiteral("values/6/value")).toString(), QStringLiteral("5"));
}

void TestMainForm::unwritableSettingsAtCloseShowAnErrorBox()
{
    // A folder where the file must go: no write can succeed, even as root.
    QFile::remove(QStringLiteral("main.ini"));
    QVERIFY(QDir().mkdir(QStringLiteral("main.ini")));
    MainForm window;
    window.show();

    // These start values differ from what the box should show. If no box appears, they stay as
    // they are and the comparisons at the end fail.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    // Queued before close(), because the error box runs its own event loop inside that call. The
    // timer fires in that loop, notes what the box shows and presses OK; otherwise close() would
    // wait forever.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        icon = box->icon();
        title = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        box->button(QMessageBox::Ok)->click();
    });
    window.close();
    // Removed before the comparisons, since a failing QCOMPARE leaves the function at once and the
    // folder would stay in the way of later tests.
    QDir().rmdir(QStringLiteral("main.ini"));

    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY2(text.contains(QLatin1String("main.ini")), qPrintable(text));
}

void TestMainForm::languageChangeRetranslates()
{
    MainForm window;
    ShoutingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // QApplication passes LanguageChange on to the top-level windows as a posted event, so the
    // texts change only once the event loop has run. The same holds after removing the translator.
    QCoreApplication::processEvents();

    QCOMPARE(window.windowTitle(), QStringLiteral("EXCHANGE RATES"));
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("pbSend"))->text(),
             QStringLiteral("&SEND"));
    QCOMPARE(action(window, "actionDayMode")->text(), QStringLiteral("DAYMODE"));
    QCOMPARE(action(window, "actionTurnOff")->toolTip(), QStringLiteral("TURNS OFF THE DISPLAY"));
    QCOMPARE(window.findChild<QToolBar *>(QStringLiteral("toolBar"))->windowTitle(),
             QStringLiteral("DISPLAY MODES AND TOOLS"));

    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    QCOMPARE(window.windowTitle(), QStringLiteral("Exchange Rates"));
    // By now the window has been retranslated twice, and the shortcut must have come through both
    // rounds unchanged.
    QCOMPARE(action(window, "actionSetNight")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
}

void TestMainForm::aboutQtShowsTheToolkitsBox()
{
    MainForm window;
    window.show();
    QString title;
    // The timer has to be set before the trigger, which returns only after the box has closed.
    // Without a box the title stays empty and the comparison fails.
    QTimer::singleShot(0, this, [&title] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        title = box->windowTitle();
        box->close();
    });
    action(window, "actionAboutQt")->trigger();
    QCOMPARE(title, QStringLiteral("About Qt"));
}

// Fills the first currency before the window is built and reads it back through the table's own
// model, which shows currencies as rows with the name as row header. The name and the buy rate
// remain in the shared model afterwards.
void TestMainForm::ratesTableShowsTheCurrencies()
{
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    currencies->setData(currencies->index(0, CurrencyNamesValues::ColName), QStringLiteral("USD"));
    // The comma is part of the stored text, and the table has to show it unchanged.
    currencies->setData(currencies->index(0, CurrencyNamesValues::ColBuy), QStringLiteral("27,5"));
    MainForm window;
    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));
    QAbstractItemModel *rates = table->model();

    QCOMPARE(rates->columnCount(), 2);
    QCOMPARE(rates->rowCount(), currencies->rowCount());
    QCOMPARE(rates->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Buy"));
    QCOMPARE(rates->headerData(0, Qt::Vertical).toString(), QStringLiteral("USD"));
    QCOMPARE(rates->index(0, 0).data().toString(), QStringLiteral("27,5"));
    QVERIFY(table->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff);
    QVERIFY(table->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded);
    // With this trigger a cell opens for editing as soon as it becomes the current one.
    // currentCellTakesTypingAgain() covers the case where it is already current.
    QVERIFY(table->editTriggers() & QAbstractItemView::CurrentChanged);
    QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
    QCOMPARE(table->font().pointSize(), 12);
    QVERIFY(table->font().bold());
    // Both columns are served by one shared delegate that is set for them, not by the view's
    // general one.
    QVERIFY(table->itemDelegateForColumn(0) != table->itemDelegate());
    QCOMPARE(table->itemDelegateForColumn(0), table->itemDelegateForColumn(1));
}

void TestMainForm::tableHeightFollowsTheCurrencies()
{
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    // Trims the shared model to two currencies, whatever number earlier tests left, and the row
    // counts below build on that.
    currencies->removeRows(2, currencies->rowCount() - 2);
    MainForm window;
    window.show();
    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));

    // Two currencies: two rows and the header, less the missing frame.
    const int rowHeight = table->rowHeight(0);
    QVERIFY(rowHeight > 0);
    // The header counts as one more row of the same height. With rows of 30 pixels, two currencies
    // give 3 * 30 - 3 = 87, and a third gives 117.
    QCOMPARE(table->height(), 3 * rowHeight - 3);
    const int windowHeight = window.height();

    // A new currency alone changes no cell; the rename that follows it does,
    // and the table grows at once.
    currencies->addName(QString());
    QCOMPARE(table->height(), 3 * rowHeight - 3);
    currencies->setData(currencies->index(2, CurrencyNamesValues::ColName), QStringLiteral("CHF"));
    QCOMPARE(table->height(), 4 * rowHeight - 3);
    // The window grows by exactly one row unless that would pass its maximum height, which the
    // screen sets; on a small screen it stops there.
    QCOMPARE(window.height(), qMin(windowHeight + rowHeight, window.maximumHeight()));

    // And the window shrinks back with the table.
    currencies->removeRows(2, 1);
    // Removing a row changes no cell, just as adding one does not. This unrelated edit supplies
    // the cell change upon which the table measures itself again.
    currencies->setData(currencies->index(0, CurrencyNamesValues::ColSell), QStringLiteral("1"));
    QCOMPARE(table->height(), 3 * rowHeight - 3);
    QCOMPARE(window.height(), windowHeight);
}

void TestMainForm::operatorsLogoReplacesTheBuiltInOne()
{
    QImage picture(120, 40, QImage::Format_ARGB32);
    picture.fill(Qt::darkRed);
    // The window looks for this file in the working folder when it is built, so it has to be saved
    // before the constructor runs.
    QVERIFY(picture.save(QStringLiteral("logo.png")));

    MainForm window;
    const QPixmap shown = window.findChild<QLabel *>(QStringLiteral("logo"))->pixmap();
    // Deleted before the comparisons, so that a failure does not leave the picture for the windows
    // of later tests. The pixmap is already in memory and does not need the file.
    QFile::remove(QStringLiteral("logo.png"));
    // The picture is shown at its own size, without scaling.
    QCOMPARE(shown.size(), QSize(120, 40));
    QCOMPARE(shown.toImage().pixelColor(10, 10), QColor(Qt::darkRed));
}

void TestMainForm::unreadableLogoKeepsTheBuiltInOne()
{
    {
        // The block closes the file before the window is built, so the junk text is fully on disk
        // when the logo is read.
        QFile junk(QStringLiteral("logo.png"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
    }
    MainForm window;
    const QPixmap shown = window.findChild<QLabel *>(QStringLiteral("logo"))->pixmap();
    QFile::remove(QStringLiteral("logo.png"));
    // Compared with the built-in picture by size, which would differ or be empty had the junk been
    // taken.
    QCOMPARE(shown.size(), QPixmap(QStringLiteral(":/icons/logo.png")).size());
}

void TestMainForm::manyCurrenciesScroll()
{
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    // Names are numbered from the current row count: starting from two currencies, the loop adds
    // C2 up to C29 and stops at 30 rows.
    while (currencies->rowCount() < 30)
        currencies->addName(QStringLiteral("C%1").arg(currencies->rowCount()));
    MainForm window;
    window.move(0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));
    auto *send = window.findChild<QPushButton *>(QStringLiteral("pbSend"));

    const QRect screen = window.screen()->availableGeometry();
    QVERIFY2(
        window.frameGeometry().height() <= screen.height(),
        qPrintable(
            QStringLiteral("%1 > %2").arg(window.frameGeometry().height()).arg(screen.height())));
    // Send whole inside the window, the rows behind a scroll bar.
    QVERIFY(window.rect().contains(QRect(send->mapTo(&window, QPoint(0, 0)), send->size())));
    WAIT_VERIFY(table->verticalScrollBar()->maximum() > 0);
    table->scrollToBottom();
    // Row 29 is the last of the 30, and any visible part of it is enough to show that scrolling
    // reaches the end.
    QVERIFY(table->viewport()->rect().intersects(table->visualRect(table->model()->index(29, 1))));
    // Later tests share this model, so it goes back to three currencies.
    currencies->removeRows(3, currencies->rowCount() - 3);
}

// Two ways of closing the editor times two ways of opening it again. In all four the cell stays
// current, so the view sees no change of current cell that would open it by itself.
void TestMainForm::currentCellTakesTypingAgain_data()
{
    QTest::addColumn<QString>("closedBy");
    QTest::addColumn<QString>("reopenedBy");
    QTest::newRow("Esc, then typing") << "esc"
                                      << "typing";
    QTest::newRow("Esc, then a click") << "esc"
                                       << "click";
    QTest::newRow("focus on Send, then typing") << "send"
                                                << "typing";
    QTest::newRow("focus on Send, then a click") << "send"
                                                 << "click";
}

void TestMainForm::currentCellTakesTypingAgain()
{
    QFETCH(QString, closedBy);
    QFETCH(QString, reopenedBy);
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    const QModelIndex stored = currencies->index(1, CurrencyNamesValues::ColSell);
    // Each of the four rows ends by storing 42, so the value is reset here; otherwise the result
    // of one row could pass for that of the next.
    currencies->setData(stored, QStringLiteral("1"));
    MainForm window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));
    // Row 1, column 1 of the table is the sell rate of the second currency, the same value that
    // the stored index names in the currency model.
    const QModelIndex cell = table->model()->index(1, 1);

    table->setFocus();
    table->setCurrentIndex(cell);
    // Making the cell current opens it, and indexWidget() returns the open editor. After closing,
    // the same call gives null, which is how the test tells the two states apart.
    QVERIFY(table->indexWidget(cell));
    if (closedBy == QLatin1String("esc"))
        QTest::keyClick(table->indexWidget(cell), Qt::Key_Escape);
    else
        window.findChild<QPushButton *>(QStringLiteral("pbSend"))->setFocus();
    QVERIFY(!table->indexWidget(cell));
    QCOMPARE(table->currentIndex(), cell);

    if (reopenedBy == QLatin1String("typing")) {
        // One of the closing ways put the focus on Send, so the table needs it back before it can
        // receive the key.
        table->setFocus();
        QTest::keyClick(table, Qt::Key_7);
    } else {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(cell).center());
    }
    QWidget *editor = table->indexWidget(cell);
    QVERIFY2(editor, "the current cell did not open for editing");
    QVERIFY(editor->hasFocus());
    // Emptied by keys: the field refuses Select All like every clipboard key.
    QTest::keyClick(editor, Qt::Key_End);
    // Eight presses are more than the one or two characters the field can hold at this point, and
    // Backspace in an empty field does nothing.
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, QStringLiteral("42"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits a confirmed cell from the event loop.
    WAIT_COMPARE(stored.data(Qt::EditRole).toString(), QStringLiteral("42"));
}

void TestMainForm::manyCurrenciesAtAStoredPositionStayInSight()
{
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    while (currencies->rowCount() < 30)
        currencies->addName(QStringLiteral("C%1").arg(currencies->rowCount()));
    // The guard runs on every way out, including the early return of a failed check. Declared
    // before the window, it acts after the window is gone, so a position saved by it would be
    // removed as well.
    const auto restore = qScopeGuard([currencies] {
        currencies->removeRows(3, currencies->rowCount() - 3);
        QSettings(QStringLiteral("main.ini"), QSettings::IniFormat)
            .remove(QStringLiteral("MainWindow/pos"));
    });
    // Stored while the list was short: the window would now run past the
    // bottom of the screen, Send with it.
    QSettings(QStringLiteral("main.ini"), QSettings::IniFormat)
        .setValue(QStringLiteral("MainWindow/pos"), QPoint(200, 400));
    MainForm window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QRect room = window.screen()->availableGeometry();
    // The frame includes the title bar and borders, which are known only once the window is on
    // screen; the check therefore waits until it is active.
    QVERIFY2(room.contains(window.frameGeometry()),
             qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a screen %5 high")
                            .arg(window.frameGeometry().x())
                            .arg(window.frameGeometry().y())
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())
                            .arg(room.height())));

    // Tab walks every cell; the one being typed into is always in sight.
    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));
    table->setFocus();
    table->setCurrentIndex(table->model()->index(0, 0));
    // Thirty rows of two cells are numbered 0 to 59. The walk starts on cell 0, so 59 presses of
    // Tab remain, and row * 2 + column gives the number: the last cell is 29 * 2 + 1 = 59.
    for (int cell = 1; cell < 60; ++cell) {
        // The key goes to the widget with the focus, which is the cell's open editor rather than
        // the table.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        const QModelIndex current = table->currentIndex();
        QCOMPARE(current.row() * 2 + current.column(), cell);
        QVERIFY2(table->viewport()->rect().contains(table->visualRect(current)),
                 qPrintable(QStringLiteral("row %1 out of sight").arg(current.row())));
    }
    // The walk ended on the last cell, so the digits go into the sell rate of row 29.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("99"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The view commits a confirmed cell from the event loop.
    QTRY_COMPARE(currencies->index(29, CurrencyNamesValues::ColSell).data().toString(),
                 QStringLiteral("99"));
}

void TestMainForm::noBoardsOffersSettingsOnTheBoardList()
{
    DeviceModel *boards = SettingsStorage::instance()->deviceModel;
    boards->clear();
    MainForm window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *status = window.findChild<QLabel *>(QStringLiteral("lbStatus"));
    auto *offer = window.findChild<QPushButton *>(QStringLiteral("pbOpenSettings"));
    QVERIFY(status->text().startsWith(QLatin1String("No boards are set up yet")));
    QVERIFY(offer->isVisible());

    QString tab;
    QString focused;
    // Runs inside the settings dialog's own event loop, which the click below starts. It notes the
    // open tab and the focused widget, then rejects the dialog so that the click can return.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        tab = dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"))
                  ->currentWidget()
                  ->objectName();
        // The widget that has the focus once the dialog is active.
        focused = dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString();
        dialog->reject();
    });
    QTest::mouseClick(offer, Qt::LeftButton);
    QCOMPARE(tab, QStringLiteral("tabTable"));
    QCOMPARE(focused, QStringLiteral("pbScan"));

    // Once a board is listed the offer goes.
    DeviceController(boards).addDevice(true, 1, QStringLiteral("Hall"), 1, 0, QString());
    QVERIFY(!offer->isVisible());
    QVERIFY(!status->text().contains(QLatin1String("No boards")));
    // Leaves the shared list empty again for the tests that follow.
    boards->clear();
}

void TestMainForm::typedRatesAreMarkedUntilSentOrTakenBack()
{
    CurrencyNamesValues *currencies = SettingsStorage::instance()->currencyModel;
    const QModelIndex usdBuy = currencies->index(0, CurrencyNamesValues::ColBuy);
    currencies->setData(usdBuy, QStringLiteral("41,25"));
    // The boards took 41,25, as main.ini says when the window opens.
    SettingsStorage::instance()->sentRates = SentRates(guardedRates(*currencies));
    MainForm window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *table = window.findChild<QTableView *>(QStringLiteral("tableView"));
    auto *status = window.findChild<QLabel *>(QStringLiteral("lbStatus"));
    auto *back = window.findChild<QPushButton *>(QStringLiteral("pbRestoreSent"));
    const QModelIndex cell = table->model()->index(0, 0);
    // A valid background colour is the mark; an invalid one means that the cell matches what was
    // sent.
    QVERIFY(!cell.data(Qt::BackgroundRole).isValid());
    QVERIFY(!back->isVisible());

    // The change goes into the currency model, not through the table, so marks, status text and
    // button all have to follow from the model.
    currencies->setData(usdBuy, QStringLiteral("4"));
    QVERIFY(cell.data(Qt::BackgroundRole).isValid());
    QCOMPARE(cell.data(Qt::ToolTipRole).toString(),
             QStringLiteral("Not sent yet; the boards show 41,25."));
    // The mark belongs to a single cell: the sell rate in the same row was not touched and stays
    // plain.
    QVERIFY(!table->model()->index(0, 1).data(Qt::BackgroundRole).isValid());
    QVERIFY2(status->text().contains(QLatin1String("Typed but not sent yet (marked): 1")),
             qPrintable(status->text()));
    QVERIFY(back->isVisible());

    // Taking back writes the sent rate into the model again, which removes the difference and with
    // it the mark, the status line and the button.
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(usdBuy.data().toString(), QStringLiteral("41,25"));
    QVERIFY(!cell.data(Qt::BackgroundRole).isValid());
    QVERIFY(!status->text().contains(QLatin1String("Typed but not sent")));
    QVERIFY(!back->isVisible());
}

void TestMainForm::aboutNamesTheVersionAndTheHelp()
{
    MainForm window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QString title;
    QString text;
    // Waits for the box that F1 opens, since keyClick() does not return while it is up. Should no
    // box come, both texts stay empty and the comparisons fail.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        box->close();
    });
    QTest::keyClick(&window, Qt::Key_F1);
    QCOMPARE(title, QStringLiteral("About Exchange Rates"));
    QVERIFY2(text.contains(QLatin1String("0.1.0")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("man rateboard")), qPrintable(text));
}

void TestMainForm::altSSendsInEveryLanguage_data()
{
    QTest::addColumn<bool>("russian");
    QTest::newRow("English, where S is the mnemonic") << false;
    QTest::newRow("Russian, whose mnemonic is another letter") << true;
}

void TestMainForm::altSSendsInEveryLanguage()
{
    QFETCH(bool, russian);
    MainForm window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    RussianSendTranslator translator;
    if (russian) {
        QCoreApplication::installTranslator(&translator);
        QCoreApplication::processEvents();
    }
    // Declared after the translator, so it runs before the translator is destroyed, also when a
    // check fails. In the English row nothing was installed, and removing it then has no effect.
    const auto uninstall = qScopeGuard([&translator] {
        QCoreApplication::removeTranslator(&translator);
    });
    auto *send = window.findChild<QPushButton *>(QStringLiteral("pbSend"));
    // One line covers both rows: the text must begin with the Cyrillic mnemonic when the
    // translator is installed and must not otherwise.
    QCOMPARE(send->text().startsWith(u"&О"), russian);
    // What the Send would say (no port here) is answered at once.
    QTimer boxCloser;
    connect(&boxCloser, &QTimer::timeout, this, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->close();
    });
    boxCloser.start(20);
    QSignalSpy clicked(send, &QPushButton::clicked);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    // A mnemonic clicks after the button's short pressed-down look; two
    // shortcuts on the key would have cancelled each other out instead.
    QTRY_COMPARE(clicked.size(), 1);
}

// Provides a main() with a QApplication and runs the slots. The moc file has to be included below
// because a class with Q_OBJECT is defined in this source file rather than in a header.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
