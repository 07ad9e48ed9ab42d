/*
 * Qt Test cases that drive DialogDetails with key presses, clicks and focus changes, then compare
 * its widgets and the DeviceModel behind it. A test builds a Fixture with the data, then an
 * OpenDialog on top of it, acts on child widgets found by object name, and reads the outcome from
 * the model, the dialog result or the labels. Where a message box may come up, answerNextBox has
 * to be armed before the action, because a modal box holds up the calling code until it is
 * answered. The functions ending in _data supply the rows for the test of the same name.
 */
#include "editors/DialogDetails.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/DisplayCurrencyList.h"
#include "tests/support/Waiting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

using Col = DeviceModel::Column;

namespace {

using Entries = QList<QPair<int, int>>;

// Flattens the list into (currency index, digits) pairs in row order, so that one QCOMPARE covers
// content, order and row count together.
Entries entries(const DisplayCurrencyList &list)
{
    Entries result;
    for (int row = 0; row < list.rowCount(); ++row)
        result << qMakePair(list.currencyIndex(row), list.currencyLength(row));
    return result;
}

// What the operator saw in a modal box, answered with its OK button.
struct SeenBox
{
    // Stays false when no box came up, which is how tests check that the dialog accepted something
    // without complaint.
    bool shown = false;
    QString title;
    QString text;
};

// Arms a timer that answers the next modal message box. The timer belongs to
// `context`, so a box that never comes leaves no timer behind.
std::shared_ptr<SeenBox> answerNextBox(QObject *context)
{
    // Shared between the caller and the lambda, so the record stays valid whichever of the two
    // lets go of it first.
    auto seen = std::make_shared<SeenBox>();
    auto *timer = new QTimer(context);
    timer->setInterval(10);
    // A modal box runs its own event loop inside the click or key press that opened it. The timer
    // fires in that loop, so the box is answered and `seen` filled in before the action returns to
    // the test.
    QObject::connect(timer, &QTimer::timeout, context, [seen, timer] {
        // With no modal widget, or one that is not a message box, the cast gives null and the
        // timer simply tries again 10 ms later.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the click, so one call answers one box; a test expecting a second box has
        // to arm again. Title and text are read before the click too, since the box may be gone
        // once it closes.
        timer->stop();
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    timer->start();
    return seen;
}

// Eight currencies and one display, wired as the settings keep them.
struct Fixture
{
    // The defaults agree with each other: 2 x (5 + 4) = 18 digit positions needed and 18 reported,
    // so Ok has no difference to complain about. Change one and the other has to follow, or tests
    // relying on a plain Fixture will meet the length check.
    explicit Fixture(int type = DeviceType::Static, int length = 18,
                     const Entries &currencies = {{0, 5}, {1, 4}})
    {
        for (const char *name : {"USD", "EUR", "GBP", "CHF", "JPY", "PLN", "SEK", "NOK"})
            names.addName(QString::fromLatin1(name));
        devices.setCurrencyNames(&names);
        devices.appendDevice();
        devices.setData(devices.index(0, Col::ColAddress), 7);
        devices.setData(devices.index(0, Col::ColType), type);
        devices.setData(devices.index(0, Col::ColName), QStringLiteral("Front"));
        // This is the count the board reported, shown in lbTotalReceived. It is independent of the
        // currencies below, from which lbTotal is worked out.
        devices.setData(devices.index(0, Col::ColLength), length);
        for (const auto &entry : currencies)
            devices.currencies(0)->appendCurrency(entry.first, entry.second);
    }

    // Reads the stored name from the model, not the text in the field, so a test can tell what was
    // typed from what was taken.
    QString name() const { return devices.data(devices.index(0, Col::ColName)).toString(); }
    DisplayCurrencyList &list() const { return *devices.currencies(0); }

    // Declared before `devices`, which is given a pointer to it: members are destroyed in reverse
    // order, so the names outlive the model.
    CurrencyNamesValues names;
    DeviceModel devices;
};

// The dialog shown and active, as the settings dialog runs it.
struct OpenDialog
{
    // The dialog is handed pointers into the fixture, so the Fixture must be declared before the
    // OpenDialog in a test and thus be destroyed after it.
    explicit OpenDialog(Fixture &fixture)
        : dialog(&fixture.names, &fixture.devices, fixture.devices.index(0, 0))
    {
        // show() returns at once, unlike exec(), so the test keeps control and can read result()
        // and isVisible() after each action.
        dialog.show();
        // Widgets receive real focus only in the active window. Without this, the tests that leave
        // a field by setFocus() would not produce the focus change they depend on.
        QApplication::setActiveWindow(&dialog);
    }

    // The names must match the object names set in the dialog, and T the widget's class: findChild
    // gives null when either differs, and callers use the result directly.
    template <typename T> T *child(const char *name)
    {
        return dialog.findChild<T *>(QString::fromLatin1(name));
    }

    DialogDetails dialog;
};

} // namespace

// Qt Test runs the private slots one after another and repeats a test for each row of its _data
// slot. Every test sets up its own Fixture, so none depends on what another left behind. A new
// test has to be declared here as a private slot to be run.
class TestDialogDetails : public QObject
{
    Q_OBJECT

private slots:
    void formAsGiven();
    void labelsShowTheDisplay_data();
    void labelsShowTheDisplay();
    void clockHasNoCurrencyEditing();
    void nameIsJudgedHoweverTheFieldIsLeft_data();
    void nameIsJudgedHoweverTheFieldIsLeft();
    void nameInOtherLettersOnACaseSensitiveSystem();
    void okChecksTheLengths_data();
    void okChecksTheLengths();
    void differingTotalsAreMarkedWithWhatToChange_data();
    void differingTotalsAreMarkedWithWhatToChange();
    void enterMeansOk();
    void addAppendsTheNextCurrency();
    void addBeyondTheListIsRefused();
    void removeTakesTheCurrentRow_data();
    void removeTakesTheCurrentRow();
    void cancelKeepsTheNewName();
    void swapIsWrittenWhenTheFocusMovesOn();
    void currencyChosenInTheTableIsStored();
    void unsafeNameIsRefused_data();
    void unsafeNameIsRefused();
    void safeNameIsTaken_data();
    void safeNameIsTaken();
    void olderUnsafeNameIsLeftAlone_data();
    void olderUnsafeNameIsLeftAlone();
    void escClosesFromAnyField_data();
    void escClosesFromAnyField();
};

void TestDialogDetails::formAsGiven()
{
    Fixture fixture;
    OpenDialog open(fixture);
    QCOMPARE(open.dialog.windowTitle(), QStringLiteral("Details"));
    // The designed size is where the dialog starts; it grows with its texts.
    QVERIFY(open.dialog.width() >= 247);
    QVERIFY(open.dialog.height() >= 290);
    // A dialog of fixed size would have its maximum equal to its size; a larger maximum shows that
    // it can still be stretched.
    QVERIFY(open.dialog.maximumWidth() > 247);
    QVERIFY(open.dialog.maximumHeight() > 290);
    QCOMPARE(open.child<QPushButton>("pbAdd")->text(), QStringLiteral("Add\nCurrency"));
    QCOMPARE(open.child<QPushButton>("pbRemove")->text(), QStringLiteral("Remove\nCurrency"));
    QCOMPARE(open.child<QPushButton>("pbOk")->text(), QStringLiteral("Ok"));
    QCOMPARE(open.child<QPushButton>("pbCancel")->text(), QStringLiteral("Cancel"));
    QCOMPARE(open.child<QCheckBox>("cbSwap")->text(), QStringLiteral("swap buy/sell"));
    auto *table = open.child<QTableView>("tableView");
    // Compares addresses: the table works on the display's own list and not on a copy, so an edit
    // in a cell reaches the model without a further step on Ok.
    QCOMPARE(table->model(), &fixture.list());
    QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(table->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!table->dragEnabled());
    // With this off, Tab leaves the table for the next widget instead of walking from cell to
    // cell.
    QVERIFY(!table->tabKeyNavigation());
    QCOMPARE(table->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Currency"));
    QCOMPARE(table->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Digits"));
}

void TestDialogDetails::labelsShowTheDisplay_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typeText");
    QTest::newRow("1 is Static") << 1 << "Static";
    QTest::newRow("2 is Dynamic") << 2 << "Dynamic";
    QTest::newRow("3 is Clock") << 3 << "Clock";
    QTest::newRow("0 is Unknown") << 0 << "Unknown";
}

// Both totals read 18 but come from different places: lbTotalReceived from the reported length,
// lbTotal from the currencies as 2 x (5 + 4).
void TestDialogDetails::labelsShowTheDisplay()
{
    QFETCH(int, type);
    QFETCH(QString, typeText);
    Fixture fixture(type);
    OpenDialog open(fixture);
    QCOMPARE(open.child<QLabel>("lbType")->text(), typeText);
    QCOMPARE(open.child<QLabel>("lbAddress")->text(), QStringLiteral("7"));
    QCOMPARE(open.child<QLabel>("lbTotalReceived")->text(), QStringLiteral("18"));
    QCOMPARE(open.child<QLabel>("lbTotal")->text(), QStringLiteral("18"));
    QCOMPARE(open.child<QLineEdit>("leName")->text(), QStringLiteral("Front"));
    QVERIFY(!open.child<QCheckBox>("cbSwap")->isChecked());
}

void TestDialogDetails::clockHasNoCurrencyEditing()
{
    // 4 reported against 18 needed would stop Ok for a static display, so acceptance below shows
    // that the comparison is left out for a clock.
    Fixture fixture(DeviceType::Clock, 4);
    OpenDialog open(fixture);
    QVERIFY(!open.child<QPushButton>("pbAdd")->isEnabled());
    QVERIFY(!open.child<QPushButton>("pbRemove")->isEnabled());
    QVERIFY(!open.child<QTableView>("tableView")->isEnabled());
    // A clock shows the time: its reported digits are not the currencies'.
    auto seen = answerNextBox(&open.dialog);
    QTest::mouseClick(open.child<QPushButton>("pbOk"), Qt::LeftButton);
    QVERIFY(!seen->shown);
    QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!open.dialog.isVisible());
}

// Crosses every way of leaving the field with every bad name, giving 8 rows, or 12 where the file
// system ignores letter case.
void TestDialogDetails::nameIsJudgedHoweverTheFieldIsLeft_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    const QString taken = QStringLiteral("Another display is already called \"%1\".");
    const QString separator = QStringLiteral("A display name cannot contain \"/\" or \"\\\".");
    for (const char *how : {"Enter", "Tab", "focus", "Ok"}) {
        // Returns a pointer because a lambda with a deduced return type would drop the reference
        // newRow gives and try to copy the row.
        auto row = [&](const char *what) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(what, how)));
        };
        *row("another display's name") << "Hall" << how << taken.arg("Hall");
        *row("unsafe name") << "Hall/left" << how << separator;
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
        // These file systems take "hall.ini" for "Hall.ini".
        *row("another display's name in other letters") << "HALL" << how << taken.arg("HALL");
