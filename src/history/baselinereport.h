#pragma once

#include "admin/projectstore.h"
#include "history/baseline.h"
#include "reports/reportengine.h"

#include <QSqlDatabase>
#include <optional>
#include <vector>

namespace quorva {

struct GanttBar;

namespace BaselineReport {

// The eight phases of `now` as Gantt bars, each with `then`'s dates of the same phase as its ghost.
std::vector<GanttBar> phaseBars(const BaselineFigures& now, const BaselineFigures* then);

// "Baseline Comparison" of two sides of a project (labels, or "current"): the figures side by side,
// the slip, the eight phases and a chart with B's phases over A's ghosts. Nothing when a side is
// unknown (`unknown` names it). Throws ReportError for a missing or broken template, DbError.
std::optional<Report> make(const AppContext& ctx, const QSqlDatabase& db, const ProjectHeader& project,
                           const QString& a, const QString& b, const QString& company,
                           QString* unknown = nullptr);

} // namespace BaselineReport

} // namespace quorva
