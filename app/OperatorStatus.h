#pragma once

#include "app/StatusTexts.h"

#include <QDateTime>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

// The lines under Send that stay after every log window has gone: when the
// boards last took rates and how many of them, the mode they were last set
// to, rates typed but not sent (with the way back to the sent ones), and an
// empty board list with the way to Settings.
class OperatorStatus : public QWidget
{
    Q_OBJECT

public:
    explicit OperatorStatus(QWidget *parent = nullptr);

    void showSend(const TransmissionReport &report);
    void showMode(const TransmissionReport &report);
    void setUnsentCount(int count);
    void setNoBoards(bool none);
    void setSilentBoards(const QStringList &boards);
    // What the last fetch of the reference at its time of day came to; ""
    // takes the line away.
    void setReferenceNote(const QString &note);

    // The lines as they read now.
    QString statusText() const;

signals:
    void restoreRequested();
    void settingsRequested();
    // The lines need another height: the window fits itself again.
    void heightChanged();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void retranslate();
    void refresh();
    void fitLines();

    QLabel *lines = nullptr;
    QPushButton *restore = nullptr;
    QPushButton *openSettings = nullptr;
    std::optional<TransmissionReport> lastSend;
    std::optional<TransmissionReport> lastMode;
    QStringList silent;
    QString referenceNote;
    int unsent = 0;
    bool noBoards = false;
};
