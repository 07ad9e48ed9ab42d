#include "app/OperatorStatus.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

OperatorStatus::OperatorStatus(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("operatorStatus"));
    // Smaller and lighter than the window's bold rates, so the table stays
    // what the eye finds first.
    QFont small = font();
    small.setPointSize(10);
    small.setBold(false);
    setFont(small);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 2);
    layout->setSpacing(2);
    lines = new QLabel(this);
    lines->setObjectName(QStringLiteral("lbStatus"));
    lines->setWordWrap(true);
    lines->setTextFormat(Qt::PlainText);
    lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lines);
    restore = new QPushButton(this);
    restore->setObjectName(QStringLiteral("pbRestoreSent"));
    layout->addWidget(restore);
    openSettings = new QPushButton(this);
    openSettings->setObjectName(QStringLiteral("pbOpenSettings"));
    layout->addWidget(openSettings);
    connect(restore, &QPushButton::clicked, this, &OperatorStatus::restoreRequested);
    connect(openSettings, &QPushButton::clicked, this, &OperatorStatus::settingsRequested);
    retranslate();
    refresh();
}

void OperatorStatus::showSend(const TransmissionReport &report)
{
    lastSend = report;
    refresh();
}

void OperatorStatus::showMode(const TransmissionReport &report)
{
    lastMode = report;
    refresh();
}

void OperatorStatus::setUnsentCount(int count)
{
    unsent = count;
    refresh();
}

void OperatorStatus::setNoBoards(bool none)
{
    noBoards = none;
    refresh();
}

void OperatorStatus::setSilentBoards(const QStringList &boards)
{
    silent = boards;
    refresh();
}

void OperatorStatus::setReferenceNote(const QString &note)
{
    referenceNote = note;
    refresh();
}

QString OperatorStatus::statusText() const
{
    return lines->text();
}

void OperatorStatus::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        refresh();
    }
}

void OperatorStatus::retranslate()
{
    restore->setText(tr("Back to the sent rates"));
    restore->setToolTip(tr("Puts the rates the boards show back into the table"));
    openSettings->setText(tr("Open Settings to find the boards"));
    openSettings->setToolTip(tr("Opens Settings on the board list, where Scan finds the boards "
                                "(Ctrl+S)"));
}

void OperatorStatus::refresh()
{
    const QDateTime now = QDateTime::currentDateTime();
    QStringList text;
    if (noBoards)
        text << noBoardsText();
    if (lastSend)
        text << transmissionText(*lastSend, now);
    else if (!noBoards)
        text << tr("No rates sent since the program started.");
    if (lastMode)
        text << transmissionText(*lastMode, now);
    if (!silent.isEmpty())
        text << silentBoardsText(silent);
    if (!referenceNote.isEmpty())
        text << referenceNote;
    if (unsent > 0)
        text << unsentRatesText(unsent);
    lines->setText(text.join(QLatin1Char('\n')));
    restore->setVisible(unsent > 0);
    openSettings->setVisible(noBoards);
    fitLines();
}

void OperatorStatus::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitLines();
}

void OperatorStatus::fitLines()
{
    // The window's width is fixed; its layout is told how tall the wrapped
    // lines are at that width, or it would keep them one line high. The lines
    // span the window, whose width is known before its layout first runs.
    const QMargins margins = layout()->contentsMargins();
    const int across = qMax(this->width(), window()->width());
    const int width = qMax(1, across - margins.left() - margins.right());
    // Measured by the font rather than by the label, whose own answer
    // stays at the height it was given.
    const int height =
        lines->fontMetrics()
            .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, lines->text())
            .height();
    if (height != lines->minimumHeight()) {
        lines->setMinimumHeight(height);
        updateGeometry();
        emit heightChanged();
    }
}
