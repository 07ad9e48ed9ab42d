#pragma once

#include "config/Ftd2xxInterface.h"
#include "data/PortEntry.h"

#include <QLibrary>
#include <QList>
#include <QObject>

// Lists the connected FTDI adapters with the COM port the system gave each,
// through the vendor's D2XX library when it is installed. Without the library
// (or with one lacking a call it needs, such as the Linux build without COM
// ports) it is not loaded and lists nothing.
class FTWrapper : public QObject
{
    Q_OBJECT

public:
    // The vendor library under its platform name: ftd2xx.dll on Windows,
    // libftd2xx.so elsewhere, found on the system's library search path.
    explicit FTWrapper(QObject *parent = nullptr);
    // The same with another library file; the test suite loads a stand-in.
    explicit FTWrapper(const QString &libraryFile, QObject *parent = nullptr);

    bool loaded() const { return libraryLoaded; }
    // Rebuilds the adapter list; lists nothing when the library is not loaded.
    void enumerateAdapters();
    QList<PortEntry> adapters() const { return adapterList; }

private:
    void load();
    void appendAdapter(quint32 index);

    Ftd2xx::ListDevicesFn listDevices = nullptr;
    Ftd2xx::GetComPortNumberFn getComPortNumber = nullptr;
    Ftd2xx::OpenExFn openEx = nullptr;
    Ftd2xx::CloseFn closeDevice = nullptr;
    QLibrary library;
    QList<PortEntry> adapterList;
    bool libraryLoaded = false;
};
