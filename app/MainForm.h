#pragma once

#include <QMainWindow>
#include <memory>

class DataSender;
class DisplayEditFilter;
class Log;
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

private:
    void setupRatesTable();
    void registerForUsbNotifications();
    void sendMode(quint8 mode);
    Log *openLogWindow();
    void finishTransmission(Log *log, bool ok);

    std::unique_ptr<Ui::MainForm> ui;
    SettingsStorage *settings = nullptr;
    DataSender *sender = nullptr;
    std::unique_ptr<DisplayEditFilter> ratesFilter;
    UsbAdapterWatcher *usbWatcher = nullptr;
};
