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

    // The window stays open because of a problem: the first error entry
    // from the given row on is brought into view and named above the
    // list, however many entries followed it.
    void showFirstProblemFrom(int firstRow);
    // Back to showing the newest entries as they come.
    void followNewEntries();

private:
    std::unique_ptr<Ui::DlogDialog> ui;
    bool holdingProblem = false;
};
