/*
 * Drives the currency names dialog through real clicks, keys and drags, and checks the names model
 * it edits. The tests fill a model, open the dialog on it through a small helper, act on the list
 * view, then read the model back. Two of them also attach boards, which refer to a currency by its
 * row in the names: one checks that these references and the payload built from them survive
 * removals and moves, the other checks the question asked before a shown currency is removed. The
 * main function is written out because the drags depend on the platform plugin chosen before the
 * application starts.
 */
#include "editors/CurrencyNamesDialog.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "operations/LineOperations.h"
#include "protocol/DataSender.h"
#include "tests/support/Waiting.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>

using Col = CurrencyNamesValues::Column;

namespace {

using Entries = QList<QPair<int, int>>;

// Flattens a board's list into pairs of name row and field length, so that one comparison covers
// both. The row is -1 where the currency shown has been removed.
Entries entries(const DisplayCurrencyList &list)
{
    Entries result;
    for (int row = 0; row < list.rowCount(); ++row)
        result << qMakePair(list.currencyIndex(row), list.currencyLength(row));
    return result;
}

QStringList namesOf(const CurrencyNamesValues &names)
{
    QStringList result;
    for (int row = 0; row < names.rowCount(); ++row)
        result << names.nameAt(row);
    return result;
}

void fill(CurrencyNamesValues &names, const QStringList &list)
{
    for (const QString &name : list)
        names.addName(name);
}

// The dialog shown and active, as the settings dialog runs it.
struct OpenDialog
{
    // The view is looked up by its object name and belongs to the dialog. The window is activated
    // because the tests that type depend on keyboard focus.
    explicit OpenDialog(CurrencyNamesValues *names) : dialog(names)
    {
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        view = dialog.findChild<QListView *>(QStringLiteral("lvCurrencyNames"));
    }

    QString total() const { return dialog.findChild<QLabel *>(QStringLiteral("lbTotal"))->text(); }

    void click(const char *button)
    {
        QTest::mouseClick(dialog.findChild<QToolButton *>(QString::fromLatin1(button)),
                          Qt::LeftButton);
    }

    // Drags the name in row `from` with the mouse and drops it on the upper
    // edge of row `before`, or below the last row when `before` is the row
    // count, all through the view's own drag handling. The drag runs an event
    // loop of its own, so the moves and the release that end it are sent
    // from a timer once it has started.
    void dragName(int from, int before)
    {
        // The mouse events go to the window instead of the viewport, so every point taken from the
        // view has to be mapped to dialog coordinates first.
        QWindow *window = dialog.windowHandle();
        QWidget *viewport = view->viewport();
        const auto inWindow = [&](QPoint point) { return viewport->mapTo(&dialog, point); };
        const QAbstractItemModel *model = view->model();
        const QPoint start = view->visualRect(model->index(from, Col::ColName)).center();
        const int rows = model->rowCount();
        const QRect last = view->visualRect(model->index(rows - 1, Col::ColName));
        // One pixel below a row's top edge counts as a drop above that row. Eight pixels below the
        // last row is empty space in the view, which counts as a drop at the end.
        const QPoint target =
            before < rows
                ? view->visualRect(model->index(before, Col::ColName)).topLeft() + QPoint(4, 1)
                : QPoint(last.left() + 4, last.bottom() + 8);
        const QPoint pressAt = inWindow(start);
        // A drag starts only once the pointer has gone at least the start distance from the press;
        // the extra 4 pixels make sure of it.
        const QPoint leaveAt = inWindow(start + QPoint(0, QApplication::startDragDistance() + 4));
        const QPoint dropAt = inWindow(target);
        QTest::mousePress(window, Qt::LeftButton, {}, pressAt);
        // This has to be armed before the moves below, because the move that starts the drag does
        // not return until the release has ended it. The window and the point are captured by
        // value. The move one pixel aside makes the next one a real change of position over the
        // target.
        QTimer::singleShot(20, window, [window, dropAt] {
            QTest::mouseMove(window, dropAt + QPoint(1, 0));
            QTest::mouseMove(window, dropAt);
            QTest::mouseRelease(window, Qt::LeftButton, {}, dropAt);
        });
        // Two pixels is a first small step with the button held; the next move goes past the start
        // distance and sets off the drag.
        QTest::mouseMove(window, pressAt + QPoint(0, 2));
        QTest::mouseMove(window, leaveAt);
    }

