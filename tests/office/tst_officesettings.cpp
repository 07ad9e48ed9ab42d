#include "data/CurrencyNamesValues.h"
#include "data/SettingsStorage.h"
#include "office/OfficeSettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

namespace {

void writeMainIni(const QByteArray &text)
{
    QFile file(QStringLiteral("main.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
}

QByteArray officeGroup(const QByteArray &lines)
{
    return "[Office]\n" + lines;
}

} // namespace

class TestOfficeSettings : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void readsTheGroupWithPathsFromTheWorkingFolder();
    void missingGroupAsksForNoLink();
    void checks_data();
    void checks();
    void urlsAreShownWithoutUserInformation_data();
    void urlsAreShownWithoutUserInformation();
    void branchNames_data();
    void branchNames();
    void topicsOfABranch();
    void thePanelsSavesKeepTheGroup();
    void appliedVersionIsStoredBesideEverythingElse();
};

void TestOfficeSettings::cleanup()
{
    QFile::remove(QStringLiteral("main.ini"));
}

void TestOfficeSettings::readsTheGroupWithPathsFromTheWorkingFolder()
{
    writeMainIni(officeGroup("broker=mqtts://10.0.0.5:8884\n"
                             "branch=north-7\n"
                             "ca=certs/ca.pem\n"
                             "credentials=/etc/rateboard/office.cred\n"
                             "branches=lists/branches.txt\n"
                             "apply=confirm\n"
                             "appliedVersion=41\n"));
    const OfficeSettings settings = OfficeSettings::load();
    QCOMPARE(settings.broker, QStringLiteral("mqtts://10.0.0.5:8884"));
    QCOMPARE(settings.branch, QStringLiteral("north-7"));
    QCOMPARE(settings.ca, QDir::current().absoluteFilePath(QStringLiteral("certs/ca.pem")));
    QCOMPARE(settings.credentials, QStringLiteral("/etc/rateboard/office.cred"));
    QCOMPARE(settings.branches,
             QDir::current().absoluteFilePath(QStringLiteral("lists/branches.txt")));
    QCOMPARE(settings.apply, ApplyMode::Confirm);
    QCOMPARE(settings.insecure, false);
    QCOMPARE(settings.appliedVersion, 41);
    QVERIFY(settings.isConfigured());
}

void TestOfficeSettings::missingGroupAsksForNoLink()
{
    writeMainIni("[StaticSettings]\nport=ttyUSB0\n[Office]\nappliedVersion=oops\n");
    const OfficeSettings settings = OfficeSettings::load();
    QVERIFY(!settings.isConfigured());
    QCOMPARE(settings.apply, ApplyMode::Auto);
    QCOMPARE(settings.appliedVersion, -1);
}

void TestOfficeSettings::checks_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>("problemPart");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("tls");
    QTest::addColumn<int>("apply");

