// rateboard-bench: what the display link itself costs, over a pseudo-terminal
// with an in-process board peer that answers at once. Reports figures; it has
// no pass or fail.

#include "bench/BenchStats.h"
#include "data/DeviceController.h"
#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
#include "data/SettingsStorage.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/FrameCodec.h"
#include "sim/PtyPeer.h"

#include <QGuiApplication>

#include <cstdio>
#include <vector>

namespace {

// Compares the peer's stamps, taken when it read a frame and wrote its answer, with moments noted
// on this side, so both must come from one clock. The first two measurements call the link
// directly and need the port open; it is closed again before the third, which sends through
// LineOperations to a table of boards. Frames are matched to runs by their position in the peer's
// list, counted from its length at the start of a measurement.
constexpr int TransactionRuns = 300;
constexpr int BoardsPerSend = 50;
constexpr int Sends = 7;
constexpr int SilentWaits = 4;

PtyPeer::Step answerAllButStatus(int, const SimFrame &frame)
{
    // An empty step leaves the status query unanswered, which gives silentWaitCpuShare its full
    // wait for a reply.
    if (frame.command == CommandCode::QueryStatus)
        return {};
    return {{SimReply{0, QByteArray::fromHex("e00600000000")}}, false};
}

BenchStats::Spread transactionOverhead(DataSender *sender, const PtyPeer &peer)
{
    // Encoded once ahead of the runs, so that building the frame is no part of the figure.
    const QByteArray request =
        encodeFrame(1, CommandCode::SetMode, QByteArray(1, ModeByte::ModeDay));
    const int first = peer.frameCount();
    std::vector<std::int64_t> returnedNs;
    for (int run = 0; run < TransactionRuns; ++run) {
        sender->link()->transact(request);
        // Only the return time is noted inside the loop; the peer's list is fetched after the last
        // run.
        returnedNs.push_back(PtyPeer::nowNs());
    }
    const QList<PtyPeer::Timing> timings = peer.timings();
    QList<double> samplesUs;
    // Run 0 belongs to the frame at index first, run 1 to the next. This holds only while each
    // transaction sends exactly one frame; a repeated one would shift all later pairs.
    for (int run = 0; run < TransactionRuns; ++run)
        samplesUs.append(double(returnedNs[size_t(run)] - timings.at(first + run).answerWrittenNs) /
                         1000.0);
    return BenchStats::spreadOf(samplesUs);
}

BenchStats::Spread answerToNextFrame(const PtyPeer &peer, SettingsStorage *settings)
{
    settings->deviceModel->clear();
    DeviceController controller(settings->deviceModel);
    // Addresses repeat after 32 boards, so board 32 has address 0 again, while the names stay
    // distinct.
    for (int board = 0; board < BoardsPerSend; ++board)
        controller.addDevice(true, board % 32, QStringLiteral("Bench_%1").arg(board),
                             DeviceType::Static, DeviceStatus::Day, settings->port);
    // One try per board, because repeats would add frames and their gaps to the list.
    settings->maxTries = 1;

    QList<double> samplesUs;
    for (int send = 0; send < Sends; ++send) {
        const int first = peer.frameCount();
        QByteArray payload(1, char(ModeByte::ModeNight));
        LineOperations::instance()->sendCommand(CommandCode::SetMode, payload);
        const QList<PtyPeer::Timing> timings = peer.timings();
        // Starts at the second frame, since a gap needs a predecessor in the same send. With one
        // frame per board, 50 boards give 49 gaps and seven sends give 343; the pause between two
        // sends is left out.
        for (int board = first + 1; board < timings.size(); ++board)
            samplesUs.append(
                double(timings.at(board).frameReadNs - timings.at(board - 1).answerWrittenNs) /
                1000.0);
    }
    return BenchStats::spreadOf(samplesUs);
}

double silentWaitCpuShare(DataSender *sender)
{
    const QByteArray request = encodeFrame(1, CommandCode::QueryStatus, QByteArray());
    const std::int64_t wallStart = PtyPeer::nowNs();
    // This counts the processor time of all threads in the process, not just of the one that
    // waits.
    const double cpuStartMs = BenchStats::processorMs();
    for (int wait = 0; wait < SilentWaits; ++wait)
        sender->link()->transact(request);
    const double cpuMs = BenchStats::processorMs() - cpuStartMs;
    const double wallMs = double(PtyPeer::nowNs() - wallStart) / 1e6;
    std::printf("silent wait: %.0f ms per transaction\n", wallMs / SilentWaits);
    // For example, 10 ms of processor time over 2000 ms of waiting gives 0.5.
    return 100.0 * cpuMs / wallMs;
}

} // namespace

int main(int argc, char *argv[])
{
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
    // Set before the port is opened, and used again later as the port of every board in the table.
    settings->port = peer.slavePath();
    DataSender *sender = DataSender::instance();

    if (!sender->openPort(SettingsStorage::instance()->port))
        return 1;
    const BenchStats::Spread transaction = transactionOverhead(sender, peer);
    const double cpuShare = silentWaitCpuShare(sender);
    sender->closePort();
    const BenchStats::Spread between = answerToNextFrame(peer, settings);

    std::printf("answer written -> transact returned: median %.1f us, p99 %.1f us (%d runs)\n",
                transaction.median, transaction.p99, TransactionRuns);
    std::printf("answer written -> next display's frame read: median %.1f us, p99 %.1f us "
                "(%d gaps)\n",
                between.median, between.p99, Sends * (BoardsPerSend - 1));
    std::printf("CPU during silent 500 ms waits: %.2f %% of the wait\n", cpuShare);
    // The targets are printed for the reader to compare; the exit code does not depend on them.
    std::printf("targets: median overhead < 1000 us, CPU < 2 %%\n");
    return 0;
}