    CurrencyNamesDialog dialog;
    QListView *view = nullptr;
};

// The tests refer to these by position: USD is row 0, EUR row 1, and so on to SEK in row 6.
// Changing the order changes the meaning of every row number in the data tables.
const QStringList SevenNames{"USD", "EUR", "GBP", "CHF", "JPY", "PLN", "SEK"};

} // namespace

class TestCurrencyNamesDialog : public QObject
{
    Q_OBJECT

private slots:
    void formAsGiven();
    void addOpensTheNewNameForEditing();
    void removeTakesTheCurrentName_data();
    void removeTakesTheCurrentName();
    void renameInPlace();
    void dragReorders_data();
    void dragReorders();
    void boardsKeepTheirCurrencies_data();
    void boardsKeepTheirCurrencies();
    void keysReorder_data();
    void keysReorder();
    void removalNamesTheBoardsThatShowIt_data();
    void removalNamesTheBoardsThatShowIt();
};

// Checks the form's fixed properties against literal values, then closes it with the Ok button. A
// deliberate change to the form's texts, sizes or object names has to be made here too.
void TestCurrencyNamesDialog::formAsGiven()
{
    CurrencyNamesValues names;
    fill(names, SevenNames);
    CurrencyNamesDialog dialog(&names);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Names"));
    QCOMPARE(dialog.size(), QSize(262, 225));
    QCOMPARE(dialog.minimumSize(), QSize(222, 196));
    QVERIFY(dialog.acceptDrops());
    QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    auto *view = dialog.findChild<QListView *>(QStringLiteral("lvCurrencyNames"));
    // The view works on the caller's own model, not on a copy. The other tests rely on this when
    // they read the results from the names they passed in.
    QCOMPARE(view->model(), &names);
    QCOMPARE(view->modelColumn(), int(Col::ColName));
    QCOMPARE(view->maximumWidth(), 120);
    QCOMPARE(view->dragDropMode(), QAbstractItemView::InternalMove);
    QCOMPARE(view->defaultDropAction(), Qt::MoveAction);
    QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view->spacing(), 2);
    QVERIFY(view->viewport()->acceptDrops());
    // With overwriting off, a drop goes in between rows and does not replace the name under it.
    QVERIFY(!view->dragDropOverwriteMode());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("lbTotal"))->text(),
             QStringLiteral("Total: 7"));
    auto *add = dialog.findChild<QToolButton *>(QStringLiteral("pbAdd"));
    QCOMPARE(add->toolTip(), QStringLiteral("Adds a currency"));
    QVERIFY(!add->icon().isNull());
    auto *remove = dialog.findChild<QToolButton *>(QStringLiteral("pbRemove"));
    QCOMPARE(remove->toolTip(), QStringLiteral("Removes selected currency"));
    QVERIFY(!remove->icon().isNull());
    QCOMPARE(dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser"))->toPlainText(),
             QStringLiteral("Add required currency names. This list is used to add currencies "
                            "to displays. You may change the order by drag'n'drop."));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QCOMPARE(ok->text(), QStringLiteral("Ok"));
    // The dialog is shown first so that the simulated click reaches a visible button.
    dialog.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// With seven names present, the new one lands in row 7, becomes current and has an empty editor
