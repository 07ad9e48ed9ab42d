/*
 * Checks which keys a rate field takes, which it drops and what text is left afterwards. Key
 * events go to a real MyLineEdit to test text, cursor, selection, clipboard and shortcuts, while
 * direct calls to the free function rateKeyVerdict test the decision for one key. The rows agree
 * on at most five digits, one separator that is never first, and at most four digits in front of
 * it. A sweep over short texts then ties the verdicts to rateTextProblem, so that typing cannot
 * produce a text which that function objects to.
 */
#include "editors/MyLineEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// The first key combination the platform binds to a standard command, so the
// rows press what an operator of this platform would press.
void addStandardKey(QTestEventList &events, QKeySequence::StandardKey command)
{
    const QKeyCombination combination = QKeySequence(command)[0];
    events.addKeyClick(combination.key(), combination.keyboardModifiers());
}

// Only records the clicks; nothing is sent until simulate() runs. A row can therefore append
// further keys to the list before using it.
QTestEventList typed(const QString &text)
{
    QTestEventList events;
    events.addKeyClicks(text);
    return events;
}

QTestEventList pressed(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTestEventList events;
    events.addKeyClick(key, modifiers);
    return events;
}

QTestEventList standardKey(QKeySequence::StandardKey command)
{
    QTestEventList events;
    addStandardKey(events, command);
    return events;
}

// Counts the key presses that leave the field for its parent.
class KeyRecorder : public QWidget
{
public:
    int keysReceived = 0;

protected:
    // Qt offers a key event that a child ignores to its parent widget, which is how a key let go
    // by the field ends up counted here.
    void keyPressEvent(QKeyEvent *) override { ++keysReceived; }
};

} // namespace

class TestMyLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void typing_data();
    void typing();
    void rateKeyVerdict_data();
    void rateKeyVerdict();
    void everyTypedRateIsOneAnImportTakes();
    void clipboardAndHistoryCommandsDoNothing_data();
    void clipboardAndHistoryCommandsDoNothing();
    void droppedKeysStayInTheField_data();
    void droppedKeysStayInTheField();
    void windowShortcutsReachTheirActionsWhileEditing_data();
    void windowShortcutsReachTheirActionsWhileEditing();
};

void TestMyLineEdit::init()
{
    // Runs before each row. The text is a valid rate, so a paste could not fail merely because of
    // its content, and it differs from the texts the tests select, so a copy or cut would show.
    QApplication::clipboard()->setText(QStringLiteral("98,7"));
}

