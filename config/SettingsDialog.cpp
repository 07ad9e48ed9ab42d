#include "config/SettingsDialog.h"

#include "app/StatusTexts.h"

#include "data/DeviceModel.h"
#include "data/ScanMerge.h"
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
#include "protocol/SerialPortPath.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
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

    openingWidgets = widgetValues();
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
    ui->lbScanSummary->hide();
    ui->lbBrightnessResult->hide();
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

void SettingsDialog::showBoardList()
{
    ui->tabWidget->setCurrentWidget(ui->tabTable);
    ui->pbScan->setFocus();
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
    else
        showPortProblem();
}

void SettingsDialog::portChange(int index)
{
    if (index >= 0 && index < ui->cbPort->count()) {
        const QString port = itemPort(index);
        if (!port.isEmpty())
            settings->port = port;
    }
    showPortProblem();
}

void SettingsDialog::showPortProblem()
{
    // "COM1" on Linux, or an adapter's name from another computer: the open
    // error at Send would say less, later.
    const QString port = settings->port;
    const bool missing = !port.isEmpty() && !QFile::exists(serialPortPath(port));
    ui->lbPortProblem->setVisible(missing);
    if (missing)
        ui->lbPortProblem->setText(tr("There is no port %1 on this computer: plug the adapter in "
                                      "and choose its port in the list, or type its path.")
                                       .arg(port));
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
    names.setBoards(settings->deviceModel);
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
        QSet<int> listedBefore;
        for (const DeviceRecord &device : settings->deviceModel->devices())
            listedBefore.insert(device.address);
        walk.run([this](int address) {
            QCoreApplication::processEvents();
            showScanAddress(address);
        });
        // Only the boards that need the operator: a new one to name and set
        // up, or one whose digits do not match its currencies.
        for (const int row :
             rowsNeedingDetails(settings->deviceModel->devices(), walk.answeredRows(), listedBefore))
            showDialog(settings->deviceModel->index(row, DeviceModel::ColEnabled));
        walk.close();
        ui->pbScan->setText(tr("Scan"));
        showScanAddress(0);
        scanning = false;
        summarizeScan(walk.answeredRows(), walk.silentRows());
        // The list is what the operator goes on with; Enter on the Scan button
        // would start another long walk.
        ui->tvDevices->setFocus();
        if (!ui->tvDevices->currentIndex().isValid() && settings->deviceModel->rowCount() > 0)
            ui->tvDevices->setCurrentIndex(
                settings->deviceModel->index(0, DeviceModel::ColName));
    }
    scan = nullptr;
    setLineToolsEnabled(true);

    if (closePending) {
        closePending = false;
        finish(pendingResult);
    }
}

void SettingsDialog::summarizeScan(const QList<int> &found, const QList<int> &silent)
{
    const QList<DeviceRecord> devices = settings->deviceModel->devices();
    const auto names = [&devices](const QList<int> &rows) {
        QStringList named;
        for (const int row : rows)
            named << QStringLiteral("%1 (%2)").arg(devices.at(row).name).arg(devices.at(row).address);
        return named.join(QStringLiteral(", "));
    };
    QString summary = found.isEmpty() ? tr("No board answered the scan.")
                                      : tr("Found: %1.").arg(names(found));
    if (!silent.isEmpty())
        summary += QLatin1Char(' ') + tr("Did not answer: %1.").arg(names(silent));
    ui->lbScanSummary->setText(summary);
    ui->lbScanSummary->show();
    offerToRemoveSilent(summary, silent);
}