// open with the focus, so the user can type at once.
void TestCurrencyNamesDialog::addOpensTheNewNameForEditing()
{
    CurrencyNamesValues names;
    fill(names, SevenNames);
    OpenDialog open(&names);
    open.click("pbAdd");
    QCOMPARE(open.total(), QStringLiteral("Total: 8"));
    QCOMPARE(names.rowCount(), 8);
    QCOMPARE(open.view->currentIndex(), names.index(7, Col::ColName));
    // The view returns the open editor as the widget of that index, so a null result here means
    // that no editing was started.
    auto *editor = qobject_cast<QLineEdit *>(open.view->indexWidget(names.index(7, Col::ColName)));
    QVERIFY(editor);
    QCOMPARE(QApplication::focusWidget(), editor);
    QVERIFY(editor->text().isEmpty());
    QTest::keyClicks(editor, QStringLiteral("CZK"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on Return through a queued call, so the name reaches the model only
    // after events have run; hence the wait.
    WAIT_COMPARE(names.nameAt(7), QStringLiteral("CZK"));
}

void TestCurrencyNamesDialog::removeTakesTheCurrentName_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("third of seven")
        << SevenNames << 2 << QStringList{"USD", "EUR", "CHF", "JPY", "PLN", "SEK"};
    // A row of -1 stands for no current name, and the list must then come out unchanged.
    QTest::newRow("no current name: nothing") << SevenNames << -1 << SevenNames;
    QTest::newRow("the only name: none left") << QStringList{"USD"} << 0 << QStringList();
}

void TestCurrencyNamesDialog::removeTakesTheCurrentName()
{
    QFETCH(QStringList, before);
    QFETCH(int, current);
    QFETCH(QStringList, after);

    CurrencyNamesValues names;
    fill(names, before);
    OpenDialog open(&names);
    // The current index is cleared explicitly, so the case does not depend on what the view made
    // current when it was shown.
    if (current < 0)
        open.view->selectionModel()->clearCurrentIndex();
    else
        open.view->setCurrentIndex(names.index(current, Col::ColName));
    open.click("pbRemove");
    QCOMPARE(namesOf(names), after);
    QCOMPARE(open.total(), QStringLiteral("Total: %1").arg(after.size()));
    // This dialog was given no boards, so the removal must not leave a question open.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestCurrencyNamesDialog::renameInPlace()
{
    CurrencyNamesValues names;
    fill(names, SevenNames);
    // The buy rate serves as a marker: if renaming replaced the row instead of editing its name,
    // the rate would be lost.
    names.setData(names.index(1, Col::ColBuy), QStringLiteral("41,25"));
    OpenDialog open(&names);
    open.view->setFocus();
    open.view->setCurrentIndex(names.index(1, Col::ColName));
    QTest::keyClick(open.view, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("EUR"));
    // Selecting the old text makes the typed name replace it, so the result is DKK and not a mix
    // with EUR.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("DKK"));
    QTest::keyClick(editor, Qt::Key_Return);
    WAIT_COMPARE(names.nameAt(1), QStringLiteral("DKK"));
    QCOMPARE(names.data(names.index(1, Col::ColBuy)).toString(), QStringLiteral("41,25"));
    QCOMPARE(open.total(), QStringLiteral("Total: 7"));
}

void TestCurrencyNamesDialog::dragReorders_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("before");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("third to the top")
        << 2 << 0 << QStringList{"GBP", "USD", "EUR", "CHF", "JPY", "PLN", "SEK"};
    // The target row is counted in the order before the move. JPY is row 4 then, and once USD has
    // left row 0 it ends up in row 3, just above JPY.
    QTest::newRow("first before the fifth")
        << 0 << 4 << QStringList{"EUR", "GBP", "CHF", "USD", "JPY", "PLN", "SEK"};
    // 7 is the row count, which makes the helper drop below the last name.
    QTest::newRow("first below the last")
        << 0 << 7 << QStringList{"EUR", "GBP", "CHF", "JPY", "PLN", "SEK", "USD"};
}

void TestCurrencyNamesDialog::dragReorders()
{
    QFETCH(int, from);
    QFETCH(int, before);
    QFETCH(QStringList, order);
    CurrencyNamesValues names;
    fill(names, SevenNames);
    // Each row gets its own name in lower case as the buy rate, such as "gbp" for GBP, so a rate
    // that strays to another currency shows up after the move.
    for (int row = 0; row < names.rowCount(); ++row)
        names.setData(names.index(row, Col::ColBuy), names.nameAt(row).toLower());
    OpenDialog open(&names);
    // The drag needs a window that is on screen and laid out, since its points come from the
    // visual rectangles of the rows.
    QVERIFY(QTest::qWaitForWindowExposed(&open.dialog));
    open.dragName(from, before);
    WAIT_COMPARE(namesOf(names), order);
    QCOMPARE(open.total(), QStringLiteral("Total: 7"));
    // A moved currency keeps its rates.
    for (int row = 0; row < names.rowCount(); ++row)
        QCOMPARE(names.data(names.index(row, Col::ColBuy)).toString(), order.at(row).toLower());
}

void TestCurrencyNamesDialog::boardsKeepTheirCurrencies_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Entries>("display");
    QTest::addColumn<QByteArray>("payload");
    // A static board showing EUR (5 positions), GBP (4) and CHF (3).
    const QByteArray eur = "0A0A0A0102"
                           "0A0A0A0103";
    const QByteArray gbp = "0A0A0A07"
                           "0A0A0A08";
    // A rate is set to the right of its field and filled with 0A on the left, buy before sell. EUR
    // at 12 in five positions is 0A0A0A0102. In CHF the comma takes no position of its own: 9,5
    // fills three positions as 0A, 19, 05.
    const QByteArray chf = "0A1905"
                           "0A1906";
    const QByteArray blank5 = "0A0A0A0A0A"
                              "0A0A0A0A0A";
    const QByteArray blank4 = "0A0A0A0A"
                              "0A0A0A0A";
    const QByteArray blank3 = "0A0A0A"
                              "0A0A0A";
    QTest::newRow("nothing changed")
        << "none" << Entries{{1, 5}, {2, 4}, {3, 3}} << QByteArray::fromHex(eur + gbp + chf);
    // Removing row 0 moves the others up, so the references 1, 2, 3 become 0, 1, 2. The payload
    // stays the same because they still mean the same currencies.
    QTest::newRow("USD removed, not on the board")
        << "remove 0" << Entries{{0, 5}, {1, 4}, {2, 3}} << QByteArray::fromHex(eur + gbp + chf);
    // The removed currency's entry stays, with -1 and its length of 5. Its ten blank bytes keep
    // the GBP and CHF fields where they were on the board.
    QTest::newRow("EUR removed: first field blank")
        << "remove 1" << Entries{{-1, 5}, {1, 4}, {2, 3}}
        << QByteArray::fromHex(blank5 + gbp + chf);
    QTest::newRow("GBP removed: middle field blank")
        << "remove 2" << Entries{{1, 5}, {-1, 4}, {2, 3}}
        << QByteArray::fromHex(eur + blank4 + chf);
    QTest::newRow("CHF removed: last field blank") << "remove 3" << Entries{{1, 5}, {2, 4}, {-1, 3}}
                                                   << QByteArray::fromHex(eur + gbp + blank3);
    // CHF goes from row 3 to row 0 and pushes EUR from 1 to 2 and GBP from 2 to 3. The order of
    // the fields on the board does not change.
    QTest::newRow("CHF dragged to the top")
        << "drag 3 0" << Entries{{2, 5}, {3, 4}, {0, 3}} << QByteArray::fromHex(eur + gbp + chf);
    // Five names are loaded in this test, so 5 means below the last.
    QTest::newRow("USD dragged below the last")
        << "drag 0 5" << Entries{{0, 5}, {1, 4}, {2, 3}} << QByteArray::fromHex(eur + gbp + chf);
}

