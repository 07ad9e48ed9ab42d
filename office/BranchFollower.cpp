#include "office/BranchFollower.h"

#include "data/RateSource.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "office/MqttClient.h"
#include "office/OfficeEndpoint.h"
#include "office/OfficeLogging.h"
#include "office/VisibleText.h"
#include "operations/LineOperations.h"
#include "protocol/DataSender.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>

namespace {

const QByteArray OnlineWord = QByteArrayLiteral("true");
const QByteArray OfflineWord = QByteArrayLiteral("false");

void logEntry(int kind, const QString &text)
{
    LogModel::instance()->addItem(kind, text);
}

} // namespace

BranchFollower::BranchFollower(const OfficeSettings &officeSettings, QObject *parent)
    : QObject(parent), settings(officeSettings), storage(SettingsStorage::instance()),
      operations(LineOperations::instance()), mqtt(new MqttClient(this)),
      applied(officeSettings.appliedVersion)
{
    connect(mqtt, &MqttClient::messageReceived, this, &BranchFollower::receive);
    connect(mqtt, &MqttClient::disconnected, this, &BranchFollower::linkLost);
    connect(mqtt, &MqttClient::connected, this, &BranchFollower::linkUp);
    // Queued: the operation that held the line has to return first.
    connect(
        operations, &LineOperations::lineFreeChanged, this,
        [this](bool free) {
            if (free)
                check();
        },
        Qt::QueuedConnection);
}

BranchFollower::~BranchFollower()
{
    // A clean stop says so itself: the broker publishes the last will only
    // for a connection that broke.
    if (mqtt->isConnected())
        mqtt->publish(settings.onlineTopic(), OfflineWord, true);
    mqtt->stop();
}

void BranchFollower::setQuestion(ApplyQuestion newQuestion)
{
    question = std::move(newQuestion);
}

bool BranchFollower::start(QString &problem)
{
    const QStringList problems = settings.problems();
    if (!problems.isEmpty()) {
        problem = problems.join(QLatin1Char(' '));
        return false;
    }
    MqttEndpoint endpoint;
    if (!officeEndpoint(settings, endpoint, problem))
        return false;
    mqtt->setEndpoint(endpoint);
    // Only this branch's rates: a branch has no business with the others'.
    mqtt->setSubscription(settings.ratesTopic());
    // Whoever looks at the broker can tell a branch that is off from one
    // that applied nothing.
    mqtt->setLastWill(settings.onlineTopic(), OfflineWord);
    if (!mqtt->start(problem))
        return false;
    logEntry(LogKind::Info, tr("Following the head office at %1 as branch \"%2\".")
                                .arg(urlForDisplay(settings.broker), settings.branch));
    return true;
}

void BranchFollower::receive(const QString &topic, const QByteArray &payload)
{
    if (topic != settings.ratesTopic()) {
        logEntry(LogKind::Error, tr("Head office message on \"%1\" ignored: this branch reads "
                                    "only \"%2\".")
                                     .arg(topic, settings.ratesTopic()));
        emit messageHandled();
        return;
    }
    RatesMessage message;
    QString problem;
    if (!RatesMessage::parse(payload, message, problem)) {
        logEntry(LogKind::Error, tr("Head office message rejected: %1.").arg(problem));
        emit messageHandled();
        return;
    }
    noteBrokerRates(message.version);
    if (message.version < applied) {
        logEntry(LogKind::Info, tr("Head office rates version %1 ignored: version %2 is applied "
                                   "already.")
                                    .arg(message.version)
                                    .arg(applied));
    } else if (message.version == applied || message.version == declined ||
               (pending && pending->version >= message.version)) {
        // The same version again, as the broker hands it out after every
        // break: nothing to tell.
        qCDebug(lcOffice) << "version" << message.version << "is known already";
    } else {
        pending = message;
    }
    emit messageHandled();
    checkSoon();
}

void BranchFollower::noteBrokerRates(qint64 version)
{
    // Rates older than those applied come from a broker that lost messages
    // (one that crashed rolls back to its last save); the status says so, so
    // that the head office does not take the old rates for what the boards
    // show. Once the broker holds the applied version or newer, it stops.
    if (!status || status->version != applied)
        return;
    const qint64 older = version < applied ? version : -1;
    if (status->olderRatesVersion == older)
        return;
    status->olderRatesVersion = older;
    statusPending = true;
    publishStatus();
}

void BranchFollower::checkSoon()
{
    // Not at once: the messages the link read together are all delivered
    // first, so that of a burst only the newest is sent, not each in turn.
    if (checkQueued)
        return;
    checkQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            checkQueued = false;
            check();
        },
        Qt::QueuedConnection);
}

void BranchFollower::holdBack(bool hold)
{
    held = hold;
    if (!held)
        checkSoon();
}

void BranchFollower::check()
{
    if (held && pending && pending->version != heldReported) {
        heldReported = pending->version;
        logEntry(LogKind::Info, tr("Head office rates version %1 waits until the settings are "
                                   "closed.")
                                    .arg(pending->version));
    }
    if (held || applying || !pending || !operations->isLineFree() ||
        !operations->claim("head office rates"))
        return;
    const RatesMessage message = *pending;
    pending.reset();
    {
        const QScopedValueRollback<bool> busy(applying, true);
        if (confirmed(message))
            apply(message);
    }
    operations->release();
    // A newer version that came meanwhile goes next, once this call is over.
    if (pending)
        QTimer::singleShot(0, this, &BranchFollower::check);
}

