#include "office/CredentialsFile.h"

#include "data/ProcessCalls.h"
#include "office/OfficeLogging.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor however the reading ends.
class Descriptor
{
public:
    explicit Descriptor(int fd) : fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int get() const { return fd; }

private:
    int fd;
};

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool CredentialsFile::readOwnFile(const QString &path, QByteArray &content, QString &problem)
{
    // The checks look at the open file itself, so that what is checked is
    // what is read; a pipe put in its place must not block the opening.
    const QByteArray name = QFile::encodeName(path);
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (file.get() < 0) {
        problem =
            tr("The credentials file \"%1\" cannot be read: %2.").arg(path, systemReason(errno));
        return false;
    }
    struct stat info = {};
    if (::fstat(file.get(), &info) != 0) {
        problem =
            tr("The credentials file \"%1\" cannot be read: %2.").arg(path, systemReason(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        problem = tr("The credentials file \"%1\" is not a regular file.").arg(path);
        return false;
    }
    // A file of somebody else (reached by a link, or put in our place) is
    // theirs to change: its owner could swap the login we use, or read what
    // we take for private. Only our own file is ours to trust.
    if (info.st_uid != ::geteuid()) {
        problem = tr("The credentials file \"%1\" belongs to another user (uid %2); only a "
                     "file of the user the program runs as (uid %3) is used.")
                      .arg(path)
                      .arg(info.st_uid)
                      .arg(::geteuid());
        return false;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        problem = tr("The credentials file \"%1\" may be used by others (mode %2); it holds a "
                     "password, so only its owner may read it: chmod 600 \"%1\".")
                      .arg(path)
                      .arg(QString::number(info.st_mode & 0777, 8));
        return false;
    }
    if (info.st_size > MaxBytes) {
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
    qsizetype filled = 0;
    while (filled < content.size()) {
        const ssize_t got =
            ::read(file.get(), content.data() + filled, size_t(content.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = tr("The credentials file \"%1\" cannot be read: %2.")
                          .arg(path, systemReason(errno));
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
