#pragma once

#include <QDialog>
#include <QPersistentModelIndex>

#include <memory>

namespace Ui {
class DialogDetails;
}

class CurrencyNamesValues;
class DeviceModel;
class DisplayCurrencyList;
class QDataWidgetMapper;

// Shows one display and edits, in place, its name, its swap flag and the
// currencies it shows with their digit positions. Ok is refused while the
// digits the currencies need differ from the count a rate board reported.
class DialogDetails : public QDialog
{
    Q_OBJECT

public:
    DialogDetails(CurrencyNamesValues *names, DeviceModel *devices, const QModelIndex &index,
                  QWidget *parent = nullptr);
    ~DialogDetails() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_pbRemove_clicked();
    void updateLength(const QModelIndex &, const QModelIndex &);
    void on_pbAdd_clicked();
    void on_pbOk_clicked();
    void on_pbCancel_clicked();

private:
    void showTotal();
    // Both totals stand out, with what to change, while they differ.
    void markDigitMismatch();
    bool refuseUnsafeName();
    bool isNameOfAnotherDisplay(const QString &name) const;

    std::unique_ptr<Ui::DialogDetails> ui;
    // Shared with the display's row, so the list stays alive for the whole
    // run even if the row goes.
    std::shared_ptr<DisplayCurrencyList> currencies;
    CurrencyNamesValues *currencyNames = nullptr;
    int totalDigits = 0;
    int receivedDigits = 0;
    // A clock shows the time, not the currencies, so its digit count is not
    // compared with theirs.
    bool isClock = false;
    DeviceModel *deviceModel = nullptr;
    QPersistentModelIndex displayRow;
    QDataWidgetMapper *mapper = nullptr;
};