#endif
    }
}

void TestDialogDetails::nameIsJudgedHoweverTheFieldIsLeft()
{
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, reason);
    Fixture fixture;
    // Row 1 exists only to occupy the name "Hall"; the dialog edits row 0, "Front".
    fixture.devices.appendDevice();
    fixture.devices.setData(fixture.devices.index(1, Col::ColName), QStringLiteral("Hall"));
    OpenDialog open(fixture);
    auto *name = open.child<QLineEdit>("leName");
    name->setFocus();
    name->setText(typed);
    auto seen = answerNextBox(&open.dialog);
    // click() sets off the button without moving the focus by itself, so the Ok rows check that
    // the name is judged even while the field still has the focus.
    if (how == QLatin1String("Enter"))
        QTest::keyClick(name, Qt::Key_Return);
    else if (how == QLatin1String("Tab"))
        QTest::keyClick(name, Qt::Key_Tab);
    else if (how == QLatin1String("focus"))
        open.child<QCheckBox>("cbSwap")->setFocus();
    else
        open.child<QPushButton>("pbOk")->click();
    // Waiting also covers a box that opens only after control is back in the event loop.
    WAIT_VERIFY(seen->shown);
    QCOMPARE(seen->text, reason + "\nThe display keeps the name \"Front\".");
    // Lets anything still queued run first, so that a late write of the refused name would show up
    // in the comparisons below.
    QCoreApplication::processEvents();
    QCOMPARE(fixture.name(), QStringLiteral("Front"));
    QCOMPARE(name->text(), QStringLiteral("Front"));
    // Holds for the Ok rows as well: a refused name keeps the dialog from closing.
    QVERIFY(open.dialog.isVisible());
}

