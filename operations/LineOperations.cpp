/*
 * Runs the operations on the line for all front ends and keeps the records of what the boards were
 * told. A caller takes the line with claim(), runs its operation and ends with release(); the
 * sending methods do not claim by themselves. Sends and mode switches turn the board list into
 * jobs, pass them through runJobs(), which collects one outcome per board, and then update the
 * journal and the last-send or last-mode record before a signal goes out. resend() later draws on
 * those records and on the stored sent rates to bring single boards back in step.
 */
#include "operations/LineOperations.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
#include "data/DisplayCurrencyList.h"
#include "data/RateSource.h"
#include "data/SentRates.h"
#include "data/SettingsStorage.h"
#include "log/Journal.h"
#include "log/LogModel.h"
#include "log/LoggingCategories.h"
#include "operations/BoardJobs.h"
#include "operations/RateFit.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/Payloads.h"

#include <QCoreApplication>

#include <algorithm>

QString boardReplyText(BoardReply reply)
{
    // Silent leaves the switch and shares the final return, which also covers a value outside the
    // enum.
    switch (reply) {
    case BoardReply::Answered:
        return QCoreApplication::translate("LineOperations", "answered");
    case BoardReply::NoAnswerExpected:
        return QCoreApplication::translate("LineOperations", "sent, no answer expected");
    case BoardReply::Silent:
        break;
    }
    return QCoreApplication::translate("LineOperations", "no answer");
}

BoardReply BoardOutcome::reply() const
{
    // Tested first, so a board that never answers still counts as Silent when its frames did not
    // all go out: answered false with answerExpected false gives Silent, not NoAnswerExpected.
    if (!answered)
        return BoardReply::Silent;
    return answerExpected ? BoardReply::Answered : BoardReply::NoAnswerExpected;
}

bool SendOutcome::reachedABoard() const
{
    // An empty list gives false, so a send without any enabled board counts as having reached
    // none.
    return std::any_of(boards.cbegin(), boards.cend(),
                       [](const BoardOutcome &board) { return board.answered; });
}

LineOperations *LineOperations::instance()
{
    // Lives as long as the program, like the settings and the link it uses.
    static LineOperations *const operations = new LineOperations;
    return operations;
}

LineOperations::LineOperations()
    : settings(SettingsStorage::instance()), sender(DataSender::instance())
{
    // What the boards were told is kept whoever told them: the panel, the
    // follower or a script.
    Journal::instance();
    // The link can turn busy or idle without a claim, for instance through openLine(), and that
    // changes isLineFree() as well.
    connect(sender, &DataSender::busyChanged, this, &LineOperations::announce);
}

bool LineOperations::isLineFree() const
{
    return claims == 0 && !sender->isBusy();
}

bool LineOperations::claim(const char *request)
{
    // The controls are disabled meanwhile, but a request can still arrive (a
    // queued signal, a shortcut already on its way); nesting it would close
    // the port under the running operation.
    if (!isLineFree()) {
        qCWarning(lcProtocol) << request << "refused: another operation is using the line";
        return false;
    }
    // The check above lets only a count of 0 through, so claims is 0 or 1 and a second claim fails
    // until release().
    ++claims;
    announce();
    return true;
}

void LineOperations::release()
{
    // Going below 0 would make isLineFree() false with nobody holding the line, and later claims
    // would be refused.
    if (claims == 0) {
        qCWarning(lcProtocol) << "line released without a claim";
        return;
    }
    // If the link is still busy at this point, the line stays taken and listeners hear of it being
    // free only with the next busyChanged.
    --claims;
    announce();
}

void LineOperations::announce()
{
    // Claims and the link's busy state both feed this, so only a real change is passed on. Within
    // one claim the port may open and close several times; listeners still get one false at the
    // claim and one true after the release.
    const bool free = isLineFree();
    if (free == lastFree)
        return;
    lastFree = free;
    emit lineFreeChanged(free);
}

SendOutcome LineOperations::sendRates()
{
    SendOutcome outcome;
    // The cut warnings and the rates are recorded before the first frame goes out, so they are on
    // record however the send ends.
    outcome.cut = reportCutRates();
    recordRates();
    const QList<BoardJob> jobs =
        boardJobs(CommandCode::SendData, QByteArray(), settings->deviceModel->devices(),
                  settings->currencyModel->values());
    outcome.boards = runJobs(CommandCode::SendData, jobs, outcome.ok);
    outcome.time = QDateTime::currentDateTime();
    recordBoards(outcome);
    noteSentRates(outcome);
    // Stored before the signal, so that a slot calling lastSend() reads this send and not the one
    // before.
    sendRecord = outcome;
    emit ratesSent();
    return outcome;
}

void LineOperations::noteSentRates(const SendOutcome &outcome)
{
    // Rates that reached no board are not what the boards show; the guard
    // goes on judging against what they do show.
    if (!outcome.reachedABoard())
        return;
    // The rates in memory are updated in any case; main.ini is written only with sentRatesKept on.
    // A failed save is logged and does not change the outcome of the send.
    settings->sentRates.sent(guardedRates(*settings->currencyModel), outcome.time);
    if (sentRatesKept && !settings->saveSentRates())
        LogModel::instance()->addItem(
            LogKind::Error,
            QCoreApplication::translate("LineOperations",
                                        "The rates the boards took could not be noted in "
                                        "main.ini (%1); after a restart the rate check compares "
                                        "with older ones.")
                .arg(settings->saveProblem()));
}