// The board's payload is built by the sender from the settings' own models,
// exactly as a Send builds it.
void TestCurrencyNamesDialog::boardsKeepTheirCurrencies()
{
    QFETCH(QString, action);
    QFETCH(Entries, display);
    QFETCH(QByteArray, payload);
    SettingsStorage *settings = SettingsStorage::instance();
    CurrencyNamesValues *names = settings->currencyModel;
    DeviceModel *devices = settings->deviceModel;
    // The settings are one shared instance that outlives each case, so the boards and names left
    // by the case before are cleared first.
    devices->clear();
    names->removeRows(0, names->rowCount());
    const QList<QStringList> currencies{{"USD", "1", "2"},
                                        {"EUR", "12", "13"},
                                        {"GBP", "7", "8"},
                                        {"CHF", "9,5", "9,6"},
                                        {"JPY", "3", "4"}};
    for (const QStringList &currency : currencies) {
        names->addName(currency.at(0));
        const int row = names->rowCount() - 1;
        names->setData(names->index(row, Col::ColBuy), currency.at(1));
        names->setData(names->index(row, Col::ColSell), currency.at(2));
    }
    devices->appendDevice();
    devices->setData(devices->index(0, DeviceModel::ColType), int(DeviceType::Static));
    devices->setData(devices->index(0, DeviceModel::ColAddress), 1);
    // The first number is the row in the names filled above and the second the field length: EUR
    // with 5, GBP with 4 and CHF with 3 positions.
    devices->currencies(0)->appendCurrency(1, 5);
    devices->currencies(0)->appendCurrency(2, 4);
    devices->currencies(0)->appendCurrency(3, 3);

    OpenDialog open(names);
    QVERIFY(QTest::qWaitForWindowExposed(&open.dialog));
    // An action is a verb followed by its row numbers, as in "drag 3 0". The verb "none" matches
    // neither branch and leaves the names alone.
    const QStringList words = action.split(u' ');
    if (words.at(0) == QLatin1String("remove")) {
        open.view->setCurrentIndex(names->index(words.at(1).toInt(), Col::ColName));
        open.click("pbRemove");
    } else if (words.at(0) == QLatin1String("drag")) {
        const QStringList before = namesOf(*names);
        open.dragName(words.at(1).toInt(), words.at(2).toInt());
        // The table gives no order of names for this case, so the test waits for any change before
        // it looks at the board. A drag that left the order as it was would fail here.
        WAIT_VERIFY(namesOf(*names) != before);
    }
    // The test never touches the board's list after the action, so these references must have
    // followed the names by themselves.
    QCOMPARE(entries(*devices->currencies(0)), display);
    QCOMPARE(LineOperations::instance()->staticPayload(0).toHex().toUpper(), payload.toHex().toUpper());
}