void TestMyLineEdit::typing_data()
{
    QTest::addColumn<QString>("initial");
    // With a selection length above 0 this is where the selection starts; otherwise it is the
    // plain cursor position.
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selectionLength");
    QTest::addColumn<QTestEventList>("events");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCursor");

    // The full stop arrives after "123" and becomes a comma, giving "123," with the cursor at 4;
    // the two decimals then move it to 6.
    QTest::newRow("1 2 3 full stop 4 5 gives 123,45")
        << "" << 0 << 0 << typed("123.45") << "123,45" << 6;
    QTest::newRow("comma key typed as it is") << "" << 0 << 0 << typed("7,25") << "7,25" << 4;
    QTest::newRow("sixth digit after 12345 dropped")
        << "12345" << 5 << 0 << typed("6") << "12345" << 5;
    QTest::newRow("sixth digit in front of 12345 dropped")
        << "12345" << 0 << 0 << typed("6") << "12345" << 0;
    // The limit counts digits, not characters: "12,345" has six characters but five digits, and is
    // full.
    QTest::newRow("sixth digit after 12,345 dropped")
        << "12,345" << 6 << 0 << typed("6") << "12,345" << 6;
    QTest::newRow("digit inserted at the cursor") << "1234" << 2 << 0 << typed("9") << "12934" << 3;
    // There are only four digits, so the total would allow a fifth, but "14034," would have five
    // in front of the comma. The row with a comma at position 5 of 12345 meets the same limit from
    // the other side.
    QTest::newRow("digit before the comma of 1434, dropped")
        << "1434," << 2 << 0 << typed("0") << "1434," << 2;
    QTest::newRow("digit after the comma of 1434, taken")
        << "1434," << 5 << 0 << typed("0") << "1434,0" << 6;
    QTest::newRow("keypad digit") << "1" << 1 << 0 << pressed(Qt::Key_4, Qt::KeypadModifier) << "14"
                                  << 2;
    // The rules apply to what is left once the selection is taken out. Here that is an empty text,
    // so the digit fits although the field was full.
    QTest::newRow("whole text selected replaced by a digit")
        << "12,345" << 0 << 6 << typed("7") << "7" << 1;
    QTest::newRow("selected digit of 12345 replaced")
        << "12345" << 1 << 1 << typed("9") << "19345" << 2;
    // Without the selected comma "12345" remains, which is already full. The digit is dropped and
    // the comma stays; cursor 3 is simply the end of the selection, 2 + 1.
    QTest::newRow("selected comma of 12,345 not replaced by a sixth digit")
        << "12,345" << 2 << 1 << typed("6") << "12,345" << 3;
    QTest::newRow("comma into an empty field dropped") << "" << 0 << 0 << typed(",") << "" << 0;
    QTest::newRow("full stop into an empty field dropped") << "" << 0 << 0 << typed(".") << "" << 0;
    QTest::newRow("comma at position 0 dropped") << "123" << 0 << 0 << typed(",") << "123" << 0;
    QTest::newRow("full stop at position 0 dropped") << "123" << 0 << 0 << typed(".") << "123" << 0;
    QTest::newRow("comma at position 5 of 12345 dropped")
        << "12345" << 5 << 0 << typed(",") << "12345" << 5;
    QTest::newRow("full stop at position 5 of 12345 dropped")
        << "12345" << 5 << 0 << typed(".") << "12345" << 5;
    QTest::newRow("second comma dropped") << "12,3" << 4 << 0 << typed(",") << "12,3" << 4;
    QTest::newRow("full stop after a comma dropped")
        << "12,3" << 1 << 0 << typed(".") << "12,3" << 1;
    // A full stop that came in with the stored text counts as the separator, and the dropped comma
    // does not rewrite it.
    QTest::newRow("comma after a stored full stop dropped")
        << "12.5" << 4 << 0 << typed(",") << "12.5" << 4;
    QTest::newRow("selection replaced by a leading comma dropped")
        << "123" << 0 << 3 << typed(",") << "123" << 3;
    // The cursor ends at 6, behind the last digit, and not at 3, right behind the new comma.
    // Digits typed next are therefore appended to the decimals.
    QTest::newRow("full stop inside 12345 sets the cursor at the end")
        << "12345" << 2 << 0 << typed(".") << "12,345" << 6;
    QTest::newRow("comma inside 1234 sets the cursor at the end")
        << "1234" << 1 << 0 << typed(",") << "1,234" << 5;
    // With the comma taken out, "1234" has no separator, so a new one is allowed at position 2.
    // The text looks unchanged, but the cursor at 5 shows that the key was taken.
    QTest::newRow("selected comma replaced by a full stop")
        << "12,34" << 2 << 1 << typed(".") << "12,34" << 5;
    QTest::newRow("letters never reach the field") << "12" << 2 << 0 << typed("aZx") << "12" << 2;
    QTest::newRow("minus never reaches the field") << "12" << 2 << 0 << typed("-") << "12" << 2;
    QTest::newRow("blank never reaches the field") << "12" << 1 << 0 << typed(" ") << "12" << 1;
    QTest::newRow("plus and slash never reach the field")
        << "12" << 2 << 0 << typed("+/") << "12" << 2;
    QTest::newRow("control with a digit inserts nothing")
        << "12" << 2 << 0 << pressed(Qt::Key_3, Qt::ControlModifier) << "12" << 2;
    QTest::newRow("paste of a rate does nothing")
        << "" << 0 << 0 << standardKey(QKeySequence::Paste) << "" << 0;
    // Digits are typed first so that there is something to undo; on an untouched field the row
    // would prove nothing.
    QTestEventList typedThenUndone = typed("12");
    addStandardKey(typedThenUndone, QKeySequence::Undo);
    QTest::newRow("undo does nothing") << "" << 0 << 0 << typedThenUndone << "12" << 2;
    // A select-all that worked would let the 9 replace everything and leave "9". "1239" shows that
    // nothing was selected.
    QTestEventList selectAllThenDigit = standardKey(QKeySequence::SelectAll);
    selectAllThenDigit.addKeyClicks("9");
    QTest::newRow("select-all does nothing")
        << "123" << 3 << 0 << selectAllThenDigit << "1239" << 4;
    QTest::newRow("backspace deletes")
        << "12,5" << 4 << 0 << pressed(Qt::Key_Backspace) << "12," << 3;
    QTest::newRow("delete deletes") << "12,5" << 0 << 0 << pressed(Qt::Key_Delete) << "2,5" << 0;
    QTestEventList homeThenDigit = pressed(Qt::Key_Home);
    homeThenDigit.addKeyClicks("3");
    QTest::newRow("home then a digit") << "12" << 2 << 0 << homeThenDigit << "312" << 1;
    QTestEventList leftTwiceThenDigit = pressed(Qt::Key_Left);
    leftTwiceThenDigit.addKeyClick(Qt::Key_Left);
    leftTwiceThenDigit.addKeyClicks("9");
    QTest::newRow("left twice then a digit")
        << "123" << 3 << 0 << leftTwiceThenDigit << "1923" << 2;
    QTestEventList endThenComma = pressed(Qt::Key_End);
    endThenComma.addKeyClicks(",5");
    QTest::newRow("end then a decimal") << "123" << 0 << 0 << endThenComma << "123,5" << 5;
    // Shift+Right selects the 1, which leaves four digits, so the 7 fits into a field that was
    // full.
    QTestEventList shiftRightThenDigit = pressed(Qt::Key_Right, Qt::ShiftModifier);
    shiftRightThenDigit.addKeyClicks("7");
    QTest::newRow("shift right selects for a digit to replace")
        << "12345" << 0 << 0 << shiftRightThenDigit << "72345" << 1;
}

