#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class DlogDialog;
}

// A window on the operation log. Any number may be open; they all show the
// one LogModel and follow its new entries.
class Log : public QDialog
{
    Q_OBJECT

public:
    explicit Log(QWidget *parent = nullptr);
    ~Log() override;

private:
    std::unique_ptr<Ui::DlogDialog> ui;
};
