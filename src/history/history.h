#pragma once

#include "history/actuals.h"
#include "history/historystats.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace quorva {

// One row of the rebuilt estimation summary (`Report_EstimationData`), as history reads it.
struct SummaryEstimate {
    QString id;
    QString name;
    QString technique;
    std::optional<double> size;       // in the technique's unit; empty when not set
    std::optional<double> estimatePd; // the summary's person days; empty when not set or not above 0
};

// Every row of the summary, in its order. The caller rebuilds the summary first. Throws DbError.
QList<SummaryEstimate> summaryEstimates(const QSqlDatabase& reportsDb);

// The estimate shown beside a project's actuals, in person days.
struct EstimateBeside {
    std::optional<double> totalPd; // the summary's person days
    // SSU projects only: each phase effort of the saved estimate, converted to person days.
    std::array<std::optional<double>, kHistoryPhaseCount> phasePd;
};

// The estimate of project `projectId` from the rebuilt summary and, for an SSU project, its saved summary
// row. Throws DbError.
EstimateBeside estimateBeside(const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb,
                              const QString& projectId, double hoursPerDay);

// actual - estimate, in days and in percent of the estimate; empty where either is missing (percent also
// when the estimate is 0).
struct Variance {
    std::optional<double> days;
    std::optional<double> percent;
};
Variance varianceOf(const std::optional<double>& estimate, const std::optional<double>& actual);

// "Only N finished projects: the figures are not yet reliable." below kReliableProjectCount, else empty.
QString accuracyWarning(int n);

struct AccuracyRow {
    QString id;
    QString name;
    double estimatePd = 0;
    double actualPd = 0;
    double mre = 0;
};

struct AccuracyResult {
    QList<AccuracyRow> rows; // in the summary's project order
    AccuracyFigures figures;
    QString warning;
};

// Accuracy over the completed projects that have an estimate (summary person days > 0, any technique)
// and an actual total > 0.
AccuracyResult accuracyOf(const QList<SummaryEstimate>& summary, const QList<Actuals>& actuals);
// The same from the databases; the caller rebuilds the summary first. Throws DbError.
AccuracyResult loadAccuracy(const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb);

// What the completed SSU projects with a size achieved.
struct CalibrationResult {
    int n = 0; // completed SSU projects with size > 0
    // Per phase, the productivity achieved in PH per SSU (actual PD * hours per day / size), one value per
    // project that recorded the phase with more than 0 days, in the summary's project order.
    std::array<std::vector<double>, kHistoryPhaseCount> samples;
    std::array<std::optional<Quartiles>, kHistoryPhaseCount> phases; // quartiles of `samples`, PH per SSU
    std::optional<LogLogFit> fit; // total actual PD against size; from kMinFitProjects projects on
};

CalibrationResult calibrationOf(const QList<SummaryEstimate>& summary, const QList<Actuals>& actuals,
                                double hoursPerDay);
// The same from the databases; the caller rebuilds the summary first. Throws DbError.
CalibrationResult loadCalibration(const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb,
                                  double hoursPerDay);

// A phase's achieved productivity in an estimate's time unit: the quartiles of the history's values
// converted one by one ("PH per SSU" as they are, "SSU per PD" as hours per day / value), and how many.
struct HistoryRange {
    double p25 = 0;
    double median = 0;
    double p75 = 0;
    int n = 0;
};

// For each phase, the range of the history in `timeUnit`, or empty ("not enough history") when fewer than
// `minProjects` projects recorded the phase. The forecast takes these as its default ranges.
std::array<std::optional<HistoryRange>, kHistoryPhaseCount>
historyRanges(const CalibrationResult& calibration, const QString& timeUnit, double hoursPerDay,
              int minProjects = kReliableProjectCount);

// "Use Calibrated Productivity": the history's median per phase in `timeUnit`, with its count; empty for a
// phase without history.
std::array<std::optional<HistoryRange>, kHistoryPhaseCount>
calibratedProductivities(const CalibrationResult& calibration, const QString& timeUnit, double hoursPerDay);

// A productivity as the six-character productivity box takes it: two decimals where they fit, fewer
// where they do not.
QString productivityText(double value);

} // namespace quorva
