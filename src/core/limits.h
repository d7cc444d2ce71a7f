#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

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
// The years a calendar import may cover, and how many of them at most (a daily event over them is
// still a short import).
inline constexpr int kFirstCalendarYear = 1900;
inline constexpr int kLastCalendarYear = 9999;
inline constexpr int kMaxCalendarYears = 300;
// Texts the windows cap by their maximum length, such as a cost item's description.
inline constexpr int kMaxDescriptionLength = 50;
// Trials of one forecast: a million keeps a run within seconds and its samples within memory.
inline constexpr int kMaxTrials = 1000000;
} // namespace limits

enum class NumberKind { Days, Staff, Money };

double maxFor(NumberKind kind);

// Empty when `value` is finite, not negative and within the bound of its kind; else a message that
// names `what` ("Construction effort") and the bound.
QString checkNumber(double value, NumberKind kind, const QString& what);

// A whole text that is one finite decimal number, blanks around it allowed ("12", " 2.5", "1e3");
// nullopt for anything else ("0x10", "nan", "inf", "12abc", "").
std::optional<double> parseNumber(const QString& text);

// checkNumber for a typed text (the command line): empty when it is a number within bounds, else the
// message ("Analysts must be a number." for "0x10").
QString checkNumberText(const QString& text, NumberKind kind, const QString& what);

// A number past its bound reached the logic anyway (typed, or stored by another tool). text() is the
// message for the user; it names the value and, for a stored one, the project.
class NumberRefused : public std::runtime_error {
public:
    explicit NumberRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// Throws NumberRefused with checkNumber's message when `value` is out of bounds.
void requireNumber(double value, NumberKind kind, const QString& what);

} // namespace quorva
