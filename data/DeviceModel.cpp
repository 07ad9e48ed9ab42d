/*
 * Holds the display records and serves them to Qt views as a table, one record per row and one
 * field per column. Writes arrive through setData, which updates the record and then signals the
 * changed cell. Each record points to a currency list whose entries are row numbers in the global
 * currency list. Once setCurrencyNames() has connected that global list, its row moves, removals
 * and insertions are passed on to every record's list, so the numbers keep meaning the same
 * currencies.
 */
#include "data/DeviceModel.h"

#include "data/CurrencyNamesValues.h"
#include "data/DisplayCurrencyList.h"
#include "data/SettingsStorage.h"
#include "data/StateShade.h"

namespace {

int checkState(bool checked)
{
    return checked ? Qt::Checked : Qt::Unchecked;
}

} // namespace

// Gives fixed, untranslated words; the table itself shows the translated ones from typeText().
QString deviceTypeText(int type)
{
    switch (type) {
    case DeviceType::Static:
        return QStringLiteral("Static");
    case DeviceType::Dynamic:
        return QStringLiteral("Dynamic");
    case DeviceType::Clock:
        return QStringLiteral("Clock");
    default:
        return QStringLiteral("Unknown");
    }
}

QColor deviceStatusColor(int status)
{
    switch (status) {
    case DeviceStatus::Offline:
        return StateShade::attention();
    case DeviceStatus::Day:
    case DeviceStatus::Night:
    case DeviceStatus::Off:
        return StateShade::good();
    default:
        return StateShade::waiting();
    }
}

DeviceModel::DeviceModel(QObject *parent) : QAbstractTableModel(parent) {}

// The parent is ignored, as the table is flat and has no child rows.
int DeviceModel::rowCount(const QModelIndex &) const
{
    return int(records.size());
}

int DeviceModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant DeviceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= records.size())
        return {};
    const DeviceRecord &record = records.at(index.row());
    // Answered before the column is looked at, so the whole row shows the same tooltip.
    if (role == Qt::ToolTipRole)
        return toolTip(record);
    const bool display = role == Qt::DisplayRole;
    const bool edit = role == Qt::EditRole;
    switch (index.column()) {
    case ColEnabled:
        return role == Qt::CheckStateRole ? QVariant(checkState(record.enabled)) : QVariant();
    case ColAddress:
        return display || edit ? QVariant(int(record.address)) : QVariant();
    case ColType:
        if (display)
            return typeText(record.type);
        return edit ? QVariant(int(record.type)) : QVariant();
    case ColName:
        return display || edit ? QVariant(record.name) : QVariant();
    case ColStatus:
        // An unchecked status gets its own text and no colour; the stored value can still be read
        // in the edit role below.
        if (record.statusCheck == DeviceRecord::Check::NotChecked) {
            if (display)
                return tr("Not checked");
        } else {
            // A silent board is shown as Offline although its record keeps the last known status:
            // one last seen in Day mode reads "Offline" here, while the edit role still returns
            // Day.
            const int shown = record.statusCheck == DeviceRecord::Check::Silent
                                  ? int(DeviceStatus::Offline)
                                  : int(record.status);
            if (display)
                return statusText(shown);
            if (role == Qt::BackgroundRole)
                return deviceStatusColor(shown);
            // The hint is light in any theme, so its text is dark.
            if (role == Qt::ForegroundRole)
                return QColor(Qt::black);
        }
        return edit ? QVariant(int(record.status)) : QVariant();
    case ColLength:
        return display || edit ? QVariant(record.length) : QVariant();
    case ColPort:
        return display || edit ? QVariant(record.port) : QVariant();
    case ColSwap:
        if (role == Qt::CheckStateRole)
            return checkState(record.swap);
        return display || edit ? QVariant(record.swap) : QVariant();
    default:
        return {};
    }
}

QVariant DeviceModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColEnabled:
        return tr("E");
    case ColAddress:
        return tr("Address");
    case ColType:
        return tr("Type");
    case ColName:
        return tr("Name");
    case ColStatus:
        return tr("Status");
    case ColLength:
        return tr("Digits");
    default:
        return {};
    }
}

Qt::ItemFlags DeviceModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The check box of the first column is the one thing a view may change; the swap column has a
    // check state but no flag to toggle it.
    return index.column() == ColEnabled ? flags | Qt::ItemIsUserCheckable : flags;
}

bool DeviceModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= records.size())
        return false;
    DeviceRecord &record = records[index.row()];
    switch (index.column()) {
    case ColEnabled:
        record.enabled = value.toBool();
        break;
    case ColAddress:
        // The address is kept in eight bits, so the range is 0 to 255; 256 would be stored as 0.
        record.address = quint8(value.toInt());
        break;
    case ColType:
        record.type = quint8(value.toInt());
        break;
    case ColName:
        record.name = value.toString();
        break;
    case ColStatus:
        // Leaves before the value is read, since converting the empty value would overwrite the
        // last known status with 0, which is Offline.
        if (role == StatusSilentRole) {
            record.statusCheck = DeviceRecord::Check::Silent;
            break;
        }
        record.status = quint8(value.toInt());
        // Any role but the answered one takes the mark back to NotChecked, even after an answer in
        // this session.
        record.statusCheck = role == StatusAnsweredRole ? DeviceRecord::Check::Answered
                                                        : DeviceRecord::Check::NotChecked;
        break;
    case ColLength:
        record.length = value.toInt();
        break;
    case ColPort:
        record.port = value.toString();
        break;
    case ColSwap:
        record.swap = value.toBool();
        break;
    default:
        return false;
    }
    // Both signals go out on every accepted write, also when the new value equals the old one.
    emit dataChanged(index, index);
    emit changed();
    return true;
}

