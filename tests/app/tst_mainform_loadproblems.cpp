#include "app/MainForm.h"
#include "tests/support/Waiting.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QtTest>

namespace {

struct SeenBox
{
    QString title;
    QString text;
};

// Notes every modal box that comes up and answers it with its OK button.
class BoxWatcher : public QObject
{
public:
    explicit BoxWatcher(QObject *parent = nullptr) : QObject(parent)
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            boxes.append({box->windowTitle(), box->text()});
            box->button(QMessageBox::Ok)->click();
        });
        timer.start(20);
    }

    QList<SeenBox> boxes;

private:
    QTimer timer;
};

} // namespace

// The storage is the process-wide one, loaded once, so this suite starts in a
// folder whose "main.ini" has a line that cannot be read.
class TestMainFormLoadProblems : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void problemsAreShownOnceAtStart();
};

void TestMainFormLoadProblems::initTestCase()
{
    QFile file(QStringLiteral("main.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[StaticSettings]\nport=COM4\nnot a key\n[Tranmission]\nmaxTries=3\n");
}

void TestMainFormLoadProblems::problemsAreShownOnceAtStart()
{
    BoxWatcher watcher;
    {
        MainForm window;
        window.show();
        WAIT_COMPARE(watcher.boxes.size(), 1);
        QCOMPARE(watcher.boxes.first().title, QStringLiteral("Error"));
        QVERIFY2(watcher.boxes.first().text.contains(QStringLiteral("\"main.ini.bak\"")),
                 qPrintable(watcher.boxes.first().text));
        QVERIFY(settle());
        QCOMPARE(watcher.boxes.size(), 1);
        window.close();
    }
    QVERIFY(settle());
    // Closing saves a clean file without complaint; the original stays beside it.
    QCOMPARE(watcher.boxes.size(), 1);
    QSettings file(QStringLiteral("main.ini"), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("StaticSettings/port")).toString(), QStringLiteral("COM4"));
    QCOMPARE(file.value(QStringLiteral("Tranmission/maxTries")).toInt(), 3);
    QVERIFY(file.contains(QStringLiteral("MainWindow/pos")));
    QVERIFY(QFile::exists(QStringLiteral("main.ini.bak")));
}

QTEST_MAIN(TestMainFormLoadProblems)
#include "tst_mainform_loadproblems.moc"
