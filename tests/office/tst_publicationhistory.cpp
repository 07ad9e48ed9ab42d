#include "office/PublicationHistory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef Q_OS_UNIX
#include "tests/support/FileSizeLimit.h"
#endif

namespace {

Publication publication(int number)
{
    Publication entry;
    entry.time =
        QDateTime::fromString(QStringLiteral("2026-12-15T08:55:00.250+02:00"), Qt::ISODateWithMs)
            .addSecs(60 * number);
    entry.versions = {{QStringLiteral("kyiv"), number}, {QStringLiteral("lviv"), number + 7}};
    entry.rates = {
        {QStringLiteral("USD"), QStringLiteral("41,25"), QStringLiteral("41,80")},
        {QStringLiteral("Злотий \"PLN\", old"), QStringLiteral("10"), QStringLiteral("")}};
    return entry;
}

// What tells two entries apart, for comparing them at once.
QStringList described(const QList<Publication> &entries)
{
    QStringList lines;
    for (const Publication &entry : entries) {
        QString line = entry.time.toString(Qt::ISODateWithMs);
        for (auto it = entry.versions.cbegin(); it != entry.versions.cend(); ++it)
            line += QStringLiteral(" %1=%2").arg(it.key()).arg(it.value());
        for (const OfficeRate &rate : entry.rates)
            line += QStringLiteral(" [%1|%2|%3]").arg(rate.currency, rate.buy, rate.sell);
        for (auto it = entry.confirmed.cbegin(); it != entry.confirmed.cend(); ++it)
            line += QStringLiteral(" %1@%2").arg(it.key(), it.value().toString(Qt::ISODateWithMs));
        lines.append(line);
    }
    return lines;
}

QByteArray withEntry(const QByteArray &entry)
{
    return R"({"publications": [{"time": "2026-12-15T08:55:00.000+02:00", "versions": {"kyiv": 3}, "rates": []}, )" +
           entry + "]}";
}

} // namespace

class TestPublicationHistory : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void keepsTheLastHundred();
    void recordsEachConfirmationOnceWithItsPublication();
    void describesTheConfirmations();
    void brokenInput_data();
    void brokenInput();
    void fileRoundTrip();
    void brokenFiles_data();
    void brokenFiles();
    void aFailedSaveSaysWhy();
    void readsTheFileAsWritten();
    void anEndlessFileIsReadNoFurtherThanTheBound();
    void unreadableFileIsKeptAside_data();
    void unreadableFileIsKeptAside();
    void fullDiskLeavesTheOldHistory_data();
    void fullDiskLeavesTheOldHistory();
    void noSaveThroughALinkIntoAnotherUsersFile();

private:
    // A file of another user to point links at: made for nobody when this
    // runs as root, otherwise one of the system's.
    QString anotherUsersFile(const QTemporaryDir &dir);
};

void TestPublicationHistory::roundTrip()
{
    PublicationHistory history;
    history.add(publication(1));
    history.add(publication(2));
    // The largest version a branch takes is 2^53 - 1: it must come back exact.
    history.entries.last().versions.insert(QStringLiteral("odesa"), 9007199254740991);
    PublicationHistory read;
    QString problem;
    QVERIFY2(PublicationHistory::parse(history.toJson(), read, problem), qPrintable(problem));
    QCOMPARE(described(read.entries), described(history.entries));
    QCOMPARE(read.entries.last().versions.value(QStringLiteral("odesa")), 9007199254740991);
    QCOMPARE(read.entries.first().time.offsetFromUtc(), 2 * 3600);
}