bool BranchFollower::confirmed(const RatesMessage &message)
{
    if (settings.apply == ApplyMode::Auto || message.version == agreed)
        return true;
    if (!question) {
        declined = message.version;
        logEntry(LogKind::Error, tr("Head office rates version %1 not applied: apply=confirm "
                                    "needs an operator to agree.")
                                     .arg(message.version));
        return false;
    }
    const bool yes = question(message);
    // While the operator read the question a newer version may have come;
    // the answer was about rates that are out of date.
    if (pending && pending->version > message.version) {
        qCDebug(lcOffice) << "version" << message.version << "overtaken while asking";
        return false;
    }
    if (!yes) {
        declined = message.version;
        logEntry(LogKind::Info, tr("Head office rates version %1 not applied: the operator "
                                   "declined.")
                                    .arg(message.version));
        return false;
    }
    agreed = message.version;
    // The question let events run; a tool that opens the port by itself
    // (the settings dialog's) may have taken the line.
    if (DataSender::instance()->isBusy()) {
        pending = message;
        return false;
    }
    return true;
}

void BranchFollower::apply(const RatesMessage &message)
{
    emit aboutToApply(message.version);
    const QStringList unknown = takeRates(message);
    storage->rateSource = {tr("head office version %1").arg(message.version), systemUserName(),
                           guardedRates(*storage->currencyModel)};
    applied = message.version;
    logEntry(LogKind::Info, tr("Rates of head office version %1 of %2 taken into the rates table.")
                                .arg(message.version)
                                .arg(officeTimeText(message.time)));
    if (!unknown.isEmpty())
        logEntry(LogKind::Info, tr("Head office rates version %1: currencies not listed here "
                                   "were ignored: %2.")
                                    .arg(message.version)
                                    .arg(unknown.join(QStringLiteral(", "))));
    // The head office judged these rates; the operator's next Send is
    // judged against them, whether or not a board takes them now.
    storage->sentRates.stored(guardedRates(*storage->currencyModel));
    keep(message);
    emit ratesApplied(message.version);
    sendToBoards(message);
}

QStringList BranchFollower::takeRates(const RatesMessage &message)
{
    CurrencyNamesValues *currencies = storage->currencyModel;
    QHash<QString, int> rows;
    for (int row = currencies->rowCount() - 1; row >= 0; --row)
        rows.insert(currencies->nameAt(row), row);
    QStringList unknown;
    for (const OfficeRate &rate : message.rates) {
        const auto row = rows.constFind(rate.currency);
        if (row == rows.constEnd()) {
            // Named in the log, which `follow` writes to a terminal.
            unknown << visibleText(rate.currency);
            continue;
        }
        currencies->setData(currencies->index(*row, CurrencyNamesValues::ColBuy), rate.buy);
        currencies->setData(currencies->index(*row, CurrencyNamesValues::ColSell), rate.sell);
    }
    return unknown;
}

void BranchFollower::keep(const RatesMessage &message)
{
    // Rates first: should the program stop in between, the version comes
    // again and is simply applied once more, while a version stored ahead of
    // its rates would keep the old rates for good.
    QString problem;
    bool kept = storage->saveStaticSettings();
    if (!kept)
        problem = storage->saveProblem();
    else
        kept = OfficeSettings::saveAppliedVersion(message.version, problem);
    if (!kept)
        logEntry(LogKind::Error, tr("The rates of head office version %1 could not be saved in "
                                    "main.ini (%2); they are used until the program ends.")
                                     .arg(message.version)
                                     .arg(problem));
}

void BranchFollower::sendToBoards(const RatesMessage &message)
{
    StatusMessage report;
    report.version = message.version;
    const QList<DeviceRecord> devices = storage->deviceModel->devices();
    for (const DeviceRecord &device : devices) {
        if (device.enabled)
            report.boards.append(BoardStatus{device.name, device.address, false});
    }

    // Boards the send never reached (the port did not open, the line was
    // lost) stay reported as not having taken the rates.
    const SendOutcome outcome = operations->sendRates();
    QList<BoardOutcome> reached = outcome.boards;
    for (BoardStatus &board : report.boards) {
        const auto took = std::find_if(reached.begin(), reached.end(), [&](const BoardOutcome &o) {
            return o.name == board.name && o.address == board.address;
        });
        if (took == reached.end())
            continue;
        board.ok = took->answered;
        board.answerExpected = took->answerExpected;
        reached.erase(took);
    }

    report.time = QDateTime::currentDateTime();
    // The moment the version took effect is the end of the send: the boards
    // show it from their answer on. A send no board took never took effect.
    if (outcome.reachedABoard())
        report.tookEffect = report.time;
    report.silentBoards = silentBoards;
    status = report;
    statusPending = true;
    publishStatus();
    emit sent(message.version, outcome.clean());
}

void BranchFollower::setSilentBoards(const QList<WatchedBoard> &boards)
{
    silentBoards.clear();
    for (const WatchedBoard &board : boards)
        silentBoards.append(BoardStatus{board.name, board.address, false});
    if (!status)
        return;
    status->silentBoards = silentBoards;
    statusPending = true;
    publishStatus();
}

void BranchFollower::publishStatus()
{
    if (status && statusPending && mqtt->publish(settings.statusTopic(), status->toJson(), true))
        statusPending = false;
}

void BranchFollower::linkLost(const QString &reason)
{
    qCDebug(lcOffice).noquote() << "link down:" << reason;
    if (lossReported)
        return;
    lossReported = true;
    logEntry(LogKind::Error, tr("Head office link lost: %1").arg(reason));
}

void BranchFollower::linkUp()
{
    if (lossReported) {
        lossReported = false;
        logEntry(LogKind::Info, tr("Head office link back."));
    }
    mqtt->publish(settings.onlineTopic(), OnlineWord, true);
    // A status the broker did not take while it was away, or one it lost:
    // a broker that crashed holds what it saved last, which may be older.
    statusPending = status.has_value();
    publishStatus();
}
