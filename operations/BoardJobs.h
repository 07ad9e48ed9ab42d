#pragma once

#include "protocol/BoardJob.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

struct DeviceRecord;

// What each enabled board of the list gets for the command: the command's own
// payload, or for SendData the board's rates (its kind's layout, its fields,
// its swap) from the rates as they stand and, for clocks, the time of sending.
// Brightness is understood by rate boards only. Disabled boards get nothing.
QList<BoardJob> boardJobs(quint8 command, const QByteArray &payload,
                          const QList<DeviceRecord> &devices, const QStringList &values);

// The rate payload of one board, whatever its enabled flag; empty for clocks,
// whose payload is the time.
QByteArray ratePayload(const DeviceRecord &device, const QStringList &values);