void TestPublicationHistory::keepsTheLastHundred()
{
    QCOMPARE(PublicationHistory::MaxEntries, 100);
    PublicationHistory history;
    for (int number = 1; number <= 101; ++number)
        history.add(publication(number));
    QCOMPARE(history.entries.size(), 100);
    QCOMPARE(history.entries.first().versions.value(QStringLiteral("kyiv")), 2);
    QCOMPARE(history.entries.last().versions.value(QStringLiteral("kyiv")), 101);

    // A list grown past the limit by other means is cut when written, and a
    // file with more entries when read, always keeping the newest.
    for (int number = 102; number <= 130; ++number)
        history.entries.append(publication(number));
    PublicationHistory read;
    QString problem;
    QVERIFY2(PublicationHistory::parse(history.toJson(), read, problem), qPrintable(problem));
    QCOMPARE(read.entries.size(), 100);
    QCOMPARE(read.entries.first().versions.value(QStringLiteral("kyiv")), 31);
    QCOMPARE(read.entries.last().versions.value(QStringLiteral("kyiv")), 130);

    QByteArray many = R"({"publications": [)";
    for (int number = 1; number <= 120; ++number) {
        if (number > 1)
            many += ',';
        many += QStringLiteral(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv": %1}, )"
                               R"("rates": []})")
                    .arg(number)
                    .toUtf8();
    }
    many += "]}";
    QVERIFY2(PublicationHistory::parse(many, read, problem), qPrintable(problem));
    QCOMPARE(read.entries.size(), 100);
    QCOMPARE(read.entries.first().versions.value(QStringLiteral("kyiv")), 21);
}

void TestPublicationHistory::recordsEachConfirmationOnceWithItsPublication()
{
    PublicationHistory history;
    for (int number = 1; number <= 3; ++number)
        history.add(publication(number));
    const QDateTime nine = QDateTime(QDate(2026, 12, 15), QTime(9, 0, 3, 125), Qt::UTC);
    const QDateTime later = nine.addSecs(600);

    // lviv got version 9 with the second publication.
    QVERIFY(history.confirm(QStringLiteral("lviv"), 9, nine));
    QCOMPARE(history.entries.at(1).confirmed,
             (QMap<QString, QDateTime>{{QStringLiteral("lviv"), nine}}));
    // The same status again after a break of the link keeps the first time.
    QVERIFY(!history.confirm(QStringLiteral("lviv"), 9, later));
    QCOMPARE(history.entries.at(1).confirmed.value(QStringLiteral("lviv")), nine);
    // A version no publication here gave, a branch none went to, a status
    // without a time: nothing is recorded.
    QVERIFY(!history.confirm(QStringLiteral("lviv"), 4, later));
    QVERIFY(!history.confirm(QStringLiteral("odesa"), 2, later));
    QVERIFY(!history.confirm(QStringLiteral("kyiv"), 3, QDateTime()));
    QVERIFY(history.confirm(QStringLiteral("kyiv"), 3, later));
    QCOMPARE(described(history.entries),
             (QStringList{
                 QStringLiteral("2026-12-15T08:56:00.250+02:00 kyiv=1 lviv=8 [USD|41,25|41,80] "
                                "[Злотий \"PLN\", old|10|]"),
                 QStringLiteral("2026-12-15T08:57:00.250+02:00 kyiv=2 lviv=9 [USD|41,25|41,80] "
                                "[Злотий \"PLN\", old|10|] lviv@2026-12-15T09:00:03.125Z"),
                 QStringLiteral("2026-12-15T08:58:00.250+02:00 kyiv=3 lviv=10 [USD|41,25|41,80] "
                                "[Злотий \"PLN\", old|10|] kyiv@2026-12-15T09:10:03.125Z")}));

    // Kept in the file, to the millisecond.
    QVERIFY(history.toJson().contains(R"("confirmed": {
                "lviv": "2026-12-15T09:00:03.125Z"
            })"));
    PublicationHistory read;
    QString problem;
    QVERIFY2(PublicationHistory::parse(history.toJson(), read, problem), qPrintable(problem));
    QCOMPARE(described(read.entries), described(history.entries));
}

