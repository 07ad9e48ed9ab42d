/*
 * Asks the enabled boards that can answer for their status at each tick of a timer, and sends the
 * rates again to those that were away, missed a send or report the wrong mode. check() claims the
 * line, has askBoards() do the round, resends and releases the line. What is known of a board
 * lives in `sight`, keyed by name and address: noteSend() marks missed rates there,
 * answerNeedsRates() clears the marks, noteSilent() counts, and silentBoards() reads the counts. A
 * renamed or readdressed board therefore starts afresh.
 */
#include "operations/BoardWatch.h"

#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "log/LoggingCategories.h"
#include "operations/LineOperations.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/StatusAnswer.h"

#include <QCoreApplication>

namespace {

// The state a board reports in the mode the mode byte sets; 0 for none.
int stateOfMode(quint8 mode)
{
    switch (mode) {
    case ModeByte::ModeDay:
        return DeviceStatus::Day;
    case ModeByte::ModeNight:
        return DeviceStatus::Night;
    case ModeByte::ModeOff:
        return DeviceStatus::Off;
    default:
        return 0;
    }
}

QString stateName(int state)
{
    switch (state) {
    case DeviceStatus::Day:
        return QCoreApplication::translate("BoardWatch", "day");
    case DeviceStatus::Night:
        return QCoreApplication::translate("BoardWatch", "night");
    case DeviceStatus::Off:
        return QCoreApplication::translate("BoardWatch", "off");
    default:
        return QCoreApplication::translate("BoardWatch", "unknown (%1)").arg(state);
    }
}

bool answersStatus(const DeviceRecord &device)
{
    // Boards of other types are neither asked nor listed as silent, since their silence would say
    // nothing.
    return device.enabled &&
           (device.type == DeviceType::Static || device.type == DeviceType::Dynamic ||
            device.type == DeviceType::Clock);
}

void logEntry(int kind, const QString &text)
{
    LogModel::instance()->addItem(kind, text);
}

} // namespace

BoardWatch::BoardWatch(QObject *parent)
    : QObject(parent), operations(LineOperations::instance()), settings(SettingsStorage::instance())
{
    connect(&timer, &QTimer::timeout, this, &BoardWatch::check);
    connect(operations, &LineOperations::ratesSent, this, &BoardWatch::noteSend);
    // A send before the watch began counts too.
    noteSend();
}

void BoardWatch::setIntervalSeconds(int seconds)
{
    if (seconds <= 0) {
        timer.stop();
        return;
    }
    // Starting a running timer begins the interval anew, so the next check is a full interval
    // away.
    timer.start(seconds * 1000);
}

QList<WatchedBoard> BoardWatch::silentBoards() const
{
    QList<WatchedBoard> silent;
    for (const DeviceRecord &device : settings->deviceModel->devices()) {
        // value() gives a fresh Sight for a board not yet seen, without adding it to the map.
        const Sight seen = sight.value({device.name, device.address});
        if (answersStatus(device) && seen.silentChecks >= SilentChecks)
            silent.append({device.name, device.address, seen.silentChecks});
    }
    return silent;
}

void BoardWatch::noteSend()
{
    for (const BoardOutcome &board : operations->lastSend().boards) {
        // An answer to a later send clears the mark as well. Boards that are not expected to
        // answer are passed over, or each send would mark them as having missed it.
        if (board.answerExpected)
            sight[{board.name, board.address}].missedRates = !board.answered;
    }
}

void BoardWatch::holdBack(bool hold)
{
    held = hold;
}

void BoardWatch::check()
{
    // Claiming comes last, so a check that is held back or finds the line busy claims nothing; it
    // is simply skipped until the next tick. From here on the line must reach release(), so no
    // return may come in between.
    if (held || !operations->isLineFree() || !operations->claim("board watch"))
        return;
    // Taken before the round, which changes the counts this list is made from.
    const QList<WatchedBoard> silentBefore = silentBoards();
    const QList<int> back = askBoards();
    // Sent as a Send is, with its entries: the operator should see that the
    // boards were given their rates without being asked.
    if (!back.isEmpty())
        operations->resend(back);
    // Only after the resend, which still needs the line, and before the signals, so that their
    // receivers do not run under this claim.
    operations->release();
    const QList<WatchedBoard> silentNow = silentBoards();
    // Only names and addresses are compared, in the order of the device list; a silent board whose
    // count merely goes on growing is no change.
    bool changed = silentNow.size() != silentBefore.size();
    for (qsizetype i = 0; !changed && i < silentNow.size(); ++i)
        changed = silentNow.at(i).name != silentBefore.at(i).name ||
                  silentNow.at(i).address != silentBefore.at(i).address;
    emit checked();
    if (changed)
        emit silentBoardsChanged();
}