// The counterpart to the "in other letters" rows above: where file names differ by letter case,
// "HALL" is free although "Hall" is taken.
void TestDialogDetails::nameInOtherLettersOnACaseSensitiveSystem()
{
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    QSKIP("file names ignore letter case here");
#else
    Fixture fixture;
    fixture.devices.appendDevice();
    fixture.devices.setData(fixture.devices.index(1, Col::ColName), QStringLiteral("Hall"));
    OpenDialog open(fixture);
    auto *name = open.child<QLineEdit>("leName");
    name->setFocus();
    name->setText(QStringLiteral("HALL"));
    auto seen = answerNextBox(&open.dialog);
    QTest::keyClick(name, Qt::Key_Tab);
    WAIT_COMPARE(fixture.name(), QStringLiteral("HALL"));
    QVERIFY(!seen->shown);
#endif
}

void TestDialogDetails::okChecksTheLengths_data()
{
    QTest::addColumn<int>("received");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    // The display's currencies need 2 x (5 + 4) = 18 positions.
    QTest::newRow("18 reported, 18 needed") << 18 << true << QString();
    // Zero and below mean there is no count to compare with, so Ok passes although the currencies
    // need 18.
    QTest::newRow("never reported") << 0 << true << QString();
    QTest::newRow("negative count counts as never reported") << -3 << true << QString();
    QTest::newRow("20 reported") << 20 << false << "Lengths do not match!\nActual length is 20";
    // 1 is the smallest count that is compared, which puts the boundary directly above zero.
    QTest::newRow("1 reported") << 1 << false << "Lengths do not match!\nActual length is 1";
}

