#pragma once

#include <QStandardItemModel>

#include <memory>

// The digit positions a display gives a currency in the given row of its
// list when nobody has set them: the first two currencies usually carry the
// larger rates.
int defaultCurrencyDigits(int row);

// The currencies one display shows, in display order. Column 0 holds the
// currency index (a row of the global currency list), column 1 the digit
// positions of each of its two values. Items are never drop targets so that a
// drag within the list always inserts rather than overwrites.
class DisplayCurrencyList : public QStandardItemModel
{
    Q_OBJECT

public:
    enum Column
    {
        ColCurrency = 0,
        ColLength = 1
    };

    explicit DisplayCurrencyList(QObject *parent = nullptr);

    // A list for a newly found display: currencies 0 .. count - 1 with their
    // default digit positions.
    static std::unique_ptr<DisplayCurrencyList> withDefaults(int count);

    void appendCurrency(int currencyIndex, int length);
    int currencyIndex(int row) const;
    int currencyLength(int row) const;
};
