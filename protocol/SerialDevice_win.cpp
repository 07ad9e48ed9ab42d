#include "protocol/SerialDevice.h"

#include <windows.h>

namespace {

// What the system says about an error code, in the user's language.
QString systemMessage(DWORD code)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString message = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                 : QStringLiteral("Windows error %1").arg(code);
    LocalFree(text);
    return message;
}

bool setLine(HANDLE handle)
{
    DCB dcb = {};
    dcb.DCBlength = sizeof(dcb);
    if (!GetCommState(handle, &dcb))
        return false;
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    // The converters of the boards' bus take their power from these lines.
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    return SetCommState(handle, &dcb) != 0;
}

} // namespace

struct SerialDevice::Port
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD lastError = 0;
    bool lineFailed = false;
    // The read timeouts the port was last told, so that a poll loop does not
    // set the same ones again at every call.
    DWORD readInterval = 0;
    DWORD readTotal = 0;
    bool timeoutsKnown = false;

    void fail()
    {
        lastError = GetLastError();
        lineFailed = true;
    }

    bool setReadTimeouts(DWORD interval, DWORD total)
    {
        if (timeoutsKnown && interval == readInterval && total == readTotal)
            return true;
        COMMTIMEOUTS timeouts = {};
        timeouts.ReadIntervalTimeout = interval;
        timeouts.ReadTotalTimeoutConstant = total;
        if (!SetCommTimeouts(handle, &timeouts))
            return false;
        readInterval = interval;
        readTotal = total;
        timeoutsKnown = true;
        return true;
    }

    // MAXDWORD as the interval alone: whatever is there, at once.
    bool readAvailable(QByteArray &data, qint64 maxBytes)
    {
        return setReadTimeouts(MAXDWORD, 0) && readInto(data, maxBytes);
    }

    // One byte, waiting for it up to the total timeout. Windows' own
    // "return on the first byte" timeouts (MAXDWORD in the interval and the
    // multiplier) end only at the total under Wine, which would stretch every
    // answer to the whole wait; a plain one-byte read means the same
    // everywhere.
    bool readFirstByte(QByteArray &data, int waitMs)
    {
        return setReadTimeouts(0, DWORD(waitMs)) && readInto(data, 1);
    }

    bool readInto(QByteArray &data, qint64 maxBytes)
    {
        const qsizetype before = data.size();
        data.resize(before + qsizetype(qMin<qint64>(maxBytes, 65536)));
        DWORD got = 0;
        const bool read =
            ReadFile(handle, data.data() + before, DWORD(data.size() - before), &got, nullptr) != 0;
        data.truncate(before + qsizetype(got));
        return read;
    }
};

SerialDevice::SerialDevice() : port(std::make_unique<Port>()) {}

SerialDevice::~SerialDevice()
{
    close();
}

bool SerialDevice::open(const QString &path)
{
    close();
    port->lineFailed = false;
    port->lastError = 0;
    port->timeoutsKnown = false;
    const HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        port->lastError = GetLastError();
        return false;
    }
    port->handle = handle;
    if (!setLine(handle) || !port->setReadTimeouts(MAXDWORD, 0)) {
        port->lastError = GetLastError();
        close();
        return false;
    }
    PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    return true;
}

void SerialDevice::close()
{
    if (port->handle == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(port->handle);
    port->handle = INVALID_HANDLE_VALUE;
}

bool SerialDevice::isOpen() const
{
    return port->handle != INVALID_HANDLE_VALUE;
}

SerialDevice::OpenFailure SerialDevice::openFailure() const
{
    // Windows refuses a port that another program has open with "access
    // denied"; there is no group to join, so it counts with the others.
    return port->lastError == ERROR_FILE_NOT_FOUND || port->lastError == ERROR_PATH_NOT_FOUND
               ? OpenFailure::NotFound
               : OpenFailure::Other;
}

QString SerialDevice::errorString() const
{
    return port->lastError == 0 ? QString() : systemMessage(port->lastError);
}

QByteArray SerialDevice::read(qint64 maxBytes, int waitMs)
{
    QByteArray data;
    if (port->lineFailed || !isOpen() || maxBytes <= 0)
        return data;
    bool read = port->readAvailable(data, maxBytes);
    if (read && data.isEmpty() && waitMs > 0) {
        read = port->readFirstByte(data, waitMs);
        if (read && !data.isEmpty() && maxBytes > 1)
            read = port->readAvailable(data, maxBytes - 1);
    }
    if (!read) {
        port->fail();
        return QByteArray();
    }
    return data;
}

bool SerialDevice::write(const QByteArray &data, int waitMs)
{
    if (port->lineFailed || !isOpen())
        return false;
    COMMTIMEOUTS timeouts = {};
    if (!GetCommTimeouts(port->handle, &timeouts)) {
        port->fail();
        return false;
    }
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = DWORD(qMax(waitMs, 1));
    if (!SetCommTimeouts(port->handle, &timeouts)) {
        port->fail();
        return false;
    }
    DWORD written = 0;
    if (!WriteFile(port->handle, data.constData(), DWORD(data.size()), &written, nullptr)) {
        port->fail();
        return false;
    }
    return written == DWORD(data.size());
}

bool SerialDevice::failed() const
{
    return port->lineFailed;
}