void TestDialogDetails::okChecksTheLengths()
{
    QFETCH(int, received);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    Fixture fixture(DeviceType::Static, received);
    OpenDialog open(fixture);
    auto seen = answerNextBox(&open.dialog);
    QTest::mouseClick(open.child<QPushButton>("pbOk"), Qt::LeftButton);
    // The box is modal, so if the click opened one it has been answered by now and the flag is
    // final.
    QCOMPARE(seen->shown, !accepted);
    QCOMPARE(open.dialog.isVisible(), !accepted);
    if (accepted) {
        QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
        return;
    }
    QCOMPARE(seen->title, QStringLiteral("Error"));
    QCOMPARE(seen->text, message);
    // A refused Ok leaves the currencies as they were; the operator has to mend them.
    QCOMPARE(entries(fixture.list()), (Entries{{0, 5}, {1, 4}}));
}

void TestDialogDetails::differingTotalsAreMarkedWithWhatToChange_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("received");
    QTest::addColumn<QString>("hint");
    // The currencies need 2 x (5 + 4) = 18 positions.
    QTest::newRow("equal") << int(DeviceType::Static) << 18 << QString();
    QTest::newRow("never reported") << int(DeviceType::Static) << 0 << QString();
    QTest::newRow("a clock shows no currencies") << int(DeviceType::Clock) << 6 << QString();
    // The difference is counted in positions: 20 - 18 = 2. As each digit counts twice in the
    // total, one more digit on one currency closes it.
    QTest::newRow("the board has more")
        << int(DeviceType::Static) << 20
        << "The totals differ by 2: add digit positions to the currencies (or add a currency) "
           "until Total Digits is 20, like the board.";
    QTest::newRow("the board has fewer")
        << int(DeviceType::Dynamic) << 16
        << "The totals differ by 2: take digit positions from the currencies (or remove a "
           "currency) until Total Digits is 16, like the board.";
}

void TestDialogDetails::differingTotalsAreMarkedWithWhatToChange()
{
    QFETCH(int, type);
    QFETCH(int, received);
    QFETCH(QString, hint);
    Fixture fixture(type, received);
    OpenDialog open(fixture);
    auto *shown = open.child<QLabel>("lbDigitsHint");
    auto *total = open.child<QLabel>("lbTotal");
    auto *reported = open.child<QLabel>("lbTotalReceived");
    QCOMPARE(shown->isVisible(), !hint.isEmpty());
    // Only the presence of a style is checked, so the look of the mark can change freely, but an
    // unmarked label must have an empty style sheet.
    QCOMPARE(!total->styleSheet().isEmpty(), !hint.isEmpty());
    QCOMPARE(!reported->styleSheet().isEmpty(), !hint.isEmpty());
    if (hint.isEmpty())
        return;
    QCOMPARE(shown->text(), hint);

    // Mended in the dialog, the mark goes at once.
    fixture.list().setData(fixture.list().index(1, DisplayCurrencyList::ColLength),
                           received / 2 - 5);
    // Row 0 keeps 5 digits, so row 1 needs received / 2 - 5. For 20 that is 5, and 2 x (5 + 5) =
    // 20; for 16 it is 3, and 2 x (5 + 3) = 16. This works for even counts only, so a new row with
    // a hint needs an even one.
    QCOMPARE(total->text(), QString::number(received));
    QVERIFY(!shown->isVisible());
    QVERIFY(total->styleSheet().isEmpty());
}

