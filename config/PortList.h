#pragma once

#include "data/PortEntry.h"

#include <QList>
#include <QString>

// A serial port as the system lists it.
struct SystemPort
{
    QString portName;
    QString friendlyName;
};

// One item of the port combo box: the text the operator reads and the port it
// stands for. Items are not always entries of the found-port list (the form's
// fixed items, a port given by path), so each item carries its own port.
struct PortItem
{
    QString text;
    QString portName;
};

// The found ports and the combo box items after one rebuild of the list, and
// the item to select (-1 only when there is none at all).
struct PortListState
{
    QList<PortEntry> entries;
    QList<PortItem> items;
    int selected = -1;
    // The item of the configured port when the system listed ports but not
    // this one (its adapter is pulled); -1 otherwise.
    int absent = -1;
};

// "portName: description", or the port name alone when nothing describes it.
QString portItemText(const PortEntry &entry);

// What an operator recognises a port by on a system whose ports have no
// friendly names of their own: the description, else the manufacturer, with
// the serial number when there is one.
QString friendlyPortName(const QString &description, const QString &manufacturer,
                         const QString &serialNumber);

// A port given by its path (a pseudo-terminal, a by-id link) rather than by a
// name that a port listing reports.
bool isPortPath(const QString &port);

// The first item standing for the port, else item 0; -1 for no items.
int selectPortItem(const QList<PortItem> &items, const QString &port);

// Rebuilds the list from the adapters and the system's ports. When the system
// reports no port at all, the old entries and items stay, because an empty
// listing more often means a failed listing than a machine without ports, and
// only ports not held yet are added. An adapter keeps its own description
// over the system's friendly name of the same port. The configured port
// always stays listed and selected: one given by path is listed by no one,
// and one whose adapter is pulled for a moment must not hand the bus to
// whatever port happens to come first; only the operator changes the port.
PortListState rebuildPortList(const QList<PortEntry> &oldEntries, const QList<PortItem> &oldItems,
                              const QList<PortEntry> &adapters,
                              const QList<SystemPort> &systemPorts, const QString &configuredPort);
