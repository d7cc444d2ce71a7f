#include "schedulereport.h"

#include "core/numbers.h"
#include "schedule/gantt.h"

#include <QLocale>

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
        bars.push_back({r.phase, r.start, r.end});
    }
    QVariantList activities;
    sno = 1;
    for (const ActivityRow& a : session.detailed())
        activities.append(QVariantMap{{"sno", QString::number(sno++)},
                                      {"activity", a.activity},
                                      {"duration", generalText(a.duration)},
                                      {"start", shortDate(a.start)},
                                      {"end", shortDate(a.end)},
                                      {"predecessor", a.predecessor},
                                      {"resources", a.resources}});
    const QImage chart = GanttPainter(std::move(bars), session.holidays()).image();
    QVariantMap data{{"projectId", session.projectId()},
                     {"projectName", session.projectName()},
                     {"effort", session.estimateText()},
                     {"analysts", session.analysts()},
                     {"programmers", session.programmers()},
                     {"start", shortDate(session.start())},
                     {"total", session.totalText()},
                     {"phases", phases},
                     {"gantt", !chart.isNull()},
                     {"activities", activities}};
    forecast::ForecastReport::addTo(data, forecast);
    Report report = ReportEngine::render(ctx, QStringLiteral("rpt_schedule"),
                                         QStringLiteral("Project Schedule"), company, data);
    if (!chart.isNull())
        report.images.insert(QStringLiteral("gantt"), chart);
    forecast::ForecastReport::addDrawings(report, forecast);
    return report;
}

} // namespace quorva::ScheduleReport
