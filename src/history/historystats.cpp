/*
 * Plain statistics behind accuracy and calibration, with no shared state. accuracyOf turns
 * estimate and actual pairs into per-project MRE and the summary figures, reusing median and
 * predAt; quartiles builds on quantile, which sorts its own copy. fitLogLog wraps
 * leastSquaresLogLog, adding the minimum project count and a leave-one-out MMRE that refits once
 * per point.
 */
#include "historystats.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorva {

double magnitudeOfRelativeError(double estimate, double actual) {
    // Example: estimate 8, actual 10 gives 2 / 10 = 0.2; estimate 12 gives the same.
    return std::abs(actual - estimate) / actual;
}

std::optional<double> median(std::vector<double> values) {
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    // Example: {1, 3, 5} gives 3; {1, 3, 5, 7} gives (3 + 5) / 2 = 4.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::optional<double> quantile(std::vector<double> values, double p) {
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    // Example: with 4 values and p = 0.25, h = 0.75, so the result is x[0] + 0.75 * (x[1] - x[0]);
    // p outside 0..1 is clamped first.
    const double h = double(values.size() - 1) * std::clamp(p, 0.0, 1.0);
    const size_t lo = size_t(std::floor(h));
    // At p = 1, h is n - 1 and lo + 1 would pass the end; hi is clamped and the weight h - lo is 0
    // there.
    const size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (h - double(lo)) * (values[hi] - values[lo]);
}

std::optional<Quartiles> quartiles(const std::vector<double>& values) {
    if (values.empty())
        return std::nullopt;
    return Quartiles{*quantile(values, 0.25), *quantile(values, 0.5), *quantile(values, 0.75),
                     int(values.size())};
}

std::optional<double> predAt(const std::vector<double>& mre, double level) {
    if (mre.empty())
        return std::nullopt;
    // |actual - estimate| / actual of a tie (10 against 8) can come out one unit in the last place high.
    const double limit = level * (1 + 1e-12);
    const auto within = std::count_if(mre.begin(), mre.end(), [&](double m) { return m <= limit; });
    return double(within) / double(mre.size());
}

AccuracyFigures accuracyOf(const std::vector<EstimatePair>& pairs) {
    AccuracyFigures f;
    f.n = int(pairs.size());
    if (pairs.empty())
        return f;
    double ratioSum = 0;
    int over = 0;
    for (const EstimatePair& p : pairs) {
        f.mre.push_back(magnitudeOfRelativeError(p.estimate, p.actual));
        // Bias is the mean of the per-project ratios, not total actual over total estimate.
        ratioSum += p.actual / p.estimate;
        if (p.estimate > p.actual)
            ++over;
    }
    const double n = double(pairs.size());
    // With at least one pair, every optional figure below is set.
    f.mmre = std::accumulate(f.mre.begin(), f.mre.end(), 0.0) / n;
    f.mdmre = median(f.mre);
    f.pred25 = predAt(f.mre, 0.25);
    f.pred30 = predAt(f.mre, 0.30);
    f.bias = ratioSum / n;
    f.overShare = double(over) / n;
    return f;
}

double LogLogFit::predict(double size) const {
    return a * std::pow(size, b);
}

std::optional<LogLogFit> leastSquaresLogLog(const std::vector<SizeEffort>& points) {
    if (points.size() < 2)
        return std::nullopt;
    std::vector<double> x, y;
    for (const SizeEffort& p : points) {
        if (!(p.size > 0) || !(p.effort > 0) || !std::isfinite(p.size) || !std::isfinite(p.effort))
            return std::nullopt;
        x.push_back(std::log(p.size));
        y.push_back(std::log(p.effort));
    }
    const double n = double(x.size());
    const double mx = std::accumulate(x.begin(), x.end(), 0.0) / n;
    const double my = std::accumulate(y.begin(), y.end(), 0.0) / n;
    double sxx = 0, sxy = 0, syy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxx += (x[i] - mx) * (x[i] - mx);
        sxy += (x[i] - mx) * (y[i] - my);
        syy += (y[i] - my) * (y[i] - my);
    }
    // Sizes equal up to rounding give no slope.
    if (sxx <= 1e-12 * std::max(1.0, mx * mx) * n)
        return std::nullopt;
    LogLogFit fit;
    fit.n = int(points.size());
    fit.b = sxy / sxx;
    const double lnA = my - fit.b * mx;
    fit.a = std::exp(lnA);
    double ssRes = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double r = y[i] - (lnA + fit.b * x[i]);
        ssRes += r * r;
    }
    // syy of 0 means all efforts are equal; that counts as a perfect fit with r2 1.
    fit.r2 = syy > 0 ? std::max(0.0, 1 - ssRes / syy) : 1.0;
    return fit;
}

std::optional<LogLogFit> fitLogLog(const std::vector<SizeEffort>& points) {
    if (int(points.size()) < kMinFitProjects)
        return std::nullopt;
    std::optional<LogLogFit> fit = leastSquaresLogLog(points);
    if (!fit)
        return std::nullopt;
    double sum = 0;
    bool complete = true;
    // Refits without each point and predicts it; one refit that fails stops the loop and leaves
    // looMmre empty, while the full fit is still returned. Example: sizes 10, 10, 20 fail when 20
    // is left out.
    for (size_t i = 0; i < points.size() && complete; ++i) {
        std::vector<SizeEffort> others = points;
        others.erase(others.begin() + std::ptrdiff_t(i));
        const std::optional<LogLogFit> without = leastSquaresLogLog(others);
        if (!without)
            complete = false;
        else
            sum += magnitudeOfRelativeError(without->predict(points[i].size), points[i].effort);
    }
    if (complete)
        fit->looMmre = sum / double(points.size());
    return fit;
}

} // namespace quorva