void TestPublicationHistory::describesTheConfirmations()
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    Publication entry;
    entry.time = QDateTime(QDate(2026, 12, 15), QTime(8, 55));
    entry.versions = {
        {QStringLiteral("kyiv"), 2}, {QStringLiteral("lviv"), 9}, {QStringLiteral("odesa"), 4}};
    QCOMPARE(confirmationsText(entry), QStringLiteral("0 of 3"));

    entry.confirmed = {{QStringLiteral("lviv"), QDateTime(QDate(2026, 12, 15), QTime(9, 5, 3))},
                       {QStringLiteral("kyiv"), QDateTime(QDate(2026, 12, 16), QTime(7, 1, 0))}};
    QCOMPARE(confirmationsText(entry),
             QStringLiteral("2 of 3: kyiv 16/12/2026 07:01:00, lviv 09:05:03"));
    QCOMPARE(confirmationsDetail(entry),
             QStringLiteral("kyiv: version 2 on the boards since 16/12/2026 07:01:00\n"
                            "lviv: version 9 on the boards since 09:05:03\n"
                            "odesa: not confirmed"));
    QLocale::setDefault(QLocale::c());
}

void TestPublicationHistory::brokenInput_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("problem");

    QTest::newRow("not JSON") << QByteArray("{\"publications\": [") << "not JSON";
    QTest::newRow("empty") << QByteArray() << "not JSON";
    QTest::newRow("another program's JSON")
        << QByteArray(R"({"devices": []})") << "not a history of publications";
    QTest::newRow("a list") << QByteArray("[]") << "not a history of publications";
    QTest::newRow("publications not a list")
        << QByteArray(R"({"publications": {}})") << "not a history of publications";
    QTest::newRow("an entry that is no object") << withEntry("7") << "publication 2: ";
    QTest::newRow("no time") << withEntry(R"({"versions": {"kyiv": 3}, "rates": []})")
                             << "publication 2: \"time\"";
    QTest::newRow("a time that is no date")
        << withEntry(R"({"time": "yesterday", "versions": {"kyiv": 3}, "rates": []})")
        << "publication 2: \"time\"";
    QTest::newRow("no versions") << withEntry(R"({"time": "2026-12-15T08:55:00Z", "rates": []})")
                                 << "\"versions\"";
    QTest::newRow("no branch")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {}, "rates": []})")
        << "\"versions\"";
    QTest::newRow("a negative version")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv": -1}, "rates": []})")
        << "the version of kyiv";
    QTest::newRow("a version past the largest")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv": 9007199254740992}, )"
                     R"("rates": []})")
        << "the version of kyiv";
    QTest::newRow("a version as text")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv": "3"}, "rates": []})")
        << "the version of kyiv";
    QTest::newRow("a branch that reaches another level")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv/x": 3}, "rates": []})")
        << "\"/\"";
    QTest::newRow("rates not a list")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv": 3}, "rates": 5})")
        << "\"rates\" is not a list";
    QTest::newRow("a rate without sell")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv": 3}, )"
                     R"("rates": [{"currency": "USD", "buy": "41,25"}]})")
        << "rate 1 ";
    QTest::newRow("a rate without a currency")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv": 3}, )"
                     R"("rates": [{"currency": "USD", "buy": "1", "sell": "2"}, )"
                     R"({"currency": "", "buy": "1", "sell": "2"}]})")
        << "rate 2 ";
    QTest::newRow("a rate as a number")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv": 3}, )"
                     R"("rates": [{"currency": "USD", "buy": 41.25, "sell": "2"}]})")
        << "rate 1 ";
    QTest::newRow("confirmations not an object")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv": 3}, )"
                     R"("rates": [], "confirmed": ["kyiv"]})")
        << "\"confirmed\" is not an object";
    QTest::newRow("a confirmation that is no time")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv": 3}, )"
                     R"("rates": [], "confirmed": {"kyiv": "soon"}})")
        << "the confirmation of kyiv ";
    QTest::newRow("a confirmation of a branch it did not go to")
        << withEntry(R"({"time": "2026-12-15T08:55:00Z", "versions": {"kyiv": 3}, )"
                     R"("rates": [], "confirmed": {"lviv": "2026-12-15T08:55:03Z"}})")
        << "the confirmation of lviv ";
}

// A broken entry makes the whole text unusable, and the history is left as
// it was: half a history would show rates that were never sent together.
void TestPublicationHistory::brokenInput()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, problem);

    PublicationHistory history;
    history.add(publication(1));
    QString why;
    QVERIFY(!PublicationHistory::parse(json, history, why));
    QVERIFY2(why.contains(problem), qPrintable(why));
    QCOMPARE(history.entries.size(), 1);
}

