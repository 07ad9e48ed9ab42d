// rateboard-scanbench: how long the settings dialog's bus scan takes on an
// empty bus, and how soon a Stop click during it is served and shown. The
// boards are an in-process peer that never answers, so every address costs
// the full answer wait. Reports figures; it has no pass or fail.

#include "bench/BenchStats.h"
#include "config/SettingsDialog.h"
#include "data/SettingsStorage.h"
#include "protocol/DataSender.h"
#include "sim/PtyPeer.h"

#include <QApplication>
#include <QPushButton>
#include <QRandomGenerator>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Two runs show whether the first scan, which may carry set-up costs, differs from a later one;
// each gets a line of its own and no median is taken.
constexpr int EmptyScans = 2;
constexpr int StopRuns = 12;
// Only the closing goal line uses this count. The measured figures count the frames that reached
// the peer.
constexpr int Addresses = 32;
// This value is not handed to the code being measured; it is only subtracted from the scan time.
// If the sender waits for a different time, the "above" figures shift by that difference for each
// address.
constexpr double AnswerWaitMs = 500.0;

double msSince(std::int64_t startNs)
{
    return double(PtyPeer::nowNs() - startNs) / 1e6;
}

// Both port sources return empty lists, so the ports of the machine running the bench play no part
// in the dialog.
PortSources noPorts()
{
    return PortSources{[] { return QList<PortEntry>(); }, [] { return QList<SystemPort>(); }};
}

void emptyBusScans(const PtyPeer &peer)
{
    for (int run = 0; run < EmptyScans; ++run) {
        SettingsDialog dialog(nullptr, noPorts());
        dialog.show();
        auto *scan = dialog.findChild<QPushButton *>(QStringLiteral("pbScan"));
        const int firstFrame = peer.frameCount();
        const std::int64_t start = PtyPeer::nowNs();
        // click() emits the signal and returns only after the directly connected handlers have
        // run, so the time taken right after it covers the whole scan.
        scan->click();
        const double ms = msSince(start);
        // With 32 frames and 16,320 ms, the waits make up 32 * 500 = 16,000 ms, which leaves 320
        // ms above them, or 10 ms per address.
        const int asked = peer.frameCount() - firstFrame;
        std::printf("empty bus scan: %.0f ms for %d addresses, %.1f ms above %d waits of %.0f "
                    "ms (%.2f ms per address)\n",
                    ms, asked, ms - asked * AnswerWaitMs, asked, AnswerWaitMs,
                    (ms - asked * AnswerWaitMs) / asked);
    }
}

// Each run adds one value to both lists, and both count from the same operator's click.
struct StopFigures
{
    QList<double> servedMs;
    QList<double> idleMs;
};

void stopClicks(StopFigures &figures)
{
    // A fixed seed repeats the same sequence of click delays, so the figures of two runs of the
    // bench can be compared.
    QRandomGenerator random(1215);
    for (int run = 0; run < StopRuns; ++run) {
        SettingsDialog dialog(nullptr, noPorts());
        dialog.show();
        auto *scan = dialog.findChild<QPushButton *>(QStringLiteral("pbScan"));
        // Written by the operator's thread and read on the GUI thread, hence atomic. Zero means
        // that the operator has not clicked yet.
        std::atomic<std::int64_t> clickedNs{0};
        std::int64_t servedNs = 0;
        QObject::connect(scan, &QPushButton::clicked, &dialog, [&] {
            // The handler hears the click that starts the scan as well as the operator's. The two
            // tests keep only the first call after the operator's click, so a later call cannot
            // overwrite the time.
            if (clickedNs != 0 && servedNs == 0)
                servedNs = PtyPeer::nowNs();
        });
        // The operator's click arrives from outside while the GUI thread
        // waits on the line, at a moment spread over a few addresses.
        const int delayMs = 700 + int(random.bounded(2000));
        // bounded(2000) yields 0 to 1999, so the click comes 700 to 2699 ms after the start. With
        // waits of 500 ms that falls between the second and the sixth address.
        std::thread operatorHand([&, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            clickedNs = PtyPeer::nowNs();
            // Widgets may be touched only on the GUI thread, so the click is queued there. The
            // time it spends in the queue is part of the served figure.
            QMetaObject::invokeMethod(scan, "click", Qt::QueuedConnection);
        });
        scan->click();
        const std::int64_t idleNs = PtyPeer::nowNs();
        // The thread uses the button and clickedNs by reference, so it must end before they go out
        // of scope; a std::thread destroyed while joinable also ends the program.
        operatorHand.join();
        figures.servedMs.push_back(double(servedNs - clickedNs) / 1e6);
        figures.idleMs.push_back(double(idleNs - clickedNs) / 1e6);
    }
}

void printSpread(const char *what, const QList<double> &samples)
{
    std::printf(
        "%s: %s\n", what,
        qPrintable(BenchStats::spreadText(BenchStats::spreadOf(samples), "ms", 0, "clicks")));
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come first. A
    // value already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "rateboard.*.debug=false");
    QApplication app(argc, argv);

    PtyPeer peer([](int, const SimFrame &) { return PtyPeer::Step(); });
    QString error;
    if (!peer.start(error)) {
        std::fprintf(stderr, "rateboard-scanbench: %s\n", qPrintable(error));
        return 1;
    }
    // The peer must have started by now, as its slave path becomes the port the settings name.
    SettingsStorage::instance()->port = peer.slavePath();
    DataSender::instance();

    emptyBusScans(peer);
    StopFigures figures;
    stopClicks(figures);
    printSpread("Stop click -> handled", figures.servedMs);
    printSpread("Stop click -> scan ended, widgets idle", figures.idleMs);
    std::printf("goal: %d waits of %.0f ms and no more; Stop within one wait\n", Addresses,
                AnswerWaitMs);
    return 0;
}
