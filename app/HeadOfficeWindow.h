#pragma once

#include "data/RateGuard.h"
#include "office/PublicationHistory.h"

#include <QMainWindow>
#include <QTimer>

#include <memory>

class BranchWatch;
class BranchesTableModel;
class ConfigLock;
class DisplayEditFilter;
class QTreeWidgetItem;
class SettingsStorage;

namespace Ui {
class HeadOfficeWindow;
}

// The head office's window on its folder: every branch of the branch list
// with what it last reported, live from the broker; the head office's rates
// table and Publish, which sends them to the checked branches as
// `rateboard-cli publish` does; and the last publications, whose rates a
// double click takes back into the table. The caller holds the folder's lock
// for as long as the window lives.
class HeadOfficeWindow : public QMainWindow
{
    Q_OBJECT

public:
    // How often the rows' ages are redrawn while the broker is away.
    static constexpr int AgeRefreshMs = 30000;
    // Room kept for the window manager's frame while it is not yet known.
    static constexpr int FrameAllowance = 40;

    explicit HeadOfficeWindow(const ConfigLock &folderLock, QWidget *parent = nullptr);
    ~HeadOfficeWindow() override;

    // Whether a publication is under way; Publish is disabled meanwhile.
    bool isPublishing() const { return publishing; }

public slots:
    void publish();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupRatesTable();
    void setupBranchesTable();
    void fitBranchesTable();
    void fitToScreen();
    void settleLayouts(QWidget *changed);
    void watchBranches();
    void branchChanged(const QString &branch);
    void linkChanged(bool connected, const QString &reason);
    // Asks before publishing a rate further from the stored one than the
    // guard of "main.ini" allows; false when the operator keeps it back.
    bool confirmRateJumps(const QList<GuardedRate> &typed);
    void loadHistory();
    void showHistory();
    void loadPublication(QTreeWidgetItem *item);
    void recordPublication(const Publication &publication);
    void setStatusLine(const QString &text);

    std::unique_ptr<Ui::HeadOfficeWindow> ui;
    const ConfigLock &folderLock;
    SettingsStorage *settings = nullptr;
    std::unique_ptr<DisplayEditFilter> ratesFilter;
    BranchesTableModel *branchesModel = nullptr;
    // Present while the group "Office" and the branch list can be used.
    BranchWatch *watch = nullptr;
    QTimer ageRefresh;
    PublicationHistory history;
    // The rates of "main.ini": what `rateboard-cli publish` guards against,
    // and so the window too. A rate the file never held is blank here.

    bool publishing = false;
    bool closeWhenPublished = false;
};