void TestPublicationHistory::fileRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QString::fromLatin1(PublicationHistory::FileName));
    QCOMPARE(QString::fromLatin1(PublicationHistory::FileName), QStringLiteral("history.json"));

    QString problem = QStringLiteral("left over");
    QVERIFY(PublicationHistory::load(path, problem).entries.isEmpty());
    QCOMPARE(problem, QString());

    PublicationHistory history;
    history.add(publication(1));
    history.add(publication(2));
    QVERIFY2(history.save(path, problem), qPrintable(problem));
    const PublicationHistory read = PublicationHistory::load(path, problem);
    QCOMPARE(problem, QString());
    QCOMPARE(described(read.entries), described(history.entries));
    // Nothing but the file itself is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("history.json")});
}

void TestPublicationHistory::brokenFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("problem");

    QTest::newRow("cut off") << QByteArray(R"({"publications": [{"time": )") << "not JSON";
    QTest::newRow("binary") << QByteArray(64, '\xff') << "not JSON";
    QTest::newRow("another program's file")
        << QByteArray(R"({"rates": []})") << "not a history of publications";
    // 8 MiB is far more than MaxEntries publications take.
    QTest::newRow("larger than 8 MiB")
        << QByteArray(8 * 1024 * 1024 + 1, ' ') << "larger than 8388608 bytes";
}

void TestPublicationHistory::brokenFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("history.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    file.close();

    QString why;
    QVERIFY(PublicationHistory::load(path, why).entries.isEmpty());
    QVERIFY2(why.contains(path) && why.contains(problem), qPrintable(why));
}

void TestPublicationHistory::aFailedSaveSaysWhy()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("missing/history.json"));
    PublicationHistory history;
    history.add(publication(1));
    QString problem;
    QVERIFY(!history.save(path, problem));
    QVERIFY2(problem.contains(path), qPrintable(problem));

    // A folder where the file should be cannot be read as a history.
    const QString folder = dir.filePath(QStringLiteral("history.json"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(PublicationHistory::load(folder, problem).entries.isEmpty());
    QVERIFY2(problem.contains(folder), qPrintable(problem));
}

// A file as the head office writes it, typed out rather than made by the code
// under test, so that reading and writing cannot agree on a wrong format.
void TestPublicationHistory::readsTheFileAsWritten()
{
    const QByteArray file = R"({
    "publications": [
        {
            "rates": [
                {
                    "buy": "41,25",
                    "currency": "USD",
                    "sell": "41,80"
                },
                {
                    "buy": "10",
                    "currency": "Злотий \"PLN\", old",
                    "sell": ""
                }
            ],
            "time": "2026-12-15T08:56:00.250+02:00",
            "versions": {
                "kyiv": 1,
                "lviv": 8
            }
        }
    ]
}
)";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("history.json"));
    QFile written(path);
    QVERIFY(written.open(QIODevice::WriteOnly));
    QCOMPARE(written.write(file), file.size());
    written.close();

    QString problem;
    const PublicationHistory read = PublicationHistory::load(path, problem);
    QCOMPARE(problem, QString());
    QCOMPARE(described(read.entries),
             QStringList{QStringLiteral("2026-12-15T08:56:00.250+02:00 kyiv=1 lviv=8 "
                                        "[USD|41,25|41,80] [Злотий \"PLN\", old|10|]")});
    QCOMPARE(QJsonDocument::fromJson(read.toJson()), QJsonDocument::fromJson(file));
}

