#pragma once

#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace quorva {

// Estimate against actual, both on logarithmic axes over the same decades, with the line y = x: a point
// above the line took longer than estimated. Paints with QPainter only, so the same code draws the window's
// chart and the vector drawing of the report.
class ScatterChart {
public:
    struct Point {
        double estimate = 0; // > 0
        double actual = 0;   // > 0
    };

    explicit ScatterChart(std::vector<Point> points);

    // The decades the axes span: 10^low .. 10^high, low < high.
    int lowDecade() const { return low_; }
    int highDecade() const { return high_; }
    // Where a value lies along an axis of length `length` (0 at the low end).
    double toAxis(double value, double length) const;

    // Pens and type scale with the area, so a high-resolution PDF and a window look alike.
    void paint(QPainter& painter, const QRectF& area) const;

private:
    std::vector<Point> points_;
    int low_ = 0;
    int high_ = 1;
};

} // namespace quorva
