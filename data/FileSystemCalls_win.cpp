/*
 * Writes, replaces, links and reads files through the Windows API, so that a save can be prepared
 * beside the old file and moved over it in one call. The new file is written, flushed and closed
 * first; a hard link can keep the old content reachable under a second name across the move. File
 * handles belong to a small wrapper that closes them on early returns, and a failed system call
 * becomes a translated sentence ending in the system's own message. Syncing a folder and checking
 * a link answer true without looking at their arguments.
 */
#include "data/FileSystemCalls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <windows.h>

#include <algorithm>

namespace {

// The context must match the one given to QT_TRANSLATE_NOOP below, because writeNewFile marks its
// step texts there and only looks them up here once a step has failed.
QString tr(const char *text)
{
    return QCoreApplication::translate("FileSystemCalls", text);
}

// The system allocates the message buffer, so it is released with LocalFree. Inserts are ignored
// because no arguments are passed for placeholders in the message. Trimming drops the line break
// that system messages end with; a code without a message gives "error 1234" instead.
QString systemReason(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason = length ? QString::fromWCharArray(text, int(length)).trimmed()
                            : QStringLiteral("error %1").arg(error);
    LocalFree(text);
    return reason;
}

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Sole owner of a file handle; copying is barred because two owners would close it twice. Empty is
// INVALID_HANDLE_VALUE, which is what CreateFileW returns on failure, not null.
class Handle
{
public:
    explicit Handle(HANDLE handle) : handle(handle) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    HANDLE get() const { return handle; }
    bool close(DWORD &error)
    {
        const HANDLE closing = handle;
        // Cleared before the call, so the destructor does not close the handle again even when
        // this close fails.
        handle = INVALID_HANDLE_VALUE;
        if (CloseHandle(closing))
            return true;
        error = GetLastError();
        return false;
    }

private:
    HANDLE handle;
};

bool writeWhole(HANDLE file, const QByteArray &content, DWORD &error)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        // WriteFile takes a 32-bit count while the size may be wider, so at most 1 GiB goes out at
        // a time: 2.5 GiB takes chunks of 1, 1 and 0.5 GiB.
        const DWORD chunk = DWORD(std::min<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr)) {
            error = GetLastError();
            return false;
        }
        // Success without progress would loop for ever, so it ends as a full disk.
        if (written == 0) {
            error = ERROR_DISK_FULL;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

namespace FileSystemCalls {

bool writeNewFile(const QString &path, const QByteArray &content, const QString &like,
                  QString &reason)
{
    const std::wstring name = native(path);
    // CREATE_NEW fails when the path exists, so an existing file is never overwritten here. Share
    // mode 0 keeps others from opening the file while it is being written.
    Handle file(CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        reason = tr("cannot make %1: %2").arg(path, systemReason(GetLastError()));
        return false;
    }
    DWORD error = 0;
    // Names the step that failed. The chain below stops at the first failure, so the file is
    // closed on purpose only after a good write and flush.
    const char *step = QT_TRANSLATE_NOOP("FileSystemCalls", "cannot write %1: %2");
    if (!writeWhole(file.get(), content, error))
        step = QT_TRANSLATE_NOOP("FileSystemCalls", "cannot write %1: %2");
    else if (!FlushFileBuffers(file.get()) && (error = GetLastError()) != 0)
        step = QT_TRANSLATE_NOOP("FileSystemCalls", "cannot put %1 on the disk: %2");
    else if (!file.close(error))
        step = QT_TRANSLATE_NOOP("FileSystemCalls", "cannot close %1: %2");
    if (error == 0) {
        // Done by path, after the handle is closed. When like is empty or names no file, as on a
        // first save, the defaults stay.
        if (!like.isEmpty() && QFileInfo(like).isFile())
            QFile::setPermissions(path, QFile::permissions(like));
        return true;
    }
    reason = tr(step).arg(path, systemReason(error));
    DeleteFileW(name.c_str());
    return false;
}

bool replaceFile(const QString &source, const QString &target, QString &reason)
{
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy,
    // which would not be a single step.
    if (MoveFileExW(native(source).c_str(), native(target).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    reason = tr("cannot put %1 in place of %2: %3")
                 .arg(source, target, systemReason(GetLastError()));
    return false;
}

bool addName(const QString &target, const QString &alias, QString &reason)
{
    // The new name comes first here, the reverse of this function's own parameters. The call fails
    // if alias already exists.
    if (CreateHardLinkW(native(alias).c_str(), native(target).c_str(), nullptr))
        return true;
    reason = tr("cannot keep %1 as %2: %3").arg(target, alias, systemReason(GetLastError()));
    return false;
}

bool syncFolder(const QString &, QString &)
{
    // MoveFileEx with MOVEFILE_WRITE_THROUGH returns once the rename is on
    // the disk.
    return true;
}

bool mayFollowLink(const QString &, const QString &, QString &)
{
    // Making a link takes a privilege there, which other users' programs do
    // not hold in the working folder.
    return true;
}

ReadOutcome readBoundedFile(const QString &path, qint64 maxBytes, QByteArray &content,
                            QString &reason)
{
    const QFileInfo info(path);
    // exists() looks through a link, so a link to nothing is caught by isSymLink(): it goes on to
    // the open and is refused rather than reported as missing.
    if (!info.exists() && !info.isSymLink())
        return ReadOutcome::Missing;
    // Sharing for writing lets the read succeed while another program has the file open to write,
    // so the size checked below may still change.
    Handle file(CreateFileW(native(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        reason = tr("cannot read %1: %2").arg(path, systemReason(GetLastError()));
        return ReadOutcome::Refused;
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        reason = tr("%1 is not a regular file").arg(path);
        return ReadOutcome::Refused;
    }
    const QString tooLarge = tr("%1 is larger than %2 bytes").arg(path).arg(maxBytes);
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > maxBytes) {
        reason = tooLarge;
        return ReadOutcome::Refused;
    }
    // One byte more than allowed tells a full file from one that is too large: with maxBytes 100,
    // a file of 100 bytes stops at total 100, while one that has grown fills all 101 and is
    // refused.
    content.resize(qsizetype(maxBytes) + 1);
    qsizetype total = 0;
    while (total < content.size()) {
        DWORD got = 0;
        const DWORD chunk = DWORD(std::min<qsizetype>(content.size() - total, 1 << 20));
        if (!ReadFile(file.get(), content.data() + total, chunk, &got, nullptr)) {
            reason = tr("cannot read %1: %2").arg(path, systemReason(GetLastError()));
            content.clear();
            return ReadOutcome::Refused;
        }
        // A successful read of no bytes is the end of the file.
        if (got == 0)
            break;
        total += got;
    }
    content.truncate(total);
    if (total > maxBytes) {
        reason = tooLarge;
        // Emptied so that a refused read does not hand back part of a file.
        content.clear();
        return ReadOutcome::Refused;
    }
    return ReadOutcome::Read;
}

} // namespace FileSystemCalls
