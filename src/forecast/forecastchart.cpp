/*
 * Paints the forecast's two charts through QPainter and picks "nice" axis steps for them.
 * paintDistribution finds a value range that takes in the samples and both markers, then sorts the
 * samples into histogram bins. It then draws, in this order, the grid, the clipped bars, the
 * cumulative S-curve, the marker lines, the frame and the axis labels. paintSensitivity draws one
 * labelled bar per phase. Both functions save the painter state on entry and restore it before
 * each return, and they multiply every pen width and pixel gap by scaleOf. axisTicks sets both the
 * count axis and the value axis.
 */
#include "forecastchart.h"

#include "core/numbers.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace quorva::forecast::ForecastChart {

namespace {

const QColor kBar(120, 150, 200);
const QColor kCurve(20, 60, 140);
const QColor kEstimate(60, 60, 60);
const QColor kP80(200, 40, 40);
const QColor kAxis(90, 90, 90);

// Device pixels per screen pixel: 1 on screen, about 3 in a 300 dpi PDF.
double scaleOf(const QPainter& p) {
    // logicalDpiX over 96, never below 1: 300 dpi gives 3.125, 72 dpi gives 1, and a painter with
    // no device gives 1.
    const QPaintDevice* d = p.device();
    return d ? std::max(1.0, d->logicalDpiX() / 96.0) : 1.0;
}

QFont chartFont(double points, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// The width is given in screen pixels and multiplied by the device scale. Flat caps stop each line
// exactly at its end points, so a tick drawn 3*s long really is that long.
QPen pen(const QPainter& p, const QColor& c, double width, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(c, width * scaleOf(p), style);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

// The negated test also catches NaN bounds. An empty or reversed range, or fewer than one
// interval, yields the single value low.
std::vector<double> axisTicks(double low, double high, int ticks) {
    std::vector<double> out;
    if (!(high > low) || ticks < 1)
        return {low};
    const double raw = (high - low) / ticks;
    // The largest power of ten not above the raw step. The loop takes the first of 1, 2, 5 or 10
    // times it that reaches raw, and 10 always does. Example: 0..37 in 4 gives raw 9.25 and
    // magnitude 1, so step 10 and ticks 0, 10, 20, 30.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * magnitude;
        if (step >= raw)
            break;
    }
    // The tolerance keeps a tick that lands on high despite the error added up by repeated
    // addition. Snapping near-zero values to exactly 0 keeps tiny residues such as 1e-17 out of
    // the labels.
    for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step)
        out.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    return out;
}

void paintDistribution(QPainter& p, const QRectF& area, const DistributionData& data) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, Qt::white);
    const double s = scaleOf(p);
    // Without a caller's formatter, values print rounded to two places in general form.
    const auto label = data.label ? data.label : [](double v) { return generalText(roundHalfEven(v, 2)); };

    p.setFont(chartFont(9, true));
    // Metrics are taken against the paint device, so heights and advances come out in that
    // device's units.
    QFontMetricsF titleMetrics(p.font(), p.device());
    p.setPen(Qt::black);
    const QRectF titleRect(area.left(), area.top(), area.width(), titleMetrics.height() * 1.4);
    p.drawText(titleRect, Qt::AlignCenter, data.title);

    p.setFont(chartFont(7.5));
    const QFontMetricsF fm(p.font(), p.device());
    // The left margin holds five digits for the trial counts and the right margin holds "100 %"
    // for the share labels.
    const double left = area.left() + fm.horizontalAdvance(QStringLiteral("00000")) + 6 * s;
    const double right = area.right() - fm.horizontalAdvance(QStringLiteral("100 %")) - 8 * s;
    const double top = titleRect.bottom() + fm.height();
    const double bottom = area.bottom() - fm.height() * 1.3;
    const QRectF plot(QPointF(left, top), QPointF(right, bottom));
    // Everything below reads front(), back() and max_element of the samples, so an empty sample,
    // or an area too small for a plot, stops here with a message.
    if (data.sorted.empty() || plot.width() <= 0 || plot.height() <= 0) {
        p.setPen(kAxis);
        p.drawText(area, Qt::AlignCenter, QStringLiteral("Nothing to show"));
        p.restore();
        return;
    }

    // The range includes both markers, so their lines fall inside the plot even when they lie
    // outside the samples.
    double lo = std::min({data.sorted.front(), data.deterministic, data.p80});
    double hi = std::max({data.sorted.back(), data.deterministic, data.p80});
    // A relative test against zero width, which would divide by zero in xOf. Example: every trial
    // 612 gives pad max(1, 30.6) = 30.6, so the window is 581.4..642.6.
    if (hi - lo < 1e-9 * std::max(1.0, std::abs(hi))) {
        // Every trial gave the same value: show a small window around it.
        const double pad = std::max(1.0, std::abs(hi) * 0.05);
        lo -= pad;
        hi += pad;
    } else {
        // Whole values get at least a day on either side, so the outer bars stay inside the frame.
        const double pad = std::max((hi - lo) * 0.03, data.discrete ? 1.0 : 0.0);
        lo -= pad;
        hi += pad;
    }
    auto xOf = [&](double v) { return plot.left() + (v - lo) / (hi - lo) * plot.width(); };

    // About one bin per 20 samples, kept between 5 and 40: 60 samples give 5 bins and 1000 samples
    // give 40.
    int bins = int(std::clamp<std::size_t>(data.sorted.size() / 20, 5, 40));
    double first = data.sorted.front();
    double width = (data.sorted.back() - first) / bins;
    // Example: days 100..160 with 40 bins give span 61 and ceil(61/40) = 2. The span is over 40,
    // so the width becomes 7, bins become ceil(61/7) = 9, and bin 0 runs 99.5..106.5, holding days
    // 100 to 106.
    if (data.discrete) {
        // Whole values: each bin covers whole numbers, centred on them.
        const double span = data.sorted.back() - first + 1;
        width = std::max(1.0, std::ceil(span / bins));
        // Days over more than a few weeks go by whole weeks, so weekends leave no gaps between the bars.
        if (span > 40)
            width = 7 * std::ceil(width / 7);
        bins = std::max(1, int(std::ceil(span / width)));
        first -= 0.5;
    }
    std::vector<int> counts(bins, 0);
    for (double v : data.sorted) {
        // Without the clamp the largest sample, at exactly first + bins*width, would index one
        // past the end. A zero width puts every sample in the middle bin.
        int b = width > 0 ? int((v - first) / width) : bins / 2;
        counts[std::clamp(b, 0, bins - 1)]++;
    }
    // At least 1, so an empty count scale never divides by zero.
    const int most = std::max(1, *std::max_element(counts.begin(), counts.end()));
    const std::vector<double> countTicks = axisTicks(0, most, 4);
    // Ticks stop at most give or take axisTicks' tolerance; taking the larger value keeps both the
    // tallest bar and the top tick inside the frame.
    const double countTop = std::max(double(most), countTicks.back());
    auto yOfCount = [&](double c) { return plot.bottom() - c / countTop * plot.height(); };
    auto yOfShare = [&](double f) { return plot.bottom() - f * plot.height(); };

    // Grid and axes.
    p.setPen(pen(p, QColor(225, 225, 225), 0.6));
    for (double f : {0.25, 0.5, 0.75, 1.0})
        p.drawLine(QPointF(plot.left(), yOfShare(f)), QPointF(plot.right(), yOfShare(f)));

    // The nested save lets the clip and brush be undone without losing the antialiasing and font
    // set earlier.
    p.save();
    p.setClipRect(plot);
    p.setPen(Qt::NoPen);
    p.setBrush(kBar);
    for (int b = 0; b < bins; ++b) {
        if (counts[b] == 0)
            continue;
        // With zero width the single bar is drawn 1/40 of the plot wide, centred on the value.
        const double x0 = width > 0 ? xOf(first + b * width) : xOf(first) - plot.width() / 80;
        const double x1 = width > 0 ? xOf(first + (b + 1) * width) : xOf(first) + plot.width() / 80;
        p.drawRect(QRectF(QPointF(x0, yOfCount(counts[b])), QPointF(x1, plot.bottom())));
    }
    p.restore();

    // The S-curve: the share of trials at or below each value, through up to 200 sample points.
    QPainterPath curve;
    const std::size_t n = data.sorted.size();
    // Thins the curve to about 200 points: 10000 trials give step 50, with points at i = 0, 50, …
    // at share (i+1)/n.
    const std::size_t step = std::max<std::size_t>(1, n / 200);
    curve.moveTo(xOf(data.sorted.front()), yOfShare(0));
    for (std::size_t i = 0; i < n; i += step)
        curve.lineTo(xOf(data.sorted[i]), yOfShare(double(i + 1) / double(n)));
    // The stride can stop short of the last sample, so the curve is closed explicitly at the top
    // value and 100 %.
    curve.lineTo(xOf(data.sorted.back()), yOfShare(1));
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(p, kCurve, 1.6));
    p.drawPath(curve);

    // Markers.
    auto marker = [&](double v, const QColor& c, Qt::PenStyle style, const QString& text, int row) {
        const double x = xOf(v);
        p.setPen(pen(p, c, 1.2, style));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        p.setPen(c);
        const QString t = text + QStringLiteral(" ") + label(v);
        const double w = fm.horizontalAdvance(t) + 4 * s;
        const double tx = std::clamp(x + 3 * s, plot.left(), plot.right() - w);
        p.drawText(QRectF(tx, plot.top() + row * fm.height(), w, fm.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, t);
    };
    marker(data.deterministic, kEstimate, Qt::DashLine, QStringLiteral("Estimate"), 0);
    marker(data.p80, kP80, Qt::SolidLine, QStringLiteral("P80"), 1);

    // The frame is drawn after the bars and curve so it sits on top of them.
    p.setPen(pen(p, kAxis, 0.8));
    p.drawRect(plot);
    p.setPen(kAxis);
    for (double c : countTicks) {
        const double y = yOfCount(c);
        p.drawText(QRectF(area.left(), y - fm.height() / 2, left - area.left() - 4 * s, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, generalText(c));
    }
    for (int pct : {0, 25, 50, 75, 100}) {
        const double y = yOfShare(pct / 100.0);
        p.drawText(
            QRectF(plot.right() + 4 * s, y - fm.height() / 2, area.right() - plot.right(), fm.height()),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1 %").arg(pct));
    }
    // Value axis: "nice" steps (whole days for dates), as many as fit side by side.
    const int fit = std::max(2, int(plot.width() / (fm.horizontalAdvance(label(hi)) + 16 * s)));
    std::vector<double> ticks = axisTicks(lo, hi, std::min(fit, 6));
    // For whole values, fractional steps (such as 0.5 on a narrow range of days) would print the
    // same whole value twice, so those ticks are dropped.
    if (data.discrete)
        ticks.erase(std::remove_if(ticks.begin(), ticks.end(), [](double v) { return v != std::floor(v); }),
                    ticks.end());
    for (double v : ticks) {
        const double x = xOf(v);
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3 * s));
        const QString t = label(v);
        const double w = fm.horizontalAdvance(t) + 2 * s;
        // Edge labels are pushed inward so they stay inside the area instead of being cut off.
        const double tx = std::clamp(x - w / 2, area.left(), area.right() - w);
        p.drawText(QRectF(tx, plot.bottom() + 3 * s, w, fm.height()), Qt::AlignCenter, t);
    }
    p.restore();
}

