/*
 * Lists the serial ports by joining two sources on the port name. The registry's SERIALCOMM map
 * decides which ports appear and in what order; the device setup classes only add a friendly name.
 * The descriptions are gathered first, then looked up for each mapped name, so a failure there
 * costs the names but not the ports.
 */
#include "config/PortSources.h"

#include <QHash>

#include <windows.h>

#include <setupapi.h>

namespace {

// The device setup class of serial and parallel ports.
const GUID PortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

QString registryText(HKEY key, const wchar_t *name)
{
    wchar_t text[256] = {};
    // One character short of the zero-filled buffer, because a registry string may be stored
    // without its terminating zero.
    DWORD size = sizeof(text) - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE *>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return QString();
    // The size comes back in bytes and counts a stored terminator: "COM3" with its zero is 10
    // bytes, so 5 characters, and removing the zero leaves 4.
    return QString::fromWCharArray(text, int(size / sizeof(wchar_t))).remove(QChar(0));
}

QString deviceProperty(HDEVINFO devices, SP_DEVINFO_DATA *device, DWORD property)
{
    wchar_t text[256] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(devices, device, property, &type,
                                           reinterpret_cast<BYTE *>(text),
                                           sizeof(text) - sizeof(wchar_t), nullptr) ||
        type != REG_SZ)
        return QString();
    return QString::fromWCharArray(text);
}

// Descriptions and makers of the port devices that are present, by port
// name; a port the setup classes do not know (a virtual one) has none.
QHash<QString, SystemPort> describedPorts()
{
    QHash<QString, SystemPort> described;
    const HDEVINFO devices = SetupDiGetClassDevsW(&PortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return described;
    SP_DEVINFO_DATA device = {};
    // SetupDiEnumDeviceInfo fails unless the structure's size is set beforehand.
    device.cbSize = sizeof(device);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const HKEY key =
            SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        // This call reports failure as INVALID_HANDLE_VALUE, not as a null key.
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const QString name = registryText(key, L"PortName");
        RegCloseKey(key);
        if (name.isEmpty())
            continue;
        // Parallel ports of the class may land here too; they stay out of the result unless the
        // device map names them.
        described.insert(name,
                         SystemPort{name, friendlyPortName(deviceProperty(devices, &device, SPDRP_DEVICEDESC),
                                                           deviceProperty(devices, &device, SPDRP_MFG),
                                                           QString())});
    }
    SetupDiDestroyDeviceInfoList(devices);
    return described;
}

// Every serial port the system has named, present or virtual: the ports'
// own device map.
QStringList mappedPortNames()
{
    QStringList names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256] = {};
        // Both lengths are overwritten by each call, so they are set anew every round; this one
        // counts characters, dataSize counts bytes.
        DWORD valueNameLength = 255;
        wchar_t data[64] = {};
        DWORD dataSize = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, valueName, &valueNameLength, nullptr, &type,
                                          reinterpret_cast<BYTE *>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_SUCCESS && type == REG_SZ)
            names.append(QString::fromWCharArray(data, int(dataSize / sizeof(wchar_t))).remove(QChar(0)));
    }
    RegCloseKey(key);
    return names;
}

} // namespace

QList<SystemPort> systemSerialPorts()
{
    const QHash<QString, SystemPort> described = describedPorts();
    QList<SystemPort> ports;
    for (const QString &name : mappedPortNames())
        ports.append(described.value(name, SystemPort{name, QString()}));
    return ports;
}
