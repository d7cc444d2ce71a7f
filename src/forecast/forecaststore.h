#pragma once

#include "forecast/ranges.h"
#include "forecast/simulation.h"
#include "history/history.h"

#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <optional>

namespace quorva::forecast {

// A project's row of `quorva_ranges`: the ranges a user saved, each optional.
struct StoredRanges {
    QString timeUnit; // the unit the productivities were given in
    std::array<std::optional<ThreePoint>, kSsuPhaseCount> phases{};
    std::optional<std::pair<double, double>> size;
    std::optional<Distribution> distribution;
};

// Reads and writes of `quorva_ranges`, keyed by project id. Throws DbError.
namespace RangeStore {

std::optional<StoredRanges> load(const QSqlDatabase& db, const QString& projectId);
// Replaces the project's row, in one transaction.
void save(const QSqlDatabase& db, const QString& projectId, const StoredRanges& ranges);

} // namespace RangeStore

// The default range of a phase, replaceable (by ranges from the organisation's history, for one).
using DefaultRangeFn = std::function<DefaultRange(const QString& timeUnit, int phase, double mostLikely)>;

// The default ranges from the completed projects' history: a phase that at least `minProjects` of them
// recorded keeps the estimate's productivity as most likely and spreads it as their P25 to P75 spread
// around their median; any other phase keeps `defaultPhaseRange`.
DefaultRangeFn historyDefaults(const CalibrationResult& calibration, double hoursPerDay,
                               int minProjects = kReliableProjectCount);
// The same from the databases, with the summary as last rebuilt; the rule of thumb alone when the history
// cannot be read.
DefaultRangeFn loadHistoryDefaults(const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb,
                                   double hoursPerDay);

// Everything a forecast of one project needs, read once: the estimate, its costing and schedule, and the
// ranges to start from (stored, else the defaults).
struct ForecastSetup {
    QString projectName;
    QString projectId;
    // An SSU estimate with a saved summary; without one nothing can be simulated.
    bool canSimulate = false;
    ForecastModel model;
    RangeInputs inputs;
    std::array<QString, kSsuPhaseCount> defaultSources; // how each phase's default was derived
    bool hasStoredRow = false;
    // What could not be computed, and why, in sentences.
    QStringList notes;
};

// Reads the project (by name, the first of that name) and everything around it. Nothing when no project
// has that name. A schedule without a start date starts `today`, as the schedule window does.
// Throws DbError.
std::optional<ForecastSetup> loadSetup(const QSqlDatabase& db, const QString& name, double hoursPerDay,
                                       const QDate& today,
                                       const DefaultRangeFn& defaults = defaultPhaseRange);

// What "Save Ranges" stores from the inputs shown.
StoredRanges storedFrom(const ForecastSetup& setup, const RangeInputs& inputs);

} // namespace quorva::forecast
