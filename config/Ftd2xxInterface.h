#pragma once

#include <QtGlobal>

// The few calls of the FTDI D2XX library that the adapter discovery makes,
// declared from the library's published interface. Only what the discovery
// relies on is given here; the library itself is loaded at run time, so the
// program builds and runs on machines without it.
namespace Ftd2xx {

#ifdef Q_OS_WIN
#define RATEBOARD_FTD2XX_CALL __stdcall
#else
#define RATEBOARD_FTD2XX_CALL
#endif

using Status = quint32;
using Handle = void *;

using ListDevicesFn = Status(RATEBOARD_FTD2XX_CALL *)(void *arg1, void *arg2, quint32 flags);
using OpenExFn = Status(RATEBOARD_FTD2XX_CALL *)(void *arg, quint32 flags, Handle *handle);
using GetComPortNumberFn = Status(RATEBOARD_FTD2XX_CALL *)(Handle handle, qint32 *portNumber);
using CloseFn = Status(RATEBOARD_FTD2XX_CALL *)(Handle handle);

constexpr Status Ok = 0;
constexpr quint32 ListNumberOnly = 0x80000000u;
constexpr quint32 ListByIndex = 0x40000000u;
constexpr quint32 OpenByDescription = 2;
constexpr qint32 NoComPort = -1;
// The description buffer the library writes into, end byte included.
constexpr int DescriptionSize = 64;

} // namespace Ftd2xx
