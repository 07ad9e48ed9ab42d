#pragma once

#include <QObject>
#include <QTimer>

// Stops the text cursor's blinking once nobody has pressed a key or a mouse
// button for a while, as desktops do, and lets it blink again at the next
// input. The cursor stays shown meanwhile. A window left open all day with a
// cell open for typing would otherwise repaint twice a second for nothing.
// It sets the application's cursor flash time, so one is enough per
// process; the flash time it found comes back when it goes.
class CursorBlinkTimeout : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutMs = 10000;

    explicit CursorBlinkTimeout(int timeoutMs = DefaultTimeoutMs, QObject *parent = nullptr);
    ~CursorBlinkTimeout() override;

    bool isBlinking() const { return !stopped; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void stopBlinking();

    QTimer idle;
    // What the platform gave, 0 where it never blinks.
    int flashTime = 0;
    bool stopped = false;
};
