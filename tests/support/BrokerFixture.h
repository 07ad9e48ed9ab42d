#pragma once

#include "tests/support/PortReservation.h"

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real Mosquitto broker for one test: its own certificate authority and
// server certificate, a password file and an ACL, all made in a temporary
// folder, and a TLS listener on a port of 127.0.0.1 that it holds for its
// whole life (PortReservation), so that no other suite's server stands on it,
// not even while this one is stopped. Users: "head" may
// write every branch's rates and read every status; each branch user
// ("branch-<name>") may read only its rates and write only its status. The
// broker keeps retained messages on disk, so a restart on the same port
// brings them back. start() hands the broker over only once its own process
// listens on the port.
class BrokerFixture
{
public:
    static constexpr const char *HeadUser = "head";

    // The branches whose users the broker knows; the certificate names the
    // server by every entry of `certificateNames` (host names, or IP
    // addresses written as such).
    explicit BrokerFixture(const QStringList &branches,
                           const QStringList &certificateNames = {QStringLiteral("localhost"),
                                                                  QStringLiteral("127.0.0.1")});
    BrokerFixture(const BrokerFixture &) = delete;
    BrokerFixture &operator=(const BrokerFixture &) = delete;
    ~BrokerFixture();

    // Why no broker can be run here (a program missing), or empty.
    static QString unavailableReason();
    // Where a program of the Mosquitto or OpenSSL packages lives, or empty.
    static QString findProgram(const QString &name);

    // Makes the certificates, the password file, the ACL and the
    // configuration without starting the broker; start() does it on first
    // use. An authority made so signed no other fixture's certificate.
    bool prepare(QString &error);
    // Makes the files on first use and starts the broker; false with the
    // reason in `error` otherwise.
    bool start(QString &error);
    // Ends the broker and waits until it has written its retained messages.
    void stop();
    // A new broker process on the same port with the same files.
    bool restart(QString &error);
    bool isRunning() const;
    // The broker process, for figures of its CPU time and memory.
    qint64 processId() const;

    quint16 port() const { return listenPort; }
    QString host() const { return QStringLiteral("localhost"); }
    // The address the broker listens on.
    QString address() const { return QStringLiteral("127.0.0.1"); }
    QString url() const;
    QString caFile() const;
    QString folder() const { return dir.path(); }

    static QString branchUser(const QString &branch);
    QString password(const QString &user) const { return passwords.value(user); }
    // Writes "user:password" into `path`, readable by its owner only.
    bool writeCredentials(const QString &path, const QString &user) const;

    // What the broker logged so far, to explain a failed test.
    QString log() const;

    // The arguments every mosquitto_pub or mosquitto_sub run needs to reach
    // this broker as `user`.
    QStringList clientArguments(const QString &user) const;

    // Publishes `payload` to `topic` as `user` through mosquitto_pub,
    // retained and with QoS 1; true once the broker acknowledged it, which
    // it does for a publication its ACL drops, too. Why it failed goes to
    // `error`, or as a warning to the test's output when `error` is null.
    bool publish(const QString &user, const QString &topic, const QByteArray &payload,
                 QString *error = nullptr) const;
    // The same with any login: clientArguments() changed to show how the
    // broker refuses it.
    static bool publishWith(const QStringList &login, const QString &topic,
                            const QByteArray &payload, QString *error = nullptr);
    // The retained message on `topic` as `user` reads it through
    // mosquitto_sub; empty when there is none or the ACL keeps it from
    // `user`. A retained message of the fixture's own, subscribed to after
    // `topic`, says when all is in: no fixed wait, long or short, decides.
    QByteArray retained(const QString &user, const QString &topic) const;

private:
    bool makeCertificates(QString &error);
    bool writeAccessFiles(QString &error);
    bool writeConfiguration(QString &error);
    bool launch(QString &error);
    bool runTool(const QString &program, const QStringList &arguments, QString &error) const;
    QString path(const QString &name) const;

    QTemporaryDir dir;
    QStringList branches;
    QStringList certificateNames;
    QMap<QString, QString> passwords;
    PortReservation reservation;
    QProcess broker;
    quint16 listenPort = 0;
    bool prepared = false;
    bool markerPublished = false;
};

// Ends the calling test function as skipped when the broker's programs are
// missing, saying which one.
#define SKIP_WITHOUT_BROKER()                                                                      \
    do {                                                                                           \
        const QString brokerMissing = BrokerFixture::unavailableReason();                          \
        if (!brokerMissing.isEmpty())                                                              \
            QSKIP(qPrintable(brokerMissing));                                                      \
    } while (false)
