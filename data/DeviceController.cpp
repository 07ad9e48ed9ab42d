/*
 * Turns named changes of one display into single-cell writes on DeviceModel. Each setter picks a
 * column and a role and hands them to write(), which looks the cell up and calls
 * DeviceModel::setData, where the value is converted and the views are told. The role makes a
 * difference there only for the status column. addDevice() appends a row and then fills it through
 * the same setters.
 */
#include "data/DeviceController.h"

#include "data/DeviceModel.h"

DeviceController::DeviceController(DeviceModel *model) : model(model) {}

void DeviceController::setEnabled(const QModelIndex &row, bool enabled)
{
    write(row, DeviceModel::ColEnabled, enabled ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

void DeviceController::setAddress(const QModelIndex &row, int address)
{
    write(row, DeviceModel::ColAddress, address, Qt::DisplayRole);
}

void DeviceController::setType(const QModelIndex &row, int type)
{
    write(row, DeviceModel::ColType, type, Qt::DisplayRole);
}

void DeviceController::setName(const QModelIndex &row, const QString &name)
{
    write(row, DeviceModel::ColName, name, Qt::DisplayRole);
}

void DeviceController::setStatus(const QModelIndex &row, int status)
{
    write(row, DeviceModel::ColStatus, status, Qt::DisplayRole);
}

void DeviceController::setAnsweredStatus(const QModelIndex &row, int status)
{
    write(row, DeviceModel::ColStatus, status, DeviceModel::StatusAnsweredRole);
}

void DeviceController::setSilent(const QModelIndex &row)
{
    // The value stays empty because setData does not read it in this role; it only marks the row
    // as silent.
    write(row, DeviceModel::ColStatus, QVariant(), DeviceModel::StatusSilentRole);
}

void DeviceController::setLength(const QModelIndex &row, int length)
{
    write(row, DeviceModel::ColLength, length, Qt::EditRole);
}

void DeviceController::setPort(const QModelIndex &row, const QString &port)
{
    write(row, DeviceModel::ColPort, port, Qt::DisplayRole);
}

void DeviceController::setSwap(const QModelIndex &row, bool swap)
{
    write(row, DeviceModel::ColSwap, swap, Qt::EditRole);
}

QModelIndex DeviceController::addDevice(bool enabled, int address, const QString &name, int type,
                                        int status, const QString &port)
{
    model->appendDevice();
    // The new row is the last one, so its index can be taken only after the append.
    const QModelIndex row = model->index(model->rowCount() - 1, DeviceModel::ColEnabled);
    setEnabled(row, enabled);
    setAddress(row, address);
    setType(row, type);
    setName(row, name);
    setStatus(row, status);
    setPort(row, port);
    return row;
}

void DeviceController::write(const QModelIndex &row, int column, const QVariant &value, int role)
{
    // Only the row number of the given index counts; a number outside the list gives an invalid
    // cell, and nothing is written.
    const QModelIndex cell = model->index(row.row(), column);
    if (cell.isValid())
        model->setData(cell, value, role);
}
