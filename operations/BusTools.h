#pragma once

#include "protocol/StatusAnswer.h"

#include <QList>
#include <QtGlobal>

#include <optional>

class DataSender;
class DeviceModel;

// The single-frame operations of the settings dialog on the bus. Each sends
// one try per board, whatever the configured tries, and expects the caller to
// have opened the port and to close it afterwards.

// Asks every listed board for its status and takes its state and digit count
// into its row. A board that does not answer, or answers too short to be read,
// keeps its row as it was; no other field changes. No events run between the
// boards. The answers come back by row for the rows asked (none for a silent
// board); a lost line leaves the rows after it unasked and out of the list.
QList<std::optional<StatusAnswer>> refreshStatus(DataSender *sender, DeviceModel *devices);

// Sends the new address to every board on the line at once; true when one
// answered. The display list is left alone.
bool forceAddress(DataSender *sender, quint8 newAddress);

// Sends the new address to the board of the row, at the address the row
// holds. Only when the board answered does the row take the new address; the
// result says whether it did. False for a row that does not exist.
bool changeAddress(DataSender *sender, DeviceModel *devices, int row, quint8 newAddress);
