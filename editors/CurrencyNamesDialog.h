#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CurrencyNamesDialog;
}

class CurrencyNamesValues;
class DeviceModel;

// Edits the names of the global currency list in place: add, rename in
// place, remove and reorder by dragging or from the keyboard (Ctrl+Up,
// Ctrl+Down). Removing a currency that boards show names them first.
// Nothing is undone on close.
class CurrencyNamesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CurrencyNamesDialog(CurrencyNamesValues *names, QWidget *parent = nullptr);
    ~CurrencyNamesDialog() override;

    // The boards whose fields a removal would blank.
    void setBoards(const DeviceModel *boards);

private slots:
    void on_pbAdd_clicked();
    void on_pbRemove_clicked();

private:
    void showTotal();
    void moveCurrent(int step);
    // True when no board shows the currency, or the operator agrees to blank it.
    bool agreeToRemove(int row);

    const DeviceModel *boardList = nullptr;

    std::unique_ptr<Ui::CurrencyNamesDialog> ui;
    CurrencyNamesValues *currencyNames = nullptr;
};
