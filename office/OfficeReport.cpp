/*
 * Turns a chain's branch list and the messages a broker retains into a per-branch picture, a text
 * table, warning lines and one verdict on whether the chain is current. The list text is checked
 * and split into names. Each retained message is matched by its topic to a branch and overwrites
 * that kind's part of the branch's report. The comparisons of published, applied and recorded
 * versions work on those filled reports, so they mean something only after the messages, and for
 * the record the recorded versions, have been put in. Parsing problems are kept as text in the
 * report, so one bad message costs one table cell and not the whole overview.
 */
#include "office/OfficeReport.h"

#include "data/BoundedInput.h"
#include "office/OfficeSettings.h"
#include "office/RatesMessage.h"
#include "office/VisibleText.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <algorithm>

namespace {

// Counts only at the start of a trimmed line; further along, the mark is part of the name and is
// judged with it.
constexpr QChar CommentMark = u'#';
// Shown for a value that is absent, as distinct from "unreadable" for one that came but could not
// be parsed.
const QString Nothing = QStringLiteral("-");

// The result carries no branches, even if good names came before the bad line, so a caller never
// works with half a list.
BranchList badList(int line, const QString &problem)
{
    BranchList list;
    list.badLine = line;
    list.problem = problem;
    return list;
}

// Finds the branch's report or appends an empty one. The reference points into the list and must
// not be kept past the next append, which may move the elements.
BranchReport &reportOf(QList<BranchReport> &reports, const QString &branch)
{
    // Messages come grouped by branch (a map of retained messages in topic
    // order), so the branch met last is looked at first: a chain of a
    // thousand branches is read in one pass, not in a thousand.
    for (auto it = reports.rbegin(); it != reports.rend(); ++it) {
        if (it->branch == branch)
            return *it;
    }
    BranchReport report;
    report.branch = branch;
    reports.append(report);
    return reports.last();
}

// The problem is tested first because an unparsable message still counts as present, with its
// version left at -1; testing presence first would print that -1.
QString versionText(bool present, qint64 version, const QString &problem)
{
    if (!problem.isEmpty())
        return QCoreApplication::translate("OfficeReport", "unreadable");
    return present ? QString::number(version) : Nothing;
}

QString onlineText(const BranchReport &report)
{
    if (!report.hasOnline)
        return Nothing;
    if (!report.onlineReadable)
        return QCoreApplication::translate("OfficeReport", "unreadable");
    return report.online ? QCoreApplication::translate("OfficeReport", "yes")
                         : QCoreApplication::translate("OfficeReport", "no");
}

} // namespace

// Stops at the first bad or repeated name. A list without any name gets a problem but no line
// number, since no single line is at fault.
BranchList readBranchList(const QString &listText)
{
    BranchList list;
    const QStringList lines = listText.split(u'\n');
    for (int index = 0; index < lines.size(); ++index) {
        // Trimming also removes the carriage return that a file with Windows line ends leaves
        // after the split at the newline.
        const QString name = lines.at(index).trimmed();
        if (name.isEmpty() || name.startsWith(CommentMark))
            continue;
        const QString problem = branchNameProblem(name);
        if (!problem.isEmpty())
            return badList(index + 1, problem);
        if (list.branches.contains(name))
            return badList(index + 1, QCoreApplication::translate(
                                          "OfficeReport", "the branch \"%1\" is listed twice")
                                          .arg(name));
        list.branches.append(name);
    }
    if (list.branches.isEmpty())
        list.problem = QCoreApplication::translate("OfficeReport", "the list names no branch");
    return list;
}