    const int autoMode = int(ApplyMode::Auto);
    const int confirm = int(ApplyMode::Confirm);
    QTest::newRow("tls with port") << QByteArray("broker=mqtts://10.0.0.5:9000\nbranch=b1\n")
                                   << QString() << "10.0.0.5" << 9000 << true << autoMode;
    QTest::newRow("tls default port") << QByteArray("broker=mqtts://broker.example\nbranch=b1\n")
                                      << QString() << "broker.example" << 8883 << true << autoMode;
    QTest::newRow("plain allowed when insecure")
        << QByteArray("broker=mqtt://127.0.0.1\nbranch=b1\ninsecure=true\napply=Confirm\n")
        << QString() << "127.0.0.1" << 1883 << false << confirm;
    QTest::newRow("plain refused without insecure")
        << QByteArray("broker=mqtt://127.0.0.1:1883\nbranch=b1\n") << "insecure=true" << QString()
        << 0 << true << autoMode;
    QTest::newRow("insecure no keeps TLS")
        << QByteArray("broker=mqtt://127.0.0.1:1883\nbranch=b1\ninsecure=no\n") << "insecure=true"
        << QString() << 0 << true << autoMode;
    QTest::newRow("insecure Off keeps TLS")
        << QByteArray("broker=mqtt://127.0.0.1:1883\nbranch=b1\ninsecure=Off\n")
        << "insecure=true" << QString() << 0 << true << autoMode;
    QTest::newRow("insecure YES allows plain")
        << QByteArray("broker=mqtt://127.0.0.1\nbranch=b1\ninsecure=YES\n") << QString()
        << "127.0.0.1" << 1883 << false << autoMode;
    QTest::newRow("insecure as another word is named")
        << QByteArray("broker=mqtts://10.0.0.5\nbranch=b1\ninsecure=nein\n")
        << "\"insecure\" is one of true/false, yes/no, on/off, 1/0, not \"nein\"" << "10.0.0.5"
        << 8883 << true << autoMode;
    QTest::newRow("no broker") << QByteArray("branch=b1\n") << "No broker" << QString() << 0 << true
                               << autoMode;
    QTest::newRow("wrong scheme") << QByteArray("broker=https://10.0.0.5\nbranch=b1\n")
                                  << "not a URL" << QString() << 0 << true << autoMode;
    QTest::newRow("no scheme") << QByteArray("broker=10.0.0.5:8883\nbranch=b1\n") << "not a URL"
                               << QString() << 0 << true << autoMode;
    QTest::newRow("password in the URL")
        << QByteArray("broker=mqtts://user:secret@10.0.0.5\nbranch=b1\n") << "credentials file"
        << QString() << 0 << true << autoMode;
    QTest::newRow("path in the URL") << QByteArray("broker=mqtts://10.0.0.5/rates\nbranch=b1\n")
                                     << "more than a host" << QString() << 0 << true << autoMode;
    QTest::newRow("port zero") << QByteArray("broker=mqtts://10.0.0.5:0\nbranch=b1\n") << "port 0"
                               << QString() << 0 << true << autoMode;
    QTest::newRow("port too large") << QByteArray("broker=mqtts://10.0.0.5:70000\nbranch=b1\n")
                                    << "not a URL" << QString() << 0 << true << autoMode;
    QTest::newRow("no branch") << QByteArray("broker=mqtts://10.0.0.5\n") << "No branch"
                               << "10.0.0.5" << 8883 << true << autoMode;
    QTest::newRow("wildcard branch") << QByteArray("broker=mqtts://10.0.0.5\nbranch=#\n") << "\"#\""
                                     << "10.0.0.5" << 8883 << true << autoMode;
    QTest::newRow("misspelt apply asks first")
        << QByteArray("broker=mqtts://10.0.0.5\nbranch=b1\napply=automatic\n") << "\"automatic\""
        << "10.0.0.5" << 8883 << true << confirm;
    QTest::newRow("missing CA file")
        << QByteArray("broker=mqtts://10.0.0.5\nbranch=b1\nca=nowhere/ca.pem\n") << "nowhere/ca.pem"
        << "10.0.0.5" << 8883 << true << autoMode;
}

void TestOfficeSettings::checks()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, problemPart);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, tls);
    QFETCH(int, apply);

    writeMainIni(officeGroup(lines));
    OfficeSettings settings = OfficeSettings::load();
    const QStringList problems = settings.problems();
    if (problemPart.isEmpty()) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'|')));
    } else {
        QCOMPARE(problems.size(), 1);
        QVERIFY2(problems.first().contains(problemPart), qPrintable(problems.first()));
    }
    QCOMPARE(settings.address.host, host);
    QCOMPARE(int(settings.address.port), port);
    QCOMPARE(settings.address.tls, tls);
    QCOMPARE(int(settings.apply), apply);
}

void TestOfficeSettings::urlsAreShownWithoutUserInformation_data()
{
    QTest::addColumn<QString>("broker");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no user") << "mqtts://10.0.0.5:8883" << "mqtts://10.0.0.5:8883";
    QTest::newRow("user and password")
        << "mqtts://u:s3cret@10.0.0.5:8883" << "mqtts://***@10.0.0.5:8883";
    QTest::newRow("wrong scheme") << "https://u:s3cret@host" << "https://***@host";
    QTest::newRow("no host") << "mqtts://u:s3cret@" << "mqtts://***@";
    QTest::newRow("port too large")
        << "mqtts://u:s3cret@10.0.0.5:99999" << "mqtts://***@10.0.0.5:99999";
    QTest::newRow("@ in the password") << "mqtts://u:s3@cret@host" << "mqtts://***@host";
    QTest::newRow("/ in the password") << "mqtts://u:s3/cret@host" << "mqtts://***@host";
    QTest::newRow("no scheme") << "u:s3cret@host:8883" << "***@host:8883";
    QTest::newRow("user only") << "mqtt://kasse@host" << "mqtt://***@host";
}

