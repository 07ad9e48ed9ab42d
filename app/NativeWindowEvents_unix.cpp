/*
 * Both calls are no-ops here, and no native message is claimed.
 */
#include "app/NativeWindowEvents.h"

void NativeWindowEvents::registerForDeviceChanges(QWidget *) {}

bool NativeWindowEvents::handle(UsbAdapterWatcher *, const QByteArray &, void *, qintptr *)
{
    return false;
}
