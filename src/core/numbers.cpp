#include "numbers.h"

#include <cfenv>
#include <cmath>

namespace quorva {

double leadingNumber(const QString& text) {
    QString compact;
    compact.reserve(text.size());
    // Blanks inside the text are dropped, so "1 234,5" reads as 1234 and stops at the comma.
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\r'))
            compact.append(c);
    }
    int i = 0;
    const int n = int(compact.size());
    QString number;
    if (i < n && (compact[i] == QLatin1Char('+') || compact[i] == QLatin1Char('-')))
        number.append(compact[i++]);
    bool digits = false;
    // The < 128 test keeps out non-ASCII digits that isDigit accepts, such as Arabic-Indic ones.
    while (i < n && compact[i].isDigit() && compact[i].unicode() < 128) {
        number.append(compact[i++]);
        digits = true;
    }
    if (i < n && compact[i] == QLatin1Char('.')) {
        number.append(compact[i++]);
        while (i < n && compact[i].isDigit() && compact[i].unicode() < 128) {
            number.append(compact[i++]);
            digits = true;
        }
    }
    // A lone sign or a lone "." has no digits and gives 0.
    if (!digits)
        return 0.0;
    if (i < n && (compact[i] == QLatin1Char('e') || compact[i] == QLatin1Char('E'))) {
        QString exponent = QStringLiteral("e");
        int j = i + 1;
        if (j < n && (compact[j] == QLatin1Char('+') || compact[j] == QLatin1Char('-')))
            exponent.append(compact[j++]);
        bool expDigits = false;
        while (j < n && compact[j].isDigit() && compact[j].unicode() < 128) {
            exponent.append(compact[j++]);
            expDigits = true;
        }
        // An "e" with no digits after it is left off, so "3e" reads as 3.
        if (expDigits)
            number.append(exponent);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    // An overflowing text such as "1e999" gives 0 instead of infinity.
    return ok && std::isfinite(value) ? value : 0.0;
}

double roundHalfEven(double x, int decimals) {
    if (!std::isfinite(x) || decimals < 0 || decimals > 15)
        return x;
    const double scale = std::pow(10.0, decimals); // exact for these exponents
    const double scaled = x * scale;
    if (std::fabs(scaled) >= 1e15)
        return x;
    const double lower = std::floor(scaled);
    const double fraction = scaled - lower;
    double rounded;
    if (fraction == 0.5) {
        // The product may have been rounded onto the tie; its exact error decides the direction.
        const double error = std::fma(x, scale, -scaled);
        if (error > 0)
            rounded = lower + 1;
        else if (error < 0)
            rounded = lower;
        else
            rounded = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    } else {
        rounded = fraction < 0.5 ? lower : lower + 1;
    }
    const double result = rounded / scale;
    return result == 0 ? 0.0 : result; // no "-0"
}

QString generalText(double x) {
    if (x == 0)
        return QStringLiteral("0");
    return QString::number(x, 'g', 15);
}

QString fixed2(double x) {
    QString text = QString::number(roundHalfEven(x, 2), 'f', 2);
    // Dropping the leading zero gives ".50" for 0.5 and "-.50" for -0.5.
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

} // namespace quorva
