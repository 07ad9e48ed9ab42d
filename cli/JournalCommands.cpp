/*
 * Answers questions about the journal kept in the current folder: whether it is whole, what each
 * board showed at a given moment, and what was sent, as CSV. The run method reads the two day
 * options, picks the subcommand by its name and argument count, and turns anything else into a
 * usage error. The subcommands get their verdict or records from the journal reader and print
 * through the shared CliRun; at also needs its settings, so they must be loaded before it is
 * called.
 */
#include "cli/JournalCommands.h"

#include "cli/CliRun.h"
#include "cli/ExitCode.h"
#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "log/JournalReader.h"

#include <QDir>
#include <QHash>

namespace {

const char *const JournalFolder = "journal";

// A CSV field as spreadsheets read it: quoted when it holds a separator, a
// quote or a line break, or when it is a rate with its decimal comma.
QString csvField(const QString &text)
{
    // Outer blanks lead to quotes too, because a reader may trim an unquoted field. A rate of
    // 41,50 comes out as "41,50", while 41.50 stays bare.
    if (!text.contains(u',') && !text.contains(u';') && !text.contains(u'"') &&
        !text.contains(u'\n') && text.trimmed() == text)
        return text;
    QString quoted = text;
    // Quotes inside the field are doubled before the outer pair is added; the other way round, the
    // enclosing quotes would be doubled as well.
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Joins address and name into one key, such as 5, a line break and Hall. The address goes first
// because it is digits only: the first line break then ends it, even if the name holds one itself.
QString boardKey(const QString &name, int address)
{
    return QString::number(address) + u'\n' + name;
}

} // namespace

// The path is fixed here from the current folder, so the program must have changed to the
// configuration folder before this object is made.
JournalCommands::JournalCommands(CliRun &run)
    : cli(run), folder(QDir::current().filePath(QLatin1String(JournalFolder)))
{}

// An option that was not given counts as read and leaves the day null, which is how the journal
// reader is told that no day was named.
bool JournalCommands::readDay(const QString &text, const QString &option, QDate &day)
{
    if (text.isEmpty())
        return true;
    day = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (day.isValid())
        return true;
    cli.complain(tr("%1 takes a day YYYY-MM-DD, not \"%2\"").arg(option, text));
    return false;
}

int JournalCommands::run(const QStringList &arguments, const QString &from, const QString &to)
{
    const QString command = arguments.value(0);
    QDate first;
    QDate last;
    if (!readDay(from, QStringLiteral("--from"), first) || !readDay(to, QStringLiteral("--to"), last))
        return ExitCode::BadUsage;
    // An option the subcommand has no use for is refused rather than ignored: verify takes no
    // --to, and at takes neither day.
    if (command == QLatin1String("verify") && arguments.size() == 1 && to.isEmpty())
        return verify(first);
    if (command == QLatin1String("at") && arguments.size() == 2 && from.isEmpty() && to.isEmpty())
        return at(arguments.at(1));
    if (command == QLatin1String("export") && arguments.size() == 1)
        return exportCsv(first, last);
    return cli.badUsage(tr("journal takes verify [--from DAY], at \"YYYY-MM-DD HH:MM[:SS]\" or "
                           "export [--from DAY] [--to DAY]"));
}

int JournalCommands::verify(const QDate &from)
{
    const JournalVerdict verdict = verifyJournal(folder, from);
    for (const QString &file : verdict.withoutDigests)
        cli.say(tr("%1: written without digests (by an earlier version); not checked")
                    .arg(QDir(folder).relativeFilePath(file)));
    // A broken journal is told before an empty one, so damage is reported even when no file was
    // counted. Without a line number above 0 the problem concerns the file as a whole.
    if (!verdict.ok()) {
        const QString where = verdict.brokenLine > 0
                                  ? tr("%1, line %2").arg(verdict.brokenFile).arg(verdict.brokenLine)
                                  : verdict.brokenFile;
        cli.complain(tr("the journal is not whole: %1: %2").arg(where, verdict.problem));
        return ExitCode::BoardFailed;
    }
    if (verdict.files == 0) {
        cli.complain(tr("there is no journal in %1").arg(folder));
        return ExitCode::BoardFailed;
    }
    cli.say(tr("The journal is whole: %1 files, %2 lines.").arg(verdict.files).arg(verdict.lines));
    if (!verdict.lastDigest.isEmpty())
        cli.say(tr("Last digest: %1").arg(verdict.lastDigest));
    return ExitCode::Success;
}

int JournalCommands::at(const QString &moment)
{
    QDateTime when = QDateTime::fromString(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Without seconds the moment is the start of that minute: for 12:30, a record of 12:30:20 is
    // already too late.
    if (!when.isValid())
        when = QDateTime::fromString(moment, QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!when.isValid())
        return cli.badUsage(tr("journal at takes \"YYYY-MM-DD HH:MM[:SS]\", not \"%1\"").arg(moment));
    // The last record of each board up to the moment that it took.
    QHash<QString, JournalBoardRecord> shown;
    // The hash has no order of its own, so this list keeps the boards in the order they first
    // appear.
    QStringList order;
    const QList<JournalBoardRecord> records = journalBoardRecords(folder, QDate(), when.date());
    for (const JournalBoardRecord &record : records) {
        // Stopping here relies on the records coming in time order; an earlier record after a
        // later one would be missed.
        if (record.when > when)
            break;
        const QString key = boardKey(record.board, record.address);
        if (!order.contains(key))
            order.append(key);
        // A later record replaces the earlier one under the same key. A record whose rates were
        // not taken leaves the rates shown before it in place, though its board is still listed.
        if (record.tookRates())
            shown.insert(key, record);
    }
    // Listed boards that never took rates are named too.
    for (const DeviceRecord &device : cli.settings->deviceModel->devices()) {
        const QString key = boardKey(device.name, device.address);
        if (!order.contains(key))
            order.append(key);
    }
    for (const QString &key : std::as_const(order)) {
        const QString name = key.section(u'\n', 1);
        const QString address = key.section(u'\n', 0, 0);
        const auto record = shown.constFind(key);
        if (record == shown.constEnd()) {
            cli.say(tr("%1 (address %2): no rates taken before %3")
                        .arg(name, address, when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
            continue;
        }
        QStringList rates;
        for (const JournalRate &rate : record->rates)
            rates << tr("%1 %2 / %3").arg(rate.currency, rate.buy, rate.sell);
        cli.say(tr("%1 (address %2): since %3, %4 by %5, %6: %7")
                    .arg(name, address,
                         record->when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                         record->source, record->user.isEmpty() ? tr("unknown") : record->user,
                         record->outcome, rates.join(QStringLiteral(", "))));
    }
    return ExitCode::Success;
}

int JournalCommands::exportCsv(const QDate &from, const QDate &to)
{
    cli.say(QStringLiteral("time,board,address,currency,buy,sell,source,user,outcome"));
    const QList<JournalBoardRecord> records = journalBoardRecords(folder, from, to);
    for (const JournalBoardRecord &record : records) {
        const QString head = record.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u',' +
                             csvField(record.board) + u',' + QString::number(record.address);
        const QString tail = csvField(record.source) + u',' + csvField(record.user) + u',' +
                             csvField(record.outcome);
        // Four commas close the address and leave currency, buy and sell empty, so the row keeps
        // the nine columns of the header.
        if (record.rates.isEmpty())
            cli.say(head + QStringLiteral(",,,,") + tail);
        for (const JournalRate &rate : record.rates)
            cli.say(head + u',' + csvField(rate.currency) + u',' + csvField(rate.buy) + u',' +
                    csvField(rate.sell) + u',' + tail);
    }
    return ExitCode::Success;
}
