#include "data/IniFileWriter.h"
#include "data/StagedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray OldContent("[a]\nk=old\n");

// A file that cannot be opened reads as empty, the same as an empty file. Comparing with
// OldContent, which is not empty, therefore also proves that the file exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeNew(IniDocument &settings)
{
    settings.setValue(QStringLiteral("a/k"), QStringLiteral("new"));
}

} // namespace

class TestIniFileWriter : public QObject
{
    Q_OBJECT

private slots:
    void commitIsAllOrNothing_data();
    void commitIsAllOrNothing();
    void refusedStagingCommitsNothing();
    void aRewriteOfTheSameSizeIsReadBackInTheSameProcess();
};

void TestIniFileWriter::commitIsAllOrNothing_data()
{
    // Three files, each there before ("old") or made by the commit ("new"),
    // and the replacement that fails (-1: none).
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("failing");

    QTest::newRow("nothing fails") << QStringList{"old", "new", "old"} << -1;
    QTest::newRow("first fails: nothing was replaced yet") << QStringList{"old", "new", "old"} << 0;
    QTest::newRow("middle fails: the first is put back") << QStringList{"old", "old", "old"} << 1;
    QTest::newRow("last fails: one put back, one made taken away")
        << QStringList{"old", "new", "old"} << 2;
    QTest::newRow("last fails: every made file taken away")
        << QStringList{"new", "new", "new"} << 2;
}

void TestIniFileWriter::commitIsAllOrNothing()
{
    QFETCH(QStringList, before);
    QFETCH(int, failing);

    QTemporaryDir dir;
    QStringList paths;
    QStringList existing;
    for (int i = 0; i < before.size(); ++i) {
        const QString name = QStringLiteral("file%1.ini").arg(i);
        paths << dir.filePath(name);
        // A "new" file is left out on purpose, so the commit has to create it and, after a
        // failure, take it away again.
        if (before.at(i) != QLatin1String("old"))
            continue;
        existing << name;
        // The QFile is local to the loop body, so its destructor flushes and closes it before the
        // writer sees the path.
        QFile file(paths.last());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(OldContent), OldContent.size());
    }
    IniFileWriter writer;
    for (const QString &path : std::as_const(paths))
        QVERIFY(writer.stage(path, IniStart::Empty, writeNew));
    // A staging file gone by the time of its turn fails that replacement
    // after the earlier ones are done.
    if (failing >= 0)
        QVERIFY(QFile::remove(paths.at(failing) + QStringLiteral(".tmp")));

    // The commit succeeds just for failing = -1; with 0, 1 or 2 it has to return false.
    QCOMPARE(writer.commit(), failing < 0);

    // After a failure this loop looks at the old files alone. That the created ones are gone is
    // shown by the listing below: for old, new, old with failing = 2, file0.ini and file2.ini
    // remain.
    for (int i = 0; i < paths.size(); ++i) {
        if (failing < 0) {
            QCOMPARE(QSettings(paths.at(i), QSettings::IniFormat).value(QStringLiteral("a/k")),
                     QVariant(QStringLiteral("new")));
        } else if (before.at(i) == QLatin1String("old")) {
            QCOMPARE(readAll(paths.at(i)), OldContent);
        }
    }
    // Hidden files are listed too, so that a staging file or a saved copy left behind would show
    // up.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(left, (failing < 0 ? QStringList{"file0.ini", "file1.ini", "file2.ini"} : existing));
}

void TestIniFileWriter::refusedStagingCommitsNothing()
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.ini"));
    QFile file(first);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(OldContent), OldContent.size());
    // Closing writes the buffered bytes to disk; this QFile lives to the end of the test, so its
    // destructor would come too late.
    file.close();
    // A folder where a file should be cannot be replaced.
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    QVERIFY(QDir().mkpath(folder));

    IniFileWriter writer;
    QVERIFY(writer.stage(first, IniStart::Empty, writeNew));
    QVERIFY(!writer.stage(folder, IniStart::Empty, writeNew));
    // The first file was staged without trouble, yet one refused stage makes the whole commit fail
    // and first.ini keeps its old content.
    QVERIFY(!writer.commit());

    QCOMPARE(readAll(first), OldContent);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"first.ini"});
}

// QSettings in this process reads a file again only when its size or its
// modification time (to the millisecond) changed: a version 12 rewritten as
// 13 within one millisecond must still come back as 13.
void TestIniFileWriter::aRewriteOfTheSameSizeIsReadBackInTheSameProcess()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("main.ini"));
    QString problem;
    QVERIFY2(saveFileWhole(path, "[Office]\nappliedVersion=12\n", problem), qPrintable(problem));
    // Stands for "written a moment ago": the next write's own time is not later.
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(60);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(earlier, QFileDevice::FileModificationTime));
    }
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Office/appliedVersion")).toInt(), 12);
    QVERIFY2(saveFileWhole(path, "[Office]\nappliedVersion=13\n", problem), qPrintable(problem));
    QVERIFY(QFileInfo(path).lastModified() > earlier);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value(QStringLiteral("Office/appliedVersion")).toInt(), 13);
}

QTEST_GUILESS_MAIN(TestIniFileWriter)
#include "tst_inifilewriter.moc"
