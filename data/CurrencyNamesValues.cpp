/*
 * Keeps the currency list in a QList and offers it to Qt views as an editable four-column table.
 * Cell edits, row changes, moves and drops all end in that one list, and each structural change is
 * wrapped in the matching begin/end pair so that views and persistent indexes stay in step. A drop
 * is steered here to a row and column, then handed to Qt's table handling, which comes back
 * through insertRows() and the data setters. Plain accessors read the same list for callers that
 * need names or rates without model indexes.
 */
#include "data/CurrencyNamesValues.h"

#include "log/LoggingCategories.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include <climits>

namespace {

// The leftmost column among the cells packed by QAbstractItemModel::mimeData,
// or -1 when the data is not in that format.
int leftmostDraggedColumn(const QMimeData *data, const QString &format)
{
    // The packed form is a run of cells, each written as row, column and a map of its roles.
    QByteArray encoded = data->data(format);
    QDataStream stream(&encoded, QIODevice::ReadOnly);
    int left = INT_MAX;
    while (!stream.atEnd()) {
        int row = 0;
        int column = 0;
        QMap<int, QVariant> roles;
        // The roles are not used, but they have to be read to bring the stream to the next cell.
        stream >> row >> column >> roles;
        if (stream.status() != QDataStream::Ok)
            return -1;
        left = qMin(left, column);
    }
    // INT_MAX still standing means that the data held no cell at all.
    return left == INT_MAX ? -1 : left;
}

} // namespace

CurrencyNamesValues::CurrencyNamesValues(QObject *parent) : QAbstractTableModel(parent) {}

int CurrencyNamesValues::rowCount(const QModelIndex &) const
{
    return int(currencies.size());
}

int CurrencyNamesValues::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant CurrencyNamesValues::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= currencies.size())
        return {};
    // Display and edit roles give the same text, so an editor opens with the rate exactly as it
    // was typed.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const CurrencyValue &currency = currencies.at(index.row());
    switch (index.column()) {
    case ColId:
        return currency.id;
    case ColName:
        return currency.name;
    case ColBuy:
        return currency.buy;
    case ColSell:
        return currency.sell;
    default:
        return {};
    }
}

QVariant CurrencyNamesValues::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Row headers show the currency's name instead of Qt's default row number.
    if (orientation == Qt::Vertical)
        return section >= 0 && section < currencies.size() ? QVariant(nameAt(section)) : QVariant();
    switch (section) {
    case ColId:
        return tr("ID");
    case ColName:
        return tr("Name");
    case ColBuy:
        return tr("Buy");
    case ColSell:
        return tr("Sell");
    default:
        return {};
    }
}

// Only the invalid index, which stands for the area outside the cells, gains the drop flag. Cells
// do not get it, so views offer places between rows as drop targets.
Qt::ItemFlags CurrencyNamesValues::flags(const QModelIndex &index) const
{
    const Qt::ItemFlags base = QAbstractTableModel::flags(index);
    if (!index.isValid())
        return base | Qt::ItemIsDropEnabled;
    return base | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
           Qt::ItemIsEnabled;
}

