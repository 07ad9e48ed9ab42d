/*
 * Checks how the settings group "Office" becomes the endpoint that an MQTT client connects to.
 * Each test works in a temporary folder made the current directory; load() writes main.ini there
 * and reads it back through OfficeSettings, and officeEndpoint() turns the result into host, port,
 * TLS, CA file and login or gives a problem.
 */
#include "office/MqttClient.h"
#include "office/OfficeEndpoint.h"
#include "office/OfficeSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// The colon inside is deliberate: the file's "north:s3cr:et" must be split at the first colon, or
// the password would lose a part.
const QString Password = QStringLiteral("s3cr:et");

// The mode is set with chmod after writing, so the umask of the user running the tests cannot
// change it. A failed check marks the test as failed but returns from this helper alone.
void writeFile(const QString &path, const QByteArray &content, mode_t mode)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

// The broker that the branch follows and that the head office publishes to
// is reached from the same group "Office", so both must get the same
// endpoint from it.
class TestOfficeEndpoint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fromTheGroup_data();
    void fromTheGroup();
    void unreadableCredentials();

private:
    OfficeSettings load(const QByteArray &group);

    std::unique_ptr<QTemporaryDir> folder;
};

// Has to run before any file is written: the tests use bare file names, and OfficeSettings::load()
// is given no path.
void TestOfficeEndpoint::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    QVERIFY(QDir::setCurrent(folder->path()));
}

// Adds the group's lines to a fixed branch name. Problems in the settings are just printed, so
// that the caller's own checks decide.
OfficeSettings TestOfficeEndpoint::load(const QByteArray &group)
{
    writeFile(QStringLiteral("main.ini"), "[Office]\nbranch=north\n" + group, 0600);
    OfficeSettings settings = OfficeSettings::load();
    const QStringList problems = settings.problems();
    if (!problems.isEmpty())
        qWarning("%s", qPrintable(problems.join(u' ')));
    return settings;
}

void TestOfficeEndpoint::fromTheGroup_data()
{
    QTest::addColumn<QByteArray>("group");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<QString>("ca");
    QTest::addColumn<QString>("user");

    // No port is given in the address, so the one expected is 8883, the registered port for MQTT
    // over TLS.
    QTest::newRow("TLS on its usual port, CA and credentials")
        << QByteArray("broker=mqtts://broker.example\nca=ca.pem\ncredentials=office.cred\n")
        << "broker.example" << 8883 << true << "ca.pem"
        << "north";
    QTest::newRow("TLS on another port, the system's CAs, no login")
        << QByteArray("broker=mqtts://10.0.0.7:9883\n") << "10.0.0.7" << 9883 << true << ""
        << "";
    QTest::newRow("plain where it is allowed")
        << QByteArray("broker=mqtt://localhost:1884\ninsecure=true\ncredentials=office.cred\n")
        << "localhost" << 1884 << false << ""
        << "north";
}

void TestOfficeEndpoint::fromTheGroup()
{
    QFETCH(QByteArray, group);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, tls);
    QFETCH(QString, ca);
    QFETCH(QString, user);

    // Written for the row without a login too: there, user and password must stay empty although
    // the file is in the folder.
    writeFile(QStringLiteral("office.cred"), "north:" + Password.toUtf8(), 0600);
    const OfficeSettings settings = load(group);
    MqttEndpoint endpoint;
    QString problem;
    QVERIFY2(officeEndpoint(settings, endpoint, problem), qPrintable(problem));
    QCOMPARE(endpoint.host, host);
    QCOMPARE(endpoint.port, quint16(port));
    QCOMPARE(endpoint.tls, tls);
    // Paths in the group count from the working folder.
    QCOMPARE(endpoint.caFile, ca.isEmpty() ? QString() : QDir(folder->path()).filePath(ca));
    QCOMPARE(endpoint.credentials.user, user);
    QCOMPARE(endpoint.credentials.password, user.isEmpty() ? QString() : Password);
}

void TestOfficeEndpoint::unreadableCredentials()
{
    // Readable by others: the password must not be used, nor named.
    writeFile(QStringLiteral("office.cred"), "north:" + Password.toUtf8(), 0644);
    const OfficeSettings settings =
        load("broker=mqtts://broker.example\ncredentials=office.cred\n");
    MqttEndpoint endpoint;
    QString problem;
    // A refusal rather than an endpoint without a login, so the caller does not go on to connect
    // anonymously.
    QVERIFY(!officeEndpoint(settings, endpoint, problem));
    QVERIFY(!problem.isEmpty());
    QVERIFY2(!problem.contains(Password), qPrintable(problem));
    QVERIFY(endpoint.credentials.password.isEmpty());
}

QTEST_GUILESS_MAIN(TestOfficeEndpoint)
#include "tst_officeendpoint.moc"