void TestCurrencyNamesDialog::keysReorder_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("current");
    QTest::newRow("Ctrl+Up") << 2 << int(Qt::Key_Up)
                             << QStringList{"USD", "GBP", "EUR", "CHF", "JPY", "PLN", "SEK"} << 1;
    QTest::newRow("Ctrl+Down") << 0 << int(Qt::Key_Down)
                               << QStringList{"EUR", "USD", "GBP", "CHF", "JPY", "PLN", "SEK"}
                               << 1;
    // At either end there is no row to move to, so the order and the current row must both stay.
    QTest::newRow("Ctrl+Up at the top stays") << 0 << int(Qt::Key_Up) << SevenNames << 0;
    QTest::newRow("Ctrl+Down at the bottom stays") << 6 << int(Qt::Key_Down) << SevenNames << 6;
}

void TestCurrencyNamesDialog::keysReorder()
{
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(QStringList, order);
    QFETCH(int, current);
    CurrencyNamesValues names;
    fill(names, SevenNames);
    // Only the row about to move has a rate, so finding it in the expected row afterwards proves
    // that the whole row moved.
    names.setData(names.index(row, Col::ColBuy), QStringLiteral("41,25"));
    OpenDialog open(&names);
    open.view->setFocus();
    open.view->setCurrentIndex(names.index(row, Col::ColName));

    QTest::keyClick(open.view, Qt::Key(key), Qt::ControlModifier);

    QCOMPARE(namesOf(names), order);
    // The current row follows the moved name, from 2 to 1 for Ctrl+Up, so pressing the keys again
    // would carry the same name further.
    QCOMPARE(open.view->currentIndex().row(), current);
    // The rates go with their currency.
    QCOMPARE(names.data(names.index(current, Col::ColBuy)).toString(), QStringLiteral("41,25"));
}

