/*
 * Runs a Mosquitto broker as a child process and reaches it through the command line tools, so
 * that a suite can test against real TLS, logins and access rules. prepare() comes first: it
 * writes the files and picks the port that start() and both client calls depend on. start() may
 * then be repeated, also with another certificate, because it stops the running broker and writes
 * the configuration anew. The steps that can fail return false and leave the reason in `error`.
 * Calls block until their tool has finished or timed out.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

// A real Mosquitto broker for the suites of the head office link: TLS on a
// free local port with certificates made here by openssl, a password file and
// an ACL under which each branch reads only its rates and writes only its
// status, and the head office writes every branch's rates and reads every
// status. Everything lives in the folder "broker" of the working folder.
class TestBroker
{
public:
    // Which certificate the broker shows.
    enum class Certificate
    {
        // Signed by the suite's CA for localhost and 127.0.0.1.
        Good,
        // Signed by the same CA, but for another host name.
        OtherHost
    };

    static constexpr const char *HeadUser = "head";
    // Must equal passwordOf(HeadUser), because the password file and the client calls are built
    // from that rule: "head" gives "head-pw".
    static constexpr const char *HeadPassword = "head-pw";
    static constexpr const char *Host = "127.0.0.1";

    TestBroker() = default;
    TestBroker(const TestBroker &) = delete;
    TestBroker &operator=(const TestBroker &) = delete;
    ~TestBroker() { stop(); }

    // Makes the certificates, users and ACL; the branches are the users that
    // follow, each with the password "<name>-pw".
    bool prepare(const QStringList &branches)
    {
        // Absolute, because the paths are also written into the broker's configuration and passed
        // to other programs.
        folder = QDir::current().absoluteFilePath(QStringLiteral("broker"));
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("cannot make ") + folder);
        const QString ec = QStringLiteral("ec");
        const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
        // The order matters: makeServerCertificate() signs with ca.key and ca.crt, so the CA has
        // to exist first. The chain stops at the first failure, which keeps that step's text in
        // `error`. -nodes leaves the keys without a passphrase, so that neither openssl nor the
        // broker stops to ask for one.
        if (!run(QStringLiteral("openssl"),
                 {"req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout",
                  file("ca.key"), "-out", file("ca.crt"), "-days", "2", "-subj",
                  "/CN=rateboard test CA"}) ||
            !run(QStringLiteral("openssl"),
                 {"req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout",
                  file("other-ca.key"), "-out", file("other-ca.crt"), "-days", "2", "-subj",
                  "/CN=another CA"}) ||
            !makeServerCertificate(QStringLiteral("server"),
                                   QStringLiteral("DNS:localhost,IP:127.0.0.1")) ||
            !makeServerCertificate(QStringLiteral("elsewhere"),
                                   QStringLiteral("DNS:elsewhere.example")))
            return false;

        QStringList users{QLatin1String(HeadUser)};
        // A "user" line opens a section that lasts until the next one, so each user's topics must
        // follow their own line. "+" matches exactly one level: the head office may write
        // rateboard/kyiv/rates and rateboard/lviv/rates alike.
        QByteArray acl = QByteArray("user ") + HeadUser +
                         "\ntopic write rateboard/+/rates\ntopic read rateboard/+/status\n";
        for (const QString &branch : branches) {
            users << branch;
            acl += "\nuser " + branch.toUtf8() + "\ntopic read rateboard/" + branch.toUtf8() +
                   "/rates\ntopic write rateboard/" + branch.toUtf8() + "/status\n";
        }
        // Starts from no file, so that users of an earlier run do not stay valid. Only the call
        // that finds no file passes -c, which creates it; with -c on later calls each user would
        // wipe out the one before. For the branch "kyiv" the calls are "-c -b passwords head
        // head-pw" and then "-b passwords kyiv kyiv-pw".
        QFile::remove(file("passwords"));
        for (const QString &user : users) {
            QStringList arguments{"-b", file("passwords"), user, passwordOf(user)};
            if (!QFile::exists(file("passwords")))
                arguments.prepend(QStringLiteral("-c"));
            if (!run(QStringLiteral("mosquitto_passwd"), arguments))
                return false;
        }
        return write(file("acl"), acl) && pickPort();
    }

    // Needs a successful prepare(). Returns true only when a connection to the port has succeeded,
    // so a client may connect right away.
    bool start(Certificate certificate = Certificate::Good)
    {
        stop();
        const QString name = certificate == Certificate::Good ? QStringLiteral("server")
                                                              : QStringLiteral("elsewhere");
        // Mosquitto started by root changes to an account of its own unless the configuration
        // names a user, and could then fail to read the key and password files made here. Naming
        // the current account prevents that. An account without a passwd entry gets no such line.
        const passwd *account = ::getpwuid(::geteuid());
        QByteArray config = "per_listener_settings false\n"
                            "allow_anonymous false\n"
                            "persistence false\n"
                            "log_dest stderr\n"
                            "password_file " +
                            file("passwords").toUtf8() + "\nacl_file " + file("acl").toUtf8() +
                            "\n";
        if (account)
            config += "user " + QByteArray(account->pw_name) + "\n";
        // Bound to the loopback address only. `name` selects a certificate and its key together;
        // the two must be a pair.
        config += "listener " + QByteArray::number(port) + " " + Host + "\ncafile " +
                  file("ca.crt").toUtf8() + "\ncertfile " + file(name + ".crt").toUtf8() +
                  "\nkeyfile " + file(name + ".key").toUtf8() + "\n";
        if (!write(file("mosquitto.conf"), config))
            return false;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("mosquitto"), {"-c", file("mosquitto.conf")});
        if (!process.waitForStarted(5000))
            return fail(QStringLiteral("mosquitto does not start: ") + process.errorString());
        // Ready once its port takes connections.
        for (int tries = 0; tries < 250; ++tries) {
            // Up to 250 tries with 20 ms between them, so about 5 s of waiting before it gives up.
            if (portOpen())
                return true;
            if (process.state() != QProcess::Running)
                break;
            QThread::msleep(20);
        }
        return fail(QStringLiteral("mosquitto did not open its port: ") +
                    QString::fromLocal8Bit(process.readAll()));
    }

    void stop()
    {
        // Makes a call before the first start, or a second stop, do nothing. start() and the
        // destructor rely on this.
        if (process.state() == QProcess::NotRunning)
            return;
        // Asks the broker to end and gives it 5 s before killing it. Waiting for the end matters,
        // because the next start() uses the same port.
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Publishes as the head office (or as the given user) with mosquitto_pub,
    // retained, QoS 1; false when the tool fails.
    bool publish(const QString &topic, const QByteArray &payload,
                 const QString &user = QLatin1String(HeadUser))
    {
        // The payload goes through a file, so its bytes need no quoting and cannot be taken for an
        // option. Each call overwrites the file, which is fine because run() returns after the
        // tool has ended.
        write(file("message"), payload);
        return run(QStringLiteral("mosquitto_pub"),
                   clientArguments(user) +
                       QStringList{"-t", topic, "-r", "-q", "1", "-f", file("message")});
    }

    // The retained message of a topic as the head office reads it; empty
    // when there is none.
    QByteArray retained(const QString &topic)
    {
        // -C 1 ends the reader at the first message and -W 3 ends it after 3 s, so asking for a
        // topic without a retained message costs about 3 s. The result is also empty when the
        // reader has not finished within 10 s. Trimming drops the line end mosquitto_sub adds, and
        // white space at the ends of the payload with it.
        QProcess reader;
        reader.start(QStringLiteral("mosquitto_sub"),
                     clientArguments(QLatin1String(HeadUser)) +
                         QStringList{"-t", topic, "-C", "1", "-W", "3", "--retained-only"});
        if (!reader.waitForFinished(10000))
            return QByteArray();
        return reader.readAllStandardOutput().trimmed();
    }

    static QString passwordOf(const QString &user) { return user + QStringLiteral("-pw"); }
    QString file(const QString &name) const { return folder + QLatin1Char('/') + name; }
    QString caFile() const { return file(QStringLiteral("ca.crt")); }
    // A CA that signed none of the broker's certificates, for a client that has to refuse the
    // connection.
    QString otherCaFile() const { return file(QStringLiteral("other-ca.crt")); }
    quint16 brokerPort() const { return port; }
    // Takes the output out of the buffer, so a second call returns only what came since the first.
    QString log() { return QString::fromLocal8Bit(process.readAll()); }
    // Text of the latest failure. Success does not clear it, so read it only after a call returned
    // false.
    QString error;

private:
    QStringList clientArguments(const QString &user) const
    {
        return {"-h",       QLatin1String(Host),
                "-p",       QString::number(port),
                "--cafile", caFile(),
                "-u",       user,
                "-P",       passwordOf(user)};
    }

    bool makeServerCertificate(const QString &name, const QString &altNames)
    {
        // The names go in through an extension file at signing time, because "openssl x509 -req"
        // does not by itself copy extensions from the request.
        write(file(name + ".ext"), "subjectAltName=" + altNames.toUtf8() + "\n");
        return run(QStringLiteral("openssl"),
                   {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-keyout", file(name + ".key"), "-out", file(name + ".csr"), "-subj",
                    "/CN=" + name}) &&
               run(QStringLiteral("openssl"),
                   {"x509", "-req", "-in", file(name + ".csr"), "-CA", file("ca.crt"), "-CAkey",
                    file("ca.key"), "-CAcreateserial", "-out", file(name + ".crt"), "-days", "2",
                    "-extfile", file(name + ".ext")});
    }

    bool pickPort()
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Binding with port 0 lets the system choose a free port, and getsockname() then tells
        // which one. The socket is closed again before the broker needs the port.
        const bool bound =
            probe >= 0 &&
            ::bind(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            ::getsockname(probe, reinterpret_cast<sockaddr *>(&address), &length) == 0;
        if (probe >= 0)
            ::close(probe);
        port = bound ? ntohs(address.sin_port) : 0;
        return bound || fail(QStringLiteral("no free port"));
    }

    bool portOpen() const
    {
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        // Tests the TCP connection alone, without TLS or login, so it shows that the broker
        // listens and not that a client would be let in.
        const bool open = probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr *>(&address),
                                                  sizeof address) == 0;
        if (probe >= 0)
            ::close(probe);
        return open;
    }

    bool run(const QString &program, const QStringList &arguments)
    {
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(program, arguments);
        // A program that cannot be started also ends up here, because waitForFinished() then
        // returns false. The exit code counts only after a normal exit, so that is checked before
        // it.
        if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit ||
            tool.exitCode() != 0)
            return fail(program + QStringLiteral(" failed: ") +
                        QString::fromLocal8Bit(tool.readAll()));
        return true;
    }

    bool write(const QString &path, const QByteArray &content)
    {
        QFile out(path);
        // A short write counts as a failure too, so a cut-off file is not taken for a good one.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(content) != content.size())
            return fail(QStringLiteral("cannot write ") + path);
        return true;
    }

    // Returns false so that a caller can record the reason and leave in one statement.
    bool fail(const QString &text)
    {
        error = text;
        return false;
    }

    QString folder;
    // Zero until pickPort() succeeds, and zero again if a later pick fails.
    quint16 port = 0;
    QProcess process;
};