void TestDialogDetails::enterMeansOk()
{
    Fixture fixture;
    OpenDialog open(fixture);
    // The focus is put in the table so that Enter is tried where a view could take the key for
    // itself; it still has to act as Ok and leave the entries alone.
    open.child<QTableView>("tableView")->setFocus();
    QTest::keyClick(open.child<QTableView>("tableView"), Qt::Key_Return);
    QCOMPARE(entries(fixture.list()), (Entries{{0, 5}, {1, 4}}));
    QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
    QVERIFY(!open.dialog.isVisible());
}

void TestDialogDetails::addAppendsTheNextCurrency()
{
    // A reported length of 0 keeps the length comparison out of the way; the total starts at 2 x
    // (5 + 4 + 4) = 26.
    Fixture fixture(DeviceType::Static, 0, {{0, 5}, {1, 4}, {5, 4}});
    OpenDialog open(fixture);
    QCOMPARE(open.child<QLabel>("lbTotal")->text(), QStringLiteral("26"));
    QTest::mouseClick(open.child<QPushButton>("pbAdd"), Qt::LeftButton);
    // Row 3 gets the fourth currency of the list, whether or not it is used.
    QCOMPARE(entries(fixture.list()), (Entries{{0, 5}, {1, 4}, {5, 4}, {3, 5}}));
    // The new row comes with 5 digits, so the total rises by 10. Its currency index equals the
    // former row count, 3, and not 2, the first index not yet in use.
    QCOMPARE(open.child<QLabel>("lbTotal")->text(), QStringLiteral("36"));
    const Qt::ItemFlags flags = fixture.list().flags(fixture.list().index(3, 0));
    QVERIFY(!flags.testFlag(Qt::ItemIsDropEnabled));
}

void TestDialogDetails::addBeyondTheListIsRefused()
{
    // Uses up all eight names of the Fixture. The next index would be 8, past the end, so adding
    // must be refused with the total still at 2 x 8 x 4 = 64.
    Entries all;
    for (int currency = 0; currency < 8; ++currency)
        all << qMakePair(currency, 4);
    Fixture fixture(DeviceType::Static, 0, all);
    OpenDialog open(fixture);
    auto seen = answerNextBox(&open.dialog);
    QTest::mouseClick(open.child<QPushButton>("pbAdd"), Qt::LeftButton);
    QVERIFY(seen->shown);
    QCOMPARE(seen->title, QStringLiteral("Error"));
    QCOMPARE(seen->text, QStringLiteral("No more currencies in list."));
    QCOMPARE(entries(fixture.list()), all);
    QCOMPARE(open.child<QLabel>("lbTotal")->text(), QStringLiteral("64"));
}

void TestDialogDetails::removeTakesTheCurrentRow_data()
{
    QTest::addColumn<Entries>("before");
    QTest::addColumn<int>("current");
    QTest::addColumn<Entries>("after");
    // Twice the digit positions of what is left.
    QTest::addColumn<QString>("total");

    // Row 1 goes and the others close up in their order, leaving 2 x (5 + 3) = 16.
    QTest::newRow("middle of three")
        << Entries{{0, 5}, {1, 4}, {2, 3}} << 1 << Entries{{0, 5}, {2, 3}} << "16";
    // A view that takes the focus makes its first cell current; the operator
    // can still end up with none, for example after the current row went.
    QTest::newRow("no current row: nothing")
        << Entries{{0, 5}, {1, 4}} << -1 << Entries{{0, 5}, {1, 4}} << "18";
    QTest::newRow("the only currency: none left") << Entries{{3, 5}} << 0 << Entries() << "0";
}

