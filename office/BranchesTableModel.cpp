/*
 * Turns a branch's last report, and the record of what was sent to it, into a table row of words,
 * a hint colour and a check box. Reports enter through setReport() and publications through
 * markSent(); both find the row by name and announce the change with dataChanged(). They meet in
 * sentVersion, which markSent() sets and setReport() clears once the status has caught up. Texts
 * and colours are not stored: data() works them out on request from the row, linkUp and the clock.
 * A branch must be listed by setBranches() before the other calls have an effect on it.
 */
#include "office/BranchesTableModel.h"

#include "data/StateShade.h"
#include "office/VisibleText.h"

#include <QLocale>

namespace {

const QString Nothing = QStringLiteral("-");

int failedBoards(const BranchReport &report)
{
    int failed = 0;
    for (const BoardStatus &board : report.boards)
        failed += board.ok ? 0 : 1;
    return failed;
}

// Boards of the kind that never answers: their rates went out, and nothing
// confirms that they show them.
int unconfirmedBoards(const BranchReport &report)
{
    int unconfirmed = 0;
    // A board of this kind that is not ok is left to failedBoards(), so no board is counted by
    // both.
    for (const BoardStatus &board : report.boards)
        unconfirmed += board.ok && !board.answerExpected ? 1 : 0;
    return unconfirmed;
}

// The status of the version sent has not come back yet.
bool awaitsStatus(const BranchRow &row)
{
    // With version 7 sent, a status for 6 keeps the row waiting, while one for 7 or 8 ends the
    // wait. A negative sentVersion means nothing is pending.
    return row.sentVersion >= 0 &&
           !(row.report.hasStatus && row.report.appliedVersion >= row.sentVersion);
}

bool isOffline(const BranchReport &report)
{
    // Offline needs a presence message that was read and says so; a missing or unreadable one
    // proves nothing.
    return report.hasOnline && report.onlineReadable && !report.online;
}

bool isBehind(const BranchReport &report)
{
    // Published 7 and applied 6 is behind, and so is a branch with rates but no status at all.
    // Unreadable rates give no version to compare with, so they never count as behind.
    return report.hasRates && report.ratesProblem.isEmpty() &&
           (!report.hasStatus || report.appliedVersion < report.publishedVersion);
}

QString shortTime(const QDateTime &time)
{
    return QLocale().toString(time.toLocalTime(), QLocale::ShortFormat);
}

} // namespace

QString branchAgeText(const QDateTime &heardAt, const QDateTime &now)
{
    const QDateTime local = heardAt.toLocalTime();
    const QString at = local.date() == now.toLocalTime().date()
                           ? QLocale().toString(local.time(), QLocale::ShortFormat)
                           : shortTime(local);
    // Whole minutes, rounded down; a heardAt ahead of `now`, as clocks that disagree can give,
    // counts as 0 instead of a negative age.
    const qint64 minutes = qMax<qint64>(0, heardAt.secsTo(now) / 60);
    if (minutes == 0)
        return BranchesTableModel::tr("as of %1, less than a minute ago").arg(at);
    if (minutes < 60)
        return BranchesTableModel::tr("as of %1, %n min ago", nullptr, int(minutes)).arg(at);
    // Hours are rounded down too: 5400 seconds are 90 minutes and read "1 h ago". There is no step
    // to days; 49 hours stay "49 h", and the date in `at` tells the day.
    return BranchesTableModel::tr("as of %1, %n h ago", nullptr, int(minutes / 60)).arg(at);
}

QString branchStateText(const BranchRow &row, bool linkUp, const QDateTime &now)
{
    const BranchReport &report = row.report;
    QStringList parts;
    if (isOffline(report))
        parts << BranchesTableModel::tr("offline");
    // While an answer is pending, the last status speaks of an older version, so "behind" and the
    // failed boards are held back from the text in favour of "sent".
    if (awaitsStatus(row)) {
        parts << BranchesTableModel::tr("sent");
    } else {
        if (isBehind(report))
            parts << BranchesTableModel::tr("behind");
        if (const int failed = failedBoards(report); failed > 0)
            parts << (failed == 1 ? BranchesTableModel::tr("1 board failed")
                                  : BranchesTableModel::tr("%n boards failed", nullptr, failed));
    }
    if (report.brokerBehind())
        parts << BranchesTableModel::tr("broker lost rates (holds version %1)")
                     .arg(report.brokerVersion());
    if (!report.ratesProblem.isEmpty())
        parts << BranchesTableModel::tr("rates unreadable");
    if (!report.statusProblem.isEmpty())
        parts << BranchesTableModel::tr("status unreadable");
    if (!report.onlineReadable)
        parts << BranchesTableModel::tr("presence unreadable");
    if (const int silent = int(report.silentBoards.size()); silent > 0)
        parts << (silent == 1 ? BranchesTableModel::tr("1 board silent")
                              : BranchesTableModel::tr("%n boards silent", nullptr, silent));
    // These quiet states appear only when nothing above had anything to tell, so "up to date"
    // never stands beside a problem. The order matters: without any word heard, nothing can be
    // said about what was published.
    if (parts.isEmpty()) {
        if (!row.report.heardAt.isValid())
            parts << BranchesTableModel::tr("no word yet");
        else if (!report.hasRates)
            parts << BranchesTableModel::tr("nothing published");
        else
            parts << BranchesTableModel::tr("up to date");
    }
    // Added after the emptiness test on purpose: it qualifies the state and does not replace it,
    // as in "up to date, 1 board sent, no answer expected". Placed earlier, it would suppress "up
    // to date".
    if (const int unconfirmed = unconfirmedBoards(report); unconfirmed > 0 && !awaitsStatus(row))
        parts << (unconfirmed == 1 ? BranchesTableModel::tr("1 board sent, no answer expected")
                                   : BranchesTableModel::tr("%n boards sent, no answer expected",
                                                            nullptr, unconfirmed));
    QString state = parts.join(QStringLiteral(", "));
    // A branch never heard from has no time to count from, so it gets no age.
    if (!linkUp && row.report.heardAt.isValid())
        state =
            BranchesTableModel::tr("%1 (%2)").arg(state, branchAgeText(row.report.heardAt, now));
    return state;
}

