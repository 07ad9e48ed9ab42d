// rateboard-logbench: what a panel's operation log costs after a long run.
// Writes 100,000 entries like those of a busy office and prints the process's
// resident memory, for the bounded log model and for the same entries kept
// without a bound (the way the log stored them before it had one), and what
// the journal adds per entry. Reports figures; it has no pass or fail.

#include "bench/BenchStats.h"
#include "log/Journal.h"
#include "log/LogModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int Entries = 100000;

QString message(int entry)
{
    return QStringLiteral("Display_%1 %1 Success.").arg(entry % 32);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bounded");

    LogModel *log = LogModel::instance();
    QTemporaryDir folder;
    std::unique_ptr<Journal> journal;
    if (mode == QLatin1String("journal")) {
        journal = std::make_unique<Journal>(folder.filePath(QStringLiteral("journal")));
        journal->follow(log);
    }
    const long before = BenchStats::residentKiB();

    // The storage of the log before the bound: every line and kind kept.
    QStringList unboundedTexts;
    QList<int> unboundedKinds;
    QElapsedTimer timer;
    timer.start();
    for (int entry = 0; entry < Entries; ++entry) {
        if (mode == QLatin1String("unbounded")) {
            unboundedKinds.append(entry % 3);
            unboundedTexts.append(logEntryLine(QDateTime::currentDateTime(), message(entry)));
        } else {
            log->addItem(entry % 3, message(entry));
        }
    }
    const qint64 elapsedNs = timer.nsecsElapsed();
    const long after = BenchStats::residentKiB();
    const long peak = BenchStats::peakResidentKiB();
    const int kept =
        mode == QLatin1String("unbounded") ? int(unboundedTexts.size()) : log->rowCount();

    std::printf("%s: %d entries, %d kept; resident %ld kB before, %ld kB after (+%ld kB), "
                "peak %ld kB; %.1f us per entry\n",
                qPrintable(mode), Entries, kept, before, after, after - before, peak,
                double(elapsedNs) / Entries / 1000.0);
    return 0;
}
