#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

namespace quorva {

// The unit a project's `frq_vn_estime` is stored in.
enum class EffortUnit { PersonDays, PersonHours };

// An SSU estimate saved under "PH per SSU" holds person hours (its last `ssu_summary` row decides);
// every other figure in `frq_vn_estime` is person days. `ssuTimeUnit` is that last row's time unit,
// empty when there is none.
EffortUnit storedEffortUnit(const QString& technique, const QString& ssuTimeUnit);

// A stored effort in person days: person hours are divided by `hoursPerDay` and rounded to 2 decimals
// (halves to even), the figure the summary, the cost and the schedule windows all show; person days
// stay as stored.
double personDaysOf(double storedEffort, EffortUnit unit, double hoursPerDay);

// The time unit of the last `ssu_summary` row of that project name, empty when there is none.
QString lastSsuTimeUnit(const QSqlDatabase& mainDb, const QString& projectName);

// The time unit of the last `ssu_summary` row of every project name, read in one pass.
QHash<QString, QString> lastSsuTimeUnits(const QSqlDatabase& mainDb);

// The unit of the effort stored for the first project with that id; person days when there is none.
EffortUnit storedEffortUnit(const QSqlDatabase& mainDb, const QString& projectId);

// A project's estimated effort in person days, read from the first project row with that id:
// `frq_vn_estime` converted by its unit. Nothing when the id is unknown or the effort is empty.
// Everything that reads an estimate as person days goes through here. Throws DbError.
std::optional<double> estimatedEffortPersonDays(const QSqlDatabase& mainDb, const QString& projectId,
                                                double hoursPerDay);

// "PH" or "PD", as the register labels a figure.
QString effortUnitText(EffortUnit unit);

} // namespace quorva
