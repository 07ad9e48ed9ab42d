#include "config/SettingsDialog.h"

#include "data/DeviceModel.h"
#include "data/SettingsSnapshot.h"
#include "data/SettingsStorage.h"
#include "editors/CurrencyNamesDialog.h"
#include "editors/DialogDetails.h"
#include "log/LogModel.h"
#include "log/LoggingCategories.h"
#include "ui_SettingsDialog.h"

#include "operations/BusScan.h"
#include "operations/BusTools.h"
#include "operations/LineOperations.h"
#include "protocol/DataSender.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

SettingsDialog::SettingsDialog(QWidget *parent, PortSources sources)
    : QDialog(parent), ui(std::make_unique<Ui::settingsDialog>()), portSources(std::move(sources))
{
    ui->setupUi(this);
    settings = SettingsStorage::instance();
    opening = std::make_unique<SettingsSnapshot>(*settings);

    ui->sbDayHour->setValue(settings->dayHours);
    ui->sbDayMinute->setValue(settings->dayMinutes);
    ui->sbNightHour->setValue(settings->nightHours);
    ui->sbNightMinute->setValue(settings->nightMinutes);
    ui->checkBox->setChecked(settings->timerEnabled);

    // Pseudo-terminals, by-id links and other virtual ports are listed by no
    // enumerator, so the operator may also type the port; a typed text
    // becomes an item of its own instead of replacing one.
    ui->cbPort->setEditable(true);
    ui->cbPort->setInsertPolicy(QComboBox::NoInsert);
    ui->cbPort->setCompleter(nullptr);

    EnumComm();
    QSizePolicy listPolicy = ui->cbPort->view()->sizePolicy();
    listPolicy.setHorizontalPolicy(QSizePolicy::MinimumExpanding);
    ui->cbPort->view()->setSizePolicy(listPolicy);

    // Each slider shows its value beneath it.
    connect(ui->vsDayBright, &QSlider::valueChanged, ui->lbDayBright,
            qOverload<int>(&QLabel::setNum));
    connect(ui->vsNightBright, &QSlider::valueChanged, ui->lbNightBright,
            qOverload<int>(&QLabel::setNum));
    // The widgets clamp to their ranges, so a stored value outside one shows
    // as the nearest end and is what goes back on acceptance.
    ui->sbTries->setValue(settings->maxTries);
    ui->vsDayBright->setValue(settings->dayBrightness);
    ui->vsNightBright->setValue(settings->nightBrightness);

    changeWidgetsState(ui->checkBox->isChecked() ? 1 : 0);
    connect(ui->checkBox, &QCheckBox::stateChanged, this, &SettingsDialog::changeWidgetsState);

    QTableView *table = ui->tvDevices;
    table->setModel(settings->deviceModel);
    // Columns and rows as wide and tall as their texts in any language and
    // font; the last column takes what is left.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The table asks for the room its columns need, so the dialog grows
    // rather than hiding a column behind a scroll bar.
    const auto fitTable = [table] {
        table->resizeColumnsToContents();
        int wanted = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
        // The last column is stretched to the rest; its heading is its need.
        for (int column = 0; column < DeviceModel::ColLength; ++column) {
            if (!table->isColumnHidden(column))
                wanted += table->columnWidth(column);
        }
        wanted += table->horizontalHeader()->sectionSizeHint(DeviceModel::ColLength);
        table->setMinimumWidth(qMax(table->minimumWidth(), wanted));
    };
    connect(settings->deviceModel, &QAbstractItemModel::dataChanged, table, fitTable);
    connect(settings->deviceModel, &QAbstractItemModel::rowsInserted, table, fitTable);
    // Enter on a row opens its details rather than accepting the dialog.
    table->installEventFilter(this);
    table->setToolTip(tr("List of all found devices"));
    table->hideColumn(DeviceModel::ColPort);
    table->hideColumn(DeviceModel::ColSwap);
    fitTable();
    // Once more with the font the dialog is shown in, and whenever the table's
    // tab comes up: a hidden view measures no columns.
    QTimer::singleShot(0, table, fitTable);
    connect(ui->tabWidget, &QTabWidget::currentChanged, table, fitTable);

    connect(table, &QAbstractItemView::doubleClicked, this, &SettingsDialog::showDialog);
    connect(ui->pbUpdate, &QPushButton::clicked, this, &SettingsDialog::EnumComm);
    connect(ui->pbSetBrighness, &QPushButton::released, this, &SettingsDialog::sendBrightness);
    connect(ui->pbCurrencies, &QPushButton::clicked, this, &SettingsDialog::onPBEditClicked);
    connect(ui->pbRefresh, &QPushButton::clicked, this, &SettingsDialog::checkStatus);
    connect(ui->cbPort, &QComboBox::currentIndexChanged, this, &SettingsDialog::portChange);
    // A typed port is taken on Enter or OK only: leaving the field after a
    // stray key must not put the bus on a port nobody chose.
    connect(ui->cbPort->lineEdit(), &QLineEdit::returnPressed, this, &SettingsDialog::portTyped);
    portChoiceLive = true;

    scanning = false;
    // The designed size is the smallest start; longer texts or a larger font
    // make the dialog as large as its layout asks.
    resize(size().expandedTo(sizeHint()));

    ui->expertWidget->setVisible(settings->expertMode);
}

