/*
 * Merges the FTDI adapters, the system's ports and the configured port into the entries and combo
 * box items of one rebuild. Ports are matched by exact name, and adapters go in before system
 * ports, which decides whose description a shared port shows. The functions touch no widget or
 * setting; the caller applies the returned state.
 */
#include "config/PortList.h"

#include <algorithm>

namespace {

bool holdsPort(const QList<PortEntry> &entries, const QString &portName)
{
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const PortEntry &entry) { return entry.portName == portName; });
}

qsizetype indexOfPort(const QList<PortItem> &items, const QString &portName)
{
    const auto found = std::find_if(items.cbegin(), items.cend(), [&](const PortItem &item) {
        return item.portName == portName;
    });
    return found == items.cend() ? -1 : found - items.cbegin();
}

} // namespace

QString portItemText(const PortEntry &entry)
{
    if (entry.description.isEmpty())
        return entry.portName;
    return entry.portName + QLatin1String(": ") + entry.description;
}

QString friendlyPortName(const QString &description, const QString &manufacturer,
                         const QString &serialNumber)
{
    const QString name = description.isEmpty() ? manufacturer : description;
    if (serialNumber.isEmpty())
        return name;
    if (name.isEmpty())
        return serialNumber;
    // The two-argument arg fills both places in one pass, so a "%2" inside the name stays as it
    // is.
    return QStringLiteral("%1 (%2)").arg(name, serialNumber);
}

bool isPortPath(const QString &port)
{
    return port.contains(u'/') || port.contains(u'\\');
}

int selectPortItem(const QList<PortItem> &items, const QString &port)
{
    if (items.isEmpty())
        return -1;
    // A port without an item gives -1, which becomes item 0.
    return int(qMax<qsizetype>(0, indexOfPort(items, port)));
}

PortListState rebuildPortList(const QList<PortEntry> &oldEntries, const QList<PortItem> &oldItems,
                              const QList<PortEntry> &adapters,
                              const QList<SystemPort> &systemPorts, const QString &configuredPort)
{
    PortListState state;
    const bool keepOld = systemPorts.isEmpty();
    if (keepOld) {
        state.entries = oldEntries;
        state.items = oldItems;
    }
    // Kept entries already had their turn at getting items. With 3 kept and 1 added, firstNew is 3
    // and only the entry at index 3 gets a new item.
    const qsizetype firstNew = state.entries.size();

    for (const PortEntry &adapter : adapters) {
        // A fresh list takes every adapter as the library reports it; a kept
        // one would otherwise grow by the same adapters at every refresh.
        if (keepOld && holdsPort(state.entries, adapter.portName))
            continue;
        state.entries.append(adapter);
    }
    for (const SystemPort &port : systemPorts) {
        // The entries already include this run's adapters, so a COM3 reported by both sources is
        // listed once.
        if (port.portName.isEmpty() || holdsPort(state.entries, port.portName))
            continue;
        state.entries.append(PortEntry{port.friendlyName, port.portName});
    }
    for (qsizetype i = firstNew; i < state.entries.size(); ++i) {
        const PortEntry &entry = state.entries.at(i);
        state.items.append(PortItem{portItemText(entry), entry.portName});
    }

    // The search goes through the items, because a fixed item of the form or a port given by path
    // has no entry. The port is added as an item only, so the entries remain found ports.
    if (!configuredPort.isEmpty() && indexOfPort(state.items, configuredPort) < 0) {
        state.items.append(PortItem{configuredPort, configuredPort});
        // Only a listing that found ports, and a port listings report at
        // all, tell that this one is missing.
        if (!keepOld && !isPortPath(configuredPort))
            state.absent = int(state.items.size()) - 1;
    }

    state.selected = selectPortItem(state.items, configuredPort);
    return state;
}
