/*
 * Builds the schedule report from a session: numbered rows for the phases and the activities, with
 * dates in the system's short format and blank when not laid, plus the project's header values.
 * The phase rows also become Gantt bars. The data map is rendered through the "rpt_schedule"
 * template, and afterwards the chart, when it has a first day, is attached as the "gantt" drawing,
 * which is sized and painted from the area the page gives it.
 */
#include "schedulereport.h"

#include "core/numbers.h"
#include "schedule/gantt.h"

#include <QLocale>
#include <memory>

namespace quorva::ScheduleReport {

namespace {

QString shortDate(const QDate& d) {
    return d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : QString();
}

} // namespace

Report make(const AppContext& ctx, const ScheduleSession& session, const QString& company,
            const std::optional<forecast::ForecastReport::Section>& forecast) {
    QVariantList phases;
    std::vector<GanttBar> bars;
    int sno = 1;
    for (const PhaseRow& r : session.phases().rows) {
        phases.append(QVariantMap{{"sno", QString::number(sno++)},
                                  {"phase", r.phase},
                                  {"effort", generalText(r.effort)},
                                  {"duration", generalText(r.duration)},
                                  {"start", shortDate(r.start)},
                                  {"end", shortDate(r.end)}});
        bars.push_back({r.phase, r.start, r.end, r.milestone()});
    }
    QVariantList activities;
    sno = 1;
    // detailed() rereads the activity table and recomputes the activities, so it can throw DbError
    // here.
    for (const ActivityRow& a : session.detailed())
        activities.append(QVariantMap{{"sno", QString::number(sno++)},
                                      {"activity", a.activity},
                                      {"duration", generalText(a.duration)},
                                      {"start", shortDate(a.start)},
                                      {"end", shortDate(a.end)},
                                      {"predecessor", a.predecessor},
                                      {"resources", a.resources}});
    // Shared so that both drawing callbacks keep the painter alive after make returns.
    const auto chart = std::make_shared<GanttPainter>(std::move(bars), session.holidays());
    QVariantMap data{{"projectId", session.projectId()},     {"projectName", session.projectName()},
                     {"effort", session.estimateText()},     {"analysts", session.analysts()},
                     {"programmers", session.programmers()}, {"start", shortDate(session.start())},
                     {"total", session.totalText()},         {"phases", phases},
                     {"gantt", chart->firstDay().isValid()}, {"activities", activities}};
    // The forecast's values must be in the map before rendering, while its drawings can only be
    // added to the rendered report.
    forecast::ForecastReport::addTo(data, forecast);
    Report report = ReportEngine::render(ctx, QStringLiteral("rpt_schedule"),
                                         QStringLiteral("Project Schedule"), company, data);
    // Drawn on the page itself, so the chart stays sharp and its labels stay text.
    if (chart->firstDay().isValid())
        report.drawings.insert(QStringLiteral("gantt"),
                               {[chart](qreal) { return chart->fittedHeight(); },
                                [chart](QPainter& p, const QRectF& area) { chart->paintFitted(p, area); }});
    forecast::ForecastReport::addDrawings(report, forecast);
    return report;
}

} // namespace quorva::ScheduleReport
