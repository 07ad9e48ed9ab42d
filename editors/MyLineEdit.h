#pragma once

#include <QLineEdit>
#include <QString>

// What a key press may do to a rate field.
enum class RateKeyVerdict
{
    Drop,            // swallowed, the field stays as it is
    Pass,            // handled as any line edit would
    PassThenUseComma // handled, then every full stop in the text becomes a comma
};

// The longest rate text: five digits, plus the decimal comma when there is one.
// A full stop counts as a separator too, since a rate stored by hand may carry
// one until the field turns it into a comma.
int rateLengthLimit(const QString &text);

// Decides a key press of a rate field from the text the typed character would
// land in: `untouched` is the text with any selection already taken out and
// `insertAt` the position the character would take. Judging the result rather
// than the text before the press keeps a selection from smuggling in a sixth
// digit (a selected comma replaced by a digit) or a leading comma.
RateKeyVerdict rateKeyVerdict(int key, Qt::KeyboardModifiers modifiers, const QString &untouched,
                              int insertAt);

// A one-line field in which only a decimal rate can be typed: at most five
// digits and at most one decimal comma. Every route that would put text into
// the field without a key press (clipboard, drop, input method, selection
// paste) is closed, so the rates table only ever stores what the key rules let
// through or what the model already held.
class MyLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit MyLineEdit(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    RateKeyVerdict verdictFor(const QKeyEvent *event) const;
};
