#pragma once

#include "data/RateGuard.h"
#include "office/PublicationHistory.h"
#include "reference/ReferenceRates.h"

#include <QDate>

#include <QMainWindow>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>

class BranchWatch;
class BranchesFilterModel;
struct BranchReport;
class BranchesTableModel;
class ConfigLock;
class DisplayEditFilter;
class QTreeWidgetItem;
class ReferenceSchedule;
class ReferenceUpdate;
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
    // How long the confirmations of a burst of statuses are gathered before
    // the last publications are written and drawn again.
    static constexpr int ConfirmationsFlushMs = 500;

    explicit HeadOfficeWindow(const ConfigLock &folderLock, QWidget *parent = nullptr);
    ~HeadOfficeWindow() override;

    // Whether a publication is under way; Publish is disabled meanwhile.
    bool isPublishing() const { return publishing; }

public slots:
    void publish();
    // Fetches the reference of main.ini: by the operator's Rates from
    // reference, which fills the rates table for Publish, or at one of the
    // times of [Reference] times=, which publishes by itself within the rate
    // guard.
    void fetchReference(bool scheduled);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupRatesTable();
    void keepRatesInView();
    void setupBranchesTable();
    void fitBranchesTable();
    void showBranchCount();
    void fitToScreen();
    void settleLayouts(QWidget *changed);
    void watchBranches();
    void branchesChanged(const QStringList &branches);
    void linkChanged(bool connected, const QString &reason);
    // Records with its publication that the branch's boards took a version.
    void noteConfirmation(const BranchReport &report);
    void saveConfirmations();
    // Asks before publishing a rate further from the stored one than the
    // guard of "main.ini" allows; false when the operator keeps it back.
    bool confirmRateJumps(const QList<GuardedRate> &typed);
    void loadHistory();
    void showHistory();
    void loadPublication(QTreeWidgetItem *item);
    void recordPublication(const Publication &publication);
    void setStatusLine(const QString &text);
    void setupReference();
    void referenceReady(const ReferenceRates &rates, const QDate &date);
    void referenceFailed(const QString &problem);
    void takeReference(const ReferenceRates &rates, const QDate &date);
    void publishReferenceByItself(const ReferenceRates &rates, const QDate &date);
    // In the status line and the log: what the schedule did.
    void sayOfReference(int kind, const QString &text);
    // Called at the end of every publication that went under way.
    void publicationEnded(bool done);

    std::unique_ptr<Ui::HeadOfficeWindow> ui;
    const ConfigLock &folderLock;
    SettingsStorage *settings = nullptr;
    std::unique_ptr<DisplayEditFilter> ratesFilter;
    BranchesTableModel *branchesModel = nullptr;
    // What the table shows of it: sorted and filtered.
    BranchesFilterModel *branchesView = nullptr;
    // Present while the group "Office" and the branch list can be used.
    BranchWatch *watch = nullptr;
    QTimer ageRefresh;
    QTimer confirmationsFlush;
    PublicationHistory history;
    // The rates of "main.ini": what `rateboard-cli publish` guards against,
    // and so the window too. A rate the file never held is blank here.

    bool publishing = false;
    // Present while main.ini names a reference.
    ReferenceUpdate *referenceUpdate = nullptr;
    ReferenceSchedule *referenceSchedule = nullptr;
    // The fetch under way came from the schedule, not from the operator.
    bool referenceScheduled = false;
    // A reference that arrived while a publication ran, taken once it ends.
    std::optional<std::pair<ReferenceRates, QDate>> pendingReference;
    // The rates table as it was last published (or opened): a table that
    // differs holds the operator's work, which the schedule never publishes
    // unasked.
    QList<GuardedRate> tableAsPublished;
    bool lastPublicationDone = false;
    bool closeWhenPublished = false;
};
