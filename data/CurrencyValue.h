#pragma once

#include <QString>

// One currency of the global list. The rates stay text exactly as typed,
// comma decimal separator included: the boards show characters, so nothing
// here may round or reformat them.
struct CurrencyValue
{
    int id = 0;
    QString name;
    QString buy;
    QString sell;
};