void TestDialogDetails::removeTakesTheCurrentRow()
{
    QFETCH(Entries, before);
    QFETCH(int, current);
    QFETCH(Entries, after);
    QFETCH(QString, total);

    Fixture fixture(DeviceType::Static, 0, before);
    OpenDialog open(fixture);
    auto *table = open.child<QTableView>("tableView");
    if (current < 0) {
        table->selectionModel()->clearCurrentIndex();
        // Confirms the starting point, since showing the dialog may already have made a cell
        // current.
        QVERIFY(!table->currentIndex().isValid());
    } else {
        // Column 1 on purpose differs from the first one: removal goes by the row of the current
        // cell, whatever its column.
        table->setCurrentIndex(fixture.list().index(current, 1));
    }
    QTest::mouseClick(open.child<QPushButton>("pbRemove"), Qt::LeftButton);
    QCOMPARE(entries(fixture.list()), after);
    QCOMPARE(open.child<QLabel>("lbTotal")->text(), total);
}

// The name is stored when the field is left, not when Ok is pressed, so Cancel rejects the dialog
// but does not bring "Front" back.
void TestDialogDetails::cancelKeepsTheNewName()
{
    Fixture fixture;
    OpenDialog open(fixture);
    auto *name = open.child<QLineEdit>("leName");
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Window"));
    QTest::mouseClick(open.child<QPushButton>("pbCancel"), Qt::LeftButton);
    QVERIFY(!open.dialog.isVisible());
    QCOMPARE(open.dialog.result(), int(QDialog::Rejected));
    QCOMPARE(fixture.name(), QStringLiteral("Window"));
}

void TestDialogDetails::swapIsWrittenWhenTheFocusMovesOn()
{
    Fixture fixture;
    OpenDialog open(fixture);
    QTest::mouseClick(open.child<QCheckBox>("cbSwap"), Qt::LeftButton);
    // The box is ticked but still has the focus, so the model must not have changed yet. By the
    // time Ok has closed the dialog, the value must be there.
    QVERIFY(!fixture.devices.devices().at(0).swap);
    QTest::mouseClick(open.child<QPushButton>("pbOk"), Qt::LeftButton);
    QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
    QVERIFY(fixture.devices.devices().at(0).swap);
}

void TestDialogDetails::currencyChosenInTheTableIsStored()
{
    Fixture fixture;
    OpenDialog open(fixture);
    auto *table = open.child<QTableView>("tableView");
    const QModelIndex cell = fixture.list().index(1, 0);
    table->setCurrentIndex(cell);
    // Opens the cell's editor, which is created as a child of the table; that is why the combo box
    // can be found only after this call.
    table->edit(cell);
    auto *combo = table->findChild<QComboBox *>();
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QStringLiteral("EUR"));
    combo->setCurrentIndex(6);
    // Moving to another cell makes the view commit and close the open editor. Row 1 then holds
    // currency 6 and keeps its 4 digits.
    table->setCurrentIndex(fixture.list().index(0, 1));
    QCOMPARE(entries(fixture.list()), (Entries{{0, 5}, {6, 4}}));
}

void TestDialogDetails::unsafeNameIsRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("reason");
    const QString empty = "A display needs a name.";
    const QString separator = "A display name cannot contain \"/\" or \"\\\".";
    const QString control = "A display name cannot contain control characters.";
    const QString tooLong = "A display name can have at most 100 characters.";
    // Each name is tried both ways, as Enter and loss of focus reach the check by different
    // routes.
    for (const bool byEnter : {false, true}) {
        const char *how = byEnter ? "Enter" : "leaving the field";
        auto row = [&](const char *what) {
            return &QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(what, how)));
        };
        *row("empty") << "" << byEnter << empty;
        *row("dot") << "." << byEnter << "\".\" cannot be the name of a display.";
        *row("dot dot") << ".." << byEnter << "\"..\" cannot be the name of a display.";
        *row("climbing out") << "../../etc/x" << byEnter << separator;
        *row("backslash") << "a\\b" << byEnter << separator;
        *row("tab") << "a\tb" << byEnter << control;
        *row("line feed") << "Front\n" << byEnter << control;
        *row("101 characters") << QString(101, u'x') << byEnter << tooLong;
    }
}

