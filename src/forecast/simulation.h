#pragma once

#include "forecast/ranges.h"
#include "schedule/calendar.h"
#include "schedule/phaseschedule.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace quorva::forecast {

// The stored costing a trial's effort is priced with.
struct CostBasis {
    double costPerPd = 0;
    // The other cost lines (quantity x unit rate of every line holding both), which do not vary.
    double otherCosts = 0;
};

// The stored schedule a trial's finish is laid out from.
struct ScheduleBasis {
    PhaseEfforts efforts{};
    double analysts = 0;
    double programmers = 0;
    QDate start;
    HolidayCalendar holidays; // loaded once for all trials
};

// The deterministic estimate the trials vary around.
struct ForecastModel {
    double size = 0; // the computed size in SSU
    QString timeUnit;
    double hoursPerDay = 8;
    std::array<double, kSsuPhaseCount> productivities{}; // as the estimate holds them
    std::optional<CostBasis> cost;
    std::optional<ScheduleBasis> schedule;
};

// Percentiles, mean and standard deviation of a sample.
struct Spread {
    double p10 = 0, p50 = 0, p80 = 0, p90 = 0;
    double mean = 0;
    double sd = 0;
};

struct DateSpread {
    QDate p10, p50, p80, p90;
};

constexpr int kDefaultTrials = 10000;
constexpr std::uint64_t kDefaultSeed = 1;

struct ForecastResult {
    int trials = 0;
    std::uint64_t seed = 0;
    Distribution distribution = Distribution::Pert;

    // The estimate itself: the stored productivities, the size as computed.
    double deterministicEffortPd = 0;
    std::optional<double> deterministicCost;
    QDate deterministicFinish; // invalid without a schedule

    Spread effortPd;
    std::optional<Spread> cost;
    std::optional<DateSpread> finish;
    // The share of trials finished on or before `by`; none without a schedule or a date.
    std::optional<double> probabilityBy;
    // Each phase's share of the effort variance: cov(phase effort, total) / var(total), which adds up to
    // 1 over the phases (a shared size factor is spread over them by their covariance with the total).
    // All 0 when the total does not vary.
    std::array<double, kSsuPhaseCount> sensitivity{};

    // The samples, sorted, for the charts.
    std::vector<double> effortSamples;
    std::vector<double> costSamples;
    std::vector<qint64> finishSamples; // Julian day numbers
};

// The effort in person days of one draw: size x productivity per phase under "PH per SSU" (then hours
// to days), size / productivity under "SSU per PD". A productivity of 0 per day adds nothing.
double effortPd(const ForecastModel& m, double sizeFactor, const std::array<double, kSsuPhaseCount>& prod,
                std::array<double, kSsuPhaseCount>* phaseEfforts = nullptr);

// The finish of the stored schedule with phases 2-6 scaled by `ratio` (kick-off, training and close-out
// stay), by the schedule's own phase rules.
QDate finishDate(const ScheduleBasis& s, double ratio);

// The percentile p (0 < p <= 100) of a sorted sample by the nearest-rank definition: the smallest value
// at or below which at least p % of the sample lies, that is element ceil(p n / 100) counted from 1.
// It is always a value of the sample, so equal draws give that value exactly and a date stays a date,
// and it never decreases as p grows. An empty sample has none (0 is returned; callers check first).
template <class T> T percentile(const std::vector<T>& sorted, int p) {
    if (sorted.empty())
        return T{};
    const std::size_t n = sorted.size();
    std::size_t rank = (std::size_t(p) * n + 99) / 100;
    rank = rank < 1 ? 1 : (rank > n ? n : rank);
    return sorted[rank - 1];
}

// Runs `trials` seeded trials. Each draws a size factor and four productivities (in that order, from one
// engine) from the chosen distribution. Deterministic for a seed on every machine. The finish dates rest on
// the schedule rules never finishing earlier for more effort, which lets equal finishes be laid out once.
ForecastResult simulate(const ForecastModel& model, const RangeInputs& inputs, int trials, std::uint64_t seed,
                        const QDate& by = {});

} // namespace quorva::forecast
