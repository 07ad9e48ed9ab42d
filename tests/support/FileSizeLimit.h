#pragma once

#include <QByteArray>
#include <QString>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// A full disk without root: `body` runs in a child process whose files cannot
// grow past limitBytes (a write past it fails with EFBIG, or is cut short, as
// on a disk that fills up in the middle of it). The child tells its outcome
// (true or false, and a text) back through a pipe.
namespace FileSizeLimit {

struct Outcome
{
    bool ran = false;
    bool result = false;
    QString text;
};

template <typename Body>
Outcome run(qint64 limitBytes, Body body)
{
    Outcome outcome;
    int channel[2];
    if (::pipe(channel) != 0)
        return outcome;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(limitBytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        QString text;
        const bool result = body(text);
        const QByteArray message = QByteArray(result ? "1" : "0") + text.toUtf8();
        qsizetype sent = 0;
        while (sent < message.size()) {
            const ssize_t written = ::write(channel[1], message.constData() + sent,
                                            size_t(message.size() - sent));
            if (written <= 0)
                break;
            sent += written;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray message;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        message.append(buffer, got);
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        message.isEmpty())
        return outcome;
    outcome.ran = true;
    outcome.result = message.startsWith('1');
    outcome.text = QString::fromUtf8(message.mid(1));
    return outcome;
}

} // namespace FileSizeLimit
