/*
 * Takes exchange rates from an outside reference and stores the ones that changed. The fetch
 * command checks the settings first, then loads the bytes, has them read into rows, prints the
 * changes and, outside a dry run, puts the rows to the rate guard before handing the changed ones
 * to RateCommands. A step that fails ends the run with its own message, so rates reach storage
 * only after the earlier steps have passed. Settings and output both come from the CliRun given at
 * construction, which must outlive this object.
 */
#include "cli/ReferenceCommands.h"

#include "cli/CliRun.h"
#include "cli/ExitCode.h"
#include "cli/RateCommands.h"
#include "cli/RateImport.h"
#include "data/CurrencyNamesValues.h"
#include "data/RateGuard.h"
#include "data/SettingsStorage.h"
#include "reference/ReferenceFetch.h"
#include "reference/ReferenceRates.h"
#include "reference/ReferenceUpdate.h"

#include <QDate>
#include <QEventLoop>

ReferenceCommands::ReferenceCommands(CliRun &run) : run(run) {}

// Runs a local event loop until the fetch reports back, so the caller can use the asynchronous
// request like a plain call. The bytes are overwritten on failure too, so they count only when the
// result is true.
bool ReferenceCommands::fetchBytes(const QString &source, QByteArray &bytes)
{
    ReferenceFetch fetch;
    QEventLoop loop;
    QString problem;
    QObject::connect(&fetch, &ReferenceFetch::finished, &loop,
                     [&](const QByteArray &fetched, const QString &why) {
                         bytes = fetched;
                         problem = why;
                         loop.quit();
                     });
    fetch.start(source, run.settings->reference.timeoutSeconds);
    loop.exec();
    if (!problem.isEmpty()) {
        run.complain(tr("%1; nothing was stored").arg(problem));
        return false;
    }
    return true;
}

void ReferenceCommands::printChanges(const ReferenceRates &rates)
{
    for (const QString &line : referenceChangeLines(rates))
        run.say(line);
}

// Compares each row with the stored buy and sell rates of the same table row. It goes through all
// rows before answering, so one run names every jump instead of stopping at the first.
bool ReferenceCommands::passesRateGuard(const ReferenceRates &rates, const QString &source)
{
    const double allowed = run.settings->rateGuardPercent;
    bool passed = true;
    for (const ReferenceChange &row : rates.rows) {
        const QList<RateJump> jumps = rateJumps(
            {{row.currency, run.settings->storedRate(row.row, CurrencyNamesValues::ColBuy),
              run.settings->storedRate(row.row, CurrencyNamesValues::ColSell)}},
            {{row.currency, row.buy, row.sell}}, allowed);
        for (const RateJump &jump : jumps) {
            passed = false;
            run.complain((jump.sell ? tr("%1: the sell rate of %2 moves from %3 to %4, more "
                                         "than %5 %")
                                    : tr("%1: the buy rate of %2 moves from %3 to %4, more "
                                         "than %5 %"))
                             .arg(source, row.currency, jump.before, jump.after)
                             .arg(allowed));
        }
    }
    if (!passed)
        run.complain(tr("nothing was stored: check the reference and the rules, or give --force "
                        "to store the rates as they are ([RateGuard] maxChangePercent in "
                        "main.ini sets the share, 0 turns the guard off)"));
    return passed;
}

int ReferenceCommands::fetch(const QString &from, bool dryRun, bool force)
{
    const ReferenceSettings &reference = run.settings->reference;
    const QString source = from.isEmpty() ? reference.url : from;
    if (source.isEmpty())
        return run.badUsage(tr("no reference to fetch: give --from, or set url= and format= in "
                               "the group [Reference] of main.ini"));
    // Checked even when --from is given: that replaces the address alone, while format and rules
    // still come from main.ini.
    if (!referenceFormatNames().contains(reference.format))
        return run.badUsage(tr("[Reference] format= in main.ini is \"%1\", not one of %2")
                                .arg(reference.format,
                                     referenceFormatNames().join(QStringLiteral(", "))));
    if (reference.rules.isEmpty())
        return run.badUsage(tr("the group [ReferenceRules] of main.ini holds no usable rules; "
                               "nothing was stored"));
    QByteArray bytes;
    if (!fetchBytes(source, bytes))
        return ExitCode::BadUsage;
    QDate date;
    const ReferenceRates rates =
        readReference(reference, bytes, guardedRates(*run.settings->currencyModel),
                      QDate::currentDate(), date);
    if (!rates.ok()) {
        run.complain(tr("the reference from %1 cannot be used: %2; nothing was stored")
                         .arg(source, rates.problem));
        return ExitCode::BadUsage;
    }
    // A reference without a valid date is still used; only the texts leave the date out.
    if (date.isValid())
        run.say(tr("Reference of %1 from %2.").arg(date.toString(Qt::ISODate), source));
    printChanges(rates);
    // Returns ahead of the guard, so a dry run ends in Success without telling whether the guard
    // would refuse the changes.
    if (dryRun) {
        run.say(tr("Nothing was stored (--dry-run)."));
        return ExitCode::Success;
    }
    if (rates.changeCount() == 0)
        return ExitCode::Success;
    // One refused rate holds back the whole import, including the rows that are within the limit.
    if (!force && !passesRateGuard(rates, source))
        return ExitCode::BadUsage;
    RateImport taken;
    // Unchanged rows stay out of the import: of three rows with one changed, storeRates receives
    // one.
    for (const ReferenceChange &row : rates.rows) {
        if (row.changes())
            taken.rates.append({row.row, 0, row.buy, row.sell});
    }
    const QString origin = date.isValid()
                               ? tr("reference of %1 from %2").arg(date.toString(Qt::ISODate), source)
                               : tr("reference from %1").arg(source);
    return RateCommands(run).storeRates(taken, source, origin);
}
