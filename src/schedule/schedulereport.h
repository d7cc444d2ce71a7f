#pragma once

#include "reports/reportengine.h"
#include "schedule/schedulestore.h"

namespace quorva::ScheduleReport {

// The schedule report of the session's project as it stands: the phases, their chart and the 54
// activities. Throws ReportError for a missing or broken template, DbError for a database failure.
Report make(const AppContext& ctx, const ScheduleSession& session, const QString& company);

} // namespace quorva::ScheduleReport
