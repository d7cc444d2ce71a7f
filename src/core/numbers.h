#pragma once

#include <QString>

namespace quorva {

// The number at the start of a text, the way typed boxes are read: blanks anywhere are ignored,
// "." is the decimal point, an optional sign and exponent are honoured, and 0 when none starts the text.
double leadingNumber(const QString& text);

// Rounds to `decimals` places; only an exact tie of the binary value goes to the even neighbour
// (0.125 -> 0.12, 2.5 -> 2), while 2.675 (stored just below the tie) goes down as its value says.
double roundHalfEven(double x, int decimals = 0);

// Up to 15 significant digits, no trailing zeros, "." as decimal point (300, 0.5, 17.86).
QString generalText(double x);

// The "#####.00" pattern: 7 -> "7.00", 0 -> ".00", 0.5 -> ".50".
QString fixed2(double x);

// True when the text is empty or holds only blanks.
inline bool isBlank(const QString& text) {
    return text.trimmed().isEmpty();
}

} // namespace quorva