BranchAlarm branchAlarm(const BranchRow &row, bool linkUp)
{
    const BranchReport &report = row.report;
    // Known trouble is tested before waiting, so an offline branch with a publication pending is
    // Attention and not Waiting.
    if (isOffline(report) || failedBoards(report) > 0 || report.brokerBehind() ||
        !report.silentBoards.isEmpty() || !report.ratesProblem.isEmpty() ||
        !report.statusProblem.isEmpty() || !report.onlineReadable)
        return BranchAlarm::Attention;
    // Being behind is judged only past this point. Published 7 and applied 6 gives Attention with
    // the link up, but Waiting with it down, since the status may have moved on unheard.
    if (awaitsStatus(row) || !linkUp || !row.report.heardAt.isValid() || !report.hasRates)
        return BranchAlarm::Waiting;
    return isBehind(report) ? BranchAlarm::Attention : BranchAlarm::None;
}

QColor branchAlarmColor(BranchAlarm alarm)
{
    switch (alarm) {
    case BranchAlarm::None:
        return StateShade::good();
    case BranchAlarm::Waiting:
        return StateShade::waiting();
    case BranchAlarm::Attention:
        break;
    }
    return StateShade::attention();
}

BranchesTableModel::BranchesTableModel(QObject *parent)
    : QAbstractTableModel(parent), clock([] { return QDateTime::currentDateTime(); })
{}

int BranchesTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a cell has no children, and Qt asks for 0 under a valid parent.
    return parent.isValid() ? 0 : int(rows.size());
}

int BranchesTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString BranchesTableModel::displayText(const BranchRow &row, int column) const
{
    const BranchReport &report = row.report;
    switch (column) {
    case ColBranch:
        return visibleText(report.branch);
    case ColState:
        return branchStateText(row, linkUp, clock());
    case ColOnline:
        if (!report.hasOnline)
            return Nothing;
        if (!report.onlineReadable)
            return tr("unreadable");
        return report.online ? tr("yes") : tr("no");
    case ColPublished:
        // The problem is tested before the number, so a version kept in the report is not shown as
        // current when its message could not be read.
        if (!report.ratesProblem.isEmpty())
            return tr("unreadable");
        return report.hasRates ? QString::number(report.publishedVersion) : Nothing;
    case ColApplied:
        if (!report.statusProblem.isEmpty())
            return tr("unreadable");
        return report.hasStatus ? QString::number(report.appliedVersion) : Nothing;
    case ColAppliedAt:
        return report.hasStatus && report.appliedTime.isValid() ? shortTime(report.appliedTime)
                                                                : Nothing;
    case ColFailed: {
        // Boards that reported a failure come first, then the silent ones, each with its address
        // so that boards of the same name can be told apart.
        QStringList failed;
        for (const BoardStatus &board : report.boards) {
            if (!board.ok)
                failed << QStringLiteral("%1 (%2)").arg(visibleText(board.name)).arg(board.address);
        }
        for (const BoardStatus &board : report.silentBoards)
            failed << tr("%1 (%2), silent").arg(board.name).arg(board.address);
        return failed.isEmpty() ? Nothing : failed.join(QStringLiteral(", "));
    }
    default:
        return QString();
    }
}