BranchListFile readBranchListFile(const QString &path)
{
    BranchListFile result;
    QFile file(path);
    // A file that does not open is turned into a failed input, so that opening and reading errors
    // share the one branch below.
    const BoundedInput input =
        file.open(QIODevice::ReadOnly) ? readBoundedInput(file) : BoundedInput{{}, false, true};
    if (input.failed) {
        // Set for this failure alone, which lets a caller tell a file that could not be read from
        // one whose content is wrong.
        result.unreadable = true;
        result.problem = QCoreApplication::translate("OfficeReport", "cannot read %1: %2")
                             .arg(path, file.errorString());
        return result;
    }
    // Comes before the parsing, so that text cut off at the size limit is never taken for a
    // complete list. Zero means that no line is too long.
    if (const int line = overlongLine(input.text, input.tooLarge); line != 0) {
        result.problem =
            QCoreApplication::translate(
                "OfficeReport", "%1, line %2: longer than %3 characters or past %4 bytes, more "
                                "than any branch list holds (the line begins \"%5\")")
                .arg(path)
                .arg(line)
                .arg(MaxInputLineLength)
                .arg(MaxInputBytes)
                .arg(lineExcerpt(input.text, line));
        return result;
    }
    const BranchList list = readBranchList(input.text);
    if (!list.ok()) {
        result.problem = list.badLine == 0
                             ? QStringLiteral("%1: %2").arg(path, list.problem)
                             : QCoreApplication::translate("OfficeReport", "%1, line %2: %3")
                                   .arg(path)
                                   .arg(list.badLine)
                                   .arg(list.problem);
        return result;
    }
    result.branches = list.branches;
    return result;
}

// Whether the branch shows what was last published. Both messages must be there and readable, the
// versions equal, and the record not ahead: applied 5 and published 5 still fail when 6 was
// recorded. A status without boards passes, since there is none that failed; the online state
// plays no part.
bool BranchReport::upToDate() const
{
    if (!hasRates || !hasStatus || !ratesProblem.isEmpty() || !statusProblem.isEmpty() ||
        appliedVersion != publishedVersion || recordAhead())
        return false;
    return std::all_of(boards.cbegin(), boards.cend(),
                       [](const BoardStatus &board) { return board.ok; });
}

// Whether a higher version was recorded than the broker holds. With 7 recorded, a published 5 or
// no rates at all gives true, a published 7 or 8 gives false. A negative record means there is
// none, and unreadable rates give false because their version is unknown.
bool BranchReport::recordAhead() const
{
    if (recordedVersion < 0 || !ratesProblem.isEmpty())
        return false;
    return !hasRates || publishedVersion < recordedVersion;
}

bool BranchReport::brokerBehind() const
{
    if (!hasStatus || !statusProblem.isEmpty())
        return false;
    // The rates the broker holds now say it best; the branch's word counts
    // where they cannot be read.
    if (hasRates && ratesProblem.isEmpty())
        return publishedVersion < appliedVersion;
    return olderRatesVersion >= 0;
}

// Makes the same choice of source as brokerBehind(), so the version printed in the warning is the
// one the decision rested on. Can be -1 when neither source has a version.
qint64 BranchReport::brokerVersion() const
{
    return hasRates && ratesProblem.isEmpty() ? publishedVersion : olderRatesVersion;
}

// Takes exactly three levels, such as rateboard/north/rates; a trailing slash adds an empty fourth
// level and is refused. The outputs are written only on success.
bool splitBranchTopic(const QString &topic, QString &branch, QString &kind)
{
    const QStringList levels = topic.split(u'/');
    if (levels.size() != 3 || levels.at(0) != QLatin1String("rateboard") ||
        !branchNameProblem(levels.at(1)).isEmpty())
        return false;
    if (levels.at(2) != QLatin1String("rates") && levels.at(2) != QLatin1String("status") &&
        levels.at(2) != QLatin1String("online"))
        return false;
    branch = levels.at(1);
    kind = levels.at(2);
    return true;
}

