#pragma once

#include "data/RateGuard.h"

#include <QIdentityProxyModel>
#include <QList>

class CurrencyNamesValues;

// The rates table as the operator reads it: a rate typed since the boards
// were last given rates stands out (its own background and a tool tip with
// the rate the boards show), so that nobody takes a typed rate for a sent one.
// It sits over the table's filter, whose rows are the currency list's rows.
class UnsentRateMarks : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit UnsentRateMarks(const CurrencyNamesValues *currencies, QObject *parent = nullptr);

    // What the boards were last given.
    void setSentRates(const QList<GuardedRate> &sent);
    int unsentCount() const;
    // The rate the boards were last given for the cell, and whether the
    // cell differs from it.
    QString sentText(const QModelIndex &index) const;
    bool isUnsent(const QModelIndex &index) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

signals:
    void unsentCountChanged(int count);

private:
    void recount();

    const CurrencyNamesValues *currencies;
    QList<GuardedRate> sent;
    // One entry per row of the currency list, what was sent for it.
    QList<GuardedRate> counterparts;
    int unsent = 0;
};
