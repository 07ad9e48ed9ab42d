/*
 * Turns system notices about devices into the adapterChanged() signal. Plain functions judge an
 * event from its values alone, which keeps the decisions apart from any system handle, and the
 * watcher's two handlers apply them and emit. On Linux the constructor opens a udev monitor, and a
 * socket notifier then leads each wake-up through readMonitor() to handleEvent(). On other
 * platforms nothing is opened here, and events come in only through handleNativeMessage().
 */
#include "app/UsbAdapterWatcher.h"

#include "log/LoggingCategories.h"

#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <libudev.h>
#endif

namespace {

// Window messages and their parameters as Windows defines them (winuser.h,
// dbt.h, pbt.h); spelled out so that the decision compiles and is tested on
// every platform.
constexpr quint32 WmPowerBroadcast = 0x0218;
constexpr quint32 WmDeviceChange = 0x0219;

constexpr quintptr PbtApmSuspend = 4;
constexpr quintptr PbtApmResumeSuspend = 7;
constexpr quintptr PbtApmPowerStatusChange = 10;
constexpr quintptr PbtApmResumeAutomatic = 18;

constexpr quintptr DbtConfigChanged = 0x0018;
constexpr quintptr DbtDeviceArrival = 0x8000;
constexpr quintptr DbtDeviceRemovePending = 0x8003;
constexpr quintptr DbtDeviceRemoveComplete = 0x8004;

constexpr quint32 DbtDevtypDeviceInterface = 5;

// Passing here is not enough: nativeMessageCounts() also demands the device type, so even
// DbtConfigChanged is dropped when it comes without a matching broadcast header.
bool isAdapterDeviceEvent(quintptr wParam)
{
    return wParam == DbtDeviceArrival || wParam == DbtDeviceRemovePending ||
           wParam == DbtDeviceRemoveComplete || wParam == DbtConfigChanged;
}

} // namespace

bool udevEventCounts(const QByteArray &action, const QByteArray &subsystem, bool hasUsbParent)
{
    return subsystem == "tty" && hasUsbParent && (action == "add" || action == "remove");
}

bool isHandledNativeMessage(quint32 message)
{
    return message == WmPowerBroadcast || message == WmDeviceChange;
}

bool nativeMessageCounts(quint32 message, quintptr wParam,
                         std::optional<quint32> broadcastDeviceType)
{
    // An empty optional never equals a value, so a message without a header does not count. For
    // example, 0x0219 with wParam 0x8000 counts when the type is 5, but not when the type is 3 or
    // absent.
    return message == WmDeviceChange && isAdapterDeviceEvent(wParam) &&
           broadcastDeviceType == DbtDevtypDeviceInterface;
}

QString powerBroadcastNote(quint32 message, quintptr wParam)
{
    // The wParam numbers have these meanings only within a power broadcast: 7 leaves a note with
    // message 0x0218 but none with 0x0219.
    if (message != WmPowerBroadcast)
        return {};
    switch (wParam) {
    case PbtApmSuspend:
        return QStringLiteral("closePort()");
    case PbtApmResumeSuspend:
        return QStringLiteral("openPort()");
    case PbtApmPowerStatusChange:
        return QStringLiteral("WM_APMPOWERSTATUSCHANGE");
    case PbtApmResumeAutomatic:
        return QStringLiteral("PBT_APMRESUMEAUTOMATIC");
    default:
        return {};
    }
}

UsbAdapterWatcher::UsbAdapterWatcher(QObject *parent) : UsbAdapterWatcher("udev", parent) {}

bool UsbAdapterWatcher::isWatching() const
{
    // The notifier is created as the last step of a successful start, so it stands for the whole
    // chain. Outside Linux it stays null and the answer is false.
    return notifier != nullptr;
}

void UsbAdapterWatcher::handleEvent(const QByteArray &action, const QByteArray &subsystem,
                                    bool hasUsbParent)
{
    if (!udevEventCounts(action, subsystem, hasUsbParent))
        return;
    qCDebug(lcApp) << "Serial adapter event:" << action << subsystem;
    emit adapterChanged();
}