// Returns whether the kind is known, not whether the payload could be read; an unreadable one is
// noted in the report. An empty payload means that no such message is held, so that part goes back
// to its empty state.
bool applyBranchMessage(BranchReport &report, const QString &kind, const QByteArray &payload)
{
    // A newer message replaces all that the older one said, a message that
    // cannot be read included.
    if (kind == QLatin1String("rates")) {
        report.hasRates = !payload.isEmpty();
        report.publishedVersion = -1;
        report.publishedTime = QDateTime();
        report.ratesProblem.clear();
        if (payload.isEmpty())
            return true;
        RatesMessage rates;
        // Parsed into a local first, so that a failed parse leaves the report at version -1 with
        // the reason in ratesProblem.
        if (RatesMessage::parse(payload, rates, report.ratesProblem)) {
            report.publishedVersion = rates.version;
            report.publishedTime = rates.time;
        }
        return true;
    }
    if (kind == QLatin1String("online")) {
        report.hasOnline = !payload.isEmpty();
        // The bytes must match exactly: "True" or "true" with a newline counts as unreadable.
        report.online = payload == "true";
        report.onlineReadable = report.online || payload == "false" || payload.isEmpty();
        return true;
    }
    if (kind == QLatin1String("status")) {
        report.hasStatus = !payload.isEmpty();
        report.appliedVersion = -1;
        report.appliedTime = QDateTime();
        report.tookEffect = QDateTime();
        report.boards.clear();
        report.olderRatesVersion = -1;
        report.silentBoards.clear();
        report.statusProblem.clear();
        if (payload.isEmpty())
            return true;
        StatusMessage status;
        if (StatusMessage::parse(payload, status, report.statusProblem)) {
            report.appliedVersion = status.version;
            report.appliedTime = status.time;
            report.tookEffect = status.tookEffect;
            report.boards = status.boards;
            report.olderRatesVersion = status.olderRatesVersion;
            report.silentBoards = status.silentBoards;
        }
        return true;
    }
    return false;
}

// The topic is checked before a report is looked up, so a foreign topic adds no row.
bool addRetainedMessage(QList<BranchReport> &reports, const QString &topic,
                        const QByteArray &payload)
{
    QString branch;
    QString kind;
    if (!splitBranchTopic(topic, branch, kind))
        return false;
    return applyBranchMessage(reportOf(reports, branch), kind, payload);
}

// Takes the list by value and sorts that copy, so the caller's order stays as it was.
QStringList officesTable(QList<BranchReport> reports)
{
    std::sort(reports.begin(), reports.end(),
              [](const BranchReport &a, const BranchReport &b) { return a.branch < b.branch; });
    QList<QStringList> rows;
    rows.append({QCoreApplication::translate("OfficeReport", "branch"),
                 QCoreApplication::translate("OfficeReport", "online"),
                 QCoreApplication::translate("OfficeReport", "published"),
                 QCoreApplication::translate("OfficeReport", "applied"),
                 QCoreApplication::translate("OfficeReport", "applied at"),
                 QCoreApplication::translate("OfficeReport", "failed boards")});
    for (const BranchReport &report : std::as_const(reports)) {
        if (report.noWord()) {
            // A short row of two cells; the width and padding loops go by each row's own length.
            rows.append({visibleText(report.branch),
                         QCoreApplication::translate("OfficeReport", "no word yet")});
            continue;
        }
        QStringList failed;
        for (const BoardStatus &board : report.boards) {
            if (!board.ok)
                failed << QStringLiteral("%1 (%2)").arg(visibleText(board.name)).arg(board.address);
        }
        // The applied time is set only by a status that parsed; without this test the cell would
        // be blank instead of a dash.
        const bool statusRead = report.hasStatus && report.statusProblem.isEmpty();
        rows.append({visibleText(report.branch), onlineText(report),
                     versionText(report.hasRates, report.publishedVersion, report.ratesProblem),
                     versionText(report.hasStatus, report.appliedVersion, report.statusProblem),
                     statusRead ? report.appliedTime.toString(Qt::ISODate) : Nothing,
                     failed.isEmpty() ? Nothing : failed.join(QStringLiteral(", "))});
    }

    // The last cell of a row is never padded, so it widens no column: a
    // "no word yet" spans the columns after the branch.
    QList<qsizetype> widths(rows.first().size(), 0);
    for (const QStringList &row : std::as_const(rows)) {
        for (qsizetype column = 0; column + 1 < row.size(); ++column)
            widths[column] = std::max(widths.at(column), row.at(column).size());
    }
    QStringList lines;
    for (const QStringList &row : std::as_const(rows)) {
        QString line;
        for (qsizetype column = 0; column < row.size(); ++column) {
            const bool last = column + 1 == row.size();
            // Two spaces part the columns: with "branch" as the widest cell of its column, 6
            // characters, "north" is filled up to 8.
            line += last ? row.at(column) : row.at(column).leftJustified(widths.at(column) + 2);
        }
        lines.append(line);
    }
    return lines;
}

