/*
 * Puts a source row through two tests, the base class's text match on the branch column and then
 * the chosen state; each setter changes one test and leaves the other in force.
 */
#include "office/BranchesFilterModel.h"

#include "office/BranchesTableModel.h"

BranchesFilterModel::BranchesFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(BranchesTableModel::SortRole);
    setFilterKeyColumn(BranchesTableModel::ColBranch);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    // A row whose state changes moves to where it now belongs, and leaves a
    // filter it no longer passes.
    setDynamicSortFilter(true);
}

void BranchesFilterModel::setStateFilter(StateFilter filter)
{
    // Choosing the same state again must not cost a new pass over the source rows.
    if (state == filter)
        return;
    state = filter;
    invalidateRowsFilter();
}

void BranchesFilterModel::setNameFilter(const QString &text)
{
    // The text is taken literally, so a dot matches a dot and not any character.
    setFilterFixedString(text);
}

bool BranchesFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!QSortFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent))
        return false;
    // Returning here spares a lookup in the source model per row.
    if (state == AllStates)
        return true;
    const auto alarm = BranchAlarm(sourceModel()
                                       ->index(sourceRow, BranchesTableModel::ColState, sourceParent)
                                       .data(BranchesTableModel::AlarmRole)
                                       .toInt());
    switch (state) {
    case NeedingAttention:
        return alarm == BranchAlarm::Attention;
    case Waiting:
        return alarm == BranchAlarm::Waiting;
    case UpToDate:
        return alarm == BranchAlarm::None;
    case AllStates:
        break;
    }
    return true;
}
