/*
 * Runs a private Mosquitto broker with TLS, passwords and access rules for tests, and talks to it
 * through the command line clients. start() prepares once (port, certificates, passwords, access
 * rules, configuration), launches the process, waits until it holds its port, and publishes a
 * marker message the first time. The files and the port are kept, so restart() brings back the
 * same broker with its retained messages. The port and the files are there only once prepare() has
 * made them, so addresses and client calls make sense after a successful start().
 */
#include "tests/support/BrokerFixture.h"

#include "tests/support/ListeningSockets.h"
#include "tests/support/Waiting.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A retained message every user may read, on a topic of the fixture's own:
// subscribed to after the topic a test asks about, it comes after that
// topic's retained message, so that its arrival says that nothing more is to
// come, however long a loaded machine took to send it.
const char *const MarkerUser = "fixture";
const QString MarkerTopic = QStringLiteral("rateboard-fixture/end");

constexpr int ToolTimeoutMs = LoadedMachineWaitMs;
constexpr int StartTimeoutMs = LoadedMachineWaitMs;
constexpr int StopTimeoutMs = LoadedMachineWaitMs;

bool isIpAddress(const QString &name)
{
    in_addr v4{};
    in6_addr v6{};
    const QByteArray text = name.toLatin1();
    return ::inet_pton(AF_INET, text.constData(), &v4) == 1 ||
           ::inet_pton(AF_INET6, text.constData(), &v6) == 1;
}

// Leaves out characters that look alike, such as l, I, 1, O and 0. With letters and digits alone
// no password can hold a colon or a line break, which would split its line in the password file.
QString randomPassword()
{
    static const char alphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString text;
    for (int i = 0; i < 20; ++i)
        text +=
            QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof(alphabet) - 1))]);
    return text;
}

