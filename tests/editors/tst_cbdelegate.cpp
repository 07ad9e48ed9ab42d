/*
 * Checks how a delegate turns a stored currency index into a name, both when a cell is painted and
 * when it is edited. A recording style is installed for the whole application, and the paint tests
 * compare what it recorded with the expected name. One table of index and name pairs drives both
 * the direct lookup test and the paint test. The editing tests open the real combo box in a table
 * view, press Return and read the index back from the model. The name list is filled once at the
 * start and shared by the tests, while the recording is emptied before each one.
 */
#include "editors/cbDelegate.h"

#include "data/CurrencyNamesValues.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

namespace {

// The application style, remembering the text and state of every item-view
// cell it is asked to draw, so a test sees exactly what a cell showed.
class RecordingStyle : public QProxyStyle
{
public:
    struct Drawn
    {
        QString text;
        QStyle::State state;
    };

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // The state comes from the base option, so a failed cast still leaves a record, and its
        // placeholder text matches no expected name.
        if (element == CE_ItemViewItem) {
            const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
            drawn.append(
                {item ? item->text : QStringLiteral("<not an item option>"), option->state});
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // Mutable because drawControl is const in QStyle and still has to append here.
    mutable QList<Drawn> drawn;
};

// Set in initTestCase. QApplication takes ownership of the style, so the tests must not delete it.
RecordingStyle *recordingStyle = nullptr;

// A stored currency index and the name shown for it, with the list USD, EUR,
// GBP, CHF.
struct NameCase
{
    const char *row;
    QVariant currencyIndex;
    const char *name;
};

// With four names the valid indexes are 0 to 3. Anything else, including a value that does not
// convert to a number, expects an empty name.
const NameCase NameCases[] = {
    {"index 2 is the third row", QVariant(2), "GBP"},
    {"index 0 is the first row", QVariant(0), "USD"},
    {"index 3 is the last row", QVariant(3), "CHF"},
    {"unsigned index as a display file holds it", QVariant(1u), "EUR"},
    {"index as text from a file", QVariant(QStringLiteral("2")), "GBP"},
    {"index one past the end", QVariant(4), ""},
    {"index far beyond the list", QVariant(250), ""},
    {"negative index", QVariant(-1), ""},
    {"no index at all", QVariant(), ""},
    {"text that is no number", QVariant(QStringLiteral("GBP")), ""},
};

// A display's currency list: currency index and digit positions per row.
class DisplayCurrencies
{
public:
    explicit DisplayCurrencies(const QVariant &currencyIndex) : model(1, 2)
    {
        model.setData(model.index(0, 0), currencyIndex, Qt::EditRole);
        model.setData(model.index(0, 1), 4, Qt::EditRole);
    }

    QModelIndex currencyCell() const { return model.index(0, 0); }

    QStandardItemModel model;
};

} // namespace

class TestCbDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void currencyNameFor_data();
    void currencyNameFor();
    void paintDrawsTheName_data();
    void paintDrawsTheName();
    void paintKeepsTheViewsState();
    void editing_data();
    void editing();
    void editorListsEveryName();

private:
    // The order of adding fixes the indexes: USD is 0, EUR 1, GBP 2 and CHF 3.
    CurrencyNamesValues currencies;
};

void TestCbDelegate::initTestCase()
{
    recordingStyle = new RecordingStyle;
    QApplication::setStyle(recordingStyle);
    for (const char *name : {"USD", "EUR", "GBP", "CHF"})
        currencies.addName(QString::fromLatin1(name));
}

void TestCbDelegate::init()
{
    // Qt Test calls this before every data row too, so the count of one draw in paintDrawsTheName
    // covers that row alone.
    recordingStyle->drawn.clear();
}

void TestCbDelegate::currencyNameFor_data()
{
    QTest::addColumn<QVariant>("currencyIndex");
    QTest::addColumn<QString>("name");

    for (const NameCase &row : NameCases)
        QTest::newRow(row.row) << row.currencyIndex << QString::fromLatin1(row.name);
}

void TestCbDelegate::currencyNameFor()
{
    QFETCH(QVariant, currencyIndex);
    QFETCH(QString, name);

    // The leading :: selects the free function; without it the test slot of the same name would
    // hide it.
    QCOMPARE(::currencyNameFor(&currencies, currencyIndex), name);
}

void TestCbDelegate::paintDrawsTheName_data()
{
    QTest::addColumn<QVariant>("currencyIndex");
    QTest::addColumn<bool>("withList");
    QTest::addColumn<QString>("name");

    for (const NameCase &row : NameCases)
        QTest::newRow(row.row) << row.currencyIndex << true << QString::fromLatin1(row.name);
    // Index 2 would give GBP with the list set, so an empty text here comes from the absent list.
    QTest::newRow("no currency list: no name") << QVariant(2) << false << "";
}