void TestDialogDetails::unsafeNameIsRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(QString, reason);
    Fixture fixture;
    OpenDialog open(fixture);
    auto *name = open.child<QLineEdit>("leName");
    name->setFocus();
    name->setText(typed);
    auto seen = answerNextBox(&open.dialog);
    if (byEnter)
        QTest::keyClick(name, Qt::Key_Return);
    else
        open.child<QCheckBox>("cbSwap")->setFocus();
    WAIT_VERIFY(seen->shown);
    QCOMPARE(seen->title, QStringLiteral("Error"));
    QCOMPARE(seen->text, reason + "\nThe display keeps the name \"Front\".");
    // The field goes back to the stored name. That is what lets the Ok further down succeed, as
    // the bad text would otherwise be judged again.
    QCOMPARE(name->text(), QStringLiteral("Front"));
    QCoreApplication::processEvents();
    QCOMPARE(fixture.name(), QStringLiteral("Front"));
    QVERIFY(open.dialog.isVisible());
    // The refusal is not the end of the dialog: Ok still closes it.
    QTest::mouseClick(open.child<QPushButton>("pbOk"), Qt::LeftButton);
    QCOMPARE(open.dialog.result(), int(QDialog::Accepted));
    QCOMPARE(fixture.name(), QStringLiteral("Front"));
}

void TestDialogDetails::safeNameIsTaken_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("plain, leaving the field") << "Window 2" << false;
    QTest::newRow("plain, Enter") << "Window 2" << true;
    QTest::newRow("tilde, Enter") << "Kasse~1" << true;
    // Neither a tilde nor a name that Windows reserves for a device is a reason to refuse.
    QTest::newRow("device name, Enter") << "COM1" << true;
    // The longest name that is taken; one character more is refused in unsafeNameIsRefused.
    QTest::newRow("100 characters, leaving the field") << QString(100, u'x') << false;
}

void TestDialogDetails::safeNameIsTaken()
{
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    Fixture fixture;
    OpenDialog open(fixture);
    auto *name = open.child<QLineEdit>("leName");
    name->setFocus();
    name->setText(typed);
    auto seen = answerNextBox(&open.dialog);
    if (byEnter)
        QTest::keyClick(name, Qt::Key_Return);
    else
        open.child<QCheckBox>("cbSwap")->setFocus();
    // Waits on the model, not the field, which already shows the typed text.
    WAIT_COMPARE(fixture.name(), typed);
    QVERIFY(!seen->shown);
    QCOMPARE(fixture.list().rowCount(), 2);
}

void TestDialogDetails::olderUnsafeNameIsLeftAlone_data()
{
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("leaving the field") << false;
    QTest::newRow("Enter") << true;
}

// A display read from an older configuration may carry a name that would not
// be taken today; passing through the field must neither complain nor change
// it.
void TestDialogDetails::olderUnsafeNameIsLeftAlone()
{
    QFETCH(bool, byEnter);
    Fixture fixture;
    const QString older = QStringLiteral("Kasse/1");
    // Written straight to the model, which takes it without the dialog's check. Typed into the
    // field as a new name, the "/" would be refused.
    fixture.devices.setData(fixture.devices.index(0, Col::ColName), older);
    OpenDialog open(fixture);
    auto *name = open.child<QLineEdit>("leName");
    QCOMPARE(name->text(), older);
    name->setFocus();
    auto seen = answerNextBox(&open.dialog);
    if (byEnter)
        QTest::keyClick(name, Qt::Key_Return);
    else
        open.child<QCheckBox>("cbSwap")->setFocus();
    // A box would be modal: it would have been shown and answered by now.
    QVERIFY(!seen->shown);
    QCOMPARE(fixture.name(), older);
    QCOMPARE(name->text(), older);
}

void TestDialogDetails::escClosesFromAnyField_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("name") << "leName";
    QTest::newRow("swap box") << "cbSwap";
    QTest::newRow("currency table") << "tableView";
    QTest::newRow("Ok") << "pbOk";
}

void TestDialogDetails::escClosesFromAnyField()
{
    QFETCH(QString, field);
    Fixture fixture;
    OpenDialog open(fixture);
    // Looked up as a plain QWidget because the rows name widgets of different classes.
    auto *widget = open.dialog.findChild<QWidget *>(field);
    widget->setFocus();

    // The key goes to the field and not to the dialog, so the test fails if the widget keeps
    // Escape for itself instead of letting it pass up to its parent.
    QTest::keyClick(widget, Qt::Key_Escape);

    QVERIFY(!open.dialog.isVisible());
    QCOMPARE(open.dialog.result(), int(QDialog::Rejected));
}

// Supplies main(), which creates the application object and runs the slots. The .moc file has to
// be included after it because a class with Q_OBJECT is defined in this source file rather than in
// a header.
QTEST_MAIN(TestDialogDetails)
#include "tst_dialogdetails.moc"
