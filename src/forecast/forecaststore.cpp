/*
 * Stores each project's three-point ranges in quorva_ranges, and assembles a ForecastSetup from
 * the project, its saved SSU estimate, costing, schedule and stored ranges. Along the way it adds
 * notes that say what could not be forecast. rangeColumns fixes the column order that load reads
 * by index and save writes by position. Phases without a usable stored range get a range from the
 * DefaultRangeFn, either historyDefaults built from completed projects or the rule-of-thumb
 * defaultPhaseRange. storedFrom goes the other way: it turns edited inputs back into a row to
 * save.
 */
#include "forecaststore.h"

#include "admin/projectstore.h"
#include "core/numbers.h"
#include "cost/coststore.h"
#include "data/engine.h"
#include "data/sql.h"
#include "estimation/ssucalc.h"
#include "estimation/ssustore.h"
#include "schedule/schedulestore.h"

#include <QSqlRecord>
#include <algorithm>

namespace quorva::forecast {

namespace {

// Phase-major order, low, ml, high for each phase, so phase i's values are columns 1+3i to 3+3i of
// load's select.
QStringList rangeColumns() {
    QStringList cols;
    for (int i = 0; i < kSsuPhaseCount; ++i)
        for (const char* end : {"_low", "_ml", "_high"})
            cols << phaseKey(i) + QLatin1String(end);
    return cols;
}

// Null and non-numeric values both read as absent.
std::optional<double> optionalNumber(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace

namespace RangeStore {

// Nothing when the project has no row.
std::optional<StoredRanges> load(const QSqlDatabase& db, const QString& projectId) {
    QSqlQuery q = runQuery(db,
                           QStringLiteral("select time_unit, %1, size_low, size_high, distribution from "
                                          "quorva_ranges where project_id = ?")
                               .arg(rangeColumns().join(QStringLiteral(", "))),
                           {projectId});
    if (!q.next())
        return std::nullopt;
    StoredRanges r;
    r.timeUnit = textOf(q.value(0));
    for (int i = 0; i < kSsuPhaseCount; ++i) {
        const auto low = optionalNumber(q.value(1 + 3 * i));
        const auto ml = optionalNumber(q.value(2 + 3 * i));
        const auto high = optionalNumber(q.value(3 + 3 * i));
        // A phase counts as stored only when all three values are there; a partial one is left
        // empty and later gets the default.
        if (low && ml && high)
            r.phases[i] = ThreePoint{*low, *ml, *high};
    }
    // The first column after the phase columns: size_low, then size_high, then distribution.
    const int at = 1 + 3 * kSsuPhaseCount;
    const auto sizeLow = optionalNumber(q.value(at));
    const auto sizeHigh = optionalNumber(q.value(at + 1));
    if (sizeLow && sizeHigh)
        r.size = std::pair{*sizeLow, *sizeHigh};
    r.distribution = distributionOfKey(textOf(q.value(at + 2)));
    return r;
}

// Absent values are written as nulls. The row is replaced whole: delete then insert, inside one
// transaction, with the table locked and the whole block retried. The placeholders match the
// values: 2 + 3 per phase + 3, the same as the column list.
void save(const QSqlDatabase& db, const QString& projectId, const StoredRanges& ranges) {
    const QStringList cols = rangeColumns();
    QVariantList values{projectId, ranges.timeUnit};
    for (int i = 0; i < kSsuPhaseCount; ++i) {
        const std::optional<ThreePoint>& p = ranges.phases[i];
        values << (p ? QVariant(p->low) : QVariant()) << (p ? QVariant(p->mostLikely) : QVariant())
               << (p ? QVariant(p->high) : QVariant());
    }
    values << (ranges.size ? QVariant(ranges.size->first) : QVariant())
           << (ranges.size ? QVariant(ranges.size->second) : QVariant())
           << (ranges.distribution ? QVariant(distributionKey(*ranges.distribution)) : QVariant());
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    retried([&]() -> void {
        Transaction tx(db);
        lockForWrite(db, QStringLiteral("quorva_ranges"));
        runQuery(db, QStringLiteral("delete from quorva_ranges where project_id = ?"), {projectId});
        runQuery(db,
                 QStringLiteral("insert into quorva_ranges (project_id, time_unit, %1, size_low, size_high, "
                                "distribution) values (%2)")
                     .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 values);
        tx.commit();
    });
}

} // namespace RangeStore

// Nothing only when no project has that name. Otherwise a setup always comes back, with
// canSimulate false and a note when simulation is impossible.
std::optional<ForecastSetup> loadSetup(const QSqlDatabase& db, const QString& name, double hoursPerDay,
                                       const QDate& today, const DefaultRangeFn& defaults) {
    const std::optional<ProjectHeader> project = ProjectStore::findByName(db, name);
    if (!project)
        return std::nullopt;
    ForecastSetup s;
    s.projectName = name;
    s.projectId = project->id;
    s.model.hoursPerDay = hoursPerDay;

    const std::optional<SsuSummary> summary = SsuStore::loadSummary(db, name);
    // Only an SSU project with a saved summary can be simulated.
    if (project->technique != QLatin1String("SSU")) {
        s.notes << QStringLiteral("The project is estimated by \"%1\", not SSU: there are no phase "
                                  "productivities to vary.")
                       .arg(project->technique);
    } else if (!summary) {
        s.notes << QStringLiteral("The project has no saved SSU estimate: save it in the SSU window first.");
    } else {
        s.canSimulate = true;
    }

    if (s.canSimulate) {
        const SsuSheet sheet = SsuStore::storedSheet(db, name);
        s.model.size = leadingNumber(sheet.size);
        s.model.timeUnit = sheet.timeUnit;
        for (int i = 0; i < kSsuPhaseCount; ++i)
            s.model.productivities[i] = leadingNumber(sheet.productivities[i]);
    }

    // Cost is modelled only when costing exists with a non-zero cost per PD. Other costs add up
    // quantity times rate, for example 3 × 200 adds 600.
    if (const std::optional<StoredCosting> costing = CostingStore::load(db, name);
        costing && numberOf(costing->costPerPd) != 0) {
        CostBasis cost{numberOf(costing->costPerPd), 0};
        for (int i = 0; i < kCostLineCount; ++i) {
            const double qty = numberOf(costing->quantities[i]);
            const double rate = numberOf(costing->unitRates[i]);
            if (qty != 0 && rate != 0)
                cost.otherCosts += qty * rate;
        }
        s.model.cost = cost;
    } else if (s.canSimulate) {
        s.notes << QStringLiteral("The project has no saved costing (cost per PD): cost is not forecast.");
    }

    if (const std::optional<ScheduleRecord> row = ScheduleStore::load(db, project->id)) {
        ScheduleBasis basis;
        // Phases whose effort is not set count as 0.
        for (int i = 0; i < kPhaseCount; ++i)
            basis.efforts[i] = row->effortSet[i] ? row->efforts[i] : 0.0f;
        basis.analysts = leadingNumber(row->analysts);
        basis.programmers = leadingNumber(row->programmers);
        // With no saved start the schedule starts today; the note is added only when a forecast is
        // made.
        basis.start = row->start.isValid() ? row->start : today;
        basis.holidays = HolidayStore::calendar(db);
        if (!row->start.isValid() && s.canSimulate)
            s.notes << QStringLiteral("The schedule has no saved start date: it starts today, as the "
                                      "schedule window shows it.");
        s.model.schedule = std::move(basis);
    } else if (s.canSimulate) {
        s.notes << QStringLiteral("The project has no saved schedule: the finish date is not forecast.");
    }

    // The ranges: the stored ones where they were given in the estimate's unit, else the defaults.
    std::optional<StoredRanges> stored = RangeStore::load(db, project->id);
    s.hasStoredRow = stored.has_value();
    // Ranges stored in another time unit would misread the productivities, so their phases are
    // dropped; the stored size and distribution still apply.
    if (stored && s.canSimulate && stored->timeUnit != s.model.timeUnit) {
        s.notes << QStringLiteral("The stored ranges were given in \"%1\" and the estimate is now in \"%2\": "
                                  "the default ranges are used.")
                       .arg(stored->timeUnit, s.model.timeUnit);
        stored->phases = {};
    }
    std::array<bool, kSsuPhaseCount> defaultFromHistory{};
    // The defaults are asked for every phase, even stored ones, so defaultSources always holds a
    // description for the report's source column.
    for (int i = 0; i < kSsuPhaseCount; ++i) {
        const DefaultRange d = defaults(s.model.timeUnit, i, s.model.productivities[i]);
        s.defaultSources[i] = d.source;
        defaultFromHistory[i] = d.fromHistory;
        if (stored && stored->phases[i]) {
            s.inputs.phases[i] = *stored->phases[i];
            s.inputs.sources[i] = RangeSource::Stored;
        } else {
            s.inputs.phases[i] = d.range;
            s.inputs.sources[i] = RangeSource::Default;
        }
    }
    if (s.canSimulate) {
        QStringList fromHistory, byRule;
        // Example: two phases from history and one by rule give "…history: a, b; by rule of thumb
        // (too little history): c." The rule-of-thumb part appears only alongside history.
        for (int i = 0; i < kSsuPhaseCount; ++i)
            if (s.inputs.sources[i] == RangeSource::Default)
                (defaultFromHistory[i] ? fromHistory : byRule) << phaseKey(i);
        if (!fromHistory.isEmpty())
            s.notes << QStringLiteral("Default ranges from the completed projects' history: %1%2.")
                           .arg(fromHistory.join(QStringLiteral(", ")),
                                byRule.isEmpty()
                                    ? QString()
                                    : QStringLiteral("; by rule of thumb (too little history): ") +
                                          byRule.join(QStringLiteral(", ")));
    }
    // The size range and distribution are replaced only when stored; otherwise the inputs keep
    // their own values.
    if (stored && stored->size) {
        s.inputs.sizeLow = stored->size->first;
        s.inputs.sizeHigh = stored->size->second;
    }
    if (stored && stored->distribution)
        s.inputs.distribution = *stored->distribution;
    return s;
}

DefaultRangeFn historyDefaults(const CalibrationResult& calibration, double hoursPerDay, int minProjects) {
    // The history ranges are worked out again on each call, once per phase.
    return [calibration, hoursPerDay, minProjects](const QString& timeUnit, int phase, double mostLikely) {
        const std::optional<HistoryRange> h =
            historyRanges(calibration, timeUnit, hoursPerDay, minProjects)[std::size_t(phase)];
        // Falls back to the rule of thumb when the phase lacks enough history or its median is not
        // positive, which would break the division.
        if (!h || !(h->median > 0))
            return defaultPhaseRange(timeUnit, phase, mostLikely);
        // Under "SSU per PD" P25 is the lower productivity, so the ends are taken by size.
        const double lowFactor = std::min(h->p25, h->p75) / h->median;
        const double highFactor = std::max(h->p25, h->p75) / h->median;
        return DefaultRange{
            {lowFactor * mostLikely, mostLikely, highFactor * mostLikely},
            QStringLiteral("history: P25 to P75 of %1 completed projects around the most likely").arg(h->n),
            true};
    };
}

DefaultRangeFn loadHistoryDefaults(const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb,
                                   double hoursPerDay) {
    // A database error while reading history falls back to the rule of thumb instead of failing.
    try {
        return historyDefaults(loadCalibration(mainDb, reportsDb, hoursPerDay), hoursPerDay);
    } catch (const DbError&) {
        return defaultPhaseRange;
    }
}

// Phases still on their default are left empty, so later loads keep following the defaults. The
// size and distribution are always stored.
StoredRanges storedFrom(const ForecastSetup& setup, const RangeInputs& inputs) {
    StoredRanges r;
    r.timeUnit = setup.model.timeUnit;
    for (int i = 0; i < kSsuPhaseCount; ++i)
        if (inputs.sources[i] != RangeSource::Default)
            r.phases[i] = inputs.phases[i];
    r.size = std::pair{inputs.sizeLow, inputs.sizeHigh};
    r.distribution = inputs.distribution;
    return r;
}

} // namespace quorva::forecast
