/*
 * Checks how FTWrapper lists FTDI adapters, using a scripted library that is loaded by path at run
 * time. A test picks a scenario through StubControl, lets the wrapper enumerate, and compares the
 * listed ports or the counters the library kept. Scenario and counters are globals of the loaded
 * library, so the scenario must be set before the enumeration; setting it also zeroes the
 * counters.
 */
#include "config/FTWrapper.h"

#include <QLibrary>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(QList<PortEntry>)

namespace {

// The stand-in's own controls, reached through a second handle on the same
// loaded library, so they act on the copy the wrapper talks to.
class StubControl
{
public:
    // When loading fails the pointers stay null, and resolve gives null for a name it cannot find;
    // usable() reports both cases.
    explicit StubControl(const QString &file) : library(file)
    {
        if (!library.load())
            return;
        // Nothing checks these casts: the signatures must be kept equal to the extern "C"
        // declarations in the library by hand.
        setScenario =
            reinterpret_cast<bool (*)(const char *)>(library.resolve("ftstub_setScenario"));
        calls = reinterpret_cast<int (*)()>(library.resolve("ftstub_calls"));
        descriptionRequests =
            reinterpret_cast<int (*)(int)>(library.resolve("ftstub_descriptionRequests"));
        openHandles = reinterpret_cast<int (*)()>(library.resolve("ftstub_openHandles"));
    }
    bool usable() const { return setScenario && calls && descriptionRequests && openHandles; }

    bool (*setScenario)(const char *) = nullptr;
    int (*calls)() = nullptr;
    int (*descriptionRequests)(int) = nullptr;
    int (*openHandles)() = nullptr;

private:
    // Destroying a QLibrary does not unload the library, so the wrapper's copy stays in place.
    QLibrary library;
};

// Turns an entry into text such as "COM3=Board line A", so that a failed comparison prints
// readable lists.
QStringList texts(const QList<PortEntry> &entries)
{
    QStringList result;
    for (const PortEntry &entry : entries)
        result << entry.portName + QLatin1Char('=') + entry.description;
    return result;
}

} // namespace

class TestFTWrapper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void missingLibraryIsNotLoaded();
    void libraryWithoutComPortCallIsNotLoadedAndNeverCalled();
    void adapters_data();
    void adapters();
    void descriptionRequestsAreBounded();
    void everyOpenedAdapterIsClosed_data();
    void everyOpenedAdapterIsClosed();
    void enumerationStartsFromAnEmptyList();
    void eventsRunWhileDescriptionsAreAsked();

private:
    std::unique_ptr<StubControl> stub;
    // A second build with its own scenario and counters, lacking the COM-port call.
    std::unique_ptr<StubControl> portlessStub;
};

void TestFTWrapper::initTestCase()
{
    stub = std::make_unique<StubControl>(QStringLiteral(RATEBOARD_FTSTUB));
    QVERIFY(stub->usable());
    portlessStub = std::make_unique<StubControl>(QStringLiteral(RATEBOARD_FTSTUB_PORTLESS));
    QVERIFY(portlessStub->usable());
}

void TestFTWrapper::missingLibraryIsNotLoaded()
{
    FTWrapper wrapper(QStringLiteral("rateboard-no-such-ftd2xx"));
    QVERIFY(!wrapper.loaded());
    wrapper.enumerateAdapters();
    QVERIFY(wrapper.adapters().isEmpty());
}

void TestFTWrapper::libraryWithoutComPortCallIsNotLoadedAndNeverCalled()
{
    // With this scenario the library would report two adapters if it were asked, so an empty list
    // means something.
    QVERIFY(portlessStub->setScenario("two"));
    FTWrapper wrapper(QStringLiteral(RATEBOARD_FTSTUB_PORTLESS));
    QVERIFY(!wrapper.loaded());
    wrapper.enumerateAdapters();
    QVERIFY(wrapper.adapters().isEmpty());
    // One missing function rules out the whole library: not even the calls it does have may be
    // made.
    QCOMPARE(portlessStub->calls(), 0);
}