QVariant BranchesTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows.size())
        return {};
    const BranchRow &row = rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(row, index.column());
    case Qt::CheckStateRole:
        // An invalid value in the other columns keeps views from drawing a check box there;
        // Qt::Unchecked would draw an empty one.
        if (index.column() == ColBranch)
            return row.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::BackgroundRole:
        if (index.column() == ColState)
            return branchAlarmColor(branchAlarm(row, linkUp));
        return {};
    case Qt::ForegroundRole:
        // The hint is light in any theme, so its text is dark.
        if (index.column() == ColState)
            return QColor(Qt::black);
        return {};
    case Qt::ToolTipRole: {
        QStringList problems;
        for (const QString &problem : {row.report.ratesProblem, row.report.statusProblem}) {
            if (!problem.isEmpty())
                problems << visibleText(problem);
        }
        // An invalid QVariant means no tooltip.
        return problems.isEmpty() ? QVariant() : QVariant(problems.join(u'\n'));
    }
    default:
        return {};
    }
}

QVariant BranchesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColBranch:
        return tr("Branch");
    case ColState:
        return tr("State");
    case ColOnline:
        return tr("Online");
    case ColPublished:
        return tr("Published");
    case ColApplied:
        return tr("Applied");
    case ColAppliedAt:
        return tr("Applied at");
    case ColFailed:
        return tr("Failed boards");
    default:
        return {};
    }
}

Qt::ItemFlags BranchesTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without this flag the box is drawn but a click does not reach setData().
    if (index.column() == ColBranch)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

bool BranchesTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rows.size() || index.column() != ColBranch ||
        role != Qt::CheckStateRole)
        return false;
    // Anything but Qt::Checked, a partial check included, is stored as unchecked.
    rows[index.row()].checked = value.toInt() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

void BranchesTableModel::setBranches(const QStringList &branches)
{
    // The new list is built aside because indexOf() and rows.at() must still see the old rows.
    // Going from A, B to B, C, the row of B is copied with its report, check and sentVersion, C
    // starts fresh and checked, and A is forgotten.
    QList<BranchRow> next;
    for (const QString &branch : branches) {
        const int known = indexOf(branch);
        if (known >= 0) {
            next.append(rows.at(known));
        } else {
            BranchRow row;
            row.report.branch = branch;
            next.append(row);
        }
    }
    // The swap has to stay between these two calls, as views drop their indexes, and with them the
    // selection, on a reset.
    beginResetModel();
    rows = next;
    endResetModel();
}

QStringList BranchesTableModel::branches() const
{
    QStringList names;
    for (const BranchRow &row : rows)
        names << row.report.branch;
    return names;
}

QStringList BranchesTableModel::checkedBranches() const
{
    QStringList names;
    for (const BranchRow &row : rows) {
        if (row.checked)
            names << row.report.branch;
    }
    return names;
}

void BranchesTableModel::setReport(const BranchReport &report)
{
    const int at = indexOf(report.branch);
    if (at < 0)
        return;
    BranchRow &row = rows[at];
    // Replaces the report as a whole, so the caller must pass everything known, not only what
    // changed. The check and sentVersion live outside the report and survive.
    row.report = report;
    // Once the branch answered for the version sent (or a newer one), the
    // row tells the result instead.
    if (row.sentVersion >= 0 && report.hasStatus && report.appliedVersion >= row.sentVersion)
        row.sentVersion = -1;
    // One report can alter several columns, so the whole row is announced.
    emit dataChanged(index(at, 0), index(at, ColumnCount - 1));
}

void BranchesTableModel::markSent(const QString &branch, qint64 version)
{
    const int at = indexOf(branch);
    if (at < 0)
        return;
    BranchRow &row = rows[at];
    // The status can arrive before this call. If 8 is already applied when 8 is marked, setting
    // sentVersion would announce a wait that is over.
    if (row.report.hasStatus && row.report.appliedVersion >= version)
        return;
    // A later publication takes the place of an earlier one: after 8 and then 9, a status for 8
    // leaves the row waiting for 9.
    row.sentVersion = version;
    emit dataChanged(index(at, 0), index(at, ColumnCount - 1));
}

void BranchesTableModel::setLinkUp(bool up)
{
    if (linkUp == up)
        return;
    linkUp = up;
    refreshAges();
}

void BranchesTableModel::refreshAges()
{
    // The state column alone depends on the link and the clock. An empty table has no last row to
    // name, hence the test.
    if (!rows.isEmpty())
        emit dataChanged(index(0, ColState), index(int(rows.size()) - 1, ColState));
}

void BranchesTableModel::setClock(Clock newClock)
{
    // The function must not be empty: drawing a state calls it, and an empty std::function throws.
    clock = std::move(newClock);
    refreshAges();
}

const BranchRow *BranchesTableModel::rowOf(const QString &branch) const
{
    const int at = indexOf(branch);
    // The pointer leads into `rows`, so use it at once and do not keep it across a call that
    // changes the table.
    return at < 0 ? nullptr : &rows.at(at);
}

int BranchesTableModel::indexOf(const QString &branch) const
{
    // Names are compared exactly, case included, and the first match wins. The search is linear,
    // so its cost grows with the list on each report or mark.
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).report.branch == branch)
            return i;
    }
    return -1;
}
