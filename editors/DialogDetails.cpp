#include "editors/DialogDetails.h"

#include "data/CurrencyNamesValues.h"
#include "data/DeviceModel.h"
#include "data/DeviceRecord.h"
#include "data/DisplayCurrencyList.h"
#include "data/DisplayNameRules.h"
#include "data/ScanMerge.h"
#include "editors/cbDelegate.h"
#include "ui_DialogDetails.h"

#include <QDataWidgetMapper>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>

namespace {

// The digit positions a new currency of the list gets.
constexpr int AddedCurrencyDigits = 5;

} // namespace

DialogDetails::DialogDetails(CurrencyNamesValues *names, DeviceModel *devices,
                             const QModelIndex &index, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::DialogDetails>()),
      currencies(devices->currencies(index.row())), currencyNames(names), deviceModel(devices),
      displayRow(index)
{
    ui->setupUi(this);

    ui->tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // As wide as the currency names and headers in any language and font.
    ui->tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto *currencyDelegate = new cbDelegate(this);
    currencyDelegate->setCurrencies(names);
    ui->tableView->setItemDelegateForColumn(DisplayCurrencyList::ColCurrency, currencyDelegate);
    ui->tableView->setModel(currencies.get());

    mapper = new QDataWidgetMapper(this);
    mapper->setModel(devices);
    mapper->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
    mapper->addMapping(ui->lbAddress, DeviceModel::ColAddress, "text");
    mapper->addMapping(ui->leName, DeviceModel::ColName);
    mapper->addMapping(ui->lbTotalReceived, DeviceModel::ColLength, "text");
    mapper->addMapping(ui->cbSwap, DeviceModel::ColSwap);
    mapper->setCurrentIndex(index.row());
    // The kind by name, as the board list shows it; the mapper would show
    // its number.
    ui->lbType->setText(devices->index(index.row(), DeviceModel::ColType).data().toString());
    ui->lbDigitsHint->hide();
    // The mapper's delegate swallows Esc in the fields it edits; Esc closes
    // the dialog from any of them.
    ui->cbSwap->installEventFilter(this);
    // Installed after the mapper's own filter so that it sees a finished name
    // first and can put the display's name back before the mapper writes it.
    ui->leName->installEventFilter(this);

    // A click leaves the focus on the box, so its new state is written as
    // soon as the focus moves on, for example to Ok.
    connect(ui->cbSwap, &QCheckBox::clicked, ui->cbSwap, [this] { ui->cbSwap->setFocus(); });

    receivedDigits = devices->index(index.row(), DeviceModel::ColLength).data().toInt();
    isClock = devices->index(index.row(), DeviceModel::ColType).data(Qt::EditRole).toInt() ==
              DeviceType::Clock;
    if (isClock) {
        ui->pbAdd->setEnabled(false);
        ui->pbRemove->setEnabled(false);
        ui->tableView->setEnabled(false);
    }

    if (currencies) {
        connect(currencies.get(), &QAbstractItemModel::dataChanged, this,
                &DialogDetails::updateLength);
        // Rows come and go without a data change; the total follows them too.
        connect(currencies.get(), &QAbstractItemModel::rowsInserted, this,
                &DialogDetails::showTotal);
        connect(currencies.get(), &QAbstractItemModel::rowsRemoved, this,
                &DialogDetails::showTotal);
    }
    // Enter anywhere but in the name field means Ok, never another row.
    ui->pbOk->setDefault(true);
    ui->pbAdd->setAutoDefault(false);
    ui->pbRemove->setAutoDefault(false);
    ui->pbCancel->setAutoDefault(false);
    // Room for the hint in its longest language, so it never moves the rest.
    ui->lbDigitsHint->setMinimumWidth(ui->lbDigitsHint->fontMetrics().averageCharWidth() * 24);

    showTotal();
    ui->tableView->resizeColumnsToContents();
    // The designed size is the smallest start; longer texts or a larger
    // font make the dialog as large as its layout asks.
    resize(size().expandedTo(sizeHint()));
}

DialogDetails::~DialogDetails()
{
    // The form's widgets are destroyed before the mapper, and the name field
    // loses the focus while it is being destroyed. Neither the mapper nor the
    // name check may then read the half-destroyed field: that wrote an empty
    // name into a clock's row, whose name field holds the focus.
    ui->leName->removeEventFilter(this);
    mapper->clearMapping();
}

