#pragma once

#include <QModelIndex>
#include <QObject>

class DeviceModel;

// Writes single fields of a display row by column. The file loader, the bus
// scan and the status check change displays only through it, so every change
// reaches the views as a model change. A row that no longer exists is ignored:
// a scan may have cleared the list between finding a row and updating it.
class DeviceController : public QObject
{
    Q_OBJECT

public:
    explicit DeviceController(DeviceModel *model);

    void setEnabled(const QModelIndex &row, bool enabled);
    void setAddress(const QModelIndex &row, int address);
    void setType(const QModelIndex &row, int type);
    void setName(const QModelIndex &row, const QString &name);
    void setStatus(const QModelIndex &row, int status);
    // The status a board answered just now.
    void setAnsweredStatus(const QModelIndex &row, int status);
    // The board did not answer just now; its last known status stays.
    void setSilent(const QModelIndex &row);
    void setLength(const QModelIndex &row, int length);
    void setPort(const QModelIndex &row, const QString &port);
    void setSwap(const QModelIndex &row, bool swap);

    // Appends a display with every field but length and swap set; returns the
    // index of column 0 of the new row.
    QModelIndex addDevice(bool enabled, int address, const QString &name, int type, int status,
                          const QString &port);

private:
    void write(const QModelIndex &row, int column, const QVariant &value, int role);

    DeviceModel *model;
};
