// rateboard-bench: what the display link itself costs, over a pseudo-terminal
// with an in-process board peer that answers at once. Reports figures; it has
// no pass or fail.

#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
#include "data/SettingsStorage.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/FrameCodec.h"
#include "sim/PtyPeer.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// With 300 samples the median is the sorted element 149 (0.5 * 299, cut) and the p99 element 296.
constexpr int TransactionRuns = 300;
constexpr int BoardsPerSend = 50;
constexpr int Sends = 7;
constexpr int SilentWaits = 4;

struct Figures
{
    double medianUs = 0;
    double p99Us = 0;
};

// Sorts its own copy and picks by rank, without interpolation; nanoseconds become microseconds.
// The samples must not be empty, since size() - 1 would wrap around.
Figures figuresOf(std::vector<std::int64_t> samplesNs)
{
    std::sort(samplesNs.begin(), samplesNs.end());
    const auto at = [&](double share) {
        return double(samplesNs[size_t(share * double(samplesNs.size() - 1))]) / 1000.0;
    };
    return {at(0.5), at(0.99)};
}

// CPU time of the whole process over all its threads, so work the in-process peer does is counted
// too.
std::int64_t cpuNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Silence for a status query and one reply for any other command: the same peer serves both the
// answer timings and the silent wait.
PtyPeer::Step answerAllButStatus(int, const SimFrame &frame)
{
    if (frame.command == CommandCode::QueryStatus)
        return {};
    return {{SimReply{0, QByteArray::fromHex("e00600000000")}}, false};
}

Figures transactionOverhead(DataSender *sender, const PtyPeer &peer)
{
    const QByteArray request =
        encodeFrame(1, CommandCode::SetMode, QByteArray(1, ModeByte::ModeDay));
    // Frames the peer saw earlier are skipped by this offset. Pairing run with first + run needs
    // exactly one frame per transaction; a repeated frame would shift the later pairs.
    const int first = peer.frameCount();
    std::vector<std::int64_t> returnedNs;
    for (int run = 0; run < TransactionRuns; ++run) {
        sender->transact(request);
        returnedNs.push_back(PtyPeer::nowNs());
    }
    // Fetched after the loop, so that copying the list does not add to the measured times.
    const QList<PtyPeer::Timing> timings = peer.timings();
    std::vector<std::int64_t> samples;
    for (int run = 0; run < TransactionRuns; ++run)
        samples.push_back(returnedNs[size_t(run)] - timings.at(first + run).answerWrittenNs);
    return figuresOf(samples);
}

Figures answerToNextFrame(DataSender *sender, const PtyPeer &peer, SettingsStorage *settings)
{
    settings->deviceModel->clear();
    DeviceController controller(settings->deviceModel);
    // Addresses wrap at 32, so board 32 has address 0 again; the peer answers without looking at
    // the address.
    for (int board = 0; board < BoardsPerSend; ++board)
        controller.addDevice(true, board % 32, QStringLiteral("Bench_%1").arg(board),
                             DeviceType::Static, DeviceStatus::Day, settings->port);
    // One try per board keeps repeated frames out of the gaps.
    settings->maxTries = 1;

    std::vector<std::int64_t> samples;
    for (int send = 0; send < Sends; ++send) {
        const int first = peer.frameCount();
        QByteArray payload(1, char(ModeByte::ModeNight));
        sender->sendCommand(CommandCode::SetMode, payload);
        const QList<PtyPeer::Timing> timings = peer.timings();
        // Starts at the second frame of the send, which leaves out the pause between two sends: 50
        // boards give 49 gaps, 7 sends 343.
        for (int board = first + 1; board < timings.size(); ++board)
            samples.push_back(timings.at(board).frameReadNs -
                              timings.at(board - 1).answerWrittenNs);
    }
    return figuresOf(samples);
}

double silentWaitCpuShare(DataSender *sender)
{
    const QByteArray request = encodeFrame(1, CommandCode::QueryStatus, QByteArray());
    // The wall clock starts before the CPU clock and is read after it, so its span encloses the
    // other. 40 ms of CPU in 2 s of waiting give 2 %.
    const std::int64_t wallStart = PtyPeer::nowNs();
    const std::int64_t cpuStart = cpuNs();
    for (int wait = 0; wait < SilentWaits; ++wait)
        sender->transact(request);
    const std::int64_t cpu = cpuNs() - cpuStart;
    const std::int64_t wall = PtyPeer::nowNs() - wallStart;
    std::printf("silent wait: %.0f ms per transaction\n", double(wall) / SilentWaits / 1e6);
    return 100.0 * double(cpu) / double(wall);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to come before the application object, which loads the platform plugin when it is made.
    // A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    PtyPeer peer(answerAllButStatus);
    QString error;
    if (!peer.start(error)) {
        std::fprintf(stderr, "rateboard-bench: %s\n", qPrintable(error));
        return 1;
    }
    SettingsStorage *settings = SettingsStorage::instance();
    settings->port = peer.slavePath();
    DataSender *sender = DataSender::instance();

    // The two measurements with transact share this open port. It is closed before
    // answerToNextFrame, whose sendCommand is used without opening the port first.
    if (!sender->openPort())
        return 1;
    const Figures transaction = transactionOverhead(sender, peer);
    const double cpuShare = silentWaitCpuShare(sender);
    sender->closePort();
    const Figures between = answerToNextFrame(sender, peer, settings);

    std::printf("answer written -> transact returned: median %.1f us, p99 %.1f us (%d runs)\n",
                transaction.medianUs, transaction.p99Us, TransactionRuns);
    std::printf("answer written -> next display's frame read: median %.1f us, p99 %.1f us "
                "(%d gaps)\n",
                between.medianUs, between.p99Us, Sends * (BoardsPerSend - 1));
    std::printf("CPU during silent 500 ms waits: %.2f %% of the wait\n", cpuShare);
    std::printf("targets: median overhead < 1000 us, CPU < 2 %%\n");
    return 0;
}
