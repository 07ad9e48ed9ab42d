/*
 * Prints, reads, checks and stores the rates of the currency list. An imported file goes through
 * readRateFile, then passesRateGuard unless forced, then storeRates; a single rate from the
 * command line is parsed and goes straight to storeRates. Rows of the currency list tie the steps
 * together: a parsed rate carries a row number, which the guard and the store use as an index. The
 * first two steps also serve publishing, where a flag changes only the wording of the messages.
 */
#include "cli/RateCommands.h"

#include "cli/CliRun.h"
#include "cli/ExitCode.h"
#include "cli/RateImport.h"
#include "data/CurrencyNamesValues.h"
#include "data/RateGuard.h"
#include "data/RateSource.h"
#include "data/SettingsStorage.h"

#include <QDir>
#include <QFile>

namespace {

// The position of a name here is the row that the parser puts into ImportedRate, so the order must
// stay that of the model and no row may be skipped.
QStringList currencyNames(const CurrencyNamesValues *currencies)
{
    QStringList names;
    for (int row = 0; row < currencies->rowCount(); ++row)
        names.append(currencies->nameAt(row));
    return names;
}

} // namespace

RateCommands::RateCommands(CliRun &run) : run(run) {}

int RateCommands::printRates()
{
    const CurrencyNamesValues *currencies = run.settings->currencyModel;
    // The heading is the one the import reader skips, so this output can be fed back to import.
    run.say(QStringLiteral("currency,buy,sell"));
    for (int row = 0; row < currencies->rowCount(); ++row) {
        const auto cell = [&](int column) {
            return currencies->index(row, column).data().toString();
        };
        run.say(rateCsvLine(cell(CurrencyNamesValues::ColName), cell(CurrencyNamesValues::ColBuy),
                            cell(CurrencyNamesValues::ColSell)));
    }
    return ExitCode::Success;
}

// Needs exactly three arguments, which the caller has checked. The rate guard is not asked here.
int RateCommands::setRate(const QStringList &arguments)
{
    const RateImport rates = readRateArguments(arguments.at(0), arguments.at(1), arguments.at(2),
                                               currencyNames(run.settings->currencyModel));
    if (!rates.ok())
        return run.badUsage(rates.problem);
    // The empty source leaves out the closing count of stored rates; the origin still names the
    // command.
    return storeRates(rates, QString(), QStringLiteral("set-rate"));
}

