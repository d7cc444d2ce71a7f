#pragma once

#include "core/appcontext.h"
#include "forecast/forecaststore.h"
#include "forecast/simulation.h"
#include "reports/reportengine.h"
#include "schedule/xlsxexport.h"

#include <QSqlDatabase>
#include <QVariantMap>

namespace quorva::forecast::ForecastReport {

// The "Forecast" section of a report: the template's fields under "forecast" and its drawings
// ("forecast_effort", "forecast_finish", "forecast_sensitivity").
//
// Fields: trials, seed, distribution, rows (measure, estimate, p10, p50, p80, p90, mean, sd), hasFinish,
// finish (estimate, p10, p50, p80, p90), ranges (phase, low, ml, high, source), size, hasNotes, notes
// (text), finishChart (true when the finish chart is there). Figures and dates arrive formatted.
struct Section {
    QVariantMap fields;
    QMap<QString, ReportDrawing> drawings;
};

Section section(const ForecastSetup& setup, const ForecastResult& result);

// The section of a project's forecast with its saved ranges, the default trials and seed; nothing when
// the project cannot be forecast (not SSU, no saved estimate). Throws DbError.
std::optional<Section> projectSection(const AppContext& ctx, const QSqlDatabase& db, const QString& name,
                                      const DefaultRangeFn& defaults = defaultPhaseRange);

// The default ranges from the completed projects' history, read through the reports database (the summary
// as last rebuilt); the rule of thumb where the history cannot be read.
DefaultRangeFn historyDefaultsOf(AppContext& ctx, const QSqlDatabase& mainDb);

// Adds the section to a rendered report's fields before rendering.
void addTo(QVariantMap& data, const std::optional<Section>& section);
void addDrawings(Report& report, const std::optional<Section>& section);

// The forecast report of one project (rpt_forecast): ranges, percentiles, both S-curves and the
// sensitivity chart. Nothing when no project has that name. Throws ReportError, DbError.
std::optional<Report> make(const AppContext& ctx, const QSqlDatabase& db, const QString& company,
                           const QString& name, const DefaultRangeFn& defaults = defaultPhaseRange);

// The workbook's sheet "Forecast": the percentiles of effort, cost and finish (dates as date cells).
ExtraSheet workbookSheet(const ForecastResult& result);
// The sheet for a project with its saved ranges, the default trials and seed; none when the project
// cannot be forecast. Throws DbError.
std::vector<ExtraSheet> projectSheets(const AppContext& ctx, const QSqlDatabase& db, const QString& name,
                                      const DefaultRangeFn& defaults = defaultPhaseRange);

} // namespace quorva::forecast::ForecastReport
