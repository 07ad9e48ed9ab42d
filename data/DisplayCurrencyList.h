#pragma once

#include <QStandardItemModel>

#include <functional>
#include <memory>

// The digit positions a display gives a currency in the given row of its
// list when nobody has set them: the first two currencies usually carry the
// larger rates.
int defaultCurrencyDigits(int row);

// The currency index of a position whose currency was removed from the global
// list. The position stays on the board, blank, so that the currencies after
// it keep their places under the board's printed labels.
inline constexpr int NoCurrency = -1;

// Where a currency index points once rows of the global list have changed, so
// that it still names the same currency. Only an index naming a row of the
// list before the change moves; NoCurrency and indexes past the end (left by
// files edited by hand) stay as they are. `rowCount` is the size of the list
// before the change.
//
// Rows first..last moved to stand before row `destination` (counted before
// the move, as the model announces it).
int currencyAfterMove(int currency, int first, int last, int destination, int rowCount);
// Rows first..last removed: their currencies become NoCurrency, later ones
// close up.
int currencyAfterRemoval(int currency, int first, int last, int rowCount);
// Rows inserted as first..last: the currencies from `first` on move down.
int currencyAfterInsertion(int currency, int first, int last, int rowCount);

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

    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void appendCurrency(int currencyIndex, int length);
    int currencyIndex(int row) const;
    int currencyLength(int row) const;
    // Rewrites every currency index through `follow`; only the cells that
    // change are written, so views see one dataChanged per changed cell.
    void followCurrencies(const std::function<int(int)> &follow);
};
