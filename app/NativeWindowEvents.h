#pragma once

#include <QByteArray>
#include <QtGlobal>

class QWidget;
class UsbAdapterWatcher;

// The main window's share of the system's own window messages: on Windows
// the device-change and power broadcasts, which reach it through Qt's native
// event hook (NativeWindowEvents_win.cpp). Elsewhere adapters are heard from
// udev and these do nothing (NativeWindowEvents_unix.cpp).
namespace NativeWindowEvents {

// Asks the system to tell the window when a USB device interface comes or
// goes. Without it the settings dialog's refresh button still works, so a
// refusal is only noted.
void registerForDeviceChanges(QWidget *window);

// Hands one native message to the watcher; true when the message is handled
// and the toolkit must not process it further, with *result set.
bool handle(UsbAdapterWatcher *watcher, const QByteArray &eventType, void *message,
            qintptr *result);

} // namespace NativeWindowEvents
