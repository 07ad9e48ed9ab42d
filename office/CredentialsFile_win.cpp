#include "office/CredentialsFile.h"

#include "data/ProcessCalls.h"
#include "office/OfficeLogging.h"

#include <windows.h>

#include <aclapi.h>

#include <memory>

namespace {

QString systemReason(DWORD code)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                : QStringLiteral("Windows error %1").arg(code);
    LocalFree(text);
    if (reason.endsWith(u'.'))
        reason.chop(1);
    return reason;
}

struct HandleCloser
{
    void operator()(void *handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer
{
    void operator()(void *memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, LocalFreer>;

// The account the program runs as, copied out of its token.
QByteArray currentUserSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return QByteArray();
    const Handle tokenHandle(token);
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(int(size), '\0');
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size))
        return QByteArray();
    const PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
    return QByteArray(static_cast<const char *>(sid), int(GetLengthSid(sid)));
}

bool sameSid(PSID sid, const QByteArray &other)
{
    return IsValidSid(sid) && int(GetLengthSid(sid)) == other.size() &&
           EqualSid(sid, const_cast<char *>(other.constData()));
}

bool isWellKnown(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return IsWellKnownSid(sid, type) != 0;
}

// Rights that let an account read the file's content, or take that right.
constexpr DWORD ReadingRights = FILE_READ_DATA | GENERIC_READ | GENERIC_ALL | WRITE_DAC |
                                WRITE_OWNER;

// Whether any account but the owner may read the file. The system and the
// administrators are left out: they can read every file of the computer
// whatever the file says, and every file in a profile grants them access.
bool othersMayRead(PACL dacl, const QByteArray &owner)
{
    // No list at all lets everybody in.
    if (dacl == nullptr)
        return true;
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void *entry = nullptr;
        if (!GetAce(dacl, index, &entry))
            return true;
        const auto *header = static_cast<const ACE_HEADER *>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        const auto *allowed = static_cast<const ACCESS_ALLOWED_ACE *>(entry);
        if ((allowed->Mask & ReadingRights) == 0)
            continue;
        const PSID sid = const_cast<DWORD *>(&allowed->SidStart);
        if (sameSid(sid, owner) || isWellKnown(sid, WinLocalSystemSid) ||
            isWellKnown(sid, WinBuiltinAdministratorsSid))
            continue;
        return true;
    }
    return false;
}

} // namespace

bool CredentialsFile::readOwnFile(const QString &path, QByteArray &content, QString &problem)
{
    // The checks look at the open file itself, so that what is checked is
    // what is read.
    const HANDLE opened =
        CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | READ_CONTROL,
                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        problem = tr("The credentials file \"%1\" cannot be read: %2.")
                      .arg(path, systemReason(GetLastError()));
        return false;
    }
    const Handle file(opened);
    if (GetFileType(file.get()) != FILE_TYPE_DISK) {
        problem = tr("The credentials file \"%1\" is not a regular file.").arg(path);
        return false;
    }
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = GetSecurityInfo(file.get(), SE_FILE_OBJECT,
                                         OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                         &owner, nullptr, &dacl, nullptr, &descriptor);
    if (status != ERROR_SUCCESS) {
        problem = tr("The credentials file \"%1\" cannot be read: %2.")
                      .arg(path, systemReason(status));
        return false;
    }
    const LocalMemory descriptorMemory(descriptor);
    // A file of somebody else is theirs to change: its owner could swap the
    // login we use. Only our own file is ours to trust.
    const QByteArray user = currentUserSid();
    if (!sameSid(owner, user)) {
        problem = tr("The credentials file \"%1\" belongs to another account; only a file of the "
                     "account the program runs as is used.")
                      .arg(path);
        return false;
    }
    if (othersMayRead(dacl, user)) {
        problem = tr("The credentials file \"%1\" may be read by other accounts; it holds a "
                     "password, so only its owner may read it (Properties, Security).")
                      .arg(path);
        return false;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > MaxBytes) {
        problem = tr("The credentials file \"%1\" is longer than %2 bytes; it holds one line "
                     "user:password.")
                      .arg(path)
                      .arg(MaxBytes);
        return false;
    }
    // From here on the process holds the password: a core file left in the
    // working folder, or another program of the user looking into its
    // memory, would give it away.
    QString refusal;
    if (!ProcessCalls::keepMemoryPrivate(refusal))
        qCWarning(lcOffice).noquote()
            << "the process holds a password and can still be dumped:" << refusal;
    // One byte more than allowed shows a file that grew since it was looked at.
    content = QByteArray(int(MaxBytes) + 1, '\0');
    DWORD filled = 0;
    while (filled < DWORD(content.size())) {
        DWORD got = 0;
        if (!ReadFile(file.get(), content.data() + filled, DWORD(content.size()) - filled, &got,
                      nullptr)) {
            problem = tr("The credentials file \"%1\" cannot be read: %2.")
                          .arg(path, systemReason(GetLastError()));
            return false;
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > MaxBytes) {
        problem = tr("The credentials file \"%1\" is longer than %2 bytes; it holds one line "
                     "user:password.")
                      .arg(path)
                      .arg(MaxBytes);
        return false;
    }
    content.truncate(int(filled));
    return true;
}