bool UsbAdapterWatcher::handleNativeMessage(quint32 message, quintptr wParam,
                                            std::optional<quint32> broadcastDeviceType)
{
    const QString note = powerBroadcastNote(message, wParam);
    if (!note.isEmpty())
        qCDebug(lcApp).noquote() << note;
    if (nativeMessageCounts(message, wParam, broadcastDeviceType))
        emit adapterChanged();
    // This is wider than the test for emitting: a device change that does not count is still
    // reported as handled, and so is a power broadcast without a note.
    return isHandledNativeMessage(message);
}

#ifdef Q_OS_LINUX

UsbAdapterWatcher::UsbAdapterWatcher(const QByteArray &netlinkGroup, QObject *parent)
    : QObject(parent)
{
    // startMonitor() returns at the first failure and leaves what it had already acquired in the
    // members, so the release happens here. The object stays usable but silent.
    if (!startMonitor(netlinkGroup))
        stopMonitor();
}

UsbAdapterWatcher::~UsbAdapterWatcher()
{
    stopMonitor();
}

bool UsbAdapterWatcher::startMonitor(const QByteArray &netlinkGroup)
{
    udevContext = udev_new();
    if (!udevContext) {
        qCWarning(lcApp) << "No udev on this machine; serial adapters plugged in or out will not"
                            " show until the port list is refreshed";
        return false;
    }
    monitor = udev_monitor_new_from_netlink(udevContext, netlinkGroup.constData());
    if (!monitor) {
        qCWarning(lcApp) << "Cannot listen to udev events of group" << netlinkGroup
                         << "; refresh the port list by hand after plugging an adapter";
        return false;
    }
    // The filter is set before receiving is enabled, so that events of other subsystems are not
    // queued for this socket. Either call reports failure with a negative number.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        qCWarning(lcApp) << "Cannot receive udev events of serial devices; refresh the port list"
                            " by hand after plugging an adapter";
        return false;
    }
    const int fd = udev_monitor_get_fd(monitor);
    if (fd < 0) {
        qCWarning(lcApp) << "The udev monitor has no socket; refresh the port list by hand after"
                            " plugging an adapter";
        return false;
    }
    // The descriptor still belongs to the monitor; the notifier only watches it and does not close
    // it.
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &UsbAdapterWatcher::readMonitor);
    return true;
}

// Works from any stage of a partial start and may run twice, as it does when the constructor fails
// and the destructor follows: null members are skipped and released ones are reset.
void UsbAdapterWatcher::stopMonitor()
{
    // The notifier goes first, because releasing the monitor closes the descriptor it is watching.
    delete notifier;
    notifier = nullptr;
    if (monitor)
        udev_monitor_unref(monitor);
    monitor = nullptr;
    if (udevContext)
        udev_unref(udevContext);
    udevContext = nullptr;
}

// One event per wake-up: the notifier fires again while more are queued, and
// the GUI thread is never held in a loop over the socket.
void UsbAdapterWatcher::readMonitor()
{
    udev_device *device = udev_monitor_receive_device(monitor);
    if (!device) {
        qCDebug(lcApp) << "udev monitor woke without a device";
        return;
    }
    // The parent belongs to the device and goes with it.
    const bool hasUsbParent =
        udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device") != nullptr;
    // QByteArray copies the text, which udev owns and frees with the device, so both values must
    // be taken before the unref below. A null pointer becomes an empty array, which
    // udevEventCounts() rejects.
    const QByteArray action = udev_device_get_action(device);
    const QByteArray subsystem = udev_device_get_subsystem(device);
    udev_device_unref(device);
    handleEvent(action, subsystem, hasUsbParent);
}

#else

// Elsewhere the main window's native event hook feeds handleNativeMessage().
UsbAdapterWatcher::UsbAdapterWatcher(const QByteArray &, QObject *parent) : QObject(parent) {}

UsbAdapterWatcher::~UsbAdapterWatcher() = default;

#endif
