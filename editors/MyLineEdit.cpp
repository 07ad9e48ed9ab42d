#include "editors/MyLineEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int DigitLimit = 5;
constexpr QChar DecimalComma = u',';
constexpr QChar FullStop = u'.';

bool hasSeparator(const QString &text)
{
    return text.contains(DecimalComma) || text.contains(FullStop);
}

bool isDigitKey(int key)
{
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

bool isSeparatorKey(int key)
{
    return key == Qt::Key_Comma || key == Qt::Key_Period;
}

bool isEditingKey(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

// Ctrl+1 or Alt+, are commands of somebody else, not characters to insert.
bool isPlainCharacter(Qt::KeyboardModifiers modifiers)
{
    return !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Several platforms bind clipboard and history commands to keys that the rules
// would otherwise pass, such as Shift+Delete for cut or Alt+Backspace for undo.
bool isClipboardOrHistoryCommand(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Undo) ||
           event->matches(QKeySequence::Redo) || event->matches(QKeySequence::SelectAll);
}

} // namespace

int rateLengthLimit(const QString &text)
{
    return hasSeparator(text) ? DigitLimit + 1 : DigitLimit;
}

RateKeyVerdict rateKeyVerdict(int key, Qt::KeyboardModifiers modifiers, const QString &untouched,
                              int insertAt)
{
    if (isEditingKey(key))
        return RateKeyVerdict::Pass;
    if (!isPlainCharacter(modifiers))
        return RateKeyVerdict::Drop;
    if (isDigitKey(key))
        return untouched.size() < rateLengthLimit(untouched) ? RateKeyVerdict::Pass
                                                             : RateKeyVerdict::Drop;
    if (isSeparatorKey(key)) {
        // A comma in front or after the fifth digit would leave no room for a
        // whole or a decimal part.
        const bool fits = !untouched.isEmpty() && !hasSeparator(untouched) && insertAt != 0 &&
                          insertAt != DigitLimit;
        return fits ? RateKeyVerdict::PassThenUseComma : RateKeyVerdict::Drop;
    }
    return RateKeyVerdict::Drop;
}

MyLineEdit::MyLineEdit(QWidget *parent) : QLineEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

bool MyLineEdit::event(QEvent *event)
{
    // A line edit claims its own editing keys before any shortcut sees them,
    // among them Ctrl+U ("delete the line" on X11), which is also the tool
    // bar's TurnOff. Keys this field drops anyway are left to the window.
    if (event->type() == QEvent::ShortcutOverride &&
        verdictFor(static_cast<const QKeyEvent *>(event)) == RateKeyVerdict::Drop)
        return QWidget::event(event);
    return QLineEdit::event(event);
}

RateKeyVerdict MyLineEdit::verdictFor(const QKeyEvent *event) const
{
    if (isClipboardOrHistoryCommand(event))
        return RateKeyVerdict::Drop;
    QString untouched = text();
    int insertAt = cursorPosition();
    if (hasSelectedText()) {
        insertAt = selectionStart();
        untouched.remove(insertAt, selectedText().size());
    }
    return rateKeyVerdict(event->key(), event->modifiers(), untouched, insertAt);
}

void MyLineEdit::keyPressEvent(QKeyEvent *event)
{
    // A dropped key is consumed rather than ignored: passed up to a table view
    // it would move the current cell away from the edit in progress.
    event->accept();
    const RateKeyVerdict verdict = verdictFor(event);
    if (verdict == RateKeyVerdict::Drop)
        return;
    QLineEdit::keyPressEvent(event);
    if (verdict == RateKeyVerdict::PassThenUseComma)
        setText(text().replace(FullStop, DecimalComma));
}

void MyLineEdit::mouseReleaseEvent(QMouseEvent *event)
{
    // On X11 a middle click pastes the primary selection, bypassing the keys.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
