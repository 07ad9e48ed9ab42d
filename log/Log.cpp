#include "log/Log.h"

#include "log/LogModel.h"
#include "ui_Log.h"

Log::Log(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::DlogDialog>())
{
    ui->setupUi(this);

    LogModel *model = LogModel::instance();
    ui->listView->setModel(model);
    connect(model, &LogModel::itemAdded, ui->listView, &QListView::scrollToBottom);
    // The list view is repainted at once because the writer is usually a
    // blocking transaction: the only chance to show the entry is the event
    // processing that follows it.
    connect(model, &LogModel::itemAdded, ui->listView->viewport(), qOverload<>(&QWidget::repaint));
    connect(ui->pbClear, &QPushButton::clicked, model, &LogModel::clear);
    ui->listView->scrollToBottom();
}

Log::~Log() = default;
