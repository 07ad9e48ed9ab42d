#include "log/Log.h"

#include "log/LogModel.h"
#include "ui_Log.h"

Log::Log(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::DlogDialog>())
{
    ui->setupUi(this);

    LogModel *model = LogModel::instance();
    ui->listView->setModel(model);
    connect(model, &LogModel::itemAdded, ui->listView, [this] {
        if (!holdingProblem)
            ui->listView->scrollToBottom();
    });
    // The list view is repainted at once because the writer is usually a
    // blocking transaction: the only chance to show the entry is the event
    // processing that follows it.
    connect(model, &LogModel::itemAdded, ui->listView->viewport(), qOverload<>(&QWidget::repaint));
    connect(ui->pbClear, &QPushButton::clicked, model, &LogModel::clear);
    ui->listView->scrollToBottom();
    ui->lbReason->hide();
}

Log::~Log() = default;

void Log::showFirstProblemFrom(int firstRow)
{
    const LogModel *model = LogModel::instance();
    int row = qMax(0, firstRow);
    while (row < model->rowCount() && model->kindAt(row) != LogKind::Error)
        ++row;
    if (row >= model->rowCount())
        return;
    const QModelIndex entry = model->index(row);
    // The entry's own text, without the time stamp the list shows anyway.
    const QString message =
        entry.data(Qt::DisplayRole).toString().mid(int(qstrlen(LogStampFormat)));
    ui->lbReason->setText(tr("This window stays open: %1").arg(message));
    ui->lbReason->show();
    ui->listView->setCurrentIndex(entry);
    ui->listView->scrollTo(entry, QAbstractItemView::PositionAtTop);
    // Later entries would scroll the reason away again.
    holdingProblem = true;
}

void Log::followNewEntries()
{
    holdingProblem = false;
    ui->lbReason->hide();
    ui->listView->scrollToBottom();
}
