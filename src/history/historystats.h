#pragma once

#include <array>
#include <optional>
#include <vector>

namespace quorva {

// The statistics of estimate accuracy and calibration: plain functions on plain values, so every
// figure can be checked against a hand-computed table. "No data" is always an empty optional, never 0.

// Magnitude of relative error of one estimate: |actual - estimate| / actual. Needs actual > 0.
double magnitudeOfRelativeError(double estimate, double actual);

// The middle value of a sample (the mean of the two middle values for an even count); empty for none.
std::optional<double> median(std::vector<double> values);

// The p-th quantile (0..1) by linear interpolation between order statistics: with the sample sorted
// x[0] <= ... <= x[n-1], the position h = (n - 1) * p, and the value x[floor h] + (h - floor h) *
// (x[floor h + 1] - x[floor h]). So P0 is the minimum, P100 the maximum, P50 the usual median.
// Empty for an empty sample.
std::optional<double> quantile(std::vector<double> values, double p);

struct Quartiles {
    double p25 = 0;
    double median = 0;
    double p75 = 0;
    int n = 0;
};
// Empty for an empty sample.
std::optional<Quartiles> quartiles(const std::vector<double>& values);

// One finished project as accuracy sees it.
struct EstimatePair {
    double estimate = 0; // person days, > 0
    double actual = 0;   // person days, > 0
};

// Below this many projects the figures are shown with a warning that they are not yet reliable.
inline constexpr int kReliableProjectCount = 5;

struct AccuracyFigures {
    int n = 0;
    std::vector<double> mre; // per project, in the order given
    std::optional<double> mmre;
    std::optional<double> mdmre;
    std::optional<double> pred25; // share of projects with MRE <= 0.25
    std::optional<double> pred30;
    std::optional<double> bias;      // mean of actual / estimate: above 1, estimates run low
    std::optional<double> overShare; // share of projects whose estimate exceeds the actual
    bool reliable() const { return n >= kReliableProjectCount; }
};

AccuracyFigures accuracyOf(const std::vector<EstimatePair>& pairs);

// PRED(level): the share of `mre` values at or below `level`. An MRE that lands on the level (25 %
// exactly) counts, also when division left it a rounding step above.
std::optional<double> predAt(const std::vector<double>& mre, double level);

// effort = a * size^b, fitted by least squares on ln(effort) = ln a + b ln(size), i.e. it minimises the
// squared error of the logarithms (relative, not absolute, error).
struct LogLogFit {
    double a = 0;
    double b = 0;
    double r2 = 0; // of the logarithms; 1 when they all lie on the line
    int n = 0;
    // Mean MRE of each point predicted from the fit of all the others; empty when a fit without some
    // point cannot be made (its remaining sizes are all equal).
    std::optional<double> looMmre;
    double predict(double size) const;
};

struct SizeEffort {
    double size = 0;   // > 0
    double effort = 0; // > 0
};

// The fit needs at least this many projects.
inline constexpr int kMinFitProjects = 3;

// Empty when there are fewer than kMinFitProjects points, a size or effort is not positive, or the sizes
// are all equal (no slope can be fitted).
std::optional<LogLogFit> fitLogLog(const std::vector<SizeEffort>& points);

// The plain fit without the leave-one-out figure and the minimum count (at least 2 distinct sizes).
std::optional<LogLogFit> leastSquaresLogLog(const std::vector<SizeEffort>& points);

} // namespace quorva
