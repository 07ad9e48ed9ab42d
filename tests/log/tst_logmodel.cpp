/*
 * Tests the log model through its one shared instance: what a row shows for its kind and text,
 * which signals go with adding and clearing, and what is dropped once the log is full. Entries go
 * in through addItem() and are read back through index() and data(), or caught by spies on the
 * model's signals. The text format is tested apart from the clock, with logEntryLine(). The
 * instance outlives each test, so init() empties it first and the row numbers in the tests count
 * from that empty log.
 */
#include "log/LogModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTimer>
#include <QtTest>

class TestLogModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test and, where a test has data rows, before each row. Without it the row
    // count of 2 in entriesKeepOrderKindAndLook() would hold for its first data row only.
    void init() { LogModel::instance()->clear(); }

    void stampFormat_data();
    void stampFormat();
    void entriesKeepOrderKindAndLook_data();
    void entriesKeepOrderKindAndLook();
    void addedEntryIsStampedNow();
    void itemAddedOncePerEntry();
    void clearEmptiesAndAnnouncesRemoval();
    void clearOnEmptyLogAnnouncesNothing();
    void pendingEventsRunInsideAddItem();
    void invalidIndexAndOtherRolesAreEmpty();
    void kindIconsAreDrawnAtEveryScale();
    void keepsOnlyTheMostRecentEntries();
    void entryAddedCarriesKindAndMessage();
};

void TestLogModel::stampFormat_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("line");

    // This row and the next are one second apart, so day, month, year and time all roll over
    // between them. A format that mixed up day and month would fail on 31.12.
    QTest::newRow("last second of 2024") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))
                                         << "31.12.24|23:59:59 - Port COM3 opened.";
    QTest::newRow("first second of 2025")
        << QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0)) << "01.01.25|00:00:00 - Port COM3 opened.";
    QTest::newRow("morning, single digits padded")
        << QDateTime(QDate(2024, 3, 14), QTime(9, 5, 7)) << "14.03.24|09:05:07 - Port COM3 opened.";
}

void TestLogModel::stampFormat()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, line);
    QCOMPARE(logEntryLine(when, QStringLiteral("Port COM3 opened.")), line);
}

void TestLogModel::entriesKeepOrderKindAndLook_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("hasIcon");

    QTest::newRow("success") << int(LogKind::Success) << QColor(230, 255, 230) << true;
    QTest::newRow("error") << int(LogKind::Error) << QColor(255, 230, 230) << true;
    QTest::newRow("info") << int(LogKind::Info) << QColor(230, 230, 255) << true;
    // Kinds travel as plain int, so a number that is no kind can reach the model. Such an entry is
    // still kept and shown, on white and without an icon.
    QTest::newRow("unknown kind 7") << 7 << QColor(Qt::white) << false;
    QTest::newRow("negative kind") << -1 << QColor(Qt::white) << false;
}

void TestLogModel::entriesKeepOrderKindAndLook()
{
    QFETCH(int, kind);
    QFETCH(QColor, background);
    QFETCH(bool, hasIcon);

    LogModel *log = LogModel::instance();
    // Takes row 0, so that the entry under test must land in row 1: new entries go to the end.
    log->addItem(LogKind::Info, QStringLiteral("first"));
    log->addItem(kind, QStringLiteral("second"));

    QCOMPARE(log->rowCount(), 2);
    const QModelIndex second = log->index(1);
    QVERIFY(second.data(Qt::DisplayRole).toString().endsWith(QLatin1String(" - second")));
    QVERIFY(log->index(0).data().toString().endsWith(QLatin1String(" - first")));
    QCOMPARE(second.data(Qt::BackgroundRole).value<QColor>(), background);
    QCOMPARE(second.data(Qt::BackgroundRole).value<QColor>().alpha(), 255);
    // An icon with no picture gives a null pixmap, and so does a missing value, so either counts
    // as "no icon" here.
    QCOMPARE(!second.data(Qt::DecorationRole).value<QIcon>().pixmap(16).isNull(), hasIcon);
}

void TestLogModel::addedEntryIsStampedNow()
{
    // The stamp has whole seconds, and the second may change while addItem() runs. With before at
    // 10:00:00.999 and after at 10:00:01.000, either stamp is right, so both are accepted.
    const QDateTime before = QDateTime::currentDateTime();
    LogModel::instance()->addItem(LogKind::Info, QStringLiteral("Programm Started"));
    const QDateTime after = QDateTime::currentDateTime();

    const QString line = LogModel::instance()->index(0).data().toString();
    // Cuts the line at the length of the format string. This works as long as the format gives one
    // character for each of its own and includes the " - " before the message; logEntryLine() with
    // an empty message then gives the same piece to compare.
    const QString stamp = line.left(int(qstrlen(LogStampFormat)));
    QVERIFY2(stamp == logEntryLine(before, QString()) || stamp == logEntryLine(after, QString()),
             qPrintable(line));
    QCOMPARE(line.mid(stamp.size()), QStringLiteral("Programm Started"));
}