QList<BoardOutcome> LineOperations::runJobs(quint8 command, const QList<BoardJob> &jobs, bool &ok)
{
    // The link reports the boards in the order of the jobs, as far as it got.
    QList<BoardOutcome> outcomes;
    // The lambda holds references to locals of this call, so the connection must be cut before
    // returning; a later deviceDone would otherwise write into a list that is gone.
    const QMetaObject::Connection counting =
        connect(sender, &DataSender::deviceDone, this,
                [&outcomes, &jobs](const QString &name, quint8 address, bool answered) {
                    // The number of outcomes so far is the index of the job being reported: with
                    // none stored yet, the first report belongs to job 0. The minimum keeps the
                    // index within the list.
                    const BoardJob &job = jobs.at(qMin(outcomes.size(), jobs.size() - 1));
                    outcomes.append(BoardOutcome{name, address, answered,
                                                 job.delivery != BoardJob::Delivery::Plain});
                });
    ok = sender->sendCommand(command, settings->port, jobs, int(settings->maxTries));
    disconnect(counting);
    QList<BoardOutcome> reached;
    // Skipped jobs are taken out only now, because the lambda and this loop pair outcomes with
    // jobs by position. With the second of three jobs skipped, three outcomes are collected and
    // two returned.
    for (qsizetype board = 0; board < outcomes.size(); ++board) {
        if (jobs.at(board).delivery != BoardJob::Delivery::Skipped)
            reached.append(outcomes.at(board));
    }
    return reached;
}

SendOutcome LineOperations::resend(const QList<int> &rows)
{
    const QList<DeviceRecord> devices = settings->deviceModel->devices();
    QList<DeviceRecord> chosen;
    // Rows outside the list are passed over: with three boards, rows 0 and 5 choose only the first
    // board.
    for (const int row : rows) {
        if (row >= 0 && row < devices.size())
            chosen.append(devices.at(row));
    }
    // The rates as the boards took them, in the places of today's list.
    const QStringList values =
        sentValues(guardedRates(*settings->currencyModel), settings->sentRates.lastSent());
    SendOutcome outcome;
    outcome.boards =
        runJobs(CommandCode::SendData,
                boardJobs(CommandCode::SendData, QByteArray(), chosen, values), outcome.ok);
    // Mode 0 means that none was set yet. The mode goes through runJobs() and not sendCommand(),
    // which would address the whole board list and replace the record of the last switch. A failed
    // mode send shows only in ok; the boards returned carry their replies to the rates.
    if (modeRecord.mode != 0) {
        bool modeOk = false;
        runJobs(
            CommandCode::SetMode,
            boardJobs(CommandCode::SetMode, QByteArray(1, char(modeRecord.mode)), chosen, values),
            modeOk);
        outcome.ok = outcome.ok && modeOk;
    }
    outcome.time = QDateTime::currentDateTime();
    // Matched by name and address together. A board that was not part of the last send gets no new
    // entry, and the time, ok and cut of that record stay those of the full send.
    for (const BoardOutcome &board : std::as_const(outcome.boards)) {
        for (BoardOutcome &recorded : sendRecord.boards) {
            if (recorded.name == board.name && recorded.address == board.address)
                recorded = board;
        }
    }
    emit ratesSent();
    return outcome;
}

bool LineOperations::switchMode(quint8 mode)
{
    const bool ok = sendCommand(CommandCode::SetMode, QByteArray(1, char(mode)));
    // A mode byte other than these three is journalled as its number.
    const QString name = mode == ModeByte::ModeDay     ? QStringLiteral("day")
                         : mode == ModeByte::ModeNight ? QStringLiteral("night")
                         : mode == ModeByte::ModeOff   ? QStringLiteral("off")
                                                       : QString::number(mode);
    // Written for failed switches too, with ok telling them apart.
    Journal::instance()->recordMode(name, systemUserName(), ok);
    return ok;
}

bool LineOperations::sendBrightness(int dayLevel, int nightLevel)
{
    return sendCommand(CommandCode::SetBrightness, brightnessPayload(dayLevel, nightLevel));
}

bool LineOperations::sendCommand(quint8 command, const QByteArray &payload)
{
    const QList<BoardJob> jobs = boardJobs(command, payload, settings->deviceModel->devices(),
                                           settings->currencyModel->values());
    bool ok = false;
    const QList<BoardOutcome> boards = runJobs(command, jobs, ok);
    // Sits here and not in switchMode(), so that a SetMode sent directly through sendCommand()
    // also updates lastMode() and what resend() repeats.
    if (command == CommandCode::SetMode && payload.size() == 1)
        recordMode(quint8(payload.at(0)), ok, boards);
    return ok;
}

