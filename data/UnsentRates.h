#pragma once

#include "data/RateGuard.h"

#include <QList>

// For each currency of `now`, the rates the boards were last given for it:
// matched by name, occurrence by occurrence, as the rate guard matches them.
// A currency without one (new in the list) gets blank rates, so that a rate
// typed for it counts as not sent and a blank one as sent.
QList<GuardedRate> sentCounterparts(const QList<GuardedRate> &sent,
                                    const QList<GuardedRate> &now);

// How many rates of `now` (buy and sell counted apart) differ from what was
// last sent.
int unsentRateCount(const QList<GuardedRate> &sent, const QList<GuardedRate> &now);
