#include "log/Log.h"
#include "log/LogModel.h"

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
};

void TestLogWindow::formMatchesTheOperatorsWindow()
{
    Log window;
    QCOMPARE(window.objectName(), QStringLiteral("DlogDialog"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Dialog"));
    QVERIFY(window.isSizeGripEnabled());
    auto *list = window.findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(list);
    QVERIFY(list->alternatingRowColors());
    QCOMPARE(list->spacing(), 2);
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
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *list = window.findChild<QListView *>(QStringLiteral("listView"));
    QCOMPARE(list->model()->rowCount(), 200);
    const QModelIndex newest = list->model()->index(199, 0);
    QTRY_VERIFY(list->viewport()->rect().intersects(list->visualRect(newest)));

    // New entries keep the newest one in sight.
    LogModel::instance()->addItem(LogKind::Error, QStringLiteral("entry 200"));
    QTRY_VERIFY(
        list->viewport()->rect().intersects(list->visualRect(list->model()->index(200, 0))));
}

void TestLogWindow::closeHidesOnly()
{
    QPointer<Log> window = new Log;
    window->show();
    QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("pbClose")), Qt::LeftButton);
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Accepted));
    delete window;
}

QTEST_MAIN(TestLogWindow)
#include "tst_logwindow.moc"
