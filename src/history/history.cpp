/*
 * Reads the rebuilt estimation summary and the recorded actuals and turns them into what history
 * shows: the estimate beside a project's actuals, their variance, accuracy over finished projects
 * and per-phase productivity calibration. summaryEstimates is the shared reader; accuracyOf and
 * calibrationOf both key the completed actuals by project id through completedById and walk the
 * summary in its order, so their rows and samples follow that order. The load functions only feed
 * database reads into those functions, which touch no database themselves. historyRanges converts
 * calibration samples into an estimate's time unit; calibratedProductivities is the same with a
 * minimum of one project.
 */
#include "history.h"

#include "admin/projectstore.h"
#include "core/effortunits.h"
#include "core/numbers.h"
#include "data/sql.h"
#include "estimation/ssucalc.h"
#include "estimation/ssustore.h"

#include <QHash>
#include <cmath>

namespace quorva {

namespace {

// Keeps a value only when it is set, above 0 and finite; 0, negatives, NaN and infinity all become
// empty, so later divisions by a size or estimate never see 0.
std::optional<double> positive(const std::optional<double>& v) {
    return v && *v > 0 && std::isfinite(*v) ? v : std::nullopt;
}

// Only completed actuals count; for a repeated project id, QHash::insert replaces, so the last
// completed record in the list wins.
QHash<QString, Actuals> completedById(const QList<Actuals>& actuals) {
    QHash<QString, Actuals> byId;
    for (const Actuals& a : actuals)
        if (a.complete)
            byId.insert(a.projectId, a);
    return byId;
}

} // namespace

QList<SummaryEstimate> summaryEstimates(const QSqlDatabase& reportsDb) {
    QList<SummaryEstimate> rows;
    QSqlQuery q =
        runQuery(reportsDb, QStringLiteral("select frqvn_prjid, frqvn_prjname, frqvn_tech, frqvn_size, "
                                           "frqvn_pd from Report_EstimationData"));
    while (q.next()) {
        SummaryEstimate s;
        s.id = textOf(q.value(0));
        s.name = textOf(q.value(1));
        s.technique = textOf(q.value(2));
        // A NULL column leaves the field empty rather than 0; the person days also become empty
        // when not above 0.
        if (!q.value(3).isNull())
            s.size = numberOf(q.value(3));
        if (!q.value(4).isNull())
            s.estimatePd = positive(numberOf(q.value(4)));
        rows.append(s);
    }
    return rows;
}

EstimateBeside estimateBeside(const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb,
                              const QString& projectId, double hoursPerDay) {
    EstimateBeside e;
    QSqlQuery q =
        runQuery(reportsDb,
                 QStringLiteral("select frqvn_pd, frqvn_tech, frqvn_prjname from Report_EstimationData "
                                "where frqvn_prjid = ?"),
                 {projectId});
    // No summary row for the project: total and phases both stay empty.
    if (!q.next())
        return e;
    if (!q.value(0).isNull())
        e.totalPd = positive(numberOf(q.value(0)));
    // Only SSU projects get phase figures; any other technique returns with just the total.
    if (textOf(q.value(1)) != QLatin1String("SSU"))
        return e;
    // The saved SSU summary is looked up by the summary row's project name, not by projectId.
    const std::optional<SsuSummary> saved = SsuStore::loadSummary(mainDb, textOf(q.value(2)));
    if (!saved)
        return e;
    // A sheet is rebuilt from the saved size, time unit and productivities, and effortStep fills
    // its efforts from them.
    SsuSheet sheet;
    sheet.size = generalText(saved->size);
    sheet.timeUnit = saved->timeUnit;
    sheet.productivities = saved->productivities;
    effortStep(sheet);
    // Blank efforts stay empty; the others take the leading number of the effort text, converted
    // from the saved time unit with hoursPerDay.
    for (int i = 0; i < kHistoryPhaseCount; ++i)
        if (!isBlank(sheet.efforts[i]))
            e.phasePd[i] = toPersonDays(leadingNumber(sheet.efforts[i]), saved->timeUnit, hoursPerDay);
    return e;
}

Variance varianceOf(const std::optional<double>& estimate, const std::optional<double>& actual) {
    Variance v;
    if (!estimate || !actual)
        return v;
    // Example: estimate 10, actual 12 gives 2 days and 20 percent; an estimate of 0 gives the days
    // but no percent.
    v.days = *actual - *estimate;
    if (*estimate != 0)
        v.percent = *v.days / *estimate * 100;
    return v;
}

QString accuracyWarning(int n) {
    if (n >= kReliableProjectCount)
        return {};
    if (n == 0)
        return QStringLiteral("No finished project yet: there are no figures.");
    if (n == 1)
        return QStringLiteral("Only 1 finished project: the figures are not yet reliable.");
    return QStringLiteral("Only %1 finished projects: the figures are not yet reliable.").arg(n);
}

// Each kept project adds one pair and one row, so rows and figures.n always agree.
AccuracyResult accuracyOf(const QList<SummaryEstimate>& summary, const QList<Actuals>& actuals) {
    const QHash<QString, Actuals> done = completedById(actuals);
    AccuracyResult result;
    std::vector<EstimatePair> pairs;
    for (const SummaryEstimate& s : summary) {
        const auto it = done.constFind(s.id);
        // Skipped: no completed actual, or no summary estimate above 0; the actual total must also
        // be positive below.
        if (it == done.cend() || !s.estimatePd)
            continue;
        const std::optional<double> actual = positive(it->totalPd());
        if (!actual)
            continue;
        pairs.push_back({*s.estimatePd, *actual});
        result.rows.append(
            {s.id, s.name, *s.estimatePd, *actual, magnitudeOfRelativeError(*s.estimatePd, *actual)});
    }
    // Qualified so the call reaches the vector overload in historystats rather than this function.
    result.figures = quorva::accuracyOf(pairs);
    result.warning = accuracyWarning(result.figures.n);
    return result;
}

AccuracyResult loadAccuracy(const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb) {
    return accuracyOf(summaryEstimates(reportsDb), ActualsStore::all(mainDb));
}

CalibrationResult calibrationOf(const QList<SummaryEstimate>& summary, const QList<Actuals>& actuals,
                                double hoursPerDay) {
    const QHash<QString, Actuals> done = completedById(actuals);
    CalibrationResult result;
    std::vector<SizeEffort> points;
    for (const SummaryEstimate& s : summary) {
        const auto it = done.constFind(s.id);
        // Counts only SSU projects with a completed actual and size above 0; n includes them even
        // when no phase or total is positive.
        if (it == done.cend() || s.technique != QLatin1String("SSU") || !positive(s.size))
            continue;
        const double size = *s.size;
        ++result.n;
        for (int i = 0; i < kHistoryPhaseCount; ++i)
            if (const std::optional<double> pd = positive(it->phasePd[i]))
                result.samples[i].push_back(*pd * hoursPerDay / size);
        if (const std::optional<double> total = positive(it->totalPd()))
            points.push_back({size, *total});
    }
    for (int i = 0; i < kHistoryPhaseCount; ++i)
        result.phases[i] = quartiles(result.samples[i]);
    result.fit = fitLogLog(points);
    return result;
}

CalibrationResult loadCalibration(const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb,
                                  double hoursPerDay) {
    return calibrationOf(summaryEstimates(reportsDb), ActualsStore::all(mainDb), hoursPerDay);
}

namespace {

std::optional<HistoryRange> rangeInUnit(const std::vector<double>& phPerSsu, const QString& timeUnit,
                                        double hoursPerDay) {
    std::vector<double> values;
    // A per-day unit turns each PH per SSU value v into hoursPerDay / v (2 PH per SSU at 8 hours
    // becomes 4); conversion comes before the quartiles, so they describe the converted values.
    for (double v : phPerSsu)
        values.push_back(isPerDayUnit(timeUnit) ? hoursPerDay / v : v);
    const std::optional<Quartiles> q = quartiles(values);
    if (!q)
        return std::nullopt;
    return HistoryRange{q->p25, q->median, q->p75, q->n};
}

} // namespace

std::array<std::optional<HistoryRange>, kHistoryPhaseCount>
historyRanges(const CalibrationResult& calibration, const QString& timeUnit, double hoursPerDay,
              int minProjects) {
    std::array<std::optional<HistoryRange>, kHistoryPhaseCount> ranges;
    for (int i = 0; i < kHistoryPhaseCount; ++i)
        if (int(calibration.samples[i].size()) >= minProjects)
            ranges[i] = rangeInUnit(calibration.samples[i], timeUnit, hoursPerDay);
    return ranges;
}

std::array<std::optional<HistoryRange>, kHistoryPhaseCount>
calibratedProductivities(const CalibrationResult& calibration, const QString& timeUnit, double hoursPerDay) {
    return historyRanges(calibration, timeUnit, hoursPerDay, 1);
}

QString productivityText(double value) {
    // Tries 2, then 1, then 0 decimals and returns the first text of at most 6 characters.
    for (int decimals = 2; decimals >= 0; --decimals) {
        const QString text = generalText(roundHalfEven(value, decimals));
        if (text.size() <= 6)
            return text;
    }
    // Even the whole number may be longer than 6 characters; it is returned anyway.
    return generalText(roundHalfEven(value, 0));
}

} // namespace quorva