bool writeFile(const QString &path, const QByteArray &bytes, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Runs a program of the Mosquitto or OpenSSL packages in `folder` with
// `input` on its standard input; its exit code, or -1 when it did not start,
// crashed or did not end in time, and unless 0 what it said in `error`.
int runProgram(const QString &folder, const QString &program, const QStringList &arguments,
               const QByteArray &input, QByteArray &output, QString &error)
{
    QProcess tool;
    tool.setWorkingDirectory(folder);
    tool.start(BrokerFixture::findProgram(program), arguments);
    // Closing the channel tells the program that its input has ended; one that reads to the end,
    // as mosquitto_pub does with -s, would otherwise wait until the timeout.
    if (tool.waitForStarted(ToolTimeoutMs)) {
        tool.write(input);
        tool.closeWriteChannel();
    }
    // Also false at once when the program did not start. The second wait collects the killed
    // process before its output is read.
    if (!tool.waitForFinished(ToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished();
    }
    output = tool.readAllStandardOutput();
    // UnknownError is what QProcess reports while nothing has gone wrong. A failed start, a crash
    // or a timeout leaves another value, and the exit code then means nothing.
    const int exitCode = tool.error() == QProcess::UnknownError ? tool.exitCode() : -1;
    if (exitCode != 0)
        error = QStringLiteral("%1 %2 failed: %3")
                    .arg(program, arguments.value(0),
                         QString::fromLocal8Bit(output + tool.readAllStandardError()).trimmed() +
                             tool.errorString());
    return exitCode;
}

} // namespace

// Only draws the passwords: one for the head office, one for the marker and one per branch. No
// program is started here. A branch given twice has one user and one password.
BrokerFixture::BrokerFixture(const QStringList &branches, const QStringList &certificateNames)
    : branches(branches), certificateNames(certificateNames)
{
    passwords.insert(QString::fromLatin1(HeadUser), randomPassword());
    passwords.insert(QString::fromLatin1(MarkerUser), randomPassword());
    for (const QString &branch : branches)
        passwords.insert(branchUser(branch), randomPassword());
}

BrokerFixture::~BrokerFixture()
{
    // The broker has to end before the members go, as the folder it writes to is one of them.
    stop();
}

QString BrokerFixture::findProgram(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    // The broker is installed as a system daemon, outside a user's PATH.
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
               QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")});
}

// Empty when all five programs are found; otherwise it names the first one missing. start() asks
// as well, so a test that did not gets the same text as its error.
QString BrokerFixture::unavailableReason()
{
    for (const char *program :
         {"mosquitto", "mosquitto_passwd", "mosquitto_pub", "mosquitto_sub", "openssl"}) {
        if (findProgram(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("%1 is not installed: the broker tests need the Debian packages "
                                  "mosquitto, mosquitto-clients and openssl")
                .arg(QString::fromLatin1(program));
    }
    return QString();
}

QString BrokerFixture::branchUser(const QString &branch)
{
    return QStringLiteral("branch-") + branch;
}

QString BrokerFixture::path(const QString &name) const
{
    return dir.filePath(name);
}

QString BrokerFixture::caFile() const
{
    return path(QStringLiteral("ca.crt"));
}

QString BrokerFixture::url() const
{
    return QStringLiteral("mqtts://%1:%2").arg(host()).arg(listenPort);
}

bool BrokerFixture::runTool(const QString &program, const QStringList &arguments,
                            QString &error) const
{
    QByteArray output;
    return runProgram(dir.path(), program, arguments, QByteArray(), output, error) == 0;
}

// Three runs of openssl that build on each other: a self-signed authority, a server key with a
// signing request, and the server certificate signed by the authority. Clients need to trust
// ca.crt alone. Two days of validity outlast a test run.
bool BrokerFixture::makeCertificates(QString &error)
{
    const QString openssl = QStringLiteral("openssl");
    // -nodes leaves the key without a passphrase, so that neither openssl nor the broker stops to
    // ask for one.
    const QStringList ecKey = {
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    if (!runTool(openssl,
                 QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ecKey +
                     QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"),
                                 QStringLiteral("-out"), QStringLiteral("ca.crt"),
                                 QStringLiteral("-days"), QStringLiteral("2"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=rateboard test CA"),
                                 QStringLiteral("-addext"),
                                 QStringLiteral("basicConstraints=critical,CA:TRUE"),
                                 QStringLiteral("-addext"),
                                 QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                 error))
        return false;

    const QString commonName = certificateNames.value(0, QStringLiteral("localhost"));
    if (!runTool(openssl,
                 QStringList{QStringLiteral("req")} + ecKey +
                     QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"),
                                 QStringLiteral("-out"), QStringLiteral("server.csr"),
                                 QStringLiteral("-subj"), QStringLiteral("/CN=") + commonName},
                 error))
        return false;

    QStringList alternativeNames;
    for (const QString &name : std::as_const(certificateNames))
        alternativeNames << (isIpAddress(name) ? QStringLiteral("IP:") : QStringLiteral("DNS:")) +
                                name;
    const QByteArray extensions = "basicConstraints=CA:FALSE\n"
                                  "keyUsage=critical,digitalSignature,keyAgreement\n"
                                  "extendedKeyUsage=serverAuth\n"
                                  "subjectAltName=" +
                                  alternativeNames.join(u',').toUtf8() + "\n";
    if (!writeFile(path(QStringLiteral("server.ext")), extensions, error))
        return false;
    return runTool(openssl,
                   {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                    QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.crt"),
                    QStringLiteral("-CAkey"), QStringLiteral("ca.key"),
                    QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                    QStringLiteral("server.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-extfile"), QStringLiteral("server.ext")},
                   error);
}

bool BrokerFixture::writeAccessFiles(QString &error)
{
    // Written in the clear and hashed in place by one run of the tool: one
    // run per user would take seconds for a chain of a thousand branches.
    const QString passwordFile = path(QStringLiteral("passwd"));
    QByteArray plain;
    for (auto it = passwords.cbegin(); it != passwords.cend(); ++it)
        plain += it.key().toUtf8() + ':' + it.value().toUtf8() + '\n';
    // -U replaces the clear passwords in the file by hashes, so it must run before the broker
    // reads the file, and just once on a file written anew.
    if (!writeFile(passwordFile, plain, error) ||
        !runTool(QStringLiteral("mosquitto_passwd"), {QStringLiteral("-U"), passwordFile}, error))
        return false;

    // The same rules as the README's configuration: the head office writes
    // rates and reads every status, a branch only its own pair of topics.
    QByteArray acl = "pattern read " + MarkerTopic.toUtf8() + "\n\nuser " + MarkerUser +
                     "\ntopic write " + MarkerTopic.toUtf8() +
                     "\n\n"
                     "user head\n"
                     "topic readwrite rateboard/+/rates\n"
                     "topic read rateboard/+/status\n"
                     "topic read rateboard/+/online\n";
    // For a branch b1 this lets branch-b1 read rateboard/b1/rates and write rateboard/b1/status
    // and rateboard/b1/online. The rules belong to the user line above them, so the order of the
    // text counts.
    for (const QString &branch : std::as_const(branches))
        acl += "\nuser " + branchUser(branch).toUtf8() + "\ntopic read rateboard/" +
               branch.toUtf8() + "/rates\ntopic write rateboard/" + branch.toUtf8() +
               "/status\ntopic write rateboard/" + branch.toUtf8() + "/online\n";
    return writeFile(path(QStringLiteral("acl")), acl, error);
}

bool BrokerFixture::writeConfiguration(QString &error)
{
    // Run as root the broker would switch to the user "mosquitto", who may
    // not read this folder; it stays the user that runs the test instead.
    const passwd *self = ::getpwuid(::geteuid());
    const QByteArray user = self ? QByteArray(self->pw_name) : QByteArray("root");
    const QByteArray folder = dir.path().toUtf8();
    // Persistence keeps the retained messages over a restart, which the marker relies on as it is
    // published once. Clients log in by password and show no certificate. listenPort is written as
    // a number here, so it must be settled before.
    const QByteArray conf = "user " + user + "\n" +
                            "persistence true\n"
                            "persistence_location " +
                            folder + "/\n" + "log_dest file " + folder +
                            "/mosquitto.log\n"
                            "log_type error\nlog_type warning\nlog_type notice\n"
                            "log_type information\n"
                            "allow_anonymous false\n"
                            "password_file " +
                            folder + "/passwd\n" + "acl_file " + folder + "/acl\n" + "listener " +
                            QByteArray::number(listenPort) + " " + address().toUtf8() + "\n" +
                            "cafile " + folder + "/ca.crt\n" + "certfile " + folder +
                            "/server.crt\n" + "keyfile " + folder + "/server.key\n" +
                            "require_certificate false\n";
    return writeFile(path(QStringLiteral("mosquitto.conf")), conf, error);
}

// prepared is set last, so a failed try begins anew at the next start(), while a finished one is
// never repeated: a new port or authority would cut off clients set up for the first.
bool BrokerFixture::prepare(QString &error)
{
    if (prepared)
        return true;
    if (!dir.isValid()) {
        error = QStringLiteral("no temporary folder: %1").arg(dir.errorString());
        return false;
    }
    // The port comes before the files because the configuration names it.
    if (!reservation.reserve(error))
        return false;
    listenPort = reservation.port();
    if (!makeCertificates(error) || !writeAccessFiles(error) || !writeConfiguration(error))
        return false;
    prepared = true;
    return true;
}

bool BrokerFixture::launch(QString &error)
{
    broker.setWorkingDirectory(dir.path());
    // Nothing reads the pipes of a long-running broker, so its own output
    // goes to a file where a full pipe cannot stall it.
    broker.setProcessChannelMode(QProcess::MergedChannels);
    broker.setStandardOutputFile(path(QStringLiteral("mosquitto.out")), QIODevice::Append);
    broker.start(findProgram(QStringLiteral("mosquitto")),
                 {QStringLiteral("-c"), path(QStringLiteral("mosquitto.conf"))});
    if (!broker.waitForStarted(StartTimeoutMs)) {
        error = QStringLiteral("mosquitto did not start: %1").arg(broker.errorString());
        return false;
    }
    // Something answering on the port is not yet this broker: only the
    // broker process holding the listening socket itself is.
    const bool listening = waitUntil(
        [this] {
            // A broker that has ended also ends the wait, so a bad configuration shows at once
            // instead of after the whole timeout. The state is therefore asked again below.
            return broker.state() != QProcess::Running ||
                   listensOnLoopback(broker.processId(), listenPort);
        },
        StartTimeoutMs);
    if (!listening || broker.state() != QProcess::Running) {
        error =
            QStringLiteral("mosquitto does not listen on port %1:\n%2").arg(listenPort).arg(log());
        stop();
        return false;
    }
    return true;
}

bool BrokerFixture::start(QString &error)
{
    if (isRunning())
        return true;
    const QString missing = unavailableReason();
    if (!missing.isEmpty()) {
        error = missing;
        return false;
    }
    if (!prepare(error) || !launch(error))
        return false;
    // Kept on disk with the other retained messages, so once is enough. The
    // certificate may name the server by anything a test chose, so only its
    // authority is checked here.
    if (!markerPublished) {
        markerPublished = publishWith(clientArguments(QString::fromLatin1(MarkerUser)) +
                                          QStringList{QStringLiteral("--insecure")},
                                      MarkerTopic, "end", &error);
        // Without the marker retained() would wait in vain, so a broker that lacks it is stopped
        // and start() fails as a whole.
        if (!markerPublished) {
            stop();
            return false;
        }
    }
    return true;
}

void BrokerFixture::stop()
{
    if (broker.state() == QProcess::NotRunning)
        return;
    // Asks first, as a broker told to end writes its retained messages to the disk; a killed one
    // may lose the latest.
    broker.terminate();
    if (!broker.waitForFinished(StopTimeoutMs)) {
        broker.kill();
        broker.waitForFinished(StopTimeoutMs);
    }
}

bool BrokerFixture::restart(QString &error)
{
    stop();
    return start(error);
}

bool BrokerFixture::isRunning() const
{
    return broker.state() != QProcess::NotRunning;
}

qint64 BrokerFixture::processId() const
{
    return broker.processId();
}

bool BrokerFixture::writeCredentials(const QString &filePath, const QString &user) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Narrowed to the owner before the password goes in, so that no other user can read it in
    // between.
    if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray line = user.toUtf8() + ':' + password(user).toUtf8() + '\n';
    return file.write(line) == line.size();
}

// mosquitto.out holds what the broker prints itself, such as complaints from before its log is
// open. A file that is not there yet is passed over.
QString BrokerFixture::log() const
{
    QString text;
    for (const char *name : {"mosquitto.out", "mosquitto.log"}) {
        QFile file(path(QString::fromLatin1(name)));
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromLocal8Bit(file.readAll());
    }
    return text;
}

// Shared by publishing and subscribing. The tools check the host against the server certificate,
// so unless --insecure is added the names given to the constructor must include host().
QStringList BrokerFixture::clientArguments(const QString &user) const
{
    return {QStringLiteral("-h"),       host(),
            QStringLiteral("-p"),       QString::number(listenPort),
            QStringLiteral("--cafile"), caFile(),
            QStringLiteral("-u"),       user,
            QStringLiteral("-P"),       password(user)};
}

bool BrokerFixture::publish(const QString &user, const QString &topic, const QByteArray &payload,
                            QString *error) const
{
    return publishWith(clientArguments(user), topic, payload, error);
}

bool BrokerFixture::publishWith(const QStringList &login, const QString &topic,
                                const QByteArray &payload, QString *error)
{
    // Through standard input, so that any payload, even one too long for a
    // command line, goes out byte for byte.
    QByteArray output;
    QString why;
    // -q 1 makes the tool wait for the broker's acknowledgement, -r has the message retained, and
    // -s sends the whole input as one message. The empty folder leaves the tool in the test's own
    // one.
    if (runProgram(QString(), QStringLiteral("mosquitto_pub"),
                   login + QStringList{QStringLiteral("-q"), QStringLiteral("1"),
                                       QStringLiteral("-r"), QStringLiteral("-t"), topic,
                                       QStringLiteral("-s")},
                   payload, output, why) == 0)
        return true;
    if (error)
        *error = why;
    else
        qWarning("%s", qPrintable(why));
    return false;
}

// Gives the payload retained on a topic, or nothing when there is none or the user may not read
// it: the marker then arrives alone. That is how an empty answer comes quickly instead of after a
// timeout.
QByteArray BrokerFixture::retained(const QString &user, const QString &topic) const
{
    // One line per message, the payload in hex so that no payload can pass
    // for the end of its line.
    QProcess sub;
    sub.start(findProgram(QStringLiteral("mosquitto_sub")),
              clientArguments(user) +
                  QStringList{QStringLiteral("-q"), QStringLiteral("1"),
                              QStringLiteral("--retained-only"), QStringLiteral("-F"),
                              QStringLiteral("%t %x"), QStringLiteral("-W"),
                              QString::number(ToolTimeoutMs / 1000), QStringLiteral("-t"), topic,
                              QStringLiteral("-t"), MarkerTopic});
    QByteArray payload;
    bool ended = false;
    // One deadline for the whole reading, so that a trickle of lines cannot renew the wait each
    // time.
    const QDeadlineTimer deadline(ToolTimeoutMs);
    while (!ended && sub.waitForReadyRead(int(deadline.remainingTime()))) {
        while (!ended && sub.canReadLine()) {
            const QByteArray line = sub.readLine().trimmed();
            // A line reads like rateboard/b1/rates 6869: the topic up to the first space, then the
            // hex of hi.
            const qsizetype space = line.indexOf(' ');
            const QByteArray messageTopic = line.left(space);
            ended = messageTopic == MarkerTopic.toUtf8();
            if (!ended && payload.isEmpty())
                payload = QByteArray::fromHex(line.mid(space + 1));
        }
    }
    // The subscriber could otherwise go on until its -W time is up.
    sub.kill();
    sub.waitForFinished();
    if (!ended)
        qWarning("mosquitto_sub as %s on %s did not end: %s", qPrintable(user), qPrintable(topic),
                 qPrintable(QString::fromLocal8Bit(sub.readAllStandardError()).trimmed() +
                            sub.errorString()));
    // White space at either end of the payload is dropped, so compare with that in mind; after a
    // timeout this holds whatever came before it.
    return payload.trimmed();
}
