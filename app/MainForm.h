#pragma once

#include "data/RateGuard.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class BoardWatch;
class BranchFollower;
class DisplayEditFilter;
class LineOperations;
class Log;
class ModeScheduler;
struct RatesMessage;
class SettingsStorage;
class UsbAdapterWatcher;

namespace Ui {
class MainForm;
}

// The operator's window: the rates table, the Send button and the tool bar
// with the display modes, the settings and the log window.
class MainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainForm(QWidget *parent = nullptr);
    ~MainForm() override;

signals:
    // A serial adapter was plugged in or pulled out.
    void usbArrived();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    void changeEvent(QEvent *event) override;

public slots:
    void autoResize();
    void restoreSettings();
    void sendData();
    void on_actionLogWindow_triggered();
    void on_actionSetNight_triggered();
    void on_actionDayMode_triggered();
    void on_actionTurnOff_triggered();
    void callSettingsDialog();

private slots:
    void updateLineControls();

private:
    void setIcons();
    void setupRatesTable();
    void registerForUsbNotifications();
    // The note, when given, is logged right after the log window opens.
    void sendMode(quint8 mode, const QString &note = QString());
    void scheduleFromSettings();
    Log *openLogWindow();
    void placeBesideWindow(QWidget *dialog) const;
    void finishTransmission(Log *log, bool ok);
    bool beginOperation(const char *request);
    void endOperation();
    void followHeadOffice();
    void watchBoards();
    void discardTypedRate(qint64 version);
    bool askToApply(const RatesMessage &message);
    // Asks before a Send that would move a rate further from what the boards
    // last took than the guard of "main.ini" allows; false when the operator
    // keeps the rates back, which then stay unsent.
    bool confirmRateJumps();

    std::unique_ptr<Ui::MainForm> ui;
    SettingsStorage *settings = nullptr;
    LineOperations *operations = nullptr;
    std::unique_ptr<DisplayEditFilter> ratesFilter;
    UsbAdapterWatcher *usbWatcher = nullptr;
    ModeScheduler *modeScheduler = nullptr;
    // Present while "main.ini" names a head office to follow.
    BranchFollower *follower = nullptr;
    // Gives boards that come back their rates; silentBoards() for the
    // status line.
    BoardWatch *boardWatch = nullptr;
    // The one log window, while it exists.
    QPointer<Log> logWindow;
    // The log window of the head office's send under way.
    QPointer<Log> officeLog;
    // The rates as they came (the panel's start, the head office, the last
    // Send): a Send of anything else was typed, and is the operator's.
    QList<GuardedRate> ratesAsTheyCame;
};