// The outputs may be used only after true: a file that fails to parse has already overwritten
// rates by the time false is returned.
bool RateCommands::readRateFile(const QString &fileName, RateImport &rates, QString &source,
                                bool forPublishing)
{
    const bool standardInput = fileName == QLatin1String("-");
    QFile file(standardInput ? QString() : fileName);
    // A QFile opened on an existing stream reads it without owning it, so standard input is not
    // closed along with the file.
    const bool opened =
        standardInput ? file.open(stdin, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly);
    if (!opened) {
        // The source text is not set yet, so this message uses the name as it was given.
        run.complain(tr("cannot read %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    source = standardInput ? tr("standard input") : fileName;
    const BoundedInput input = readBoundedInput(file);
    if (input.failed) {
        run.complain(tr("cannot read %1: %2").arg(source, file.errorString()));
        return false;
    }
    // Checked before parsing, because a cut-off text could end in the middle of a rate and still
    // look valid: 41,50 cut after the 4 reads as 4.
    if (input.tooLarge) {
        const int line = overlongLine(input.text, true);
        run.complain((forPublishing ? tr("%1, line %2: the input goes on past %3 bytes, more than "
                                         "any rate file holds (the line begins \"%4\"); nothing "
                                         "was published")
                                    : tr("%1, line %2: the input goes on past %3 bytes, more than "
                                         "any rate file holds (the line begins \"%4\"); nothing "
                                         "was stored"))
                         .arg(source)
                         .arg(line)
                         .arg(MaxInputBytes)
                         .arg(lineExcerpt(input.text, line)));
        return false;
    }
    rates = readRateImport(input.text, currencyNames(run.settings->currencyModel));
    if (!rates.ok()) {
        run.complain((forPublishing ? tr("%1, line %2: %3; nothing was published")
                                    : tr("%1, line %2: %3; nothing was stored"))
                         .arg(source)
                         .arg(rates.badLine)
                         .arg(rates.problem));
        return false;
    }
    // A feed that delivered nothing (a failed download piped in) is no
    // reason to report success.
    if (rates.rates.isEmpty()) {
        run.complain((forPublishing ? tr("%1 holds no rates; nothing was published")
                                    : tr("%1 holds no rates; nothing was stored"))
                         .arg(source));
        return false;
    }
    return true;
}

bool RateCommands::passesRateGuard(const RateImport &rates, const QString &source,
                                   bool forPublishing)
{
    const CurrencyNamesValues *currencies = run.settings->currencyModel;
    const double allowed = run.settings->rateGuardPercent;
    // Per currency of the list, the last price main.ini holds for it: a rate
    // stored as 0 or blank on the way keeps the one before, and a rate
    // main.ini never held (a folder kept only for publishing) has none,
    // whatever placeholder the list shows for it.
    const QList<GuardedRate> reference = run.settings->sentRates.reference();
    // The loop goes on after a refusal, so that one run tells every rate that moves too far; the
    // advice about --force then follows once.
    bool passed = true;
    for (const ImportedRate &rate : rates.rates) {
        const QString name = currencies->nameAt(rate.row);
        // With three stored entries, a rate of row 3 lies past the end and gets blank texts
        // instead of an index out of range.
        const GuardedRate before =
            rate.row < reference.size() ? reference.at(rate.row) : GuardedRate{name, {}, {}};
        // Each rate is compared on its own, in lists of one, so that a jump can be told with the
        // line it came from. If 10 percent is allowed, a stored 40 that becomes 50 is a jump.
        const QList<RateJump> jumps = rateJumps({before}, {{name, rate.buy, rate.sell}}, allowed);
        for (const RateJump &jump : jumps) {
            passed = false;
            // One rate can give two messages, one for buy and one for sell. The arguments fill the
            // lowest place marker still left, so their order must follow the numbers in the text.
            run.complain((jump.sell ? tr("%1, line %2: the sell rate of %3 moves from %4 to %5, "
                                         "more than %6 %")
                                    : tr("%1, line %2: the buy rate of %3 moves from %4 to %5, "
                                         "more than %6 %"))
                             .arg(source)
                             .arg(rate.line)
                             .arg(name, jump.before, jump.after)
                             .arg(allowed));
        }
    }
    if (!passed)
        run.complain(forPublishing
                         ? tr("nothing was published: check the rates, or give --force to "
                              "publish them as they are ([RateGuard] maxChangePercent in "
                              "main.ini sets the share, 0 turns the guard off)")
                         : tr("nothing was stored: check the rates, or give --force to store "
                              "them as they are ([RateGuard] maxChangePercent in main.ini sets "
                              "the share, 0 turns the guard off)"));
    return passed;
}

int RateCommands::importRates(const QString &fileName, bool force)
{
    RateImport rates;
    QString source;
    if (!readRateFile(fileName, rates, source, false))
        return ExitCode::BadUsage;
    // With force the guard is not called at all, so its messages are left out too.
    if (!force && !passesRateGuard(rates, source, false))
        return ExitCode::BadUsage;
    return storeRates(rates, source, tr("import of %1").arg(source));
}

int RateCommands::storeRates(const RateImport &rates, const QString &source,
                             const QString &origin)
{
    CurrencyNamesValues *currencies = run.settings->currencyModel;
    // Set before the save, together with the user's name, so that the settings hold the origin and
    // the rates it belongs to at the same time.
    run.settings->rateSource = {origin, systemUserName()};
    for (const ImportedRate &rate : rates.rates) {
        currencies->setData(currencies->index(rate.row, CurrencyNamesValues::ColBuy), rate.buy);
        currencies->setData(currencies->index(rate.row, CurrencyNamesValues::ColSell), rate.sell);
    }
    // Taken after the loop, since it passes on the whole list as it now stands; before it, the old
    // values would be recorded as stored.
    run.settings->sentRates.stored(guardedRates(*currencies));
    // One save covers every row changed above, which is what makes the import all or nothing on
    // disk.
    if (!run.settings->saveStaticSettings()) {
        run.complain(tr("the rates could not be saved in %1: %2; main.ini is as it was")
                         .arg(QDir::currentPath(), run.settings->saveProblem()));
        return ExitCode::NotWritten;
    }
    // Told only after the save succeeded, so a rate printed here is one that was written.
    for (const ImportedRate &rate : rates.rates)
        run.say(tr("%1: buy %2, sell %3").arg(currencies->nameAt(rate.row), rate.buy, rate.sell));
    if (!source.isEmpty())
        run.say(tr("Stored %1 rates from %2.").arg(rates.rates.size()).arg(source));
    return ExitCode::Success;
}
