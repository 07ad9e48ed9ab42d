/*
 * Lets the operator edit a shared list of currency names directly in its model, so each add,
 * rename, move or removal takes effect at once and closing the dialog only ends the editing. The
 * list view handles renaming and dragging itself, while the two buttons and the keyboard shortcuts
 * call the model and then put the selection or the total right. A removal first looks through the
 * boards, if they were handed over with setBoards(), and asks when one of them shows the currency.
 */
#include "editors/CurrencyNamesDialog.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
#include "data/DisplayCurrencyList.h"
#include "log/LoggingCategories.h"
#include "iconpainter/PaintedIconEngine.h"
#include "ui_CurrencyNamesDialog.h"

#include <QMessageBox>
#include <QShortcut>

CurrencyNamesDialog::CurrencyNamesDialog(CurrencyNamesValues *names, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CurrencyNamesDialog>()), currencyNames(names)
{
    // Has to come first: it creates the widgets used below and connects the on_..._clicked slots
    // by their names.
    ui->setupUi(this);
    ui->pbAdd->setIcon(PaintedIconEngine::icon(QStringLiteral("edit_add")));
    ui->pbRemove->setIcon(PaintedIconEngine::icon(QStringLiteral("edit_remove")));
    connect(ui->pushButton, &QPushButton::clicked, this, &QDialog::accept);

    QListView *view = ui->lvCurrencyNames;
    view->setModel(names);
    view->setModelColumn(CurrencyNamesValues::ColName);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    view->setAlternatingRowColors(false);
    view->setSpacing(2);
    view->setViewMode(QListView::ListMode);
    view->setMovement(QListView::Snap);
    view->setDragEnabled(true);
    view->viewport()->setAcceptDrops(true);
    view->setDefaultDropAction(Qt::MoveAction);
    view->setDropIndicatorShown(true);
    view->setDragDropOverwriteMode(false);
    view->setDragDropMode(QAbstractItemView::InternalMove);

    // Dragging needs a mouse; the same moves from the keyboard, on keys
    // rather than buttons so that the form keeps its designed size.
    for (const auto &[keys, step] : {std::pair{Qt::Key_Up, -1}, std::pair{Qt::Key_Down, 1}}) {
        // With WidgetShortcut the keys act only while the list itself has the focus, so they do
        // not move a row while its name is being typed.
        auto *move = new QShortcut(QKeySequence(Qt::CTRL | keys), view, nullptr, nullptr,
                                   Qt::WidgetShortcut);
        connect(move, &QShortcut::activated, this, [this, step = step] { moveCurrent(step); });
    }
    view->setToolTip(tr("Ctrl+Up and Ctrl+Down move the selected currency"));

    showTotal();
}

// Defined here, where the Ui class is complete; the header only declares it, and unique_ptr needs
// the full type to delete it.
CurrencyNamesDialog::~CurrencyNamesDialog() = default;

void CurrencyNamesDialog::setBoards(const DeviceModel *boards)
{
    // Only the pointer is kept, so the model must outlive its use by this dialog.
    boardList = boards;
}

void CurrencyNamesDialog::moveCurrent(int step)
{
    QListView *view = ui->lvCurrencyNames;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    // With four rows, row 1 moved down has target 2 and is inserted before row 3; moved up, it has
    // target 0 and is inserted before row 0.
    const int target = row + step;
    if (target < 0 || target >= currencyNames->rowCount())
        return;
    // moveRows takes the row before which the moved one lands.
    currencyNames->moveRows(QModelIndex(), row, 1, QModelIndex(), step > 0 ? target + 1 : target);
    // The selection follows the moved currency, so pressing the key again carries the same one
    // further.
    view->setCurrentIndex(currencyNames->index(target, CurrencyNamesValues::ColName));
}

bool CurrencyNamesDialog::agreeToRemove(int row)
{
    if (!boardList)
        return true;
    QStringList showing;
    for (const DeviceRecord &board : boardList->devices()) {
        // A board may have no currency list; the null check in the loop condition then skips it.
        const DisplayCurrencyList *fields = board.currencies.get();
        for (int field = 0; fields && field < fields->rowCount(); ++field) {
            if (fields->currencyIndex(field) == row) {
                showing << QStringLiteral("%1 (%2)").arg(board.name).arg(board.address);
                // One match is enough: a board showing the currency in several fields is named
                // once.
                break;
            }
        }
    }
    if (showing.isEmpty())
        return true;
    return QMessageBox::question(
               this, windowTitle(),
               tr("%1 is shown by %2. Remove it? Those boards show a blank field in its place.")
                   .arg(currencyNames->nameAt(row), showing.join(QStringLiteral(", "))),
               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void CurrencyNamesDialog::on_pbAdd_clicked()
{
    // The count before the insertion is the index of the new last row: with four rows, the new one
    // is row 4.
    const int row = currencyNames->rowCount();
    currencyNames->insertRows(row, 1);
    showTotal();
    // The operator types the new name at once.
    QListView *view = ui->lvCurrencyNames;
    view->setFocus();
    const QModelIndex name = currencyNames->index(row, CurrencyNamesValues::ColName);
    view->setCurrentIndex(name);
    view->edit(name);
}

void CurrencyNamesDialog::on_pbRemove_clicked()
{
    const QModelIndex current = ui->lvCurrencyNames->currentIndex();
    if (!current.isValid()) {
        qCDebug(lcEditors) << "invalid index";
        return;
    }
    // Asked before the removal, while the row number still matches the indexes the boards hold.
    if (!agreeToRemove(current.row()))
        return;
    currencyNames->removeRows(current.row(), 1);
    showTotal();
}

// Not connected to the model's signals, so code that changes the number of rows must call it; a
// move leaves the count as it was.
void CurrencyNamesDialog::showTotal()
{
    ui->lbTotal->setText(tr("Total: %1").arg(currencyNames->rowCount()));
}
