/*
 * Checks that CursorBlinkTimeout stops the text cursor's blinking after a time without input,
 * starts it again at a key or a click, and puts the flash time back when it is destroyed. The
 * flash time belongs to the whole application, so initTestCase records the platform's value first
 * and the tests compare with it. Each test must end with its timeout object destroyed, or the next
 * would start from 0.
 */
#include "app/CursorBlinkTimeout.h"
#include "tests/support/Waiting.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>

#include <memory>

namespace {

// Short, so that the suite need not idle for the ten seconds of the window.
constexpr int TimeoutMs = 50;

int flashTime()
{
    return QGuiApplication::styleHints()->cursorFlashTime();
}

} // namespace

class TestCursorBlinkTimeout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stopsWithoutInputAndBlinksAgainAtTheNext_data();
    void stopsWithoutInputAndBlinksAgainAtTheNext();
    void givesTheFlashTimeBackWhenItGoes();

private:
    int platformFlashTime = 0;
};

void TestCursorBlinkTimeout::initTestCase()
{
    // On a platform whose flash time is 0 already, stopped and blinking would look the same and
    // the comparisons would prove nothing.
    platformFlashTime = flashTime();
    QVERIFY2(platformFlashTime > 0, "the platform's cursor does not blink");
}

void TestCursorBlinkTimeout::stopsWithoutInputAndBlinksAgainAtTheNext_data()
{
    QTest::addColumn<QString>("input");

    QTest::newRow("a key") << "key";
    QTest::newRow("a mouse click") << "click";
}

void TestCursorBlinkTimeout::stopsWithoutInputAndBlinksAgainAtTheNext()
{
    QFETCH(QString, input);

    QLineEdit edit;
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    CursorBlinkTimeout timeout(TimeoutMs);
    QVERIFY(timeout.isBlinking());
    QCOMPARE(flashTime(), platformFlashTime);

    WAIT_VERIFY(!timeout.isBlinking());
    QCOMPARE(flashTime(), 0);

    if (input == QLatin1String("key"))
        QTest::keyClick(&edit, Qt::Key_A);
    else
        QTest::mouseClick(&edit, Qt::LeftButton);
    // Checked without waiting: the input event itself must bring the blinking back, before the
    // short timeout can run out again.
    QVERIFY(timeout.isBlinking());
    QCOMPARE(flashTime(), platformFlashTime);

    // And stops again once the input is over.
    WAIT_VERIFY(!timeout.isBlinking());
    QCOMPARE(flashTime(), 0);
}

void TestCursorBlinkTimeout::givesTheFlashTimeBackWhenItGoes()
{
    auto timeout = std::make_unique<CursorBlinkTimeout>(TimeoutMs);
    WAIT_VERIFY(!timeout->isBlinking());
    QCOMPARE(flashTime(), 0);
    timeout.reset();
    QCOMPARE(flashTime(), platformFlashTime);

    // Gone before it stopped anything: nothing to give back, nothing changed.
    timeout = std::make_unique<CursorBlinkTimeout>(LoadedMachineWaitMs);
    timeout.reset();
    QCOMPARE(flashTime(), platformFlashTime);
}

QTEST_MAIN(TestCursorBlinkTimeout)
#include "tst_cursorblinktimeout.moc"
