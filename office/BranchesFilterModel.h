#pragma once

#include <QSortFilterProxyModel>

// The head office's view of its branches table: sorted by any column (by
// what BranchesTableModel::SortRole gives) and filtered by the state's alarm
// and by a part of the branch's name, so that a chain of a thousand branches
// shows the few that need a look. Until a column is chosen, rows keep the
// branch list's order.
class BranchesFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // Which rows pass by their state; the order of the window's choices.
    enum StateFilter
    {
        AllStates = 0,
        // Behind, offline, a board failed, or something unreadable.
        NeedingAttention = 1,
        // No word yet, sent and not answered, or the link down.
        Waiting = 2,
        UpToDate = 3,
    };

    explicit BranchesFilterModel(QObject *parent = nullptr);

    void setStateFilter(StateFilter filter);
    StateFilter stateFilter() const { return state; }
    // Rows whose branch name holds `text`, in any case; empty for all.
    void setNameFilter(const QString &text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    StateFilter state = AllStates;
};
