/*
 * Pairs the two port listings as callbacks, so nothing is listed until one is called; each adapter
 * listing loads the library wrapper and enumerates afresh.
 */
#include "config/PortSources.h"

#include "config/FTWrapper.h"
#include "log/LoggingCategories.h"

PortSources PortSources::installed()
{
    return PortSources{&ftdiAdapters, &systemSerialPorts};
}

QList<PortEntry> ftdiAdapters()
{
    FTWrapper wrapper;
    if (!wrapper.loaded())
        return {};
    wrapper.enumerateAdapters();
    const QList<PortEntry> adapters = wrapper.adapters();
    for (const PortEntry &adapter : adapters)
        qCDebug(lcConfig).noquote() << adapter.description;
    return adapters;
}