void LineOperations::recordMode(quint8 mode, bool ok, const QList<BoardOutcome> &boards)
{
    // Kept even when ok is false: the mode is what the boards were meant to take, and resend()
    // needs it for those that missed it.
    modeRecord.mode = mode;
    modeRecord.ok = ok;
    modeRecord.boards = boards;
    modeRecord.time = QDateTime::currentDateTime();
    emit modeSwitched();
}

void LineOperations::setSentRatesKept(bool kept)
{
    sentRatesKept = kept;
}

bool LineOperations::openLine()
{
    return sender->openPort(settings->port);
}

void LineOperations::closeLine()
{
    sender->closePort();
}

void LineOperations::recordRates() const
{
    Journal *journal = Journal::instance();
    const CurrencyNamesValues *currencies = settings->currencyModel;
    const QStringList rates = currencies->values();
    // Covers each currency of the list, whether or not a board shows it; recordBoards() notes what
    // the single boards were given.
    for (int row = 0; row < currencies->rowCount(); ++row)
        journal->recordRate(currencies->nameAt(row), buyText(rates, row), sellText(rates, row));
}

void LineOperations::recordBoards(const SendOutcome &outcome) const
{
    const QList<DeviceRecord> devices = settings->deviceModel->devices();
    const CurrencyNamesValues *currencies = settings->currencyModel;
    const QStringList rates = currencies->values();
    const RateSource &source = settings->rateSource;
    for (const BoardOutcome &board : outcome.boards) {
        JournalBoardRecord record;
        record.board = board.name;
        record.address = board.address;
        // An empty source text stands for the stored rates, and the entry is then signed with the
        // system user instead of the source's own user.
        record.source = source.text.isEmpty() ? QStringLiteral("stored rates") : source.text;
        record.user = source.text.isEmpty() ? systemUserName() : source.user;
        // Outcomes carry only name and address, so the board's type and currencies are looked up
        // in the list again, among enabled rows.
        const auto device =
            std::find_if(devices.cbegin(), devices.cend(), [&board](const DeviceRecord &device) {
                return device.enabled && device.address == board.address &&
                       device.name == board.name;
            });
        // Without a matching row the board counts as one that answers, and its record below is
        // written without rates.
        const bool answers = device == devices.cend() || device->type != DeviceType::Unknown;
        record.outcome = !board.answered ? BoardOutcomeText::Failed
                         : answers       ? BoardOutcomeText::Answered
                                         : BoardOutcomeText::NoAnswerExpected;
        const DisplayCurrencyList *list =
            device == devices.cend() ? nullptr : device->currencies.get();
        for (int row = 0; list && row < list->rowCount(); ++row) {
            // The board's own list gives the order, and currencyIndex() leads to the row in the
            // common list: a first line with index 3 takes the name and both rates of currency row
            // 3.
            const int index = list->currencyIndex(row);
            record.rates.append({currencies->nameAt(index), buyText(rates, index),
                                 sellText(rates, index)});
        }
        Journal::instance()->recordBoard(record);
    }
}

bool LineOperations::reportCutRates() const
{
    const QList<BoardCut> cuts =
        findBoardCuts(settings->deviceModel->devices(), *settings->currencyModel);
    for (const BoardCut &cut : cuts) {
        // The translation context is part of the lookup key, so these texts are found only under
        // "DataSender"; another context here would show them untranslated.
        const QString side = cut.sell ? QCoreApplication::translate("DataSender", "sell")
                                      : QCoreApplication::translate("DataSender", "buy");
        // Logged as an error: the frames still go out, but customers would
        // read a wrong price, and that must stand out in the log.
        LogModel::instance()->addItem(
            LogKind::Error,
            QCoreApplication::translate(
                "DataSender",
                "Warning: %1 will show %2 %3 as \"%4\"; the typed \"%5\" does not fit its field.")
                .arg(cut.board, cut.currency, side, cut.shown, cut.typed));
    }
    return !cuts.isEmpty();
}

bool LineOperations::rowPayload(int row, int type, QByteArray &payload) const
{
    const QList<DeviceRecord> devices = settings->deviceModel->devices();
    if (row < 0 || row >= devices.size())
        return false;
    // A copy, so the type set below shapes only this payload and the board keeps its configured
    // type.
    DeviceRecord device = devices.at(row);
    device.type = quint8(type);
    payload = device.type == DeviceType::Clock
                  ? sender->clockPayload()
                  : ratePayload(device, settings->currencyModel->values());
    return true;
}

QByteArray LineOperations::staticPayload(int row) const
{
    QByteArray payload;
    // The result can be ignored: for a missing row rowPayload() leaves the payload untouched,
    // which here means empty.
    rowPayload(row, DeviceType::Static, payload);
    return payload;
}

QByteArray LineOperations::dynamicPayload(int row) const
{
    QByteArray payload;
    rowPayload(row, DeviceType::Dynamic, payload);
    return payload;
}

QByteArray LineOperations::unknownPayload(int row) const
{
    QByteArray payload;
    rowPayload(row, DeviceType::Unknown, payload);
    return payload;
}

QByteArray LineOperations::clockPayload() const
{
    return sender->clockPayload();
}

void LineOperations::setClock(ClockSource clock)
{
    sender->setClock(std::move(clock));
}