void TestCbDelegate::paintDrawsTheName()
{
    QFETCH(QVariant, currencyIndex);
    QFETCH(bool, withList);
    QFETCH(QString, name);
    DisplayCurrencies display(currencyIndex);
    cbDelegate delegate;
    if (withList)
        delegate.setCurrencies(&currencies);
    QImage canvas(120, 24, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.rect = canvas.rect();

    delegate.paint(&painter, option, display.currencyCell());

    // The size is compared first because QCOMPARE returns on failure, which keeps first() off an
    // empty list.
    QCOMPARE(recordingStyle->drawn.size(), 1);
    QCOMPARE(recordingStyle->drawn.first().text, name);
}

void TestCbDelegate::paintKeepsTheViewsState()
{
    DisplayCurrencies display(1);
    cbDelegate delegate;
    delegate.setCurrencies(&currencies);
    // The view owns neither model nor delegate. Declared last, it is destroyed before both.
    QTableView view;
    view.setModel(&display.model);
    view.setItemDelegateForColumn(0, &delegate);
    view.selectRow(0);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Renders the view at once. The row was selected before the view was shown, so earlier
    // recorded paints carry the selection as well.
    view.grab();

    // The digits column is recorded too, so the cell is found by its text: index 1 gives EUR.
    const auto nameCell = std::find_if(
        recordingStyle->drawn.cbegin(), recordingStyle->drawn.cend(),
        [](const RecordingStyle::Drawn &drawn) { return drawn.text == QLatin1String("EUR"); });
    QVERIFY(nameCell != recordingStyle->drawn.cend());
    QVERIFY(nameCell->state.testFlag(QStyle::State_Selected));
}

void TestCbDelegate::editing_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shownRow");
    QTest::addColumn<int>("chosenRow");
    QTest::addColumn<int>("expected");

    // chosenRow -1: the operator closes the editor without choosing.
    QTest::newRow("index 2 shown, row 3 chosen") << QVariant(2) << 2 << 3 << 3;
    QTest::newRow("index 3 shown, row 0 chosen") << QVariant(3) << 3 << 0 << 0;
    QTest::newRow("index 1 shown and kept") << QVariant(1) << 1 << -1 << 1;
    // Index 7 has no row among four names, so the combo box stands at -1, and committing that must
    // leave 7 in the model.
    QTest::newRow("index beyond the list shows nothing and is kept")
        << QVariant(7) << -1 << -1 << 7;
    QTest::newRow("index beyond the list replaced by a choice") << QVariant(7) << -1 << 2 << 2;
    QTest::newRow("negative index shows nothing and is kept") << QVariant(-1) << -1 << -1 << -1;
}

void TestCbDelegate::editing()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shownRow);
    QFETCH(int, chosenRow);
    QFETCH(int, expected);
    DisplayCurrencies display(stored);
    cbDelegate delegate;
    delegate.setCurrencies(&currencies);
    QTableView view;
    view.setModel(&display.model);
    view.setItemDelegateForColumn(0, &delegate);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    view.edit(display.currencyCell());
    auto *editor = qobject_cast<QComboBox *>(view.indexWidget(display.currencyCell()));
    QVERIFY(editor);
    QCOMPARE(editor->currentIndex(), shownRow);
    QCOMPARE(editor->geometry(), view.visualRect(display.currencyCell()));
    // For -1 the combo box is left untouched, so the commit runs on the state the delegate itself
    // set up.
    if (chosenRow >= 0)
        editor->setCurrentIndex(chosenRow);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the editor through a queued call.
    QCoreApplication::processEvents();

    const QVariant written = display.model.data(display.currencyCell(), Qt::EditRole);
    // The type is checked before the value because toInt() also returns 0 for an unconvertible
    // variant, which would pass where row 0 was chosen.
    QCOMPARE(written.typeId(), QMetaType::Int);
    QCOMPARE(written.toInt(), expected);
}

void TestCbDelegate::editorListsEveryName()
{
    DisplayCurrencies display(0);
    cbDelegate delegate;
    delegate.setCurrencies(&currencies);
    QWidget parent;

    // Declared after the parent, the editor is deleted first and leaves the parent's child list,
    // so it is not deleted twice.
    std::unique_ptr<QWidget> editor(
        delegate.createEditor(&parent, QStyleOptionViewItem(), display.currencyCell()));

    auto *comboBox = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(comboBox);
    QCOMPARE(comboBox->parentWidget(), &parent);
    QStringList listed;
    for (int row = 0; row < comboBox->count(); ++row)
        listed << comboBox->itemText(row);
    // Order matters as well as content, since the chosen row is what gets stored as the index.
    QCOMPARE(listed, QStringList({"USD", "EUR", "GBP", "CHF"}));
}

QTEST_MAIN(TestCbDelegate)
#include "tst_cbdelegate.moc"
