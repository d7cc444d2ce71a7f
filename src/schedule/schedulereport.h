#pragma once

#include "forecast/forecastreport.h"
#include "reports/reportengine.h"
#include "schedule/schedulestore.h"

namespace quorva::ScheduleReport {

// The schedule report of the session's project as it stands: the phases, their chart and the 54
// activities, then the forecast section when one is given. Throws ReportError for a missing or broken
// template, DbError for a database failure.
Report make(const AppContext& ctx, const ScheduleSession& session, const QString& company,
            const std::optional<forecast::ForecastReport::Section>& forecast = std::nullopt);

} // namespace quorva::ScheduleReport