// Reports of the listed branches come first and in list order, which the cut further down relies
// on. `listed` must therefore hold no name twice, as readBranchList() ensures.
OfficesOverview officesOverview(const QStringList &listed,
                                const QMap<QString, QByteArray> &retained,
                                const QMap<QString, qint64> &recorded)
{
    QList<BranchReport> reports;
    // Where each branch's report is: a chain of a thousand branches is read
    // in one pass, whatever the order of the list and of the messages.
    QHash<QString, qsizetype> reportAt;
    // Keeps indexes rather than pointers because the list may move its elements as it grows. For
    // the same reason the returned reference is used at once and not held over another call.
    const auto reportOfBranch = [&](const QString &branch) -> BranchReport & {
        const auto known = reportAt.constFind(branch);
        if (known != reportAt.constEnd())
            return reports[*known];
        reportAt.insert(branch, reports.size());
        BranchReport report;
        report.branch = branch;
        reports.append(report);
        return reports.last();
    };
    // Done before any message is looked at, so that a branch that never reported still gets its
    // row.
    for (const QString &branch : listed)
        reportOfBranch(branch);
    for (auto it = retained.cbegin(); it != retained.cend(); ++it) {
        QString branch;
        QString kind;
        if (splitBranchTopic(it.key(), branch, kind))
            applyBranchMessage(reportOfBranch(branch), kind, it.value());
    }
    QStringList unlisted;
    // With A and B listed and messages from B and C, the reports are A, B, C: index 2 is named as
    // unlisted and cut off. Without a list, all branches found on the broker stay.
    if (!listed.isEmpty()) {
        for (qsizetype index = listed.size(); index < reports.size(); ++index)
            unlisted << visibleText(reports.at(index).branch);
        reports.resize(listed.size());
    }
    for (BranchReport &report : reports)
        report.recordedVersion = recorded.value(report.branch, -1);

    OfficesOverview overview;
    // Must return before the final check, because all_of over no reports would yield true.
    if (reports.isEmpty()) {
        // Nothing known is no news of a healthy chain: a monitoring script
        // must not read it as all well.
        overview.lines << QCoreApplication::translate(
            "OfficeReport", "The broker holds nothing about any branch. Name the chain's "
                            "branches in the group \"Office\" (branches=) to see those that "
                            "never reported.");
        return overview;
    }
    overview.lines = officesTable(reports);
    for (const BranchReport &report : std::as_const(reports)) {
        // Both warnings can appear for one branch: with 5 published, 6 applied and 7 recorded, the
        // broker is behind the branch and behind the record.
        if (report.brokerBehind())
            overview.lines << QCoreApplication::translate(
                                  "OfficeReport",
                                  "%1: the broker holds rates of version %2, older than version "
                                  "%3 the branch applied; it lost what was published since (a "
                                  "crash?): publish again.")
                                  .arg(visibleText(report.branch))
                                  .arg(report.brokerVersion())
                                  .arg(report.appliedVersion);
        // A version recorded here but missing on the broker never reaches
        // the branch, which looks current with the older one.
        if (report.recordAhead())
            overview.lines << (report.hasRates
                                   ? QCoreApplication::translate(
                                         "OfficeReport",
                                         "%1: version %2 was published from here, the broker "
                                         "holds %3: it never arrived or the broker lost it; "
                                         "publish again.")
                                         .arg(visibleText(report.branch))
                                         .arg(report.recordedVersion)
                                         .arg(report.publishedVersion)
                                   : QCoreApplication::translate(
                                         "OfficeReport",
                                         "%1: version %2 was published from here, the broker "
                                         "holds no rates: they never arrived or the broker lost "
                                         "them; publish again.")
                                         .arg(visibleText(report.branch))
                                         .arg(report.recordedVersion));
    }
    if (!unlisted.isEmpty())
        overview.lines << QCoreApplication::translate(
                              "OfficeReport", "On the broker but not in the branch list: %1.")
                              .arg(unlisted.join(QStringLiteral(", ")));
    // Unlisted branches were cut off before and do not count here. A listed branch without any
    // message has no rates and so makes the result false.
    overview.allCurrent = std::all_of(reports.cbegin(), reports.cend(),
                                      [](const BranchReport &report) { return report.upToDate(); });
    return overview;
}