void TestMyLineEdit::typing()
{
    QFETCH(QString, initial);
    QFETCH(int, cursor);
    QFETCH(int, selectionLength);
    QFETCH(QTestEventList, events);
    QFETCH(QString, expected);
    QFETCH(int, expectedCursor);

    MyLineEdit field;
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    field.setText(initial);
    // setSelection puts the cursor at the end of the selection, so a row whose keys are all
    // dropped expects cursor + selectionLength.
    if (selectionLength > 0)
        field.setSelection(cursor, selectionLength);
    else
        field.setCursorPosition(cursor);

    events.simulate(&field);

    QCOMPARE(field.text(), expected);
    QCOMPARE(field.cursorPosition(), expectedCursor);
}

void TestMyLineEdit::rateKeyVerdict_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    // The text without any selected part; insertAt is a position in this text.
    QTest::addColumn<QString>("untouched");
    QTest::addColumn<int>("insertAt");
    QTest::addColumn<RateKeyVerdict>("verdict");

    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("digit into four digits")
        << int(Qt::Key_0) << none << "1234" << 4 << RateKeyVerdict::Pass;
    QTest::newRow("digit into five digits")
        << int(Qt::Key_9) << none << "12345" << 5 << RateKeyVerdict::Drop;
    QTest::newRow("digit into five digits and a comma")
        << int(Qt::Key_1) << none << "123,45" << 6 << RateKeyVerdict::Drop;
    QTest::newRow("digit into four digits and a comma")
        << int(Qt::Key_1) << none << "12,45" << 5 << RateKeyVerdict::Pass;
    // On such a keyboard digits need Shift, so Shift must not turn a digit into a command. Alt
    // does, as the next row shows.
    QTest::newRow("shifted digit of a French keyboard")
        << int(Qt::Key_2) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "1" << 1
        << RateKeyVerdict::Pass;
    QTest::newRow("alt with a digit") << int(Qt::Key_2) << Qt::KeyboardModifiers(Qt::AltModifier)
                                      << "1" << 1 << RateKeyVerdict::Drop;
    QTest::newRow("comma after one digit")
        << int(Qt::Key_Comma) << none << "1" << 1 << RateKeyVerdict::PassThenUseComma;
    // Position 4 is the last place for a separator in "12345": "1234,5" keeps four digits in front
    // of it, while position 5 would keep five.
    QTest::newRow("full stop before the fifth digit")
        << int(Qt::Key_Period) << none << "12345" << 4 << RateKeyVerdict::PassThenUseComma;
    QTest::newRow("keypad decimal")
        << int(Qt::Key_Period) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "12" << 2
        << RateKeyVerdict::PassThenUseComma;
    // The digit limit must not catch Return, or a full field could not be committed from the
    // keyboard.
    QTest::newRow("return in a full field")
        << int(Qt::Key_Return) << none << "12,345" << 6 << RateKeyVerdict::Pass;
    QTest::newRow("enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "1"
                           << 1 << RateKeyVerdict::Pass;
    // For these keys Drop means more than inserting nothing: droppedKeysStayInTheField checks that
    // such keys do not go on to the parent either.
    QTest::newRow("up") << int(Qt::Key_Up) << none << "1" << 1 << RateKeyVerdict::Drop;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << none << "1" << 1 << RateKeyVerdict::Drop;
    QTest::newRow("insert") << int(Qt::Key_Insert) << none << "1" << 1 << RateKeyVerdict::Drop;
    QTest::newRow("F2") << int(Qt::Key_F2) << none << "1" << 1 << RateKeyVerdict::Drop;
    QTest::newRow("minus") << int(Qt::Key_Minus) << none << "1" << 1 << RateKeyVerdict::Drop;
    QTest::newRow("space") << int(Qt::Key_Space) << none << "1" << 1 << RateKeyVerdict::Drop;
    QTest::newRow("letter E of an exponent")
        << int(Qt::Key_E) << none << "1" << 1 << RateKeyVerdict::Drop;
}