// A history.json that never ends (a FIFO someone keeps writing to, or a link
// to one) is refused as no regular file without being read, and kept aside.
void TestPublicationHistory::anEndlessFileIsReadNoFurtherThanTheBound()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("history.json"));
    const QByteArray fifo = QFile::encodeName(path);
    QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
    // The writer learns of the reader's end from EPIPE rather than a signal.
    std::signal(SIGPIPE, SIG_IGN);

    // Four times what a history may hold, as long as the reader reads on.
    constexpr qint64 Offered = 4 * PublicationHistory::MaxFileBytes;
    std::atomic<qint64> written{0};
    std::thread writer([&] {
        const int fd = ::open(fifo.constData(), O_WRONLY);
        if (fd < 0)
            return;
        const QByteArray chunk(64 * 1024, ' ');
        while (written < Offered) {
            const ssize_t wrote = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (wrote <= 0)
                break;
            written += wrote;
        }
        ::close(fd);
    });

    QString problem;
    const PublicationHistory read = PublicationHistory::load(path, problem);
    // A reader for a writer still waiting to open, should load() not have
    // opened the file at all; closed at once, it leaves the writer EPIPE.
    // The pipe has its new name by then.
    const QByteArray kept =
        QFile::encodeName(dir.filePath(QStringLiteral("history.json.unreadable")));
    const int reader = ::open(kept.constData(), O_RDONLY | O_NONBLOCK);
    if (reader >= 0)
        ::close(reader);
    writer.join();

    QVERIFY(read.entries.isEmpty());
    QVERIFY2(problem.contains(path) && problem.contains(QStringLiteral("not a regular file")),
             qPrintable(problem));
    // The bound and a pipe's buffer at most, not all that was offered.
    QVERIFY2(written <= PublicationHistory::MaxFileBytes + 2 * 1024 * 1024,
             qPrintable(QString::number(written)));
}

QString TestPublicationHistory::anotherUsersFile(const QTemporaryDir &dir)
{
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        return QStringLiteral("/etc/passwd");
    const QString path = dir.filePath(QStringLiteral("nobodys.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("{\"nobody's\": true}") < 0)
        return QString();
    file.close();
    constexpr uid_t Nobody = 65534;
    return ::chown(QFile::encodeName(path).constData(), Nobody, Nobody) == 0 ? path : QString();
#else
    Q_UNUSED(dir);
    return QString();
#endif
}

void TestPublicationHistory::unreadableFileIsKeptAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");

    QTest::newRow("cut off by a full disk") << "torn" << "not JSON";
    QTest::newRow("another program's file") << "foreign" << "not a history of publications";
    // Sparse: its size is what counts, nothing of it is read.
    QTest::newRow("one byte over 8 MiB") << "large" << "larger than 8388608 bytes";
    QTest::newRow("a pipe") << "fifo" << "not a regular file";
    QTest::newRow("a link to /dev/zero") << "zero" << "history.json";
    QTest::newRow("a link into another user's file") << "other" << "another user";
}

// What cannot be read is renamed aside, said once, and never written over:
// the next publication starts a new file.
void TestPublicationHistory::unreadableFileIsKeptAside()
{
#ifdef Q_OS_UNIX
    QFETCH(QString, kind);
    QFETCH(QString, problem);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("history.json"));
    const QString aside = dir.filePath(QStringLiteral("history.json.unreadable"));
    QByteArray content;
    QString linkTarget;
    if (kind == QLatin1String("fifo")) {
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("zero") || kind == QLatin1String("other")) {
        linkTarget = kind == QLatin1String("zero") ? QStringLiteral("/dev/zero")
                                                   : anotherUsersFile(dir);
        if (linkTarget.isEmpty())
            QSKIP("no file of another user can be made here");
        QVERIFY(QFile::link(linkTarget, path));
    } else {
        content = kind == QLatin1String("torn") ? QByteArray(R"({"publications": [{"time": )")
                  : kind == QLatin1String("foreign") ? QByteArray(R"({"rates": []})")
                                                     : QByteArray();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(content), content.size());
        if (kind == QLatin1String("large"))
            QVERIFY(file.resize(8 * 1024 * 1024 + 1));
    }

    QString why;
    PublicationHistory history = PublicationHistory::load(path, why);
    QVERIFY(history.entries.isEmpty());
    QVERIFY2(why.contains(path) && why.contains(problem), qPrintable(why));
    QVERIFY2(why.contains(QStringLiteral("kept as %1").arg(aside)), qPrintable(why));
    QVERIFY(!QFileInfo(path).exists() && !QFileInfo(path).isSymLink());
    // Kept as it was: the same content, pipe or link.
    const QFileInfo kept(aside);
    if (kind == QLatin1String("fifo")) {
        struct stat info = {};
        QVERIFY(::lstat(QFile::encodeName(aside).constData(), &info) == 0 && S_ISFIFO(info.st_mode));
    } else if (!linkTarget.isEmpty()) {
        QVERIFY(kept.isSymLink());
        QCOMPARE(kept.symLinkTarget(), linkTarget);
    } else {
        QCOMPARE(kept.size(), kind == QLatin1String("large") ? 8 * 1024 * 1024 + 1 : content.size());
        if (kind != QLatin1String("large")) {
            QFile file(aside);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
    }

    // Said once: the next start finds no file.
    QVERIFY(PublicationHistory::load(path, why).entries.isEmpty());
    QCOMPARE(why, QString());
    history.add(publication(1));
    QVERIFY2(history.save(path, why), qPrintable(why));
    QCOMPARE(PublicationHistory::load(path, why).entries.size(), 1);
    QCOMPARE(why, QString());
    QVERIFY(QFileInfo(aside).exists() || QFileInfo(aside).isSymLink());
    if (kind == QLatin1String("other"))
        QVERIFY(!QFileInfo(linkTarget).isWritable() ||
                QFileInfo(linkTarget).size() == qint64(sizeof "{\"nobody's\": true}" - 1));
#else
    QSKIP("pipes, links and owners as POSIX has them");
#endif
}

