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
class PanelReference;
class OperatorStatus;
class UnsentRateMarks;
struct RatesMessage;
class QShortcut;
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
    // Settings with the board list in front and Scan ready for Enter.
    void openBoardList();

private slots:
    void updateLineControls();

private:
    void setIcons();
    void setupRatesTable();
    void setupStatus();
    // Keeps the whole frame on the screen the window is on.
    void keepOnScreen();
    // What the boards were last given, for the guard and the marks alike.
    void setSentRates(const QList<GuardedRate> &rates);
    void restoreSentRates();
    void updateBoardPresence();
    void showAbout();
    // The Send button's mnemonic in the language shown; Alt+S also works
    // when a translation gives it another letter, as the README promises.
    void updateSendKeys();
    void setPortChoiceHint();
    bool confirmTurnOff();
    // The note, when given, is logged right after the log window opens.
    void sendMode(quint8 mode, const QString &note = QString());
    void scheduleFromSettings();
    Log *openLogWindow();
    void placeBesideWindow(QWidget *dialog) const;
    // A transmission that needs reading keeps its log window open, with the
    // first problem since the entry firstEntry in view.
    void finishTransmission(Log *log, bool ok, int firstEntry = -1);
    bool beginOperation(const char *request);
    void endOperation();
    void followHeadOffice();
    void setupReference();
    void watchBoards();
    void discardTypedRate(qint64 version);
    bool askToApply(const RatesMessage &message);
    // Asks before a Send that would move a rate further from what the boards
    // last took than the guard of "main.ini" allows; false when the operator
    // keeps the rates back, which then stay unsent.
    bool confirmRateJumps();
    void runSettingsDialog(bool boardList);

    std::unique_ptr<Ui::MainForm> ui;
    SettingsStorage *settings = nullptr;
    LineOperations *operations = nullptr;
    std::unique_ptr<DisplayEditFilter> ratesFilter;
    UnsentRateMarks *rateMarks = nullptr;
    OperatorStatus *status = nullptr;
    QShortcut *latinSendKey = nullptr;
    UsbAdapterWatcher *usbWatcher = nullptr;
    ModeScheduler *modeScheduler = nullptr;
    // Rates from the reference of main.ini, by hand (Ctrl+R) or at its times.
    PanelReference *reference = nullptr;
    // Present while "main.ini" names a head office to follow.
    BranchFollower *follower = nullptr;
    // Gives boards that come back their rates; silentBoards() for the
    // status line.
    BoardWatch *boardWatch = nullptr;
    // The one log window, while it exists.
    QPointer<Log> logWindow;
    // The log window of the head office's send under way.
    QPointer<Log> officeLog;
    // The log's row where the head office's send under way began.
    int officeEntry = -1;
    // The rates the boards last took (SettingsStorage::sentRates), which the
    // table's marks of typed but unsent rates compare with.
    QList<GuardedRate> sentRates;
};
