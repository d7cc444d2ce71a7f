#pragma once

#include "core/appcontext.h"
#include "reports/reportengine.h"

#include <QSqlDatabase>
#include <QVariantMap>
#include <optional>

namespace quorva {

// The cost report of one project, read from its `Report_costing` row.
namespace CostReport {

// An amount as the report prints it: two decimals with digit grouping; empty stays empty.
QString amountText(const QVariant& value);

// What the rpt_costing template receives. Throws DbError.
QVariantMap data(const QSqlDatabase& mainDb, const QString& projectId, const QString& company);

// "Print Cost Report" up to the report itself: rebuilds the estimation summary, brings the project's
// `Report_costing` row up to date from its stored costing and renders the report. Nothing when no
// project has that name. Throws DbError, and ReportError for a missing or broken template.
std::optional<Report> make(const AppContext& ctx, const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb,
                           const QString& projectName);

} // namespace CostReport

} // namespace quorva
