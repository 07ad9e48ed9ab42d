#pragma once

#include "data/RateGuard.h"
#include "reference/ReferenceRates.h"

#include <QDate>
#include <QObject>
#include <QTimer>

#include <functional>

class ReferenceUpdate;
class SettingsStorage;
class QWidget;

// The panel's rates from the reference. Taken by hand, the changes are shown
// old -> new and, once agreed, put into the rates table for the operator to
// send as always. At the times of [Reference] times= they are fetched by
// themselves and, when the rate guard lets every one of them through, put in
// and handed on to be sent; a move past the guard is said in the log and left
// for the operator. Waiting for the next time costs nothing: one timer.
class PanelReference : public QObject
{
    Q_OBJECT

public:
    // The rates a send of `rates` would move past the guard.
    using Guard = std::function<QList<RateJump>(const QList<GuardedRate> &rates)>;

    PanelReference(SettingsStorage *settings, Guard guard, QWidget *window);

    // Fetches now and asks the operator before anything changes.
    void takeByHand();
    bool isConfigured() const;

signals:
    // New rates are in the rates table, from the reference of `date`.
    void ratesTaken(const QDate &date);
    // The rates taken at a scheduled time passed the guard: send them.
    void sendWanted();
    // What the last scheduled fetch came to, for the status line.
    void outcome(const QString &text);

private:
    void armTimer();
    void due();
    void arrived(const ReferenceRates &rates, const QDate &date);
    void failed(const QString &problem);
    bool askToTake(const ReferenceRates &rates, const QDate &date);
    void take(const ReferenceRates &rates, const QDate &date);

    SettingsStorage *settings;
    Guard guard;
    QWidget *window;
    ReferenceUpdate *update;
    // To the next time of the day; found by its name in the suites.
    QTimer *timer;
    bool scheduled = false;
};
