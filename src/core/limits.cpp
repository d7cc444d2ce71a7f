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

} // namespace quorva
