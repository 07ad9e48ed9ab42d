#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QStringList>

// How an entry of the operation log is classed; the value picks its icon and
// its row background. Writers pass it as a plain int (LogKind::Error).
namespace LogKind {
enum Kind : int
{
    Success = 0,
    Error = 1,
    Info = 2,
    // Never shown: the journal's word for a frame that went to a board of
    // the kind that never answers, which the log shows as a Success.
    Sent = 3
};
}

// The time stamp in front of every entry, as the operator has always seen it.
inline constexpr const char *LogStampFormat = "dd.MM.yy|hh:mm:ss - ";

// How many recent entries the log keeps in memory. A panel runs for months;
// the journal on disk keeps everything, the windows only what is still of use.
inline constexpr int LogCapacity = 5000;

// The complete line stored for a message written at the given moment.
QString logEntryLine(const QDateTime &when, const QString &message);

// The background of an entry of the given kind; white for a kind that no
// writer produces.
QColor logKindBackground(int kind);

// The operation log of the current run: every port event and every try of
// every transmission, the most recent LogCapacity of them. One model exists for the whole process
// and every log window shows it, so clearing one window clears them all.
class LogModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static LogModel *instance();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // Appends an entry stamped with the current local time, dropping the
    // oldest when the log is full. Pending events are
    // processed afterwards: writers run inside blocking serial transactions on
    // the GUI thread, and an open log window would otherwise stay blank until
    // the whole operation had ended.
    void addItem(int kind, const QString &message);
    // The same entry, kept beyond this model (entryAdded) as `recorded` of
    // `recordedKind`: the log shows what it always showed, the journal says
    // what is known.
    void addItem(int kind, const QString &message, int recordedKind, const QString &recorded);

signals:
    void itemAdded();
    // The same moment, with what was added, for those who keep entries
    // beyond this model's capacity.
    void entryAdded(int kind, const QString &message);

public slots:
    void clear();

private:
    explicit LogModel(QObject *parent = nullptr);

    const QList<QIcon> &kindIcons() const;

    QStringList texts;
    QList<int> kinds;
    mutable QList<QIcon> icons;
};
