#include "editors/RatesTableView.h"

#include <QMouseEvent>

RatesTableView::RatesTableView(QWidget *parent) : QTableView(parent) {}

void RatesTableView::commitEdit()
{
    if (state() != EditingState)
        return;
    if (QWidget *editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool RatesTableView::atLastCell() const
{
    const QModelIndex current = currentIndex();
    return !model() || !current.isValid() ||
           (current.row() == model()->rowCount() - 1 &&
            current.column() == model()->columnCount() - 1);
}

bool RatesTableView::atFirstCell() const
{
    const QModelIndex current = currentIndex();
    return !current.isValid() || (current.row() == 0 && current.column() == 0);
}

bool RatesTableView::focusNextPrevChild(bool next)
{
    // The table's own walk wraps round from the last cell to the first; at
    // either end Tab moves the focus on as it does between other controls.
    if (next ? atLastCell() : atFirstCell())
        return QAbstractScrollArea::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}

void RatesTableView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in the editor of the last cell: the rate is already committed, and
    // the focus goes on to the next control instead of back to the table.
    const bool leaveForward = hint == QAbstractItemDelegate::EditNextItem && atLastCell();
    const bool leaveBackward = hint == QAbstractItemDelegate::EditPreviousItem && atFirstCell();
    QTableView::closeEditor(editor,
                            leaveForward || leaveBackward ? QAbstractItemDelegate::NoHint : hint);
    if (leaveForward || leaveBackward)
        QAbstractScrollArea::focusNextPrevChild(leaveForward);
}

void RatesTableView::mouseReleaseEvent(QMouseEvent *event)
{
    QTableView::mouseReleaseEvent(event);
    // Editing starts when a cell becomes current; a click on the cell that
    // already is current (its editor closed by Esc or a Send) opens it again.
    const QModelIndex clicked = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && state() != EditingState && clicked.isValid() &&
        clicked == currentIndex())
        edit(clicked);
}