void TestMyLineEdit::rateKeyVerdict()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, untouched);
    QFETCH(int, insertAt);
    QFETCH(RateKeyVerdict, verdict);

    // The leading :: is needed because the test method has the same name and would hide the free
    // function.
    QCOMPARE(::rateKeyVerdict(key, modifiers, untouched, insertAt), verdict);
}

void TestMyLineEdit::everyTypedRateIsOneAnImportTakes()
{
    // Every text of up to six digits and separators, every place a digit or
    // a separator can be typed into it: what the field lets through must be
    // a rate that an import and an office message take too.
    const QString alphabet = QStringLiteral("1,.");
    // Starts from the empty text. Lengths 0 to 6 over three characters give 1 + 3 + 9 + 27 + 81 +
    // 243 + 729 = 1093 texts.
    QStringList texts{QString()};
    for (int length = 1; length <= 6; ++length) {
        // Collected apart, because appending to texts inside the loop over it could invalidate the
        // iteration.
        QStringList longer;
        for (const QString &text : std::as_const(texts)) {
            // Only the texts of the previous round are extended; extending shorter ones again
            // would add duplicates.
            if (text.size() == length - 1) {
                for (const QChar character : alphabet)
                    longer << text + character;
            }
        }
        texts << longer;
    }
    for (const QString &untouched : std::as_const(texts)) {
        // The upper bound is included, since a key can also be typed behind the last character.
        for (int insertAt = 0; insertAt <= untouched.size(); ++insertAt) {
            for (const int key : {int(Qt::Key_7), int(Qt::Key_Comma), int(Qt::Key_Period)}) {
                // Texts such as ",1" are in the list as well. A key may pass there only if the
                // resulting text has no problem.
                if (::rateKeyVerdict(key, Qt::NoModifier, untouched, insertAt) ==
                    RateKeyVerdict::Drop)
                    continue;
                QString result = untouched;
                // Both separator keys insert a comma, because that is what the field holds after
                // either of them.
                result.insert(insertAt, key == Qt::Key_7 ? u'7' : u',');
                // rateTextProblem gives an empty string for an acceptable text and otherwise a
                // description, which goes into the failure message.
                QVERIFY2(rateTextProblem(result).isEmpty(),
                         qPrintable(QStringLiteral("\"%1\" becomes \"%2\": %3")
                                        .arg(untouched, result, rateTextProblem(result))));
            }
        }
    }
    // A comma at the end is a rate still being typed, and its decimals can follow.
    QCOMPARE(rateTextProblem(QStringLiteral("1434,")), QString());
    QCOMPARE(::rateKeyVerdict(Qt::Key_0, Qt::NoModifier, QStringLiteral("1434,"), 5),
             RateKeyVerdict::Pass);
}

