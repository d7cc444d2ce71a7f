#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class QPainter;

namespace quorva::forecast {

// The forecast's charts, painted with QPainter onto any device: the window's widgets and, as vector
// drawing, a report's PDF page. Pens and type are scaled by the device's resolution, so a chart reads
// the same at 96 dpi on screen and at 300 dpi in a PDF.
namespace ForecastChart {

// A sample to show as a histogram with its S-curve (the share of trials at or below each value).
struct DistributionData {
    QString title;
    std::vector<double> sorted; // the samples, ascending
    double deterministic = 0;   // marked "Estimate"
    double p80 = 0;             // marked "P80"
    // How an axis value reads ("612", "14 Oct 2027"); numbers in general form when unset.
    std::function<QString(double)> label;
    // Whole-number values (days): bins then hold whole numbers, never split one between two bins.
    bool discrete = false;
};

// Histogram bars (left axis: trials), S-curve (right axis: 0-100 %), the estimate and P80 marked.
void paintDistribution(QPainter& painter, const QRectF& area, const DistributionData& data);

// Horizontal bars of each phase's share of the effort variance, with its percentage.
void paintSensitivity(QPainter& painter, const QRectF& area, const QStringList& phases,
                      const std::vector<double>& shares);

// "Nice" axis steps (1, 2, 5 x 10^n) covering [low, high] with about `ticks` intervals.
std::vector<double> axisTicks(double low, double high, int ticks);

} // namespace ForecastChart

} // namespace quorva::forecast