void TestFTWrapper::adapters_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no adapter") << QByteArray("none") << QStringList();
    QTest::newRow("count request fails") << QByteArray("countFails") << QStringList();
    QTest::newRow("two adapters in index order")
        << QByteArray("two") << QStringList({"COM3=Board line A", "COM8=Board line B"});
    QTest::newRow("late description kept, never-described left out")
        << QByteArray("flaky") << QStringList({"COM4=Slow adapter", "COM6=Good adapter"});
    QTest::newRow("adapter held by another program left out")
        << QByteArray("busy") << QStringList({"COM9=Free adapter"});
    // The first adapter answers with NoComPort, the second fails the port call with an error
    // status; both must be dropped.
    QTest::newRow("adapters without a COM port left out")
        << QByteArray("noComPort") << QStringList({"COM2=Ported adapter"});
    // The library fills all 64 bytes with X and leaves no end byte. The last byte has to serve as
    // the end, so 63 characters remain.
    QTest::newRow("description filling the whole buffer ends inside it")
        << QByteArray("fullBuffer") << QStringList({"COM5=" + QString(63, u'X')});
}

void TestFTWrapper::adapters()
{
    QFETCH(QByteArray, scenario);
    QFETCH(QStringList, expected);

    QVERIFY(stub->setScenario(scenario.constData()));
    FTWrapper wrapper(QStringLiteral(RATEBOARD_FTSTUB));
    QVERIFY(wrapper.loaded());
    // Constructing the wrapper loads the library but must not list anything yet.
    QVERIFY(wrapper.adapters().isEmpty());
    wrapper.enumerateAdapters();
    QCOMPARE(texts(wrapper.adapters()), expected);
}

// The limit keeps an adapter that never answers from holding up the enumeration for good.
void TestFTWrapper::descriptionRequestsAreBounded()
{
    QVERIFY(stub->setScenario("flaky"));
    FTWrapper wrapper(QStringLiteral(RATEBOARD_FTSTUB));
    wrapper.enumerateAdapters();
    // Three failures, then the description; the adapter that never gives one
    // is asked ten times and no more; the next one once.
    QCOMPARE(stub->descriptionRequests(0), 4);
    QCOMPARE(stub->descriptionRequests(1), 10);
    QCOMPARE(stub->descriptionRequests(2), 1);
}

// Covers a handle that must be closed although its port call failed, and an adapter that never
// opened, where a needless close would take the count below zero.
void TestFTWrapper::everyOpenedAdapterIsClosed_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::newRow("listed adapters") << QByteArray("two");
    QTest::newRow("adapters without a COM port") << QByteArray("noComPort");
    QTest::newRow("held adapter") << QByteArray("busy");
}

void TestFTWrapper::everyOpenedAdapterIsClosed()
{
    QFETCH(QByteArray, scenario);
    QVERIFY(stub->setScenario(scenario.constData()));
    FTWrapper wrapper(QStringLiteral(RATEBOARD_FTSTUB));
    wrapper.enumerateAdapters();
    // Without this, a wrapper that asked nothing would pass as well.
    QVERIFY(stub->calls() > 0);
    QCOMPARE(stub->openHandles(), 0);
}

void TestFTWrapper::enumerationStartsFromAnEmptyList()
{
    QVERIFY(stub->setScenario("two"));
    FTWrapper wrapper(QStringLiteral(RATEBOARD_FTSTUB));
    wrapper.enumerateAdapters();
    QCOMPARE(wrapper.adapters().size(), 2);
    // A second run has to replace the list; appending would give four entries.
    wrapper.enumerateAdapters();
    QCOMPARE(wrapper.adapters().size(), 2);
    // A failed count must also clear the two entries found before, not keep them.
    QVERIFY(stub->setScenario("countFails"));
    wrapper.enumerateAdapters();
    QVERIFY(wrapper.adapters().isEmpty());
}

// No event loop runs between the timer and the check, so served can only become true if
// enumerateAdapters handles events itself. The flaky scenario supplies the failing requests during
// which it does so.
void TestFTWrapper::eventsRunWhileDescriptionsAreAsked()
{
    QVERIFY(stub->setScenario("flaky"));
    FTWrapper wrapper(QStringLiteral(RATEBOARD_FTSTUB));
    bool served = false;
    QTimer::singleShot(0, this, [&served] { served = true; });
    wrapper.enumerateAdapters();
    QVERIFY(served);
}

// Timers need an application object, but no GUI is involved.
QTEST_GUILESS_MAIN(TestFTWrapper)
#include "tst_ftwrapper.moc"
