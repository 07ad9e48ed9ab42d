/*
 * Tests the log window as an operator uses it: its form, its two buttons, its keys, and how its
 * list scrolls and wraps. Each window is a view on the one shared LogModel, so entries are added
 * to the model and then looked for in the windows, and clearing from one window empties the
 * others. Checks of position and size need a window already on screen, and key checks need an
 * active one, so those tests wait for that first.
 */
#include "log/Log.h"
#include "log/LogModel.h"
#include "tests/support/Waiting.h"

#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

class TestLogWindow : public QObject
{
    Q_OBJECT

private slots:
    void init() { LogModel::instance()->clear(); }
    void formMatchesTheOperatorsWindow();
    void windowsShareEntriesAndClearEmptiesAll();
    void lateWindowShowsEverythingScrolledToNewest();
    void closeHidesOnly();
    void keysCloseAndNeverClear_data();
    void keysCloseAndNeverClear();
    void longEntryWrapsInsteadOfScrolling();
};

void TestLogWindow::formMatchesTheOperatorsWindow()
{
    Log window;
    QCOMPARE(window.objectName(), QStringLiteral("DlogDialog"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Log"));
    QVERIFY(window.isSizeGripEnabled());
    auto *list = window.findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(list);
    QVERIFY(list->alternatingRowColors());
    QCOMPARE(list->spacing(), 2);
    // The list shows the shared model itself, with no proxy or copy between them; the sharing
    // tested below rests on this.
    QCOMPARE(list->model(), LogModel::instance());
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("pbClear"))->text(),
             QStringLiteral("Clear"));
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("pbClose"))->text(),
             QStringLiteral("Close"));
}

void TestLogWindow::windowsShareEntriesAndClearEmptiesAll()
{
    Log first;
    Log second;
    first.show();
    second.show();
    LogModel::instance()->addItem(LogKind::Success, QStringLiteral("Display_3 3 Success."));

    auto *firstList = first.findChild<QListView *>(QStringLiteral("listView"));
    auto *secondList = second.findChild<QListView *>(QStringLiteral("listView"));
    QCOMPARE(firstList->model()->rowCount(), 1);
    QCOMPARE(secondList->model()->rowCount(), 1);

    // Only the second window is clicked, yet the first must come out empty too.
    QTest::mouseClick(second.findChild<QPushButton *>(QStringLiteral("pbClear")), Qt::LeftButton);

    QCOMPARE(firstList->model()->rowCount(), 0);
    QCOMPARE(secondList->model()->rowCount(), 0);
    QCOMPARE(LogModel::instance()->rowCount(), 0);
}

void TestLogWindow::lateWindowShowsEverythingScrolledToNewest()
{
    for (int i = 0; i < 200; ++i)
        LogModel::instance()->addItem(LogKind::Info, QStringLiteral("entry %1").arg(i));

    Log window;
    window.show();
    // Row positions mean something only once the view has been laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *list = window.findChild<QListView *>(QStringLiteral("listView"));
    QCOMPARE(list->model()->rowCount(), 200);
    const QModelIndex newest = list->model()->index(199, 0);
    // Entries 0 to 199 fill rows 0 to 199. A row partly in sight is enough.
    WAIT_VERIFY(list->viewport()->rect().intersects(list->visualRect(newest)));

    // New entries keep the newest one in sight.
    LogModel::instance()->addItem(LogKind::Error, QStringLiteral("entry 200"));
    WAIT_VERIFY(
        list->viewport()->rect().intersects(list->visualRect(list->model()->index(200, 0))));
}

void TestLogWindow::closeHidesOnly()
{
    // QPointer turns null when its object is deleted, so the check after the click tells a hidden
    // window from a destroyed one.
    QPointer<Log> window = new Log;
    window->show();
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pbClose")), Qt::LeftButton);
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    // The button ends the dialog as accepted, not as rejected.
    QCOMPARE(window->result(), int(QDialog::Accepted));
    // The window has no parent, and closing does not delete it, so the test must.
    delete window;
}

void TestLogWindow::keysCloseAndNeverClear_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::newRow("Enter in the list") << "listView" << int(Qt::Key_Return);
    // In a QDialog, Enter normally presses a focused push button. On Clear that would wipe the
    // log, so the window has to turn the key into closing instead.
    QTest::newRow("Enter on Clear") << "pbClear" << int(Qt::Key_Return);
    QTest::newRow("keypad Enter on Clear") << "pbClear" << int(Qt::Key_Enter);
    QTest::newRow("Esc in the list") << "listView" << int(Qt::Key_Escape);
    QTest::newRow("Esc on Clear") << "pbClear" << int(Qt::Key_Escape);
}

void TestLogWindow::keysCloseAndNeverClear()
{
    QFETCH(QString, focused);
    QFETCH(int, key);
    LogModel::instance()->addItem(LogKind::Info, QStringLiteral("Programm Started"));
    Log window;
    window.show();
    window.activateWindow();
    // Keyboard focus takes effect only in the active window; before that, setFocus() would not
    // settle where the key goes.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *target = window.findChild<QWidget *>(focused);
    target->setFocus();

    QTest::keyClick(target, Qt::Key(key));

    QVERIFY(!window.isVisible());
    // The single entry is still there, so the key closed the window without also pressing Clear.
    QCOMPARE(LogModel::instance()->rowCount(), 1);
}

void TestLogWindow::longEntryWrapsInsteadOfScrolling()
{
    LogModel::instance()->addItem(
        LogKind::Error, QStringLiteral("Warning: Hall_left will show USD buy 12345 as 2345, since "
                                       "the board has four digits for it. Check the rates."));
    Log window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *list = window.findChild<QListView *>(QStringLiteral("listView"));
    // One and a half line heights separate one line from two: with a font 16 pixels high the bound
    // is 24, which a wrapped row of at least 32 passes.
    WAIT_VERIFY(list->visualRect(list->model()->index(0, 0)).height() >
                list->fontMetrics().height() * 3 / 2);
    // A row could be tall and still too wide, so its right edge is checked against the viewport as
    // well.
    QVERIFY(list->visualRect(list->model()->index(0, 0)).right() <= list->viewport()->width());
    QVERIFY(!list->horizontalScrollBar()->isVisible());
}

QTEST_MAIN(TestLogWindow)
#include "tst_logwindow.moc"
