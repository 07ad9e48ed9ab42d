#pragma once

#include "data/DeviceRecord.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>

#include <functional>

class CurrencyNamesValues;

// The "Type" column text; any value a board might report outside the known
// kinds is served as Unknown.
QString deviceTypeText(int type);

// The background of the "Status" cell, a muted hint beside its text: red for
// a silent board, green for one in a known mode, yellow for a mode this
// program does not know.
QColor deviceStatusColor(int status);

// Every display on the bus, one row each. Views only toggle the "E" check
// box; everything else is written through DeviceController or the dialogs.
class DeviceModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        ColEnabled = 0,
        ColAddress = 1,
        ColType = 2,
        ColName = 3,
        ColStatus = 4,
        ColLength = 5,
        ColPort = 6,
        ColSwap = 7,
        ColumnCount = 8
    };

    // Writing the status in StatusAnsweredRole records a board's answer of
    // this session, any value in StatusSilentRole its silence (the status
    // stays); any other role (the files, an edit) leaves it "Not checked".
    enum Role
    {
        StatusAnsweredRole = Qt::UserRole + 1,
        StatusSilentRole
    };

    explicit DeviceModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    void appendDevice();
    void clear(const QModelIndex &parent = QModelIndex());
    QList<DeviceRecord> devices() const;
    // Replaces the whole list; the views start afresh.
    void setDevices(const QList<DeviceRecord> &devices);
    // The currency list of a row, shared with whoever holds it; null for a row
    // that does not exist.
    std::shared_ptr<DisplayCurrencyList> currencies(int row) const;

    // The currency list the displays' currency indexes point into; it names
    // currencies in tooltips. Without one the process-wide settings' list is
    // used. From here on every display's indexes follow their currencies
    // when rows of this list move, go or come, so a board keeps showing the
    // same currencies in the same positions.
    void setCurrencyNames(CurrencyNamesValues *names);

    // How many currencies a newly inserted display starts with.
    int defaultCurrencyCount = 0;

signals:
    void changed();

private:
    QString statusText(int status) const;
    QString typeText(int type) const;
    QString toolTip(const DeviceRecord &record) const;
    const CurrencyNamesValues *currencyNames() const;
    void followCurrencies(const std::function<int(int)> &follow);

    QList<DeviceRecord> records;
    QPointer<CurrencyNamesValues> names;
};
