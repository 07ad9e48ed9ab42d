#include "config/SettingsDialog.h"

#include "data/DeviceModel.h"
#include "data/SettingsStorage.h"
#include "editors/CurrencyNamesDialog.h"
#include "editors/DialogDetails.h"
#include "log/LoggingCategories.h"
#include "ui_SettingsDialog.h"

#include "protocol/BusScan.h"
#include "protocol/BusTools.h"
#include "protocol/CommandCode.h"
#include "protocol/DataSender.h"
#include "protocol/Payloads.h"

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
    connect(ui->cbPort->lineEdit(), &QLineEdit::editingFinished, this, &SettingsDialog::portTyped);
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
        for (int row = 0; row < settings->deviceModel->rowCount(); ++row)
            showDialog(settings->deviceModel->index(row, DeviceModel::ColEnabled));
        walk.close();
        ui->pbScan->setText(tr("Scan"));
        showScanAddress(0);
        scanning = false;
    }
    scan = nullptr;
    setLineToolsEnabled(true);

    if (closePending) {
        closePending = false;
        QDialog::done(pendingResult);
    }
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
        QDialog::done(result);
        return;
    }
    qCDebug(lcConfig) << "close request during a scan: stopping the scan first";
    closePending = true;
    pendingResult = result;
    stopScan();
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
    DataSender *sender = DataSender::instance();
    if (!sender->openPort())
        return;
    refreshStatus(sender, settings->deviceModel);
    sender->closePort();
}

void SettingsDialog::on_pbForce_clicked()
{
    DataSender *sender = DataSender::instance();
    if (!sender->openPort())
        return;
    QMessageBox confirmation(QMessageBox::Critical, tr("Force Address"), tr("Attention!"),
                             QMessageBox::Yes | QMessageBox::No, this);
    confirmation.setInformativeText(
        tr("You must have only one device connected!\nIf unsure - press \"No.\"\nContinue?"));
    // Every board on the line takes the address, so a hasty Enter must not
    // send it.
    confirmation.setDefaultButton(QMessageBox::No);
    if (confirmation.exec() == QMessageBox::Yes &&
        forceAddress(sender, quint8(ui->sbNewAddr->value())))
        QMessageBox::information(this, tr("Force Address"), tr("Successful!"));
    sender->closePort();
}

void SettingsDialog::on_pbChange_clicked()
{
    DataSender *sender = DataSender::instance();
    if (!sender->openPort())
        return;
    const QModelIndex current = ui->tvDevices->currentIndex();
    if (current.row() < 0 || current.column() < 0 || !current.model()) {
        QMessageBox::warning(this, tr("Warning"), tr("No devices selected!"));
        sender->closePort();
        return;
    }
    if (changeAddress(sender, settings->deviceModel, current.row(), quint8(ui->sbNewAddr->value())))
        QMessageBox::information(this, tr("Change Address"), tr("Successful!"));
    else
        QMessageBox::critical(this, tr("Change Address"), tr("No Answer!"));
    sender->closePort();
}

void SettingsDialog::sendBrightness()
{
    // The command opens and closes the port itself; holding it open around
    // the command would make the line busy and the command refuse to run.
    QByteArray payload = brightnessPayload(ui->vsDayBright->value(), ui->vsNightBright->value());
    DataSender::instance()->sendCommand(CommandCode::SetBrightness, payload);
}
