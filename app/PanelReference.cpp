/*
 * Fetches reference rates, on request or when a timer fires, and puts them into the rates table.
 * Both ways share one ReferenceUpdate and the same two handlers, arrived() and failed(); the
 * scheduled flag, set just before each start(), tells them which way the fetch began. A fetch by
 * hand talks to the operator in message boxes, while a timed one reports through the log and
 * outcome() and has to pass the guard. Either way take() is the one place that changes the table.
 */
#include "app/PanelReference.h"

#include "data/CurrencyNamesValues.h"
#include "data/RateSource.h"
#include "data/SettingsStorage.h"
#include "log/LogModel.h"
#include "reference/ReferenceUpdate.h"

#include <QDateTime>
#include <QMessageBox>
#include <QWidget>

namespace {

QString dayText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

// The window is also the QObject parent, so this object and its timer go when the window goes. The
// timer is armed last, once it is single-shot and connected.
PanelReference::PanelReference(SettingsStorage *settings, Guard guard, QWidget *window)
    : QObject(window), settings(settings), guard(std::move(guard)), window(window),
      update(new ReferenceUpdate(settings->reference, settings->currencyModel, this)),
      timer(new QTimer(this))
{
    connect(update, &ReferenceUpdate::ready, this, &PanelReference::arrived);
    connect(update, &ReferenceUpdate::failed, this, &PanelReference::failed);
    timer->setObjectName(QStringLiteral("referenceTimer"));
    timer->setSingleShot(true);
    // Minutes late are fine; waking the machine on the millisecond is not.
    timer->setTimerType(Qt::VeryCoarseTimer);
    connect(timer, &QTimer::timeout, this, &PanelReference::due);
    armTimer();
}

bool PanelReference::isConfigured() const
{
    return settings->reference.isConfigured();
}

void PanelReference::armTimer()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime next = nextReferenceTime(settings->reference.times, now);
    // With no time to wait for or no reference set up, the timer is not started.
    if (!next.isValid() || !isConfigured())
        return;
    // Never more than a day away, so the wait fits the timer.
    timer->start(int(now.msecsTo(next)));
}

void PanelReference::takeByHand()
{
    // Set before start(), because arrived() and failed() read it to choose between dialogs and
    // silent reporting.
    scheduled = false;
    update->start();
}

void PanelReference::due()
{
    // A coarse timer may wake a moment before its time: then it waits the rest.
    const QDateTime now = QDateTime::currentDateTime();
    // Looking from a minute back keeps the time just reached in sight. For 09:00, a wake at
    // 08:59:58 finds 09:00 still ahead and waits two seconds more; a wake at 09:00:03 finds it
    // passed and fetches.
    const QDateTime next = nextReferenceTime(settings->reference.times, now.addSecs(-60));
    if (next.isValid() && next > now) {
        armTimer();
        return;
    }
    scheduled = true;
    update->start();
    // Armed without waiting for the reply, so a failed fetch does not end the timed ones.
    armTimer();
}

void PanelReference::failed(const QString &problem)
{
    LogModel::instance()->addItem(LogKind::Error, problem);
    if (scheduled)
        emit outcome(tr("Rates from the reference were not taken: %1").arg(problem));
    else
        QMessageBox::critical(window, tr("Error"), problem, QMessageBox::Ok);
}

bool PanelReference::askToTake(const ReferenceRates &rates, const QDate &date)
{
    const QStringList lines = referenceChangeLines(rates);
    // Without changes there is nothing to agree to: the false keeps take() from running, and the
    // recorded rate source stays as it was.
    if (rates.changeCount() == 0) {
        QMessageBox::information(window, tr("Rates from reference"), lines.join(u'\n'));
        return false;
    }
    const QString day = date.isValid() ? tr("The reference of %1 gives:").arg(dayText(date))
                                       : tr("The reference gives:");
    return QMessageBox::question(window, tr("Rates from reference"),
                                 tr("%1\n\n%2\n\nPut these rates into the table? They go to the "
                                    "boards when you send them.")
                                     .arg(day, lines.join(u'\n')),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void PanelReference::take(const ReferenceRates &rates, const QDate &date)
{
    // The table is changed first, because guardedRates() below reads it: the source is then stored
    // with the new rates, not the old ones.
    applyReferenceRates(rates, *settings->currencyModel);
    settings->rateSource = {date.isValid() ? tr("reference of %1 from %2")
                                                 .arg(dayText(date), settings->reference.url)
                                           : tr("reference from %1").arg(settings->reference.url),
                            systemUserName(), guardedRates(*settings->currencyModel)};
    LogModel::instance()->addItem(LogKind::Info,
                                  tr("Rates of the reference taken into the rates table: %n "
                                     "currency(ies) changed.",
                                     nullptr, rates.changeCount()));
    // Emitted once both the table and its source are up to date, so a listener may read either.
    emit ratesTaken(date);
}

void PanelReference::arrived(const ReferenceRates &rates, const QDate &date)
{
    // The guard is not asked on this path; the operator sees the changes and decides.
    if (!scheduled) {
        if (askToTake(rates, date))
            take(rates, date);
        return;
    }
    if (rates.changeCount() == 0) {
        emit outcome(tr("The reference of %1 changes no rate.").arg(dayText(date)));
        return;
    }
    // A copy of the table with the reference's rates laid over it, so the guard judges the whole
    // set while the table itself is still untouched.
    QList<GuardedRate> next = guardedRates(*settings->currencyModel);
    for (const ReferenceChange &row : rates.rows) {
        if (row.row < next.size()) {
            next[row.row].buy = row.buy;
            next[row.row].sell = row.sell;
        }
    }
    const QList<RateJump> jumps = guard(next);
    // One jump holds back the whole set; the rates within the guard are not taken on their own.
    if (!jumps.isEmpty()) {
        QStringList moves;
        for (const RateJump &jump : jumps)
            moves << (jump.sell ? tr("%1 sell: %2 -> %3") : tr("%1 buy: %2 -> %3"))
                         .arg(jump.currency, jump.before, jump.after);
        const QString text = tr("Rates of the reference of %1 were not sent: they move further "
                                "than the rate guard allows (%2). Check them and take them by "
                                "hand.")
                                 .arg(dayText(date), moves.join(QStringLiteral(", ")));
        LogModel::instance()->addItem(LogKind::Error, text);
        emit outcome(text);
        return;
    }
    // The table has to hold the new rates before the send is asked for.
    take(rates, date);
    emit sendWanted();
}