void paintSensitivity(QPainter& p, const QRectF& area, const QStringList& phases,
                      const std::vector<double>& shares) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, Qt::white);
    const double s = scaleOf(p);
    p.setFont(chartFont(9, true));
    const QFontMetricsF titleMetrics(p.font(), p.device());
    const QRectF titleRect(area.left(), area.top(), area.width(), titleMetrics.height() * 1.4);
    p.setPen(Qt::black);
    p.drawText(titleRect, Qt::AlignCenter, QStringLiteral("Share of the effort variance"));

    p.setFont(chartFont(7.5));
    const QFontMetricsF fm(p.font(), p.device());
    // The label column is as wide as the widest phase name.
    double labelWidth = 0;
    for (const QString& name : phases)
        labelWidth = std::max(labelWidth, fm.horizontalAdvance(name));
    const double left = area.left() + labelWidth + 8 * s;
    const double right = area.right() - fm.horizontalAdvance(QStringLiteral("100.0 %")) - 8 * s;
    const double top = titleRect.bottom();
    // Only as many rows as both lists can fill; extra names or shares are ignored.
    const int rows = int(std::min<qsizetype>(phases.size(), qsizetype(shares.size())));
    // With nothing to draw, or no room for bars, only the background and title remain.
    if (rows == 0 || right <= left) {
        p.restore();
        return;
    }
    // The rows split the height below the title evenly, and each bar takes the middle 60 % of its
    // row.
    const double rowHeight = (area.bottom() - top) / rows;
    for (int i = 0; i < rows; ++i) {
        const double y = top + i * rowHeight;
        // Only the bar length is clamped to 0..1; the percentage text shows the share as given.
        const double share = std::clamp(shares[i], 0.0, 1.0);
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), y, labelWidth, rowHeight), Qt::AlignRight | Qt::AlignVCenter,
                   phases[i]);
        const QRectF bar(left, y + rowHeight * 0.2, (right - left) * share, rowHeight * 0.6);
        p.fillRect(bar, kBar);
        p.setPen(pen(p, kAxis, 0.6));
        // The full-length outline marks 100 %, so the filled part reads as a fraction of it.
        p.drawRect(QRectF(left, y + rowHeight * 0.2, right - left, rowHeight * 0.6));
        p.setPen(Qt::black);
        p.drawText(QRectF(right + 4 * s, y, area.right() - right - 4 * s, rowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1 %").arg(QString::number(shares[i] * 100.0, 'f', 1)));
    }
    p.restore();
}

} // namespace quorva::forecast::ForecastChart