void TestMyLineEdit::clipboardAndHistoryCommandsDoNothing_data()
{
    QTest::addColumn<QKeyCombination>("combination");

    const QList<QPair<const char *, QKeySequence::StandardKey>> commands = {
        {"copy", QKeySequence::Copy},
        {"cut", QKeySequence::Cut},
        {"paste", QKeySequence::Paste},
        {"undo", QKeySequence::Undo},
        {"select-all", QKeySequence::SelectAll}};
    // Every binding of this platform, not only the familiar Ctrl+letter ones:
    // Shift+Delete cuts on some platforms, and Delete on its own is let through.
    for (const auto &[name, command] : commands) {
        for (const QKeySequence &binding : QKeySequence::keyBindings(command)) {
            // Each binding becomes a row of its own, so the number of rows depends on the
            // platform.
            QTest::addRow("%s as %s", name, qPrintable(binding.toString())) << binding[0];
        }
    }
}

void TestMyLineEdit::clipboardAndHistoryCommandsDoNothing()
{
    QFETCH(QKeyCombination, combination);
    MyLineEdit field;
    // Typed and not set, because setText clears the undo history and an undo would then have
    // nothing to take back.
    QTest::keyClicks(&field, QStringLiteral("1,5"));
    // Selecting only "1," makes each command visible: cut or paste would change the text,
    // select-all would widen the selection, and copy or cut would replace the clipboard text.
    field.setSelection(0, 2);

    QTest::keyClick(&field, combination.key(), combination.keyboardModifiers());

    QCOMPARE(field.text(), QStringLiteral("1,5"));
    QCOMPARE(field.selectedText(), QStringLiteral("1,"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("98,7"));
}

void TestMyLineEdit::droppedKeysStayInTheField_data()
{
    QTest::addColumn<int>("key");

    QTest::newRow("up") << int(Qt::Key_Up);
    QTest::newRow("down") << int(Qt::Key_Down);
    QTest::newRow("page up") << int(Qt::Key_PageUp);
    QTest::newRow("letter") << int(Qt::Key_A);
    QTest::newRow("F5") << int(Qt::Key_F5);
}

// A table view would move its current cell on a key the field let through
// unhandled, ending the edit in progress.
void TestMyLineEdit::droppedKeysStayInTheField()
{
    QFETCH(int, key);

    KeyRecorder parent;
    // The parent deletes the field when it goes out of scope.
    auto *field = new MyLineEdit(&parent);
    field->setText(QStringLiteral("1,5"));

    QTest::keyClick(field, Qt::Key(key));

    // Zero means that the field accepted the key although it did nothing with it.
    QCOMPARE(parent.keysReceived, 0);
    QCOMPARE(field->text(), QStringLiteral("1,5"));
}

void TestMyLineEdit::windowShortcutsReachTheirActionsWhileEditing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("claimedByField");

    // Claiming a key in the shortcut override keeps it from the window's
    // actions. Ctrl+U is TurnOff and, on X11, the line edit's "delete line";
    // copy is claimed by a line edit on every platform.
    QTest::newRow("Ctrl+U, turn off")
        << int(Qt::Key_U) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    QTest::newRow("Ctrl+D, day") << int(Qt::Key_D) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                 << false;
    QTest::newRow("Ctrl+C, copy") << int(Qt::Key_C) << Qt::KeyboardModifiers(Qt::ControlModifier)
                                  << false;
    QTest::newRow("Ctrl+V, paste")
        << int(Qt::Key_V) << Qt::KeyboardModifiers(Qt::ControlModifier) << false;
    // A shortcut override that is accepted makes Qt deliver the key as an ordinary press, so a
    // shortcut on the same bare key cannot take it from the edit.
    QTest::newRow("digit stays with the field")
        << int(Qt::Key_5) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Backspace stays with the field")
        << int(Qt::Key_Backspace) << Qt::KeyboardModifiers() << true;
    QTest::newRow("Left stays with the field")
        << int(Qt::Key_Left) << Qt::KeyboardModifiers() << true;
}

void TestMyLineEdit::windowShortcutsReachTheirActionsWhileEditing()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, claimedByField);

    MyLineEdit field;
    field.setText(QStringLiteral("27,5"));
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
    // Key events start out accepted. Without this, a field that left the event alone would look as
    // if it had claimed it.
    override.ignore();
    QApplication::sendEvent(&field, &override);

    QCOMPARE(override.isAccepted(), claimedByField);
    // The override only asks who wants the key; the press itself would follow as a separate event,
    // so the text must not change yet.
    QCOMPARE(field.text(), QStringLiteral("27,5"));
}

// Creates the application object that widgets and the clipboard need, then runs the private slots
// as tests.
QTEST_MAIN(TestMyLineEdit)
#include "tst_mylineedit.moc"
