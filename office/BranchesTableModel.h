#pragma once

#include "office/OfficeReport.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QList>
#include <QStringList>

#include <functional>

// How a branch stands as far as the head office can tell: what the state
// column says of it, and which hint colour goes with that.
enum class BranchAlarm
{
    // Every board shows the version published last.
    None,
    // Nothing can be said yet (never published, no word), or the word is old
    // (the broker link is down), or a publication awaits its answer.
    Waiting,
    // Behind, offline, a board failed, or a message it cannot read.
    Attention,
};

// What the head office knows of one branch, and what it did itself.
struct BranchRow
{
    BranchReport report;
    // Whether the next publication goes to this branch.
    bool checked = true;
    // The version this window published to the branch and has not yet seen
    // a status for; -1 for none.
    qint64 sentVersion = -1;
    // When that version went out.
    QDateTime sentAt;
};

// A branch's follower answers a publication within seconds, or within a
// minute when its operator is asked first; after this long without its status
// the row stops saying "sent" and says that no answer came.
inline constexpr qint64 BranchAnswerWaitSeconds = 120;

// The state of a branch in a few words, text first ("behind", "offline",
// "2 boards failed", "sent"), and with the link to the broker down also how
// old that is, so that no row pretends to be current.
QString branchStateText(const BranchRow &row, bool linkUp, const QDateTime &now);
BranchAlarm branchAlarm(const BranchRow &row, bool linkUp);
// "as of 14:02, 5 min ago"; the day too once it is not today.
QString branchAgeText(const QDateTime &heardAt, const QDateTime &now);
// "no answer yet, sent 14:02, 5 min ago", for a publication past its wait.
QString branchNoAnswerText(const QDateTime &sentAt, const QDateTime &now);
// The muted hint behind the state's text; light in every theme.
QColor branchAlarmColor(BranchAlarm alarm);

// The head office's table of branches, one row per name of its branch list in
// the list's order, fed with what the broker holds about each. The first
// column carries the check box that picks the branches a publication goes
// to; all are checked at first.
class BranchesTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        ColBranch = 0,
        ColState = 1,
        ColOnline = 2,
        ColPublished = 3,
        ColApplied = 4,
        ColAppliedAt = 5,
        ColFailed = 6,
        ColumnCount = 7
    };

    enum Role
    {
        // The row's BranchAlarm, as an int, in every column.
        AlarmRole = Qt::UserRole + 1,
        // What the column sorts by: versions as numbers, times as times, the
        // state by its alarm (attention first) and then its text.
        SortRole,
    };

    using Clock = std::function<QDateTime()>;

    explicit BranchesTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The rows anew; a branch listed before keeps what was known of it and
    // its check.
    void setBranches(const QStringList &branches);
    QStringList branches() const;
    QStringList checkedBranches() const;
    // What the broker holds about the branch now; a branch the list does not
    // name is not shown.
    void setReport(const BranchReport &report);
    // The same for many branches at once, told the views as one change.
    void setReports(const QList<BranchReport> &reports);
    // A publication of `version` went out to the branch: the row says "sent"
    // until the branch's status for it (or a newer one) comes.
    void markSent(const QString &branch, qint64 version);
    // The same for every branch of a publication, told as one change.
    void markSent(const QMap<QString, qint64> &versions);
    // With the link down every row shows how old its word is.
    void setLinkUp(bool up);
    bool isLinkUp() const { return linkUp; }
    // Tells the views that the ages have moved on.
    void refreshAges();
    // Where "now" comes from for the ages; the system clock unless changed.
    void setClock(Clock clock);

    const BranchRow *rowOf(const QString &branch) const;

private:
    int indexOf(const QString &branch) const;
    QString displayText(const BranchRow &row, int column) const;
    QVariant sortKey(const BranchRow &row, int column) const;
    bool takeReport(int at, const BranchReport &report);
    bool takeSent(int at, qint64 version);
    // One dataChanged() over the rows from `first` to `last`; nothing when
    // `first` is past `last`.
    void rowsChanged(int first, int last);

    QList<BranchRow> rows;
    QHash<QString, int> rowIndex;
    bool linkUp = false;
    Clock clock;
};
