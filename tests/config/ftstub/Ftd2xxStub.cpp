// A stand-in for the FTDI D2XX library, built by the test suite and loaded
// through the same run-time path as the vendor's. It answers the four calls of
// the adapter discovery from a scripted bus chosen by ftstub_setScenario, and
// counts what it was asked so that a suite can check the caller's behaviour.
// Built once more with FTSTUB_WITHOUT_COM_PORT_CALL, it lacks the COM-port
// call as the Linux build of the vendor library does.

#include "config/Ftd2xxInterface.h"

#include <cstring>

namespace {

// Status values of the scripted failures; only Ok has a meaning to callers.
constexpr Ftd2xx::Status DeviceNotFound = 2;
constexpr Ftd2xx::Status DeviceNotOpened = 3;
constexpr Ftd2xx::Status IoError = 4;

// Failed description requests before the first success; Always never ends.
constexpr int Always = -1;

struct Adapter
{
    const char *description;
    int descriptionFailures;
    bool opens;
    Ftd2xx::Status portStatus;
    qint32 port;
};

struct Scenario
{
    const char *name;
    bool countFails;
    int count;
    Adapter adapters[3];
};

// Exactly as long as the description buffer, so that no end byte fits.
constexpr char FullBuffer[] = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX";
static_assert(sizeof(FullBuffer) == Ftd2xx::DescriptionSize + 1);

const Scenario scenarios[] = {
    {"none", false, 0, {}},
    {"countFails", true, 2, {}},
    {"two",
     false,
     2,
     {{"Board line A", 0, true, Ftd2xx::Ok, 3}, {"Board line B", 0, true, Ftd2xx::Ok, 8}}},
    {"flaky",
     false,
     3,
     {{"Slow adapter", 3, true, Ftd2xx::Ok, 4},
      {"Dead adapter", Always, true, Ftd2xx::Ok, 5},
      {"Good adapter", 0, true, Ftd2xx::Ok, 6}}},
    {"busy",
     false,
     2,
     {{"Held adapter", 0, false, Ftd2xx::Ok, 7}, {"Free adapter", 0, true, Ftd2xx::Ok, 9}}},
    {"noComPort",
     false,
     3,
     {{"Portless adapter", 0, true, Ftd2xx::Ok, Ftd2xx::NoComPort},
      {"Failing port call", 0, true, IoError, 11},
      {"Ported adapter", 0, true, Ftd2xx::Ok, 2}}},
    {"fullBuffer", false, 1, {{FullBuffer, 0, true, Ftd2xx::Ok, 5}}},
};

const Scenario *current = &scenarios[0];
int calls = 0;
int descriptionRequests[3] = {};
int openHandles = 0;

bool sameDescription(const char *asked, const char *description)
{
    // The caller can pass back at most the buffer less its end byte.
    return std::strncmp(asked, description, Ftd2xx::DescriptionSize - 1) == 0;
}

} // namespace

extern "C" {

Q_DECL_EXPORT bool ftstub_setScenario(const char *name)
{
    for (const Scenario &scenario : scenarios) {
        if (std::strcmp(scenario.name, name) == 0) {
            current = &scenario;
            calls = 0;
            openHandles = 0;
            std::memset(descriptionRequests, 0, sizeof descriptionRequests);
            return true;
        }
    }
    return false;
}

Q_DECL_EXPORT int ftstub_calls()
{
    return calls;
}

Q_DECL_EXPORT int ftstub_descriptionRequests(int index)
{
    return index >= 0 && index < 3 ? descriptionRequests[index] : 0;
}

Q_DECL_EXPORT int ftstub_openHandles()
{
    return openHandles;
}

Q_DECL_EXPORT Ftd2xx::Status RATEBOARD_FTD2XX_CALL FT_ListDevices(void *arg1, void *arg2,
                                                                  quint32 flags)
{
    ++calls;
    if (flags == Ftd2xx::ListNumberOnly) {
        if (current->countFails)
            return IoError;
        *static_cast<quint32 *>(arg1) = quint32(current->count);
        return Ftd2xx::Ok;
    }
    if (flags != (Ftd2xx::ListByIndex | Ftd2xx::OpenByDescription))
        return IoError;
    const quintptr index = reinterpret_cast<quintptr>(arg1);
    if (index >= quintptr(current->count))
        return DeviceNotFound;
    const Adapter &adapter = current->adapters[index];
    const int asked = descriptionRequests[index]++;
    if (adapter.descriptionFailures == Always || asked < adapter.descriptionFailures)
        return IoError;
    const size_t length = std::strlen(adapter.description);
    std::memcpy(arg2, adapter.description,
                length < size_t(Ftd2xx::DescriptionSize) ? length + 1 : Ftd2xx::DescriptionSize);
    return Ftd2xx::Ok;
}

Q_DECL_EXPORT Ftd2xx::Status RATEBOARD_FTD2XX_CALL FT_OpenEx(void *arg, quint32 flags,
                                                             Ftd2xx::Handle *handle)
{
    ++calls;
    if (flags != Ftd2xx::OpenByDescription)
        return DeviceNotOpened;
    for (int i = 0; i < current->count; ++i) {
        const Adapter &adapter = current->adapters[i];
        if (sameDescription(static_cast<const char *>(arg), adapter.description)) {
            if (!adapter.opens)
                return DeviceNotOpened;
            *handle = const_cast<Adapter *>(&adapter);
            ++openHandles;
            return Ftd2xx::Ok;
        }
    }
    return DeviceNotFound;
}

#ifndef FTSTUB_WITHOUT_COM_PORT_CALL
Q_DECL_EXPORT Ftd2xx::Status RATEBOARD_FTD2XX_CALL FT_GetComPortNumber(Ftd2xx::Handle handle,
                                                                       qint32 *portNumber)
{
    ++calls;
    const auto *adapter = static_cast<const Adapter *>(handle);
    if (adapter->portStatus != Ftd2xx::Ok)
        return adapter->portStatus;
    *portNumber = adapter->port;
    return Ftd2xx::Ok;
}
#endif

Q_DECL_EXPORT Ftd2xx::Status RATEBOARD_FTD2XX_CALL FT_Close(Ftd2xx::Handle)
{
    ++calls;
    --openHandles;
    return Ftd2xx::Ok;
}
}
