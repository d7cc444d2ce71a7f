#pragma once

#include <QString>

namespace quorva {

struct AppContext;

// An SSU estimate saved under "PH per SSU" holds person hours; everything that reads an effort as
// person days converts it with the hours of one working day ([estimation] hours_per_day in quorva.ini).
inline constexpr double kDefaultHoursPerDay = 8.0;

// The configured hours per day; the default when the setting is missing, not a number or not positive.
double hoursPerDay(const AppContext& ctx);

// True for the time unit whose efforts are person hours ("PH per SSU").
bool isPersonHoursUnit(const QString& timeUnit);

// `effort` in person days: divided by `hoursPerDay` when the unit holds person hours, else unchanged.
double toPersonDays(double effort, const QString& timeUnit, double hoursPerDay);

} // namespace quorva
