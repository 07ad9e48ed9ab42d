#include "editors/MyLineEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Several platforms bind clipboard and history commands to keys that the rules
// would otherwise pass, such as Shift+Delete for cut or Alt+Backspace for undo.
bool isClipboardOrHistoryCommand(const QKeyEvent *event)
{
    return event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
           event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Undo) ||
           event->matches(QKeySequence::Redo) || event->matches(QKeySequence::SelectAll);
}

} // namespace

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
        setText(storedRateText(text()));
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