SettingsDialog::~SettingsDialog() = default;

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tvDevices && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            ui->tvDevices->currentIndex().isValid()) {
            showDialog(ui->tvDevices->currentIndex());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

quint8 SettingsDialog::dayHours() const
{
    return quint8(ui->sbDayHour->value());
}

quint8 SettingsDialog::dayMinutes() const
{
    return quint8(ui->sbDayMinute->value());
}

quint8 SettingsDialog::nightHours() const
{
    return quint8(ui->sbNightHour->value());
}

quint8 SettingsDialog::nightMinutes() const
{
    return quint8(ui->sbNightMinute->value());
}

quint8 SettingsDialog::dayBrightness() const
{
    return quint8(ui->vsDayBright->value());
}

quint8 SettingsDialog::nightBrightness() const
{
    return quint8(ui->vsNightBright->value());
}

bool SettingsDialog::timerEnabled() const
{
    return ui->checkBox->isChecked();
}

quint8 SettingsDialog::maxTries() const
{
    return quint8(ui->sbTries->value());
}

QList<PortItem> SettingsDialog::portItems() const
{
    QList<PortItem> items;
    for (int i = 0; i < ui->cbPort->count(); ++i)
        items.append(PortItem{ui->cbPort->itemText(i), itemPort(i)});
    return items;
}

QString SettingsDialog::itemPort(int index) const
{
    // The form's own items carry no port of their own: their text is the
    // port name.
    const QVariant port = ui->cbPort->itemData(index);
    return port.isValid() ? port.toString() : ui->cbPort->itemText(index);
}

void SettingsDialog::EnumComm()
{
    const QString configuredPort = settings->port;
    const QList<PortEntry> adapters =
        portSources.adapters ? portSources.adapters() : QList<PortEntry>();
    const QList<SystemPort> systemPorts =
        portSources.systemPorts ? portSources.systemPorts() : QList<SystemPort>();
    const PortListState state =
        rebuildPortList(settings->portList, portItems(), adapters, systemPorts, configuredPort);

    qCDebug(lcConfig) << "List of ports:";
    {
        // Emptying and refilling the box is no choice of the operator's.
        const QSignalBlocker blocker(ui->cbPort);
        ui->cbPort->clear();
        for (const PortItem &item : state.items) {
            qCDebug(lcConfig).noquote() << item.text;
            ui->cbPort->addItem(item.text, item.portName);
        }
        if (state.absent >= 0) {
            const QString port = state.items.at(state.absent).text;
            ui->cbPort->setItemText(state.absent, tr("%1 (not connected)").arg(port));
        }
        ui->cbPort->setCurrentIndex(state.selected);
    }
    settings->portList = state.entries;
    ui->cbPort->setToolTip(tr("List of available ports"));

    if (portChoiceLive)
        portChange(ui->cbPort->currentIndex());
}

void SettingsDialog::portChange(int index)
{
    if (index < 0 || index >= ui->cbPort->count())
        return;
    const QString port = itemPort(index);
    if (!port.isEmpty())
        settings->port = port;
}

void SettingsDialog::portTyped()
{
    QComboBox *box = ui->cbPort;
    const int current = box->currentIndex();
    const QString typed = box->currentText().trimmed();
    if (current >= 0 && box->currentText() == box->itemText(current))
        return;
    if (typed.isEmpty()) {
        box->setEditText(current >= 0 ? box->itemText(current) : QString());
        return;
    }

    int index = -1;
    for (int i = 0; i < box->count() && index < 0; ++i) {
        if (itemPort(i) == typed || box->itemText(i) == typed)
            index = i;
    }
    if (index < 0) {
        box->addItem(typed, typed);
        index = box->count() - 1;
    }
    if (index == current) {
        box->setEditText(box->itemText(index));
        portChange(index);
    } else {
        box->setCurrentIndex(index);
    }
}

void SettingsDialog::changeWidgetsState(int state)
{
    const bool enabled = state != 0;
    ui->sbDayHour->setEnabled(enabled);
    ui->sbDayMinute->setEnabled(enabled);
    ui->sbNightHour->setEnabled(enabled);
    ui->sbNightMinute->setEnabled(enabled);
}

void SettingsDialog::on_pbDetails_clicked()
{
    const QModelIndex index = ui->tvDevices->currentIndex();
    if (index.row() >= 0 && index.column() >= 0 && index.model())
        showDialog(index);
}

void SettingsDialog::showDialog(QModelIndex index)
{
    DialogDetails details(settings->currencyModel, settings->deviceModel, index, this);
    if (details.exec() == QDialog::Accepted)
        ui->tvDevices->resizeColumnsToContents();
}

void SettingsDialog::onPBEditClicked()
{
    CurrencyNamesDialog names(settings->currencyModel, this);
    names.exec();
}

// Bus tools

void SettingsDialog::startScan()
{
    // Events run while the port opens (inside its log entry); a second start
    // from there would rebuild the list under this one.
    if (scan)
        return;
    if (!lineFree(tr("Scan")))
        return;
    BusScan walk(DataSender::instance(), settings);
    scan = &walk;
    setLineToolsEnabled(false);
    if (walk.open()) {
        ui->pbScan->setText(tr("Stop"));
        ui->tvDevices->reset();
        showScanAddress(0);
        scanning = true;
        walk.run([this](int address) {
            QCoreApplication::processEvents();
            showScanAddress(address);
        });
        for (const int row : walk.answeredRows())
            showDialog(settings->deviceModel->index(row, DeviceModel::ColEnabled));
        walk.close();
        ui->pbScan->setText(tr("Scan"));
        showScanAddress(0);
        scanning = false;
        offerToRemoveSilent(walk.silentRows());
    }
    scan = nullptr;
    setLineToolsEnabled(true);

    if (closePending) {
        closePending = false;
        finish(pendingResult);
    }
}

void SettingsDialog::offerToRemoveSilent(const QList<int> &rows)
{
    // A board that is switched off, or of the old kind that never answers a
    // status request, is still on the wall: it goes only when the operator
    // says so, in one question for all of them.
    if (rows.isEmpty())
        return;
    const QList<DeviceRecord> devices = settings->deviceModel->devices();
    QStringList names;
    for (const int row : rows)
        names << QStringLiteral("%1 (%2)").arg(devices.at(row).name).arg(devices.at(row).address);
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, windowTitle(),
        tr("%n listed board(s) did not answer the scan: %1.\nRemove them from the list?", "",
           int(rows.size()))
            .arg(names.join(QStringLiteral(", "))),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        settings->deviceModel->removeRows(*row, 1);
}

void SettingsDialog::on_pbScan_clicked()
{
    if (scanning)
        stopScan();
    else
        startScan();
}

void SettingsDialog::stopScan()
{
    scanning = false;
    if (scan)
        scan->stop();
}

void SettingsDialog::done(int result)
{
    if (!scan) {
        finish(result);
        return;
    }
    qCDebug(lcConfig) << "close request during a scan: stopping the scan first";
    closePending = true;
    pendingResult = result;
    stopScan();
}

void SettingsDialog::finish(int result)
{
    if (result == Accepted)
        portTyped();
    else
        opening->restore(*settings);
    QDialog::done(result);
}

bool SettingsDialog::lineFree(const QString &operation)
{
    if (!scan && LineOperations::instance()->isLineFree())
        return true;
    LogModel::instance()->addItem(
        LogKind::Error,
        tr("\"%1\" was not started: another operation is using the line.").arg(operation));
    return false;
}

void SettingsDialog::showScanAddress(int address)
{
    ui->progressBar->setValue(address);
    ui->lbScan->setText(tr("Address: %1/%2").arg(address).arg(LastBusAddress));
}

void SettingsDialog::setLineToolsEnabled(bool enabled)
{
    ui->pbRefresh->setEnabled(enabled);
    ui->pbSetBrighness->setEnabled(enabled);
    ui->pbForce->setEnabled(enabled);
    ui->pbChange->setEnabled(enabled);
}

void SettingsDialog::checkStatus()
{
    if (!lineFree(ui->pbRefresh->text()))
        return;
    LineOperations *operations = LineOperations::instance();
    if (!operations->openLine())
        return;
    refreshStatus(DataSender::instance(), settings->deviceModel);
    operations->closeLine();
}

void SettingsDialog::on_pbForce_clicked()
{
    if (!lineFree(ui->pbForce->text()))
        return;
    LineOperations *operations = LineOperations::instance();
    if (!operations->openLine())
        return;
    QMessageBox confirmation(QMessageBox::Critical, tr("Force Address"), tr("Attention!"),
                             QMessageBox::Yes | QMessageBox::No, this);
    confirmation.setInformativeText(
        tr("You must have only one device connected!\nIf unsure - press \"No.\"\nContinue?"));
    // Every board on the line takes the address, so a hasty Enter must not
    // send it.
    confirmation.setDefaultButton(QMessageBox::No);
    if (confirmation.exec() == QMessageBox::Yes &&
        forceAddress(DataSender::instance(), quint8(ui->sbNewAddr->value())))
        QMessageBox::information(this, tr("Force Address"), tr("Successful!"));
    operations->closeLine();
}

void SettingsDialog::on_pbChange_clicked()
{
    if (!lineFree(ui->pbChange->text()))
        return;
    LineOperations *operations = LineOperations::instance();
    if (!operations->openLine())
        return;
    const QModelIndex current = ui->tvDevices->currentIndex();
    if (current.row() < 0 || current.column() < 0 || !current.model()) {
        QMessageBox::warning(this, tr("Warning"), tr("No devices selected!"));
        operations->closeLine();
        return;
    }
    const quint8 newAddress = quint8(ui->sbNewAddr->value());
    if (changeAddress(DataSender::instance(), settings->deviceModel, current.row(), newAddress)) {
        // Cancel cannot take the address back from the board, so the stored
        // set-up follows it now.
        const QString stored =
            opening->followAddress(settings->deviceModel->currencies(current.row()), newAddress);
        if (!stored.isEmpty() && !settings->saveDisplayAddress(stored, newAddress))
            LogModel::instance()->addItem(
                LogKind::Error,
                tr("The new address %1 of \"%2\" could not be saved (%3); save the settings "
                   "with OK.")
                    .arg(newAddress)
                    .arg(stored, settings->saveProblem()));
        QMessageBox::information(this, tr("Change Address"), tr("Successful!"));
    } else
        QMessageBox::critical(this, tr("Change Address"), tr("No Answer!"));
    operations->closeLine();
}

void SettingsDialog::sendBrightness()
{
    // The command opens and closes the port itself; holding it open around
    // the command would make the line busy and the command refuse to run.
    if (!lineFree(ui->groupBox->title()))
        return;
    LineOperations::instance()->sendBrightness(ui->vsDayBright->value(),
                                               ui->vsNightBright->value());
}
