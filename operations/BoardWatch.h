#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class LineOperations;
class SettingsStorage;

// A board the watch has lost sight of.
struct WatchedBoard
{
    QString name;
    quint8 address = 0;
    // Checks in a row it did not answer.
    int silentChecks = 0;
};

// Watches the boards while the line is free, so that a board that lost power
// or was off when the rates went out does not go on showing nothing or old
// rates: every few seconds of its interval it asks each enabled board that
// answers status (not the old kind that never answers) for its state. A
// board that was silent (at the last check, or at the last send) and answers
// again, or reports another mode than the one the boards were last set to,
// gets the rates the boards last took and that mode at once. A board silent
// for SilentChecks checks in a row is named (silentBoards()).
//
// A check is an operation like any other: it runs only when nobody holds the
// line and holds it meanwhile, so it never nests into one; a check that
// falls due while the line is taken waits for the next. Between checks it
// costs nothing but a timer.
class BoardWatch : public QObject
{
    Q_OBJECT

public:
    // Checks in a row without an answer after which a board is named.
    static constexpr int SilentChecks = 3;

    // Works on the process-wide settings, link and line operations.
    explicit BoardWatch(QObject *parent = nullptr);

    // Seconds between checks; 0 (or less) turns the watch off.
    void setIntervalSeconds(int seconds);
    bool isRunning() const { return timer.isActive(); }
    // While held, checks fall out: the operator's set-up is open and edits
    // the board list a check walks, and its Cancel puts it back.
    void holdBack(bool held);

    // The boards silent for SilentChecks checks in a row or more, in the
    // order of the board list.
    QList<WatchedBoard> silentBoards() const;

public slots:
    // One check now, if the line is free.
    void check();

signals:
    // A check ended (not one that found the line taken).
    void checked();
    // silentBoards() changed.
    void silentBoardsChanged();

private:
    struct Sight
    {
        int silentChecks = 0;
        // It did not take the last rates sent.
        bool missedRates = false;
    };
    using Key = QPair<QString, quint8>;

    void noteSend();
    QList<int> askBoards();
    bool answerNeedsRates(const Key &board, int reportedState, QString &why);
    void noteSilent(const Key &board);

    LineOperations *operations;
    SettingsStorage *settings;
    QTimer timer;
    QHash<Key, Sight> sight;
    bool held = false;
};