void SettingsDialog::offerToRemoveSilent(const QString &summary, const QList<int> &rows)
{
    // A board that is switched off, or of the old kind that never answers a
    // status request, is still on the wall: it goes only when the operator
    // says so, in one question for all of them, which also sums the scan up.
    if (rows.isEmpty())
        return;
    const QList<DeviceRecord> devices = settings->deviceModel->devices();
    QStringList names;
    for (const int row : rows)
        names << QStringLiteral("%1 (%2)").arg(devices.at(row).name).arg(devices.at(row).address);
    const QMessageBox::StandardButton answer = QMessageBox::question(
        this, windowTitle(),
        summary + QLatin1Char('\n') +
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
    if (result == Accepted) {
        portTyped();
    } else {
        if (!agreeToDiscard())
            return;
        opening->restore(*settings);
    }
    QDialog::done(result);
}

SettingsDialog::WidgetValues SettingsDialog::widgetValues() const
{
    return WidgetValues{{dayHours(), dayMinutes(), nightHours(), nightMinutes(),
                         quint8(timerEnabled() ? 1 : 0)},
                        {dayBrightness(), nightBrightness()},
                        maxTries()};
}

QStringList SettingsDialog::changedParts() const
{
    QStringList parts;
    if (opening->displaysDiffer(*settings))
        parts << tr("the board list");
    if (opening->currenciesDiffer(*settings))
        parts << tr("the currencies");
    if (opening->portDiffers(*settings))
        parts << tr("the port");
    // Against the widgets as they came up: they clamp what main.ini held,
    // and only a move of the operator's counts.
    const WidgetValues now = widgetValues();
    if (now.timer != openingWidgets.timer)
        parts << tr("the switching times");
    if (now.brightness != openingWidgets.brightness)
        parts << tr("the brightness");
    if (now.tries != openingWidgets.tries)
        parts << tr("the tries");
    return parts;
}

bool SettingsDialog::agreeToDiscard()
{
    // Esc is quickly pressed; a scan's findings or an evening's edits are
    // not quickly made again.
    const QStringList parts = changedParts();
    if (parts.isEmpty())
        return true;
    QMessageBox question(QMessageBox::Question, windowTitle(),
                         tr("Discard the changes to %1?").arg(parts.join(QStringLiteral(", "))),
                         QMessageBox::Discard | QMessageBox::Cancel, this);
    // Named for what they do here: a bare "Cancel" would read as "cancel
    // the changes" in some languages.
    question.button(QMessageBox::Discard)->setText(tr("&Discard"));
    question.button(QMessageBox::Cancel)->setText(tr("&Keep editing"));
    question.setDefaultButton(QMessageBox::Cancel);
    return question.exec() == QMessageBox::Discard;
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
    const DeviceRecord board = settings->deviceModel->devices().at(current.row());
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
        // Which board and where it is now, under the short verdict: also room
        // for the title in every language.
        showAddressVerdict(QMessageBox::Information, tr("Successful!"),
                           tr("%1 now answers at address %2.").arg(board.name).arg(newAddress));
    } else {
        showAddressVerdict(QMessageBox::Critical, tr("No Answer!"),
                           tr("%1 did not answer; it keeps address %2.")
                               .arg(board.name)
                               .arg(board.address));
    }
    operations->closeLine();
}

void SettingsDialog::showAddressVerdict(QMessageBox::Icon icon, const QString &verdict,
                                        const QString &detail)
{
    QMessageBox box(icon, tr("Change Address"), verdict, QMessageBox::Ok, this);
    box.setInformativeText(detail);
    box.setDefaultButton(QMessageBox::Ok);
    // A box sizes itself by its texts alone, and a short verdict left the
    // window manager too little room for a longer translated title: the
    // title's width, in the bolder font title bars use, with room for the
    // icon and the title bar's buttons.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleRoom = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) +
                          8 * box.fontMetrics().height();
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    box.exec();
}

void SettingsDialog::sendBrightness()
{
    // The command opens and closes the port itself; holding it open around
    // the command would make the line busy and the command refuse to run.
    if (!lineFree(ui->groupBox->title()))
        return;
    const int day = ui->vsDayBright->value();
    const int night = ui->vsNightBright->value();
    const SendOutcome outcome = LineOperations::instance()->sendBrightness(day, night);
    // Set is one click with no other sign of what the boards did.
    const TransmissionReport report =
        transmissionReport(TransmissionReport::Kind::Brightness, outcome,
                           QDateTime::currentDateTime(), settings->port);
    ui->lbBrightnessResult->setText(tr("Day %1, night %2.").arg(day).arg(night) +
                                    QLatin1Char(' ') +
                                    transmissionText(report, QDateTime::currentDateTime()));
    ui->lbBrightnessResult->show();
}