QList<int> BoardWatch::askBoards()
{
    DataSender *sender = DataSender::instance();
    SerialLink *link = sender->link();
    // A check every minute would bury the log in port entries, and an
    // adapter that is away in a box every minute; the next send says it.
    link->setQuiet(true);
    const bool opened = operations->openLine();
    link->setQuiet(false);
    QList<int> back;
    if (!opened) {
        qCDebug(lcProtocol) << "board watch: the port did not open";
        return back;
    }
    const QList<DeviceRecord> devices = settings->deviceModel->devices();
    // The row is kept because resend() is given rows, and skipped boards count too: with row 0
    // disabled, a returning board in row 1 is noted as 1.
    for (int row = 0; row < devices.size(); ++row) {
        const DeviceRecord &device = devices.at(row);
        if (!answersStatus(device))
            continue;
        const Key board{device.name, device.address};
        const QByteArray received =
            sender->sendFrame(CommandCode::QueryStatus, device.address, QByteArray());
        // An answer the link holds doubtful is treated like none at all, so it can neither clear a
        // board's silence nor start a resend.
        const std::optional<StatusAnswer> answer =
            link->answersDoubtful() ? std::nullopt : readStatusAnswer(received);
        if (!answer) {
            // With the port gone, silence says nothing about the boards: this one and those after
            // it keep their counts. Boards already found to need rates are still returned.
            if (!link->isOpen())
                break;
            // A board answering late must not be taken for the next one.
            link->settle();
            noteSilent(board);
            continue;
        }
        QString why;
        if (answerNeedsRates(board, answer->status, why)) {
            back.append(row);
            logEntry(LogKind::Info, why);
        }
    }
    // Quiet covers just the opening and the closing; it is lifted before the resend, which is to
    // leave its entries in the log.
    link->setQuiet(true);
    operations->closeLine();
    link->setQuiet(false);
    return back;
}

bool BoardWatch::answerNeedsRates(const Key &board, int reportedState, QString &why)
{
    Sight &seen = sight[board];
    // Read before the two resets below, which would wipe it out. One missed check is enough for a
    // resend, though the board is reported as silent only after SilentChecks of them.
    const bool wasAway = seen.silentChecks > 0 || seen.missedRates;
    seen.silentChecks = 0;
    // Set again by the send that follows, should the board miss that too.
    seen.missedRates = false;
    const int expected = stateOfMode(operations->lastMode());
    const QString who = QCoreApplication::translate("BoardWatch", "%1 (address %2)")
                            .arg(board.first)
                            .arg(board.second);
    if (wasAway) {
        why = QCoreApplication::translate("BoardWatch", "Board watch: %1 answers again; it gets "
                                                        "the rates the boards took and their "
                                                        "mode.")
                  .arg(who);
        return true;
    }
    // An expected state of 0 means that the last mode stands for no state a board reports, so
    // nothing is compared. After night mode was set, a board reporting day, perhaps restarted,
    // gets its rates and mode again.
    if (expected != 0 && reportedState != expected) {
        why = QCoreApplication::translate("BoardWatch", "Board watch: %1 reports %2 mode, not "
                                                        "%3; it gets the rates the boards took "
                                                        "and their mode.")
                  .arg(who, stateName(reportedState), stateName(expected));
        return true;
    }
    return false;
}

void BoardWatch::noteSilent(const Key &board)
{
    Sight &seen = sight[board];
    ++seen.silentChecks;
    // Equal, not at least: a long silence is logged once, when the count reaches the limit, and
    // again only after an answer has set it back to 0.
    if (seen.silentChecks == SilentChecks)
        logEntry(LogKind::Error,
                 QCoreApplication::translate("BoardWatch", "Board watch: %1 (address %2) has not "
                                                           "answered %3 checks in a row.")
                     .arg(board.first)
                     .arg(board.second)
                     .arg(SilentChecks));
}
