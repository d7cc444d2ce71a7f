/*
 * Builds the "Estimate Accuracy" report from an accuracy result. Each project becomes a row of
 * rounded figures and a point of estimate against actual. The summary figures go in as text, and
 * both are handed to the report engine under the "rpt_accuracy" template. When any project is
 * present, a scatter chart is attached as a drawing named "scatter".
 */
#include "accuracyreport.h"

#include <algorithm>

#include "core/numbers.h"
#include "history/scatterchart.h"

#include <QPainter>

namespace quorva {

// Example: a share of 0.125 becomes "12.5 %".
QString percentText(const std::optional<double>& share) {
    if (!share)
        return QStringLiteral("-");
    return QString::number(*share * 100, 'f', 1) + QStringLiteral(" %");
}

namespace AccuracyReport {

Report make(const AppContext& ctx, const AccuracyResult& accuracy, const QString& company) {
    QVariantList projects;
    std::vector<ScatterChart::Point> points;
    for (const AccuracyRow& r : accuracy.rows) {
        // Table figures are rounded half to even to two decimals, while the chart points below
        // keep full precision.
        projects.append(QVariantMap{{"id", r.id},
                                    {"name", r.name},
                                    {"estimate", generalText(roundHalfEven(r.estimatePd, 2))},
                                    {"actual", generalText(roundHalfEven(r.actualPd, 2))},
                                    {"mre", percentText(r.mre)}});
        points.push_back({r.estimatePd, r.actualPd});
    }
    const AccuracyFigures& f = accuracy.figures;
    const QVariantMap data{
        {"n", QString::number(f.n)},
        {"projects", projects},
        {"hasProjects", !projects.isEmpty()},
        {"mmre", percentText(f.mmre)},
        {"mdmre", percentText(f.mdmre)},
        {"pred25", percentText(f.pred25)},
        {"pred30", percentText(f.pred30)},
        {"bias", f.bias ? generalText(roundHalfEven(*f.bias, 3)) : QStringLiteral("-")},
        {"overShare", percentText(f.overShare)},
        {"warning", accuracy.warning},
    };
    Report report = ReportEngine::render(ctx, QStringLiteral("rpt_accuracy"),
                                         QStringLiteral("Estimate Accuracy"), company, data);
    // With no projects, no chart drawing is added.
    if (!points.empty()) {
        const ScatterChart chart(std::move(points));
        // A square chart, centred in the text width.
        report.drawings.insert(QStringLiteral("scatter"),
                               ReportDrawing{[](qreal width) { return std::min<qreal>(width, 320); },
                                             [chart](QPainter& p, const QRectF& area) {
                                                 // The chart is as large a square as the area allows,
                                                 // centred across and top aligned. The chart is
                                                 // captured by value, so it lives as long as the
                                                 // drawing does.
                                                 const qreal side = std::min(area.width(), area.height());
                                                 chart.paint(p, QRectF(area.x() + (area.width() - side) / 2,
                                                                       area.y(), side, side));
                                             }});
    }
    return report;
}

} // namespace AccuracyReport

} // namespace quorva
