#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// What a board would show for the bytes it was sent, as text for a person
// watching the simulator.

// One character per position (a digit, a blank, '-' for the minus code, '?'
// for any other code) and a '.' after a position whose point is lit.
QString digitsText(const QByteArray &codes);

// The codes cut into fields of the given positions, each as digitsText.
QStringList fieldTexts(const QByteArray &codes, int positions);

// "2024-03-14 09:05:07"; empty when the payload is not six bytes or not a date.
QString clockText(const QByteArray &payload);

// The level whose value 1024 - 2^level the board received; -1 when no level
// from 0 to 10 gives that value.
int brightnessLevel(quint16 value);

// Day and night levels of a brightness payload (day pair marked 0x0C, night
// pair 0x0D); false when the payload is not such a pair of pairs.
bool brightnessLevels(const QByteArray &payload, int &day, int &night);

// Name of a mode byte: "day", "night", "off"; empty for any other byte.
QString modeName(quint8 mode);
