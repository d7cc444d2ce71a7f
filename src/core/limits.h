#pragma once

#include <QString>

namespace quorva {

// The bounds every number a user or another tool gives must respect, the same for the windows and the
// CLI. They keep the calendar walk short, the stored columns exact and the products finite.
namespace limits {
// Efforts in person days and durations in days (the calendar past 100000 working days leaves year 9999).
inline constexpr double kMaxDays = 100000.0;
// Analysts, programmers and other head counts.
inline constexpr double kMaxStaff = 10000.0;
// Money and quantities: the largest integer a DOUBLE PRECISION column keeps exactly (2^53).
inline constexpr double kMaxMoney = 9007199254740992.0;
// Trials of one forecast: a million keeps a run within seconds and its samples within memory.
inline constexpr int kMaxTrials = 1000000;
} // namespace limits

enum class NumberKind { Days, Staff, Money };

double maxFor(NumberKind kind);

// Empty when `value` is finite, not negative and within the bound of its kind; else a message that
// names `what` ("Construction effort") and the bound.
QString checkNumber(double value, NumberKind kind, const QString& what);

} // namespace quorva
