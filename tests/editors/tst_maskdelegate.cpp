/*
 * Runs edits of one rate cell through a live table view and reads the outcome back from the model.
 * The tests build a RatesTable, wait for its window to be exposed, let the view open the editor,
 * and then send keys or compare the editor's place with the cell. Return has to commit the edit
 * and Escape has to abandon it; in both cases queued events are processed before the model is
 * read.
 */
#include "editors/MaskDelegate.h"
#include "editors/MyLineEdit.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

// The rates table of the main window: a view over a model, the delegate on the
// rate columns, the editor opened and closed by the view itself.
class RatesTable
{
public:
    // The rate goes into column 1 and column 0 stays empty. The delegate is set for the view as a
    // whole.
    explicit RatesTable(const QVariant &rate) : model(1, 2)
    {
        model.setData(model.index(0, 1), rate, Qt::EditRole);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.show();
    }

    QModelIndex rateCell() const { return model.index(0, 1); }

    MyLineEdit *openEditor()
    {
        view.setCurrentIndex(rateCell());
        view.edit(rateCell());
        // Gives null when no editor is open on the cell or it is of another type, so the tests
        // verify the pointer before using it.
        return qobject_cast<MyLineEdit *>(view.indexWidget(rateCell()));
    }

    // The view owns neither model nor delegate. Declared last, it is destroyed first, while both
    // still exist.
    QStandardItemModel model;
    MaskDelegate delegate;
    QTableView view;
};

class TestMaskDelegate : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void editorIsCentredOverTheCell();
    void escapeKeepsTheStoredRate();
};

void TestMaskDelegate::roundTrip_data()
{
    // A QVariant, so that a row can start from text, a number or nothing at all.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");

    QTest::newRow("trailing zero kept") << QVariant(QStringLiteral("12,50")) << "12,50"
                                        << ""
                                        << "12,50";
    QTest::newRow("digit appended") << QVariant(QStringLiteral("12,5")) << "12,5"
                                    << "7"
                                    << "12,57";
    QTest::newRow("full stop typed is stored as a comma") << QVariant(QStringLiteral("12")) << "12"
                                                          << ".5"
                                                          << "12,5";
    QTest::newRow("sixth digit never stored") << QVariant(QStringLiteral("12345")) << "12345"
                                              << "6"
                                              << "12345";
    QTest::newRow("text beyond the key rules shown and kept as stored")
        << QVariant(QStringLiteral("1.234.567")) << "1.234.567"
        << ""
        << "1.234.567";
    QTest::newRow("number from the model stored back as text") << QVariant(42) << "42"
                                                               << ",5"
                                                               << "42,5";
    QTest::newRow("empty cell gets its first rate") << QVariant() << ""
                                                    << "3.1"
                                                    << "3,1";
}

void TestMaskDelegate::roundTrip()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(QString, keys);
    QFETCH(QString, expected);

    RatesTable table(stored);
    QVERIFY(QTest::qWaitForWindowExposed(&table.view));
    MyLineEdit *editor = table.openEditor();
    QVERIFY(editor);
    QCOMPARE(editor->text(), shown);

    // An editor can open with its text selected. Without clearing that, "7" typed on "12,5" would
    // leave "7" instead of "12,57".
    editor->end(false);
    QTest::keyClicks(editor, keys);
    QTest::keyClick(editor, Qt::Key_Return);
    // The view commits the editor through a queued call.
    QCoreApplication::processEvents();

    const QVariant written = table.model.data(table.rateCell(), Qt::EditRole);
    // Comparing text alone is not enough: the number 12345 would also convert to "12345".
    QCOMPARE(written.typeId(), QMetaType::QString);
    QCOMPARE(written.toString(), expected);
}

void TestMaskDelegate::editorIsCentredOverTheCell()
{
    RatesTable table(QStringLiteral("1,5"));
    QVERIFY(QTest::qWaitForWindowExposed(&table.view));
    MyLineEdit *editor = table.openEditor();
    QVERIFY(editor);

    QCOMPARE(editor->alignment(), Qt::AlignCenter);
    // Both rectangles are in viewport coordinates, so they can be compared directly.
    QCOMPARE(editor->geometry(), table.view.visualRect(table.rateCell()));
}

void TestMaskDelegate::escapeKeepsTheStoredRate()
{
    RatesTable table(QStringLiteral("1,5"));
    QVERIFY(QTest::qWaitForWindowExposed(&table.view));
    MyLineEdit *editor = table.openEditor();
    QVERIFY(editor);

    // Wherever the 9 lands, or if it replaces everything, the editor no longer holds "1,5", so a
    // wrong commit would show.
    QTest::keyClicks(editor, QStringLiteral("9"));
    QTest::keyClick(editor, Qt::Key_Escape);
    // Lets a queued commit arrive, if there is one, before the model is checked.
    QCoreApplication::processEvents();

    QCOMPARE(table.model.data(table.rateCell(), Qt::EditRole).toString(), QStringLiteral("1,5"));
}

QTEST_MAIN(TestMaskDelegate)
#include "tst_maskdelegate.moc"
