#pragma once

#include "history/history.h"
#include "reports/reportengine.h"

namespace quorva {

// Percent with one decimal ("12.5 %"), or "-" for none: how the figures are shown on screen and on paper.
QString percentText(const std::optional<double>& share);

namespace AccuracyReport {

// "Estimate Accuracy": the table per project, the figures with their count and warning, and the chart of
// estimate against actual. Throws ReportError for a missing or broken template.
Report make(const AppContext& ctx, const AccuracyResult& accuracy, const QString& company);

} // namespace AccuracyReport

} // namespace quorva