void TestPublicationHistory::fullDiskLeavesTheOldHistory_data()
{
    QTest::addColumn<qint64>("limitBytes");
    QTest::addColumn<bool>("saved");

    // Forty entries take 20660 bytes, forty-one 21176: more than one write
    // buffer, so the cut falls in the middle of the writing.
    QTest::newRow("no room") << qint64(0) << false;
    QTest::newRow("room for the old history only") << qint64(20660) << false;
    QTest::newRow("one byte short") << qint64(21175) << false;
    QTest::newRow("just room") << qint64(21176) << true;
}

void TestPublicationHistory::fullDiskLeavesTheOldHistory()
{
#ifdef Q_OS_UNIX
    QFETCH(qint64, limitBytes);
    QFETCH(bool, saved);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("history.json"));
    PublicationHistory history;
    for (int number = 1; number <= 40; ++number)
        history.add(publication(number));
    QString why;
    QVERIFY2(history.save(path, why), qPrintable(why));
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    QCOMPARE(before.size(), 20660);

    const FileSizeLimit::Outcome outcome = FileSizeLimit::run(limitBytes, [&](QString &text) {
        PublicationHistory grown = PublicationHistory::load(path, text);
        grown.add(publication(41));
        return grown.save(path, text);
    });
    QVERIFY(outcome.ran);
    QCOMPARE(outcome.result, saved);
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    if (saved) {
        QCOMPARE(PublicationHistory::load(path, why).entries.size(), 41);
    } else {
        QCOMPARE(after.readAll(), before);
        QVERIFY2(outcome.text.contains(QString::fromLocal8Bit(std::strerror(EFBIG))),
                 qPrintable(outcome.text));
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("history.json")});
#else
    QSKIP("The file-size cap is a POSIX resource limit");
#endif
}

void TestPublicationHistory::noSaveThroughALinkIntoAnotherUsersFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString other = anotherUsersFile(dir);
    if (other.isEmpty())
        QSKIP("no file of another user can be made here");
    QFile otherFile(other);
    QVERIFY(otherFile.open(QIODevice::ReadOnly));
    const QByteArray before = otherFile.readAll();
    otherFile.close();
    const QString path = dir.filePath(QStringLiteral("history.json"));
    QVERIFY(QFile::link(other, path));

    PublicationHistory history;
    history.add(publication(1));
    QString why;
    QVERIFY(!history.save(path, why));
    QVERIFY2(why.contains(QLatin1String("another user")), qPrintable(why));
    QVERIFY(otherFile.open(QIODevice::ReadOnly));
    QCOMPARE(otherFile.readAll(), before);
    QCOMPARE(QFileInfo(path).symLinkTarget(), other);
}

QTEST_GUILESS_MAIN(TestPublicationHistory)
#include "tst_publicationhistory.moc"
