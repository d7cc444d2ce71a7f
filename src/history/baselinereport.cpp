/*
 * Builds the "Baseline Comparison" report for two sides of a project. make looks up both sides
 * through BaselineStore::side, compares them on the holiday calendar, turns every figure and phase
 * into a text row with figureRow, and paints a Gantt chart of B's phases over A's ghosts using
 * phaseBars. The rows go to ReportEngine::render under the template "rpt_baseline", and the chart
 * is attached to the rendered report afterwards. The helpers in the unnamed namespace only format:
 * blank text for an invalid date or an absent percent, and a plus sign on positive changes.
 */
#include "baselinereport.h"

#include "core/numbers.h"
#include "history/baselinestore.h"
#include "schedule/gantt.h"
#include "schedule/schedulestore.h"

#include <QLocale>

namespace quorva::BaselineReport {

namespace {

QString shortDate(const QDate& d) {
    return d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : QString();
}

// Only values above zero get a leading plus, so an unchanged figure reads as plain 0.
QString signedText(double x) {
    return (x > 0 ? QStringLiteral("+") : QString()) + generalText(x);
}

QString percentText(const FigureDiff& d) {
    // The percent is rounded to one decimal and signed, e.g. 12.34 becomes "+12.3 %"; no percent
    // (side A was 0) gives blank text.
    return d.percent ? signedText(roundHalfEven(*d.percent, 1)) + QStringLiteral(" %") : QString();
}

QVariantMap figureRow(const QString& what, const FigureDiff& d) {
    return {{"what", what},
            {"a", generalText(d.a)},
            {"b", generalText(d.b)},
            {"diff", signedText(d.diff)},
            {"percent", percentText(d)}};
}

QString sideCaption(const BaselineFigures& f) {
    // The live estimate has no saved time, so its caption is its label alone; a stored baseline
    // adds its saved time, converted from UTC to local time, in brackets.
    if (!f.savedAt.isValid())
        return f.label;
    return QStringLiteral("%1 (%2)").arg(
        f.label, QLocale::system().toString(f.savedAt.toLocalTime(), QLocale::ShortFormat));
}

} // namespace

std::vector<GanttBar> phaseBars(const BaselineFigures& now, const BaselineFigures* then) {
    std::vector<GanttBar> bars;
    for (int i = 0; i < kPhaseCount; ++i) {
        // The solid bar takes `now`'s dates; `then`'s dates of the same phase index become the
        // ghost only when `then` is given.
        GanttBar bar{QString::fromLatin1(phaseDefs()[i].name), now.phaseStarts[i], now.phaseEnds[i]};
        if (then) {
            bar.ghostStart = then->phaseStarts[i];
            bar.ghostEnd = then->phaseEnds[i];
        }
        bars.push_back(bar);
    }
    return bars;
}

std::optional<Report> make(const AppContext& ctx, const QSqlDatabase& db, const ProjectHeader& project,
                           const QString& a, const QString& b, const QString& company, QString* unknown) {
    const std::optional<BaselineFigures> sideA = BaselineStore::side(ctx, db, project, a);
    // B is looked up only when A was found, so `unknown` names the first side that is missing: A
    // when A is missing, otherwise B.
    const std::optional<BaselineFigures> sideB =
        sideA ? BaselineStore::side(ctx, db, project, b) : std::nullopt;
    if (!sideA || !sideB) {
        if (unknown)
            *unknown = sideA ? b : a;
        return std::nullopt;
    }
    const HolidayCalendar holidays = HolidayStore::calendar(db);
    const BaselineComparison c = compareBaselines(*sideA, *sideB, holidays);
    const QVariantList figures{figureRow(QStringLiteral("Size (SSU)"), c.size),
                               figureRow(QStringLiteral("Effort (PD)"), c.effortPd),
                               figureRow(QStringLiteral("Cost"), c.cost)};
    QVariantList phases;
    for (int i = 0; i < kPhaseCount; ++i)
        phases.append(figureRow(QString::fromLatin1(phaseDefs()[i].name), c.phases[i]));
    // B is passed as `now` and A as `then`, so B's phases are the solid bars and A's are the
    // ghosts.
    const QImage chart = GanttPainter(phaseBars(*sideB, &*sideA), holidays).image();
    const QString slip = c.slipWorkingDays
                             ? signedText(double(*c.slipWorkingDays)) + QStringLiteral(" working days")
                             : QString();
    // "gantt" tells the template whether a chart exists; the image itself is attached after
    // rendering under the same key "gantt".
    const QVariantMap data{{"projectId", project.id},
                           {"projectName", project.name},
                           {"a", sideCaption(*sideA)},
                           {"b", sideCaption(*sideB)},
                           {"figures", figures},
                           {"finishA", shortDate(c.finishA)},
                           {"finishB", shortDate(c.finishB)},
                           {"slip", slip},
                           {"phases", phases},
                           {"gantt", !chart.isNull()}};
    Report report = ReportEngine::render(ctx, QStringLiteral("rpt_baseline"),
                                         QStringLiteral("Baseline Comparison"), company, data);
    if (!chart.isNull())
        report.images.insert(QStringLiteral("gantt"), chart);
    return report;
}

} // namespace quorva::BaselineReport