void TestLogModel::itemAddedOncePerEntry()
{
    LogModel *log = LogModel::instance();
    QSignalSpy added(log, &LogModel::itemAdded);
    QSignalSpy inserted(log, &QAbstractItemModel::rowsInserted);

    log->addItem(LogKind::Success, QStringLiteral("a"));
    log->addItem(LogKind::Error, QStringLiteral("b"));

    QCOMPARE(added.count(), 2);
    QCOMPARE(inserted.count(), 2);
    // rowsInserted carries the parent, the first row and the last row. The second entry is
    // announced as row 1 to row 1, not as a reset of the whole list.
    QCOMPARE(inserted.at(1).at(1).toInt(), 1);
    QCOMPARE(inserted.at(1).at(2).toInt(), 1);
}

void TestLogModel::clearEmptiesAndAnnouncesRemoval()
{
    LogModel *log = LogModel::instance();
    log->addItem(LogKind::Info, QStringLiteral("a"));
    log->addItem(LogKind::Info, QStringLiteral("b"));
    log->addItem(LogKind::Info, QStringLiteral("c"));
    // Both spies start after the three entries are in, so they count only what clear() sends.
    QSignalSpy removed(log, &QAbstractItemModel::rowsRemoved);
    QSignalSpy added(log, &LogModel::itemAdded);

    log->clear();

    QCOMPARE(log->rowCount(), 0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    // One removal from row 0 to row 2 covers the three entries; clearing row by row would give
    // three signals.
    QCOMPARE(removed.at(0).at(2).toInt(), 2);
    QCOMPARE(added.count(), 0);
}

void TestLogModel::clearOnEmptyLogAnnouncesNothing()
{
    LogModel *log = LogModel::instance();
    // Removing from an empty log would mean announcing rows 0 to -1, a range Qt does not allow, so
    // clear() must stay silent here.
    QSignalSpy aboutToRemove(log, &QAbstractItemModel::rowsAboutToBeRemoved);
    log->clear();
    QCOMPARE(log->rowCount(), 0);
    QCOMPARE(aboutToRemove.count(), 0);
}

void TestLogModel::pendingEventsRunInsideAddItem()
{
    // A writer blocks the thread in a serial transaction; its entries are the
    // only moments at which posted events (repaints, clicks) can run.
    bool ran = false;
    // A zero timer fires only when events are processed. The test does not return to the event
    // loop before its check, so the flag can be set only from inside addItem().
    QTimer::singleShot(0, this, [&ran] { ran = true; });
    LogModel::instance()->addItem(LogKind::Info, QStringLiteral("entry"));
    QVERIFY(ran);
}

void TestLogModel::invalidIndexAndOtherRolesAreEmpty()
{
    LogModel *log = LogModel::instance();
    log->addItem(LogKind::Info, QStringLiteral("a"));
    QVERIFY(!log->data(QModelIndex(), Qt::DisplayRole).isValid());
    // Row 1 is one past the single entry, so the index itself is invalid and has no data to give.
    QVERIFY(!log->index(1).data().isValid());
    QVERIFY(!log->index(0).data(Qt::ToolTipRole).isValid());
    QVERIFY(!log->index(0).data(Qt::EditRole).isValid());
    QVERIFY(!(log->flags(log->index(0)) & Qt::ItemIsEditable));
}

// Each kind shows its own picture, drawn with a transparent surround at the
// log's 16 pixels and at twice that on a doubled screen.
void TestLogModel::kindIconsAreDrawnAtEveryScale()
{
    LogModel *log = LogModel::instance();
    QList<QImage> seen;
    for (const int kind : {LogKind::Success, LogKind::Error, LogKind::Info}) {
        log->addItem(kind, QStringLiteral("entry"));
        const QIcon icon = log->index(log->rowCount() - 1).data(Qt::DecorationRole).value<QIcon>();
        for (const qreal ratio : {1.0, 2.0}) {
            // The size is in logical pixels: 16 by 16 at ratio 2.0 must give a pixmap of 32 by 32
            // real ones.
            const QPixmap pixmap = icon.pixmap(QSize(16, 16), ratio);
            QCOMPARE(pixmap.size(), QSize(16, 16) * ratio);
            const QImage image = pixmap.toImage();
            QVERIFY(image.hasAlphaChannel());
            // A clear corner with a solid centre tells a drawn shape from an empty picture and
            // from a filled square.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
        }
        const QImage at16 = icon.pixmap(QSize(16, 16), 1.0).toImage();
        // Images compare by their pixels, so two kinds sharing one picture fail here even if their
        // icons are separate objects.
        QVERIFY2(!seen.contains(at16), qPrintable(QString::number(kind)));
        seen << at16;
    }
}

void TestLogModel::keepsOnlyTheMostRecentEntries()
{
    LogModel *log = LogModel::instance();
    // Three more than fit: entries 0, 1 and 2 must go, and entry 3 becomes row 0.
    const int written = LogCapacity + 3;
    const auto message = [](int entry) { return QStringLiteral("entry %1").arg(entry); };
    int entry = 0;
    // Stops two short of the bound. Of the five entries written after the tester and proxy are
    // attached, two still fit and three each push out an old one.
    while (entry < LogCapacity - 2) {
        log->addItem(entry % 3, message(entry));
        ++entry;
    }
    // Across the bound, the tester checks every insertion and removal the
    // model announces; the proxy stands for a view that must follow them.
    QAbstractItemModelTester tester(log, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSortFilterProxyModel view;
    view.setSourceModel(log);
    while (entry < written) {
        log->addItem(entry % 3, message(entry));
        ++entry;
    }

    QCOMPARE(log->rowCount(), LogCapacity);
    QCOMPARE(view.rowCount(), LogCapacity);
    // The oldest three went; texts and kinds went together.
    QVERIFY(log->index(0).data().toString().endsWith(message(3)));
    // Kinds repeat as entry % 3, so entry 3 has kind 0 and entry 4 kind 1. If texts were dropped
    // without their kinds, or the other way round, colour and text would no longer match.
    QCOMPARE(log->index(0).data(Qt::BackgroundRole).value<QColor>(), logKindBackground(0));
    QVERIFY(log->index(1).data().toString().endsWith(message(4)));
    QCOMPARE(log->index(1).data(Qt::BackgroundRole).value<QColor>(), logKindBackground(1));
    QVERIFY(view.index(LogCapacity - 1, 0).data().toString().endsWith(message(written - 1)));
    QCOMPARE(log->index(LogCapacity - 1).data(Qt::BackgroundRole).value<QColor>(),
             logKindBackground((written - 1) % 3));

    // Clearing a log that has already dropped entries must leave it able to start again at row 0,
    // with the proxy still in step.
    log->clear();
    QCOMPARE(view.rowCount(), 0);
    log->addItem(LogKind::Info, message(written));
    QCOMPARE(view.rowCount(), 1);
    QVERIFY(view.index(0, 0).data().toString().endsWith(message(written)));
}

void TestLogModel::entryAddedCarriesKindAndMessage()
{
    LogModel *log = LogModel::instance();
    QSignalSpy entries(log, &LogModel::entryAdded);
    log->addItem(LogKind::Error, QStringLiteral("Hall 1 Failed. Try 0."));
    log->addItem(LogKind::Info, QStringLiteral("Port COM3 closed."));

    QCOMPARE(entries.count(), 2);
    // The signal carries the bare message, without the stamp that the row shows in front of it.
    QCOMPARE(entries.at(0), QVariantList({int(LogKind::Error), "Hall 1 Failed. Try 0."}));
    QCOMPARE(entries.at(1), QVariantList({int(LogKind::Info), "Port COM3 closed."}));

    // An entry kept in other words: shown as before, recorded as known.
    log->addItem(LogKind::Success, QStringLiteral("Old_board 5 Success."), LogKind::Sent,
                 QStringLiteral("Old_board 5 sent, no answer expected."));
    QCOMPARE(entries.count(), 3);
    // With four arguments, the first kind and text make the row and the second pair goes into the
    // signal. The row therefore keeps the background of Success although Sent was announced.
    QCOMPARE(entries.at(2),
             QVariantList({int(LogKind::Sent), "Old_board 5 sent, no answer expected."}));
    const QModelIndex shown = log->index(log->rowCount() - 1);
    QVERIFY(shown.data().toString().endsWith(QLatin1String(" - Old_board 5 Success.")));
    QCOMPARE(shown.data(Qt::BackgroundRole).value<QColor>(), QColor(230, 255, 230));
}

QTEST_MAIN(TestLogModel)
#include "tst_logmodel.moc"