bool DeviceModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // A row equal to the number of records is allowed and means appending; this is what
    // appendDevice() uses.
    if (row < 0 || row > records.size() || count < 1)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    for (int i = 0; i < count; ++i) {
        DeviceRecord record;
        // Requested for each row inside the loop, because records holding the same pointer would
        // share every edit of the list.
        record.currencies = DisplayCurrencyList::withDefaults(defaultCurrencyCount);
        records.insert(row + i, record);
    }
    endInsertRows();
    emit dataChanged(parent, parent);
    emit changed();
    return true;
}

bool DeviceModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (row < 0 || row > records.size() || count < 0)
        return false;
    // Cuts the count to the rows that exist: with 5 records, removing 10 from row 3 removes 2.
    count = qMin(count, int(records.size()) - row);
    // Nothing to remove counts as success, and must return here because beginRemoveRows needs a
    // last row that is not before the first.
    if (count == 0)
        return true;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    records.remove(row, count);
    endRemoveRows();
    emit dataChanged(parent, parent);
    return true;
}

void DeviceModel::appendDevice()
{
    insertRows(rowCount(), 1, QModelIndex());
}

void DeviceModel::clear(const QModelIndex &parent)
{
    // An empty list would give the range 0 to -1, which beginRemoveRows does not accept.
    if (records.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, int(records.size()) - 1);
    records.clear();
    endRemoveRows();
    emit dataChanged(parent, parent);
}

// Returns a snapshot: later changes to fields or rows do not reach it, but its currency lists are
// the very ones the model holds.
QList<DeviceRecord> DeviceModel::devices() const
{
    return records;
}

void DeviceModel::setDevices(const QList<DeviceRecord> &devices)
{
    // A reset makes every index a view or caller still holds invalid, so rows have to be looked up
    // again afterwards.
    beginResetModel();
    records = devices;
    endResetModel();
    emit changed();
}

std::shared_ptr<DisplayCurrencyList> DeviceModel::currencies(int row) const
{
    return row >= 0 && row < records.size() ? records.at(row).currencies : nullptr;
}

void DeviceModel::setCurrencyNames(CurrencyNamesValues *currencyNames)
{
    // Without this the previous list would go on shifting the displays' indexes, and setting the
    // same list twice would shift them twice for each change.
    if (names)
        disconnect(names, nullptr, this, nullptr);
    names = currencyNames;
    if (!names)
        return;
    connect(names, &QAbstractItemModel::rowsMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                // A move does not alter the number of rows, so the count read after it is also the
                // count before it.
                const int rowCount = names->rowCount();
                followCurrencies([=](int currency) {
                    return currencyAfterMove(currency, first, last, destination, rowCount);
                });
            });
    connect(names, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                // The signal comes when the rows are already gone, so they are added back to get
                // the count the old indexes refer to: 8 rows left after removing 2 to 3 means 8 +
                // 3 - 2 + 1 = 10 before.
                const int rowCount = names->rowCount() + last - first + 1;
                followCurrencies([=](int currency) {
                    return currencyAfterRemoval(currency, first, last, rowCount);
                });
            });
    connect(names, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first, int last) {
                // Here the new rows are already counted and are taken off again: 12 rows after
                // inserting 3 to 4 means 10 before.
                const int rowCount = names->rowCount() - (last - first + 1);
                followCurrencies([=](int currency) {
                    return currencyAfterInsertion(currency, first, last, rowCount);
                });
            });
}

// Changes the lists in place through their pointers, so an open dialog or a copied record sees the
// new indexes too. Every row applies the step to its own list; a list held by two rows would be
// shifted twice.
void DeviceModel::followCurrencies(const std::function<int(int)> &follow)
{
    for (const DeviceRecord &record : std::as_const(records)) {
        if (record.currencies)
            record.currencies->followCurrencies(follow);
    }
}

QString DeviceModel::statusText(int status) const
{
    switch (status) {
    case DeviceStatus::Offline:
        return tr("Offline");
    case DeviceStatus::Day:
        return tr("Day");
    case DeviceStatus::Night:
        return tr("Night");
    case DeviceStatus::Off:
        return tr("Off");
    default:
        return tr("Unknown");
    }
}

QString DeviceModel::typeText(int type) const
{
    switch (type) {
    case DeviceType::Static:
        return tr("Static");
    case DeviceType::Dynamic:
        return tr("Dynamic");
    case DeviceType::Clock:
        return tr("Clock");
    default:
        return tr("Unknown");
    }
}

// Builds one line for the port and one for each currency of the display, with the currency's name
// and its length.
QString DeviceModel::toolTip(const DeviceRecord &record) const
{
    QString text = tr("Port: ") + record.port + QLatin1Char('\n');
    const CurrencyNamesValues *currencyNames = this->currencyNames();
    const DisplayCurrencyList *list = record.currencies.get();
    // A record may have no currency list; the tooltip then consists of the port alone.
    for (int row = 0; list && row < list->rowCount(); ++row) {
        text += currencyNames->nameAt(list->currencyIndex(row)) + QStringLiteral(": ") +
                list->data(list->index(row, DisplayCurrencyList::ColLength)).toString() +
                QLatin1Char('\n');
    }
    // Every line ends with a line break, the port line included, so there is always one to take
    // off.
    text.chop(1);
    return text;
}

// Looked up on every call, because the pointer turns null when the connected list is destroyed.
// The settings' list used instead only supplies names here; the indexes follow the list given to
// setCurrencyNames().
const CurrencyNamesValues *DeviceModel::currencyNames() const
{
    return names ? names.data() : SettingsStorage::instance()->currencyModel;
}