bool DialogDetails::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == ui->leName || watched == ui->cbSwap) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (watched == ui->leName) {
        // On leaving the field the mapper writes whatever the field then
        // holds, which after a refusal is the display's own name again.
        if (event->type() == QEvent::FocusOut)
            refuseUnsafeName();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Tab lets the mapper write the field before the focus moves, so
            // the name is judged here, ahead of it.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                refuseUnsafeName();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter confirms the name and does nothing else: passed on,
                // it would press the dialog's default button, "Add Currency".
                if (!refuseUnsafeName())
                    deviceModel->setData(deviceModel->index(displayRow.row(), DeviceModel::ColName),
                                         ui->leName->text());
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DialogDetails::on_pbRemove_clicked()
{
    const QModelIndex current = ui->tableView->currentIndex();
    if (!current.isValid() || !currencies)
        return;
    currencies->removeRow(current.row());
    showTotal();
}

void DialogDetails::updateLength(const QModelIndex &, const QModelIndex &)
{
    showTotal();
}

void DialogDetails::on_pbAdd_clicked()
{
    if (!currencies)
        return;
    const int row = currencies->rowCount();
    if (row >= currencyNames->rowCount()) {
        QMessageBox::critical(this, tr("Error"), tr("No more currencies in list."));
        return;
    }
    currencies->appendCurrency(row, AddedCurrencyDigits);
}

void DialogDetails::on_pbOk_clicked()
{
    // Ok may be reached without the name field losing the focus first.
    if (refuseUnsafeName())
        return;
    // A count below 1 means the board never reported one.
    if (isClock || receivedDigits == totalDigits || receivedDigits < 1) {
        accept();
        return;
    }
    QMessageBox::critical(this, tr("Error"),
                          tr("Lengths do not match!\nActual length is %1").arg(receivedDigits));
}

void DialogDetails::on_pbCancel_clicked()
{
    reject();
}

void DialogDetails::showTotal()
{
    totalDigits = 0;
    for (int row = 0; currencies && row < currencies->rowCount(); ++row)
        totalDigits += currencies->currencyLength(row);
    // Every currency shows a buy and a sell value of that length.
    totalDigits *= 2;
    ui->lbTotal->setText(QString::number(totalDigits));
    markDigitMismatch();
}

void DialogDetails::markDigitMismatch()
{
    // The same comparison Ok makes, shown before Ok is pressed.
    const bool differ = digitTotalsDiffer(isClock ? DeviceType::Clock : DeviceType::Static,
                                          receivedDigits, totalDigits);
    const QString mark = differ ? QStringLiteral("color: #b00000; font-weight: bold;") : QString();
    ui->lbTotal->setStyleSheet(mark);
    ui->lbTotalReceived->setStyleSheet(mark);
    ui->lbDigitsHint->setVisible(differ);
    if (!differ)
        return;
    const int by = qAbs(receivedDigits - totalDigits);
    ui->lbDigitsHint->setText(
        (receivedDigits > totalDigits
             ? tr("The totals differ by %1: add digit positions to the currencies (or add a "
                  "currency) until Total Digits is %2, like the board.")
             : tr("The totals differ by %1: take digit positions from the currencies (or remove "
                  "a currency) until Total Digits is %2, like the board."))
            .arg(by)
            .arg(receivedDigits));
}

bool DialogDetails::refuseUnsafeName()
{
    const QString typed = ui->leName->text();
    const QString current =
        deviceModel->index(displayRow.row(), DeviceModel::ColName).data(Qt::EditRole).toString();
    // A name the display already has was read from its files, which the
    // storage maps safely; only a newly typed name is judged.
    if (typed == current)
        return false;
    QString reason;
    switch (displayNameProblem(typed)) {
    case DisplayNameProblem::None:
        if (!isNameOfAnotherDisplay(typed))
            return false;
        reason = tr("Another display is already called \"%1\".").arg(typed);
        break;
    case DisplayNameProblem::Empty:
        reason = tr("A display needs a name.");
        break;
    case DisplayNameProblem::DotName:
        reason = tr("\"%1\" cannot be the name of a display.").arg(typed);
        break;
    case DisplayNameProblem::PathSeparator:
        reason = tr("A display name cannot contain \"/\" or \"\\\".");
        break;
    case DisplayNameProblem::ControlCharacter:
        reason = tr("A display name cannot contain control characters.");
        break;
    case DisplayNameProblem::TooLong:
        reason = tr("A display name can have at most %1 characters.").arg(MaxDisplayNameLength);
        break;
    }
    // Put the name back before the box takes the focus, so that the focus
    // leaving the field for the box finds nothing left to refuse.
    ui->leName->setText(current);
    QMessageBox::critical(this, tr("Error"),
                          reason + QLatin1Char('\n') +
                              tr("The display keeps the name \"%1\".").arg(current));
    return true;
}

bool DialogDetails::isNameOfAnotherDisplay(const QString &name) const
{
    for (int row = 0; row < deviceModel->rowCount(); ++row) {
        if (row == displayRow.row())
            continue;
        const QString other =
            deviceModel->index(row, DeviceModel::ColName).data(Qt::EditRole).toString();
        if (isSameDisplayName(name, other))
            return true;
    }
    return false;
}
