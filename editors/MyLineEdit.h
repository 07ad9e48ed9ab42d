#pragma once

#include "data/RateRules.h"

#include <QLineEdit>
#include <QString>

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
