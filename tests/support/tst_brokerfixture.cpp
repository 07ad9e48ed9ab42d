/*
 * Starts a real broker and checks from the client side whom it lets in, who may read and write
 * which topic, and what outlives a restart. A fixture for the branches kyiv and lviv is started
 * before each test function and each data row and destroyed after it. The tests publish as one
 * user and then read the retained message back, often as another, so an empty result stands for a
 * message that was dropped or may not be read. Refusals are provoked by taking the fixture's
 * working client arguments and spoiling one part of them.
 */
#include "tests/support/BrokerFixture.h"

#include <QFile>
#include <QtTest>

#include <memory>

class TestBrokerFixture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void retainedMessageOverTls();
    void refusedLogins_data();
    void refusedLogins();
    void accessRules_data();
    void accessRules();
    void hostNameIsChecked();
    void restartKeepsPortAndRetainedMessages();
    void credentialsFileOnlyForItsOwner();

private:
    std::unique_ptr<BrokerFixture> broker;
};

void TestBrokerFixture::init()
{
    // Stands before the fixture is made: when the macro leaves the function, broker is still null,
    // and resetting a null pointer in cleanup does nothing.
    SKIP_WITHOUT_BROKER();
    broker = std::make_unique<BrokerFixture>(
        QStringList{QStringLiteral("kyiv"), QStringLiteral("lviv")});
    QString error;
    QVERIFY2(broker->start(error), qPrintable(error));
}

void TestBrokerFixture::cleanup()
{
    // Destroys the broker here and not in the next init, so that none is left after the last test
    // either.
    broker.reset();
}

void TestBrokerFixture::retainedMessageOverTls()
{
    // Compared byte for byte below, so spacing and the decimal comma have to come back from the
    // broker unchanged.
    const QByteArray payload = R"({"version": 3, "rates": [{"currency": "USD", "buy": "41,25"}]})";
    QString error;
    QVERIFY2(broker->publish(BrokerFixture::HeadUser, QStringLiteral("rateboard/kyiv/rates"),
                             payload, &error),
             qPrintable(error + broker->log()));
    // Read as the branch and not as the writer, which also shows that the branch may read its own
    // rates.
    QCOMPARE(
        broker->retained(BrokerFixture::branchUser("kyiv"), QStringLiteral("rateboard/kyiv/rates")),
        payload);
    QVERIFY(broker->url().startsWith(QStringLiteral("mqtts://localhost:")));
    QVERIFY(broker->url().endsWith(QString::number(broker->port())));
}

void TestBrokerFixture::refusedLogins_data()
{
    // The words are matched in refusedLogins, where the last row is the plain else: a new row
    // without a branch of its own there would be run as plain MQTT.
    QTest::addColumn<QString>("how");

    QTest::newRow("wrong password") << "wrong password";
    QTest::newRow("unknown user") << "unknown user";
    QTest::newRow("no login") << "no login";
    QTest::newRow("CA not trusted") << "system CAs";
    QTest::newRow("plain MQTT on the TLS port") << "plain";
}

void TestBrokerFixture::refusedLogins()
{
    QFETCH(QString, how);

    const QString head = QString::fromLatin1(BrokerFixture::HeadUser);
    // Arguments that work as they are. Each case changes one thing in them, found by its option;
    // the value is the element right after the option, so each option named below has to be in the
    // list.
    QStringList login = broker->clientArguments(head);
    if (how == QLatin1String("wrong password")) {
        login[login.indexOf(QStringLiteral("-P")) + 1] = QStringLiteral("not-the-password");
    } else if (how == QLatin1String("unknown user")) {
        login[login.indexOf(QStringLiteral("-u")) + 1] = QStringLiteral("branch-odesa");
    } else if (how == QLatin1String("no login")) {
        // Keeps what stands before -u and drops the rest, so this row relies on the login being
        // the last part of the arguments.
        login = login.mid(0, login.indexOf(QStringLiteral("-u")));
    } else if (how == QLatin1String("system CAs")) {
        // Option and value are replaced in place: the client still speaks TLS but looks for the
        // issuer among the certificates of the system.
        const qsizetype at = login.indexOf(QStringLiteral("--cafile"));
        login[at] = QStringLiteral("--capath");
        login[at + 1] = QStringLiteral("/etc/ssl/certs");
    } else {
        // Removes the option together with its value; a --cafile left without a value would fail
        // for a wrong reason.
        const qsizetype at = login.indexOf(QStringLiteral("--cafile"));
        login.remove(at, 2);
    }

    QString error;
    // The head office may write this topic, as the access rules below show, so the refusal comes
    // from the spoiled login and not from the topic.
    QVERIFY(!BrokerFixture::publishWith(login, QStringLiteral("rateboard/lviv/rates"), "forged",
                                        &error));
    // Nothing of the refused client was kept.
    QCOMPARE(broker->retained(head, QStringLiteral("rateboard/lviv/rates")), QByteArray());
}

