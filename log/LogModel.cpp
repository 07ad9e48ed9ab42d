/*
 * Holds the log as two parallel lists, texts and kinds, in which one row number addresses both,
 * and offers them to views as a flat Qt list. Writers enter through addItem, which drops old rows,
 * appends the new one, signals and then runs the event loop; data reads the lists back by role.
 * Both lists must change together, between the begin and end calls that tell the views.
 */
#include "log/LogModel.h"

#include "iconpainter/PaintedIconEngine.h"

#include <QCoreApplication>

QString logEntryLine(const QDateTime &when, const QString &message)
{
    return when.toString(QLatin1String(LogStampFormat)) + message;
}

QColor logKindBackground(int kind)
{
    switch (kind) {
    case LogKind::Success:
        return QColor(230, 255, 230);
    case LogKind::Error:
        return QColor(255, 230, 230);
    case LogKind::Info:
        return QColor(230, 230, 255);
    default:
        return QColor(Qt::white);
    }
}

LogModel *LogModel::instance()
{
    // Deliberately never destroyed: writers may log until the process ends.
    static LogModel *const model = new LogModel;
    return model;
}

LogModel::LogModel(QObject *parent) : QAbstractListModel(parent) {}

const QList<QIcon> &LogModel::kindIcons() const
{
    // Made when a view first asks: a program without a window (rateboard-cli)
    // logs too, and pixmaps cannot be made without a GUI application.
    if (icons.isEmpty()) {
        // Indexed by kind, so the order must follow LogKind.
        icons << PaintedIconEngine::icon(QStringLiteral("log_ok"))
              << PaintedIconEngine::icon(QStringLiteral("log_error"))
              << PaintedIconEngine::icon(QStringLiteral("log_info"));
    }
    return icons;
}

int LogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(texts.size());
}

QVariant LogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() >= texts.size())
        return QVariant();

    const int kind = kinds.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return texts.at(index.row());
    case Qt::DecorationRole: {
        const QList<QIcon> &iconsByKind = kindIcons();
        // A kind beyond the icon list, such as LogKind::Sent (3) with three icons, gets no icon.
        return kind >= 0 && kind < iconsByKind.size() ? QVariant(iconsByKind.at(kind)) : QVariant();
    }
    case Qt::BackgroundRole:
        return logKindBackground(kind);
    default:
        return QVariant();
    }
}

void LogModel::addItem(int kind, const QString &message)
{
    addItem(kind, message, kind, message);
}

void LogModel::addItem(int kind, const QString &message, int recordedKind, const QString &recorded)
{
    if (texts.size() >= LogCapacity) {
        // With 5000 entries held, excess is 5000 - 5000 + 1 = 1: row 0 goes, and the append brings
        // the log back to 5000.
        const int excess = int(texts.size()) - LogCapacity + 1;
        beginRemoveRows(QModelIndex(), 0, excess - 1);
        kinds.remove(0, excess);
        texts.remove(0, excess);
        endRemoveRows();
    }
    const int row = int(texts.size());
    beginInsertRows(QModelIndex(), row, row);
    kinds.append(kind);
    texts.append(logEntryLine(QDateTime::currentDateTime(), message));
    endInsertRows();
    emit itemAdded();
    emit entryAdded(recordedKind, recorded);
    // Handlers run here may call addItem or clear, so this has to come after the rows and signals
    // are complete.
    QCoreApplication::processEvents();
}

void LogModel::clear()
{
    // An empty log would give the range 0 to -1, which beginRemoveRows does not accept.
    if (texts.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(texts.size()) - 1);
    kinds.clear();
    texts.clear();
    endRemoveRows();
}
