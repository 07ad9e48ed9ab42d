#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Does a udev event tell that a serial adapter came or went? Only the arrival
// or departure of a tty that hangs off a USB device does; tty devices of the
// machine itself, and changes, binds and moves, leave the port list as it is.
bool udevEventCounts(const QByteArray &action, const QByteArray &subsystem, bool hasUsbParent);

// The window messages of Windows that the main window takes for itself: power
// broadcasts and device changes. Every other message goes on to the toolkit.
bool isHandledNativeMessage(quint32 message);

// Does a native window message tell that a USB device interface came or went?
// `broadcastDeviceType` is the device type of the broadcast header the message
// points to, or nothing when it carries none.
bool nativeMessageCounts(quint32 message, quintptr wParam,
                         std::optional<quint32> broadcastDeviceType);

// The diagnostic line a power broadcast leaves, or an empty text for messages
// that leave none. Power events never open or close the port: every operation
// opens it afresh.
QString powerBroadcastNote(quint32 message, quintptr wParam);

// Tells when a USB serial adapter is plugged in or pulled out, once per event,
// so that an open settings dialog can rebuild its port list.
//
// On Linux it listens to udev. On Windows the main window sees the device
// notifications in its native event hook and hands them to
// handleNativeMessage(). Where no notifications can be had the watcher stays
// silent and the operator refreshes the port list by hand.
class UsbAdapterWatcher : public QObject
{
    Q_OBJECT

public:
    // Listens to the events udevd has finished with, so that the device node
    // exists by the time the port list is rebuilt.
    explicit UsbAdapterWatcher(QObject *parent = nullptr);
    // Listens to the given netlink group: "udev" or "kernel". Where there is
    // no udev the group is of no use and nothing is watched.
    UsbAdapterWatcher(const QByteArray &netlinkGroup, QObject *parent);
    ~UsbAdapterWatcher() override;

    // True when udev events reach the watcher.
    bool isWatching() const;

    // Judges one udev event and announces it when it counts.
    void handleEvent(const QByteArray &action, const QByteArray &subsystem, bool hasUsbParent);

    // Judges one native window message, announces a device change and writes
    // the diagnostic of a power broadcast. Returns whether the message is
    // handled, that is, whether the toolkit must not process it further.
    bool handleNativeMessage(quint32 message, quintptr wParam,
                             std::optional<quint32> broadcastDeviceType);

signals:
    void adapterChanged();

private:
#ifdef Q_OS_LINUX
    bool startMonitor(const QByteArray &netlinkGroup);
    void stopMonitor();
    void readMonitor();

    struct udev *udevContext = nullptr;
    struct udev_monitor *monitor = nullptr;
#endif
    QSocketNotifier *notifier = nullptr;
};