void TestBrokerFixture::accessRules_data()
{
    // The writer publishes to the topic, the reader then asks for it, and delivered tells whether
    // the payload arrives. Refused writes to rateboard topics are read back by the head office,
    // which may read rates and statuses, so that an empty result points to the write and not to
    // the reading.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("delivered");

    const QString head = QString::fromLatin1(BrokerFixture::HeadUser);
    const QString kyiv = BrokerFixture::branchUser("kyiv");
    const QString lviv = BrokerFixture::branchUser("lviv");
    QTest::newRow("head office writes a branch's rates")
        << head << "rateboard/kyiv/rates" << kyiv << true;
    QTest::newRow("head office reads back what it published")
        << head << "rateboard/lviv/rates" << head << true;
    QTest::newRow("branch cannot read another branch's rates")
        << head << "rateboard/lviv/rates" << kyiv << false;
    QTest::newRow("branch cannot write its rates")
        << kyiv << "rateboard/kyiv/rates" << head << false;
    QTest::newRow("branch writes its status") << kyiv << "rateboard/kyiv/status" << head << true;
    QTest::newRow("branch cannot write another branch's status")
        << kyiv << "rateboard/lviv/status" << head << false;
    QTest::newRow("branch cannot read another branch's status")
        << lviv << "rateboard/lviv/status" << kyiv << false;
    QTest::newRow("head office cannot write a status")
        << head << "rateboard/kyiv/status" << head << false;
    QTest::newRow("nobody writes outside the rateboard topics")
        << head << "elsewhere/kyiv/rates" << head << false;
}

void TestBrokerFixture::accessRules()
{
    QFETCH(QString, writer);
    QFETCH(QString, topic);
    QFETCH(QString, reader);
    QFETCH(bool, delivered);

    // Must not be empty, because an empty array is what retained gives for a refused row. Naming
    // writer and topic shows in a failed comparison where the message came from.
    const QByteArray payload = QStringLiteral("from %1 to %2").arg(writer, topic).toUtf8();
    // A publication the ACL refuses is still acknowledged to the client; the
    // broker only drops it.
    QString error;
    QVERIFY2(broker->publish(writer, topic, payload, &error), qPrintable(error));
    QCOMPARE(broker->retained(reader, topic), delivered ? payload : QByteArray());
}

void TestBrokerFixture::hostNameIsChecked()
{
    // A second broker beside the one from init, because this test needs a certificate whose names
    // are chosen here.
    BrokerFixture named({QStringLiteral("kyiv")}, {QStringLiteral("localhost")});
    QString error;
    QVERIFY2(named.start(error), qPrintable(error));
    const QStringList login = named.clientArguments(BrokerFixture::branchUser("kyiv"));
    // The name that matches has to work first; otherwise the refusal below could come from the
    // login or the topic.
    QVERIFY2(
        BrokerFixture::publishWith(login, QStringLiteral("rateboard/kyiv/status"), "ok", &error),
        qPrintable(error));

    // The same server by an address its certificate does not name.
    QStringList byAddress = login;
    byAddress[byAddress.indexOf(QStringLiteral("-h")) + 1] = named.address();
    QVERIFY(!BrokerFixture::publishWith(byAddress, QStringLiteral("rateboard/kyiv/status"), "ok",
                                        &error));
}

void TestBrokerFixture::restartKeepsPortAndRetainedMessages()
{
    const QString topic = QStringLiteral("rateboard/kyiv/rates");
    QString error;
    QVERIFY2(broker->publish(BrokerFixture::HeadUser, topic, "version 7", &error),
             qPrintable(error));
    // Noted before the stop, to compare it with the port after the restart: a client that has
    // stored the address must find the broker again.
    const quint16 port = broker->port();

    broker->stop();
    QVERIFY(!broker->isRunning());
    // Must fail while the broker is down. The last comparison also shows that this text did not
    // replace version 7 later.
    QVERIFY(!broker->publish(BrokerFixture::HeadUser, topic, "while down", &error));

    QVERIFY2(broker->restart(error), qPrintable(error));
    QCOMPARE(broker->port(), port);
    QCOMPARE(broker->retained(BrokerFixture::branchUser("kyiv"), topic), QByteArray("version 7"));
}

void TestBrokerFixture::credentialsFileOnlyForItsOwner()
{
    const QString user = BrokerFixture::branchUser("lviv");
    const QString file = QDir(broker->folder()).filePath(QStringLiteral("credentials"));
    QVERIFY(broker->writeCredentials(file, user));
    // On Unix Qt reports the rights of the current user in the User bits beside those of the
    // owner, so these are masked out. Mode 0600 leaves exactly ReadOwner and WriteOwner; a bit for
    // the group or for others makes the comparison fail.
    QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);

    QFile credentials(file);
    QVERIFY(credentials.open(QIODevice::ReadOnly));
    const QString line = QString::fromUtf8(credentials.readAll()).trimmed();
    // The file holds user:password. Splitting at the first colon keeps a password whole that has a
    // colon in it.
    const qsizetype colon = line.indexOf(u':');
    QCOMPARE(line.left(colon), user);
    // The password in the file is the one the broker takes.
    QStringList login = broker->clientArguments(user);
    // Puts the password from the file in place of the fixture's own, so the login succeeds only if
    // the file holds the right one.
    login[login.indexOf(QStringLiteral("-P")) + 1] = line.mid(colon + 1);
    QString error;
    QVERIFY2(
        BrokerFixture::publishWith(login, QStringLiteral("rateboard/lviv/status"), "up", &error),
        qPrintable(error));
    QCOMPARE(broker->retained(BrokerFixture::HeadUser, QStringLiteral("rateboard/lviv/status")),
             QByteArray("up"));
}

QTEST_GUILESS_MAIN(TestBrokerFixture)
#include "tst_brokerfixture.moc"