void TestOfficeSettings::urlsAreShownWithoutUserInformation()
{
    QFETCH(QString, broker);
    QFETCH(QString, shown);
    QCOMPARE(urlForDisplay(broker), shown);

    // Whatever is wrong with it, the operator's messages show it so.
    writeMainIni(officeGroup("broker=" + broker.toUtf8() + "\nbranch=b1\n"));
    OfficeSettings settings = OfficeSettings::load();
    const QString problems = settings.problems().join(u'|');
    QVERIFY2(!problems.contains(QStringLiteral("s3")), qPrintable(problems));
}

void TestOfficeSettings::branchNames_data()
{
    QTest::addColumn<QString>("branch");
    QTest::addColumn<bool>("usable");

    QTest::newRow("plain") << "north-7" << true;
    QTest::newRow("blank inside") << "Kyiv Centre" << true;
    QTest::newRow("cyrillic") << QString::fromUtf8("Київ_1") << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "north/7" << false;
    QTest::newRow("plus") << "+" << false;
    QTest::newRow("hash at the end") << "north#" << false;
    QTest::newRow("NUL") << QString::fromUtf16(u"no\0rth", 6) << false;
}

void TestOfficeSettings::branchNames()
{
    QFETCH(QString, branch);
    QFETCH(bool, usable);
    QCOMPARE(branchNameProblem(branch).isEmpty(), usable);
}

void TestOfficeSettings::topicsOfABranch()
{
    OfficeSettings settings;
    settings.branch = QStringLiteral("north-7");
    QCOMPARE(settings.ratesTopic(), QStringLiteral("rateboard/north-7/rates"));
    QCOMPARE(settings.statusTopic(), QStringLiteral("rateboard/north-7/status"));
}

void TestOfficeSettings::thePanelsSavesKeepTheGroup()
{
    const QByteArray group = "broker=mqtts://10.0.0.5:8884\nbranch=north-7\nca=ca.pem\n"
                             "credentials=office.cred\napply=confirm\nappliedVersion=9\n";
    writeMainIni("[StaticSettings]\nport=ttyUSB0\n" + officeGroup(group));
    const OfficeSettings before = OfficeSettings::load();

    SettingsStorage storage;
    storage.currencyModel->setData(storage.currencyModel->index(0, CurrencyNamesValues::ColBuy),
                                   QStringLiteral("41,25"));
    QVERIFY(storage.saveStaticSettings());
    QVERIFY(storage.saveMainSettings());

    const OfficeSettings after = OfficeSettings::load();
    QCOMPARE(after.broker, before.broker);
    QCOMPARE(after.branch, before.branch);
    QCOMPARE(after.ca, before.ca);
    QCOMPARE(after.credentials, before.credentials);
    QCOMPARE(after.apply, ApplyMode::Confirm);
    QCOMPARE(after.appliedVersion, 9);
    // And the save itself took effect.
    QSettings file(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("values/1/value")).toString(), QStringLiteral("41,25"));
}

void TestOfficeSettings::appliedVersionIsStoredBesideEverythingElse()
{
    writeMainIni("[StaticSettings]\nport=ttyUSB0\n[values]\n1\\value=\"27,5\"\nsize=6\n" +
                 officeGroup("broker=mqtts://10.0.0.5\nbranch=b1\n"));
    QString problem;
    QVERIFY2(OfficeSettings::saveAppliedVersion(12, problem), qPrintable(problem));
    QCOMPARE(OfficeSettings::load().appliedVersion, 12);
    QVERIFY2(OfficeSettings::saveAppliedVersion(13, problem), qPrintable(problem));
    const OfficeSettings settings = OfficeSettings::load();
    QCOMPARE(settings.appliedVersion, 13);
    QCOMPARE(settings.branch, QStringLiteral("b1"));
    QSettings file(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("StaticSettings/port")).toString(),
             QStringLiteral("ttyUSB0"));
    QCOMPARE(file.value(QStringLiteral("values/1/value")).toString(), QStringLiteral("27,5"));
}

QTEST_GUILESS_MAIN(TestOfficeSettings)
#include "tst_officesettings.moc"
