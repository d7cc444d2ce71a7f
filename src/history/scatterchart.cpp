/*
 * Draws finished projects' estimate against actual person days on a square log-log plot. The
 * constructor fixes one axis span in whole decades covering every positive finite value; toAxis
 * maps a value to a distance along an axis of a given length, and paint draws the grid, the
 * diagonal, the points and the labels, all scaled to the area given. Both axes share the same
 * decades and length, so y = x is the plot's diagonal.
 */
#include "scatterchart.h"

#include "core/numbers.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace quorva {

ScatterChart::ScatterChart(std::vector<Point> points) : points_(std::move(points)) {
    // Infinite start values, so the first valid value sets both bounds.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const Point& p : points_)
        for (double v : {p.estimate, p.actual})
            if (v > 0 && std::isfinite(v)) {
                lo = std::min(lo, std::log10(v));
                hi = std::max(hi, std::log10(v));
            }
    // Only when no value passed the filter.
    if (lo > hi) {
        lo = 0; // no points: 1 to 10 person days
        hi = 1;
    }
    // Example: values 3 and 250 have logs 0.48 and 2.40, so the axes run from decade 0 to 3, 1 to
    // 1000 person days.
    low_ = int(std::floor(lo));
    high_ = int(std::ceil(hi));
    // All values on one decade (all exactly 10) give floor equal to ceil; widening keeps the span
    // above 0, which toAxis divides by.
    if (high_ <= low_)
        high_ = low_ + 1;
}

double ScatterChart::toAxis(double value, double length) const {
    // Example: decades 0 to 3 over length 300 put 10 at 100.
    return (std::log10(value) - low_) / double(high_ - low_) * length;
}

void ScatterChart::paint(QPainter& painter, const QRectF& area) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Sizes, offsets and pens below are in this unit, so the drawing scales with the shorter side
    // of the area.
    const double unit = std::min(area.width(), area.height()) / 300.0; // one "point" of the drawing
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, int(std::lround(8 * unit))));
    painter.setFont(font);
    painter.fillRect(area, Qt::white);

    const double left = 56 * unit, bottom = 34 * unit, top = 8 * unit, right = 10 * unit;
    // The plot is square so both axes have the same length and the diagonal is y = x.
    const double side = std::min(area.width() - left - right, area.height() - top - bottom);
    const QRectF plot(area.left() + left, area.top() + top, side, side);
    auto at = [&](double estimate, double actual) {
        return QPointF(plot.left() + toAxis(estimate, plot.width()),
                       plot.bottom() - toAxis(actual, plot.height()));
    };

    // Grid: every decade, and 2 and 5 within it when few decades are shown.
    const bool fine = high_ - low_ <= 2;
    QPen grid(QColor(0xd8, 0xdc, 0xe2), 0.5 * unit);
    QPen text(Qt::black, 0.6 * unit);
    for (int d = low_; d <= high_; ++d) {
        for (double m : {1.0, 2.0, 5.0}) {
            // 2 and 5 lines are drawn only over at most two decades, and never in the top decade,
            // where they would lie beyond the plot.
            if (m > 1 && (!fine || d == high_))
                continue;
            const double v = m * std::pow(10.0, d);
            const double x = plot.left() + toAxis(v, plot.width());
            const double y = plot.bottom() - toAxis(v, plot.height());
            painter.setPen(grid);
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            painter.setPen(text);
            const QString label = generalText(v);
            painter.drawText(QRectF(x - 20 * unit, plot.bottom() + 2 * unit, 40 * unit, 10 * unit),
                             Qt::AlignHCenter | Qt::AlignTop, label);
            painter.drawText(QRectF(plot.left() - 42 * unit, y - 5 * unit, 39 * unit, 10 * unit),
                             Qt::AlignRight | Qt::AlignVCenter, label);
        }
    }
    painter.setPen(QPen(Qt::black, 0.8 * unit));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);

    // y = x: an estimate that came true.
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 0.8 * unit, Qt::DashLine));
    // Holds as the diagonal because both axes cover the same decades over the same length.
    painter.drawLine(plot.bottomLeft(), plot.topRight());
    painter.setPen(text);
    painter.drawText(QRectF(plot.left(), plot.top() + 2 * unit, plot.width() - 3 * unit, 12 * unit),
                     Qt::AlignRight | Qt::AlignTop, QStringLiteral("actual = estimate"));

    painter.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 0.8 * unit));
    painter.setBrush(QColor(0x4a, 0x7f, 0xc1));
    for (const Point& p : points_)
        if (p.estimate > 0 && p.actual > 0)
            painter.drawEllipse(at(p.estimate, p.actual), 2.6 * unit, 2.6 * unit);

    painter.setPen(text);
    painter.drawText(QRectF(plot.left(), plot.bottom() + 14 * unit, plot.width(), 12 * unit),
                     Qt::AlignHCenter, QStringLiteral("Estimate (person days)"));
    // The y label is drawn rotated about a point left of the plot's middle; restore below undoes
    // this transform along with pens, brush and font.
    painter.translate(area.left() + 2 * unit, plot.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), 12 * unit), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("Actual (person days)"));
    painter.restore();
}

} // namespace quorva
