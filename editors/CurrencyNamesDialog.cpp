#include "editors/CurrencyNamesDialog.h"

#include "data/CurrencyNamesValues.h"
#include "log/LoggingCategories.h"
#include "iconpainter/PaintedIconEngine.h"
#include "ui_CurrencyNamesDialog.h"

CurrencyNamesDialog::CurrencyNamesDialog(CurrencyNamesValues *names, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CurrencyNamesDialog>()), currencyNames(names)
{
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

    showTotal();
}

CurrencyNamesDialog::~CurrencyNamesDialog() = default;

void CurrencyNamesDialog::on_pbAdd_clicked()
{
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
    currencyNames->removeRows(current.row(), 1);
    showTotal();
}

void CurrencyNamesDialog::showTotal()
{
    ui->lbTotal->setText(tr("Total: %1").arg(currencyNames->rowCount()));
}
