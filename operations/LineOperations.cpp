#include "operations/LineOperations.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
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
    ++claims;
    announce();
    return true;
}

void LineOperations::release()
{
    if (claims == 0) {
        qCWarning(lcProtocol) << "line released without a claim";
        return;
    }
    --claims;
    announce();
}

void LineOperations::announce()
{
    const bool free = isLineFree();
    if (free == lastFree)
        return;
    lastFree = free;
    emit lineFreeChanged(free);
}

SendOutcome LineOperations::sendRates()
{
    const bool cut = reportCutRates();
    recordRates();
    SendOutcome outcome = sendCollecting(CommandCode::SendData);
    outcome.cut = cut;
    return outcome;
}

SendOutcome LineOperations::switchMode(quint8 mode)
{
    return sendCollecting(CommandCode::SetMode, QByteArray(1, char(mode)));
}

SendOutcome LineOperations::sendBrightness(int dayLevel, int nightLevel)
{
    return sendCollecting(CommandCode::SetBrightness, brightnessPayload(dayLevel, nightLevel));
}

SendOutcome LineOperations::sendCollecting(quint8 command, const QByteArray &payload)
{
    SendOutcome outcome;
    QObject collecting;
    connect(sender, &DataSender::deviceDone, &collecting,
            [&outcome](const QString &name, quint8 address, bool answered) {
                outcome.boards.append(BoardOutcome{name, address, answered});
            });
    // The line turns busy only once the port is open.
    connect(sender, &DataSender::busyChanged, &collecting, [&outcome](bool busy) {
        if (busy)
            outcome.lineOpened = true;
    });
    outcome.ok = sendCommand(command, payload);
    outcome.lineLost = outcome.lineOpened && sender->link()->lineWasLost();
    return outcome;
}

bool LineOperations::sendCommand(quint8 command, const QByteArray &payload)
{
    const QList<BoardJob> jobs = boardJobs(command, payload, settings->deviceModel->devices(),
                                           settings->currencyModel->values());
    return sender->sendCommand(command, settings->port, jobs, int(settings->maxTries));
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
    for (int row = 0; row < currencies->rowCount(); ++row)
        journal->recordRate(currencies->nameAt(row), buyText(rates, row), sellText(rates, row));
}

bool LineOperations::reportCutRates() const
{
    const QList<BoardCut> cuts =
        findBoardCuts(settings->deviceModel->devices(), *settings->currencyModel);
    for (const BoardCut &cut : cuts) {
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
