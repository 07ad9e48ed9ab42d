#pragma once

#include "config/PortSources.h"

#include <QDialog>
#include <QMessageBox>
#include <QModelIndex>
#include <QList>
#include <QStringList>
#include <memory>

class BusScan;
class SettingsSnapshot;
class SettingsStorage;

namespace Ui {
class settingsDialog;
}

// The installation's set-up: timer and brightness, the port and the tries,
// and the displays on the bus with the tools that find and edit them. The
// port choice and everything done to the display and currency lists act on
// the shared objects at once, so that the dialog's own tools use them; what
// they held when the dialog opened is kept, and Cancel puts all of it back.
// The one exception is a board's new address: the board answers nowhere else
// now, so that is stored at once. The main window copies the timer,
// brightness and tries widgets back only when the operator accepts.
class SettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SettingsDialog(QWidget *parent = nullptr,
                            PortSources sources = PortSources::installed());
    ~SettingsDialog() override;

    // The widget values the main window stores on acceptance, each as the
    // one byte it is kept in.
    quint8 dayHours() const;
    quint8 dayMinutes() const;
    quint8 nightHours() const;
    quint8 nightMinutes() const;
    quint8 dayBrightness() const;
    quint8 nightBrightness() const;
    bool timerEnabled() const;
    quint8 maxTries() const;

    // The board list in front, with Scan taking Enter: where a first start
    // without boards goes next.
    void showBoardList();

public slots:
    void EnumComm();
    void portChange(int index);
    void changeWidgetsState(int state);
    void showDialog(QModelIndex index);
    void onPBEditClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void on_pbDetails_clicked();
    void portTyped();

private:
    QList<PortItem> portItems() const;
    QString itemPort(int index) const;
    // Names a chosen port that this computer does not have.
    void showPortProblem();

    std::unique_ptr<Ui::settingsDialog> ui;
    SettingsStorage *settings = nullptr;
    // The shared settings as they were when the dialog opened.
    std::unique_ptr<SettingsSnapshot> opening;
    PortSources portSources;
    // Set once the port choice is connected: from then on a rebuild of the
    // list selects like the operator does.
    bool portChoiceLive = false;
    // The widgets the main window copies back on acceptance.
    struct WidgetValues
    {
        QList<quint8> timer;
        QList<quint8> brightness;
        quint8 tries = 0;
    };
    WidgetValues widgetValues() const;
    // As they came up.
    WidgetValues openingWidgets;

    // Bus tools
public slots:
    void startScan();
    void checkStatus();

public:
    // The scan runs inside a click handler of this dialog and lets events
    // run once per address; a close request that arrives there (Esc, OK,
    // Cancel, the window's close button) stops the scan and is carried out
    // once the scan has ended, so the dialog is never hidden or destroyed
    // under a running scan.
    void done(int result) override;

private slots:
    void on_pbScan_clicked();
    void on_pbForce_clicked();
    void on_pbChange_clicked();
    void sendBrightness();

private:
    void stopScan();
    // Ends the dialog: OK takes a typed port not yet confirmed, Cancel puts
    // the shared settings back as they were when the dialog opened.
    void finish(int result);
    // What Cancel would undo, by name; empty when nothing changed.
    QStringList changedParts() const;
    // True when nothing would be lost, or the operator agrees to lose it.
    bool agreeToDiscard();
    // False, with the reason in the operator's log, while another operation
    // holds the line: a tool the operator started never just does nothing.
    bool lineFree(const QString &operation);
    // One summary of what the scan found, beside the list, and one question
    // when listed boards stayed silent.
    void summarizeScan(const QList<int> &found, const QList<int> &silent);
    void offerToRemoveSilent(const QString &summary, const QList<int> &rows);
    void showScanAddress(int address);
    // The buttons that would start another operation on the line.
    void setLineToolsEnabled(bool enabled);
    void showAddressVerdict(QMessageBox::Icon icon, const QString &verdict, const QString &detail);

    bool scanning = false;
    // The scan in progress, from the Scan click until it has ended; its port
    // may still be opening while scanning is false.
    BusScan *scan = nullptr;
    // A close request that waits for the scan's end, and its result.
    bool closePending = false;
    int pendingResult = Rejected;
};
