#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

// Answers the settings dialog's question before it drops what was changed,
// as an operator who pressed Cancel on purpose would, and keeps each question.
// Other boxes are left to the suite's own answers.
class DiscardAnswer : public QObject
{
public:
    explicit DiscardAnswer(QMessageBox::StandardButton press = QMessageBox::Discard) : press(press)
    {
        connect(&timer, &QTimer::timeout, this, &DiscardAnswer::poll);
        timer.start(10);
    }

    // The button pressed from now on.
    void setPress(QMessageBox::StandardButton button) { press = button; }

    QStringList asked;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == last || !box->text().startsWith(QLatin1String("Discard the changes")))
            return;
        last = box;
        asked << box->text();
        box->button(press)->click();
    }

    QMessageBox::StandardButton press;
    QTimer timer;
    QPointer<QMessageBox> last;
};
