#include "app/NativeWindowEvents.h"

#include "app/UsbAdapterWatcher.h"
#include "log/LoggingCategories.h"

#include <QWidget>

#include <optional>

// dbt.h uses the types windows.h declares and does not include it itself,
// hence the blocks of their own, which the include sorting keeps in order.
#include <windows.h>

#include <dbt.h>

void NativeWindowEvents::registerForDeviceChanges(QWidget *window)
{
    // The USB device interface class.
    static const GUID usbDeviceInterface = {
        0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
    DEV_BROADCAST_DEVICEINTERFACE filter = {};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = usbDeviceInterface;
    if (!RegisterDeviceNotification(reinterpret_cast<HANDLE>(window->winId()), &filter,
                                    DEVICE_NOTIFY_WINDOW_HANDLE))
        qCWarning(lcApp) << "no device notifications:" << GetLastError();
}

bool NativeWindowEvents::handle(UsbAdapterWatcher *watcher, const QByteArray &eventType,
                                void *message, qintptr *result)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const auto *msg = static_cast<const MSG *>(message);
    std::optional<quint32> broadcastDeviceType;
    if (msg->message == WM_DEVICECHANGE && msg->lParam != 0)
        broadcastDeviceType =
            reinterpret_cast<const DEV_BROADCAST_HDR *>(msg->lParam)->dbch_devicetype;
    if (!watcher->handleNativeMessage(msg->message, msg->wParam, broadcastDeviceType))
        return false;
    *result = 0;
    return true;
}