Qt::DropActions CurrencyNamesValues::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// The role is ignored, so a write in any role replaces the field. Rates are stored as text without
// a check, and an ID that is not a number becomes 0.
bool CurrencyNamesValues::setData(const QModelIndex &index, const QVariant &value, int)
{
    if (!index.isValid() || index.row() >= currencies.size())
        return false;
    CurrencyValue &currency = currencies[index.row()];
    switch (index.column()) {
    case ColId:
        currency.id = value.toInt();
        break;
    case ColName:
        currency.name = value.toString();
        break;
    case ColBuy:
        currency.buy = value.toString();
        break;
    case ColSell:
        currency.sell = value.toString();
        break;
    default:
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

bool CurrencyNamesValues::insertRows(int row, int count, const QModelIndex &parent)
{
    // A row equal to the size is allowed and appends.
    if (row < 0 || row > currencies.size() || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        CurrencyValue currency;
        // Only the new rows get an id from their position; those below keep theirs. Inserting one
        // row at 1 into ids 0, 1, 2 gives 0, 1, 1, 2.
        currency.id = row + i;
        currencies.insert(row + i, currency);
    }
    endInsertRows();
    qCDebug(lcData) << "Row inserted";
    emit dataChanged(parent, parent);
    return true;
}

bool CurrencyNamesValues::removeRows(int row, int count, const QModelIndex &parent)
{
    qCDebug(lcData) << "RemoveRows";
    if (row < 0 || row > currencies.size() || count < 0)
        return false;
    // A count reaching past the end is cut to the rows there are: with 5 rows, removing 4 from row
    // 3 removes 2. Nothing left to remove counts as success and returns before beginRemoveRows(),
    // which needs a non-empty range.
    count = qMin(count, int(currencies.size()) - row);
    if (count == 0)
        return true;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    currencies.remove(row, count);
    endRemoveRows();
    emit dataChanged(parent, parent);
    return true;
}

bool CurrencyNamesValues::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                   const QModelIndex &destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || sourceRow < 0 || count < 1 ||
        sourceRow + count > currencies.size() || destinationChild < 0 ||
        destinationChild > currencies.size())
        return false;
    // Qt refuses a destination inside the moved block or directly behind it, since nothing would
    // move. The list must still be untouched at this point.
    if (!beginMoveRows(QModelIndex(), sourceRow, sourceRow + count - 1, QModelIndex(),
                       destinationChild))
        return false;
    const QList<CurrencyValue> moved = currencies.mid(sourceRow, count);
    currencies.remove(sourceRow, count);
    // destinationChild counts rows as they were before the removal, so a move downwards has to
    // subtract the rows taken out above it. Moving rows 0 and 1 of A B C D to 4 gives target 2 and
    // the order C D A B.
    const int target = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (int i = 0; i < count; ++i)
        currencies.insert(target + i, moved.at(i));
    endMoveRows();
    return true;
}

bool CurrencyNamesValues::dropMimeData(const QMimeData *data, Qt::DropAction action, int row,
                                       int column, const QModelIndex &parent)
{
    // Whatever the position, a drop inserts new rows and never overwrites: a
    // drop onto a cell goes before its row, one on the empty area after the
    // last row. Each dragged cell keeps its own column, so a name stays a name
    // wherever it is dropped. The default table handling would write the
    // dragged cells over row 0, or into the column under the pointer.
    if (parent.isValid())
        row = parent.row();
    if (row < 0 || row > rowCount())
        row = rowCount();
    const QStringList types = mimeTypes();
    // Qt shifts the dragged cells so that their leftmost column lands on the column passed in.
    // Passing that same leftmost column makes the shift zero: a name dragged from column 1 lands
    // in column 1.
    if (data && !types.isEmpty() && data->hasFormat(types.first()))
        column = leftmostDraggedColumn(data, types.first());
    // The parent is passed as invalid even for a drop on a cell, because a valid one could make Qt
    // overwrite cells instead of inserting rows.
    return QAbstractTableModel::dropMimeData(data, action, row, column, QModelIndex());
}

// Fills the record before endInsertRows(), so whoever reacts to the inserted row can already read
// its name. The rates start empty.
void CurrencyNamesValues::addName(const QString &name)
{
    const int row = int(currencies.size());
    beginInsertRows(QModelIndex(), row, row);
    CurrencyValue currency;
    currency.id = row;
    currency.name = name;
    currencies.append(currency);
    endInsertRows();
}

QString CurrencyNamesValues::nameAt(int row) const
{
    return row >= 0 && row < currencies.size() ? currencies.at(row).name : QString();
}

QStringList CurrencyNamesValues::names() const
{
    QStringList names;
    for (const CurrencyValue &currency : currencies)
        names.append(currency.name);
    return names;
}

// Each currency takes two places even when its rates are empty, so row n is found at 2n and 2n +
// 1; row 3 has its buy rate at 6 and its sell rate at 7.
QStringList CurrencyNamesValues::values() const
{
    QStringList result;
    result.reserve(currencies.size() * 2);
    for (const CurrencyValue &currency : currencies)
        result << currency.buy << currency.sell;
    return result;
}

QList<CurrencyValue> CurrencyNamesValues::currencyRows() const
{
    return currencies;
}

void CurrencyNamesValues::setCurrencyRows(const QList<CurrencyValue> &rows)
{
    beginResetModel();
    currencies = rows;
    endResetModel();
}
