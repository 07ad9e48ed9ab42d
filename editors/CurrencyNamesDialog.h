#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class CurrencyNamesDialog;
}

class CurrencyNamesValues;

// Edits the names of the global currency list in place: add, rename in
// place, remove and reorder by dragging. Nothing is undone on close.
class CurrencyNamesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CurrencyNamesDialog(CurrencyNamesValues *names, QWidget *parent = nullptr);
    ~CurrencyNamesDialog() override;

private slots:
    void on_pbAdd_clicked();
    void on_pbRemove_clicked();

private:
    void showTotal();

    std::unique_ptr<Ui::CurrencyNamesDialog> ui;
    CurrencyNamesValues *currencyNames = nullptr;
};
