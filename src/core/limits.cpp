/*
 * Checks numbers against the ceiling of their kind and parses typed text. The text path runs
 * parseNumber and then checkNumber, and requireNumber turns checkNumber's message into a thrown
 * NumberRefused.
 */
#include "limits.h"

#include "numbers.h"

#include <cmath>

namespace quorva {

double maxFor(NumberKind kind) {
    switch (kind) {
    case NumberKind::Days:
        return limits::kMaxDays;
    case NumberKind::Staff:
        return limits::kMaxStaff;
    case NumberKind::Money:
        return limits::kMaxMoney;
    }
    // Reached only for a value outside the enum; the bound of 0 then refuses every positive
    // number.
    return 0;
}

QString checkNumber(double value, NumberKind kind, const QString& what) {
    if (!std::isfinite(value))
        return QStringLiteral("%1 must be a number.").arg(what);
    if (value < 0)
        return QStringLiteral("%1 cannot be negative.").arg(what);
    if (value > maxFor(kind))
        return QStringLiteral("%1 cannot be more than %2.").arg(what, generalText(maxFor(kind)));
    return {};
}

std::optional<double> parseNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // toDouble also takes "nan" and "inf"; a number here is digits with an optional sign and exponent.
    for (QChar c : t)
        if (!c.isDigit() && c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('+') &&
            c != QLatin1Char('e') && c != QLatin1Char('E'))
            return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

QString checkNumberText(const QString& text, NumberKind kind, const QString& what) {
    const std::optional<double> value = parseNumber(text);
    if (!value)
        return QStringLiteral("%1 must be a number.").arg(what);
    return checkNumber(*value, kind, what);
}

void requireNumber(double value, NumberKind kind, const QString& what) {
    const QString problem = checkNumber(value, kind, what);
    if (!problem.isEmpty())
        throw NumberRefused(problem);
}

} // namespace quorva
