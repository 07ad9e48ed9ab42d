#include "config/FTWrapper.h"

#include "log/LoggingCategories.h"

#include <QCoreApplication>

namespace {

// A description the library keeps refusing (an adapter half plugged in, a
// driver in a bad state) must not hold up the port list for good; after this
// many requests the adapter is left out.
constexpr int MaxDescriptionAttempts = 10;

} // namespace

FTWrapper::FTWrapper(QObject *parent) : FTWrapper(QStringLiteral("ftd2xx"), parent) {}

FTWrapper::FTWrapper(const QString &libraryFile, QObject *parent) : QObject(parent)
{
    library.setFileName(libraryFile);
    load();
}

void FTWrapper::load()
{
    if (!library.load()) {
        qCDebug(lcConfig) << "no FTDI library:" << library.errorString();
        return;
    }
    listDevices = reinterpret_cast<Ftd2xx::ListDevicesFn>(library.resolve("FT_ListDevices"));
    getComPortNumber =
        reinterpret_cast<Ftd2xx::GetComPortNumberFn>(library.resolve("FT_GetComPortNumber"));
    openEx = reinterpret_cast<Ftd2xx::OpenExFn>(library.resolve("FT_OpenEx"));
    closeDevice = reinterpret_cast<Ftd2xx::CloseFn>(library.resolve("FT_Close"));
    if (!listDevices || !getComPortNumber || !openEx || !closeDevice) {
        qCDebug(lcConfig) << "the FTDI library" << library.fileName()
                          << "lacks a call the adapter list needs";
        listDevices = nullptr;
        getComPortNumber = nullptr;
        openEx = nullptr;
        closeDevice = nullptr;
        return;
    }
    libraryLoaded = true;
}

void FTWrapper::enumerateAdapters()
{
    adapterList.clear();
    if (!libraryLoaded)
        return;
    quint32 count = 0;
    if (listDevices(&count, nullptr, Ftd2xx::ListNumberOnly) != Ftd2xx::Ok) {
        qCDebug(lcConfig) << "Couldn't get FTDI devices number";
    } else {
        qCDebug(lcConfig).noquote() << QStringLiteral("Number of Devices: %1").arg(count);
        for (quint32 index = 0; index < count; ++index)
            appendAdapter(index);
    }
    qCDebug(lcConfig) << "ScanEnd";
}

void FTWrapper::appendAdapter(quint32 index)
{
    char description[Ftd2xx::DescriptionSize] = {};
    bool described = false;
    for (int attempt = 0; attempt < MaxDescriptionAttempts && !described; ++attempt) {
        // The description request takes the index itself where the other
        // requests take a pointer.
        described = listDevices(reinterpret_cast<void *>(quintptr(index)), description,
                                Ftd2xx::ListByIndex | Ftd2xx::OpenByDescription) == Ftd2xx::Ok;
        QCoreApplication::processEvents();
        qCDebug(lcConfig) << attempt;
    }
    if (!described) {
        qCDebug(lcConfig) << "no description for FTDI adapter" << index << "- left out";
        return;
    }
    // The buffer also goes back to the library as the name to open, so it
    // must end inside the buffer even if the library filled all of it.
    description[Ftd2xx::DescriptionSize - 1] = '\0';

    Ftd2xx::Handle handle = nullptr;
    if (openEx(description, Ftd2xx::OpenByDescription, &handle) != Ftd2xx::Ok)
        return;
    qint32 portNumber = Ftd2xx::NoComPort;
    // Only a real COM number names a port; anything else is an adapter
    // without one.
    if (getComPortNumber(handle, &portNumber) == Ftd2xx::Ok && portNumber > 0)
        adapterList.append(PortEntry{QString::fromLocal8Bit(description),
                                     QStringLiteral("COM%1").arg(portNumber)});
    closeDevice(handle);
}