void TestCurrencyNamesDialog::removalNamesTheBoardsThatShowIt_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("agree");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("left");
    // The boards are listed by name and address in the order they were added. Window shows USD
    // only and must not appear.
    const QString eur = "EUR is shown by Hall (3), Door (7). Remove it? Those boards show a blank "
                        "field in its place.";
    QTest::newRow("shown, kept by No") << 1 << false << eur << SevenNames;
    QTest::newRow("shown, removed by Yes")
        << 1 << true << eur << QStringList{"USD", "GBP", "CHF", "JPY", "PLN", "SEK"};
    // No board shows PLN, so the question is expected to be empty and the name to go without any
    // answer.
    QTest::newRow("shown by nobody, removed at once")
        << 5 << false << QString() << QStringList{"USD", "EUR", "GBP", "CHF", "JPY", "SEK"};
}

void TestCurrencyNamesDialog::removalNamesTheBoardsThatShowIt()
{
    QFETCH(int, row);
    QFETCH(bool, agree);
    QFETCH(QString, question);
    QFETCH(QStringList, left);
    // The names are declared before the boards and the dialog that point to them, so they are
    // destroyed last.
    CurrencyNamesValues names;
    fill(names, SevenNames);
    DeviceModel boards;
    boards.setCurrencyNames(&names);
    for (const auto &[name, address, currency] :
         {std::tuple{"Hall", 3, 1}, std::tuple{"Window", 5, 0}, std::tuple{"Door", 7, 1}}) {
        boards.appendDevice();
        const int at = boards.rowCount() - 1;
        boards.setData(boards.index(at, DeviceModel::ColName), QString::fromLatin1(name));
        boards.setData(boards.index(at, DeviceModel::ColAddress), address);
        // The new board's list is emptied first, so that it shows exactly the one currency added
        // next.
        boards.currencies(at)->removeRows(0, boards.currencies(at)->rowCount());
        boards.currencies(at)->appendCurrency(currency, 4);
    }
    OpenDialog open(&names);
    open.dialog.setBoards(&boards);
    open.view->setCurrentIndex(names.index(row, Col::ColName));
    QString asked;
    // This has to be queued before the click, because the message box runs its own event loop and
    // the click returns only after it is answered. The timer fires inside that loop, notes the
    // text and presses the button. If no box is open, it returns early and the noted text stays
    // empty.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = box->text();
        box->button(agree ? QMessageBox::Yes : QMessageBox::No)->click();
    });

    open.click("pbRemove");

    QCOMPARE(asked, question);
    QCOMPARE(namesOf(names), left);
}

// Headless, but on the minimal platform rather than the offscreen one: the
// offscreen platform ends every drag at once without a drop, while the
// minimal one runs Qt's own drag loop, so a drag through the view really
// reaches its drop.
int main(int argc, char *argv[])
{
    // The platform is read while the application object is being constructed, so the variable must
    // be set before that.
    qputenv("QT_QPA_PLATFORM", "minimal");
    QApplication app(argc, argv);
    TestCurrencyNamesDialog test;
    // The result is 0 only when every test passed, which makes it usable as the exit code.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_currencynamesdialog.moc"
