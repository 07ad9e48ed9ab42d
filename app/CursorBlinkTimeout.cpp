/*
 * Filters the whole application's events: a key, button, wheel or input method event restarts a
 * single-shot timer. When it runs out, the flash time becomes 0 until the next such event restores
 * the saved one.
 */
#include "app/CursorBlinkTimeout.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

CursorBlinkTimeout::CursorBlinkTimeout(int timeoutMs, QObject *parent)
    : QObject(parent), flashTime(QGuiApplication::styleHints()->cursorFlashTime())
{
    idle.setSingleShot(true);
    idle.setInterval(timeoutMs);
    connect(&idle, &QTimer::timeout, this, &CursorBlinkTimeout::stopBlinking);
    qApp->installEventFilter(this);
    idle.start();
}

CursorBlinkTimeout::~CursorBlinkTimeout()
{
    if (stopped)
        QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
}

bool CursorBlinkTimeout::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::InputMethod:
        if (stopped) {
            stopped = false;
            QGuiApplication::styleHints()->setCursorFlashTime(flashTime);
        }
        idle.start();
        break;
    default:
        break;
    }
    // The base class returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

void CursorBlinkTimeout::stopBlinking()
{
    // With no blinking to stop, stopped stays false and the flash time is never written.
    if (flashTime <= 0)
        return;
    stopped = true;
    QGuiApplication::styleHints()->setCursorFlashTime(0);
}
