/*
 * Runs a seeded Monte Carlo over an estimate's size and phase productivities and summarises the
 * effort, cost and finish each trial gives. simulate first prices the deterministic estimate. Each
 * trial then draws one size factor and four productivities, turns them into person days with
 * effortPd, and prices them with the cost basis. Its effort relative to the deterministic effort
 * becomes a ratio that finishDate scales the stored schedule by. The samples are sorted and
 * reduced to percentiles, a mean and a standard deviation, and running sums give each phase's
 * share of the variance.
 */
#include "simulation.h"

#include "core/effortunits.h"
#include "forecast/sampling.h"

#include <algorithm>
#include <cmath>

namespace quorva::forecast {

namespace {

// Any value other than Triangular draws PERT with the default lambda.
double draw(Sampler& s, Distribution d, const ThreePoint& r) {
    return d == Distribution::Triangular ? s.triangular(r.low, r.mostLikely, r.high)
                                         : s.pert(r.low, r.mostLikely, r.high);
}

// Mean and sample standard deviation, taken around `centre` (the deterministic value), so a sample whose
// draws all equal it gives it back exactly and a standard deviation of 0.
Spread spreadOf(const std::vector<double>& sorted, double centre) {
    Spread s;
    const std::size_t n = sorted.size();
    if (n == 0)
        return s;
    s.p10 = percentile(sorted, 10);
    s.p50 = percentile(sorted, 50);
    s.p80 = percentile(sorted, 80);
    s.p90 = percentile(sorted, 90);
    // Summing deviations from the centre rather than raw values keeps the terms small. Draws all
    // equal to the centre sum to exactly 0.
    double sum = 0;
    for (double x : sorted)
        sum += x - centre;
    const double offset = sum / double(n);
    s.mean = centre + offset;
    if (n > 1) {
        double sq = 0;
        for (double x : sorted) {
            const double d = (x - centre) - offset;
            sq += d * d;
        }
        // The n - 1 divisor gives the sample deviation. A single draw leaves sd at 0.
        s.sd = std::sqrt(sq / double(n - 1));
    }
    return s;
}

// The finish of each ratio, for ratios in ascending order. More effort never finishes earlier, so the
// finishes ascend too and a stretch of ratios whose ends finish on the same day finishes on that day
// throughout: the schedule is laid out only where the finish changes (about log n times per distinct day)
// instead of once per trial.
std::vector<qint64> finishesOf(const ScheduleBasis& s, const std::vector<double>& ratios) {
    std::vector<qint64> out(ratios.size());
    if (ratios.empty())
        return out;
    auto at = [&](std::size_t i) { return finishDate(s, ratios[i]).toJulianDay(); };
    struct Span {
        std::size_t lo, hi;
        qint64 first, last;
    };
    // One span over the whole sample to start with, so the ends are always laid out.
    std::vector<Span> todo{{0, ratios.size() - 1, at(0), at(ratios.size() - 1)}};
    while (!todo.empty()) {
        const Span sp = todo.back();
        todo.pop_back();
        // Equal ends mean every ratio between them finishes that day, because finishes ascend.
        if (sp.first == sp.last) {
            std::fill(out.begin() + std::ptrdiff_t(sp.lo), out.begin() + std::ptrdiff_t(sp.hi) + 1, sp.first);
            continue;
        }
        out[sp.lo] = sp.first;
        out[sp.hi] = sp.last;
        // Adjacent or equal indices have both ends set already, and there is nothing between them
        // to split.
        if (sp.hi - sp.lo < 2)
            continue;
        // The midpoint is shared by both halves, so each half keeps known ends.
        const std::size_t mid = sp.lo + (sp.hi - sp.lo) / 2;
        const qint64 m = at(mid);
        todo.push_back({sp.lo, mid, sp.first, m});
        todo.push_back({mid, sp.hi, m, sp.last});
    }
    return out;
}

} // namespace

double effortPd(const ForecastModel& m, double sizeFactor, const std::array<double, kSsuPhaseCount>& prod,
                std::array<double, kSsuPhaseCount>* phaseEfforts) {
    const double size = m.size * sizeFactor;
    const bool perHour = isPersonHoursUnit(m.timeUnit);
    double total = 0;
    for (int i = 0; i < kSsuPhaseCount; ++i) {
        double e = 0;
        // Under "PH per SSU" this is hours, which toPersonDays converts once for the total.
        if (perHour)
            e = size * prod[i];
        else if (prod[i] != 0)
            e = size / prod[i];
        if (phaseEfforts)
            (*phaseEfforts)[i] = e;
        total += e;
    }
    return toPersonDays(total, m.timeUnit, m.hoursPerDay);
}

QDate finishDate(const ScheduleBasis& s, double ratio) {
    PhaseEfforts efforts = s.efforts;
    // Indices 1 to 5 are scaled, so index 0 and those after 5 keep their stored efforts.
    for (int i = 1; i <= 5; ++i)
        efforts[i] = float(double(s.efforts[i]) * ratio);
    const PhaseSchedule schedule =
        compute_phase_schedule(efforts, s.analysts, s.programmers, s.start, s.holidays);
    // The last phase row's end is the finish of the whole schedule.
    return schedule.rows[kPhaseCount - 1].end;
}

ForecastResult simulate(const ForecastModel& model, const RangeInputs& inputs, int trials, std::uint64_t seed,
                        const QDate& by) {
    ForecastResult r;
    // At least one trial, so the count divided by below is never 0.
    r.trials = std::max(trials, 1);
    r.seed = seed;
    r.distribution = inputs.distribution;

    std::array<double, kSsuPhaseCount> detPhases{};
    r.deterministicEffortPd = effortPd(model, 1.0, model.productivities, &detPhases);
    const double detTotal = detPhases[0] + detPhases[1] + detPhases[2] + detPhases[3];
    if (model.cost)
        r.deterministicCost = r.deterministicEffortPd * model.cost->costPerPd + model.cost->otherCosts;
    // A schedule without a valid start yields no finish dates, ratios or probability.
    const bool scheduled = model.schedule && model.schedule->start.isValid();
    if (scheduled)
        r.deterministicFinish = finishDate(*model.schedule, 1.0);

    // The size factor's mode is 1 clamped into the range: 0.9 to 1.3 gives {0.9, 1, 1.3}, and 1.1
    // to 1.5 gives {1.1, 1.1, 1.5}.
    const ThreePoint size{inputs.sizeLow, std::clamp(1.0, inputs.sizeLow, inputs.sizeHigh), inputs.sizeHigh};
    // One engine for all trials, drawn size first, then phases 0 to 3, so a seed reproduces every
    // trial.
    Sampler sampler(seed);
    const std::size_t n = std::size_t(r.trials);
    r.effortSamples.reserve(n);
    if (model.cost)
        r.costSamples.reserve(n);

    // Sums for the covariances, taken around the deterministic figures to keep them small.
    std::array<double, kSsuPhaseCount> sumPhase{}, sumPhaseTotal{};
    double sumTotal = 0, sumTotalSq = 0;
    std::array<double, kSsuPhaseCount> prod{};
    std::array<double, kSsuPhaseCount> phases{};
    std::vector<double> ratios;
    if (scheduled)
        ratios.reserve(n);
    for (std::size_t t = 0; t < n; ++t) {
        const double factor = draw(sampler, inputs.distribution, size);
        for (int i = 0; i < kSsuPhaseCount; ++i)
            prod[i] = draw(sampler, inputs.distribution, inputs.phases[i]);
        const double pd = effortPd(model, factor, prod, &phases);
        r.effortSamples.push_back(pd);
        if (model.cost)
            r.costSamples.push_back(pd * model.cost->costPerPd + model.cost->otherCosts);
        if (scheduled)
            ratios.push_back(r.deterministicEffortPd > 0 ? pd / r.deterministicEffortPd : 1.0);
        // These are deviations in the unit effortPd works in before converting to days, measured
        // from the deterministic phase total.
        const double dt = (phases[0] + phases[1] + phases[2] + phases[3]) - detTotal;
        sumTotal += dt;
        sumTotalSq += dt * dt;
        for (int i = 0; i < kSsuPhaseCount; ++i) {
            const double dp = phases[i] - detPhases[i];
            sumPhase[i] += dp;
            sumPhaseTotal[i] += dp * dt;
        }
    }

    const double count = double(n);
    // n times the variance of the total, by the shifted-sums formula. The covariance below carries
    // the same factor n, so the ratio is cov / var. For example, deviations of +2 and -2 in total,
    // with one phase at +1 and -1, give (2 - 0) / 8 = 0.25.
    const double varTotal = sumTotalSq - sumTotal * sumTotal / count;
    if (varTotal > 0)
        for (int i = 0; i < kSsuPhaseCount; ++i)
            r.sensitivity[i] = (sumPhaseTotal[i] - sumPhase[i] * sumTotal / count) / varTotal;

    // percentile and spreadOf expect sorted samples.
    std::sort(r.effortSamples.begin(), r.effortSamples.end());
    r.effortPd = spreadOf(r.effortSamples, r.deterministicEffortPd);
    if (model.cost) {
        std::sort(r.costSamples.begin(), r.costSamples.end());
        r.cost = spreadOf(r.costSamples, *r.deterministicCost);
    }
    if (scheduled) {
        // Sorting the ratios sorts the finishes too, which finishesOf relies on.
        std::sort(ratios.begin(), ratios.end());
        r.finishSamples = finishesOf(*model.schedule, ratios);
        // Nearest rank returns one of the sample's Julian days, so each percentile is a real
        // finish.
        auto day = [&](int p) { return QDate::fromJulianDay(percentile(r.finishSamples, p)); };
        r.finish = DateSpread{day(10), day(50), day(80), day(90)};
        if (by.isValid()) {
            // upper_bound counts the finishes on or before `by`. For example, 7340 of 10000 gives
            // 0.734.
            const auto last =
                std::upper_bound(r.finishSamples.begin(), r.finishSamples.end(), by.toJulianDay());
            r.probabilityBy = double(last - r.finishSamples.begin()) / count;
        }
    }
    return r;
}

} // namespace quorva::forecast
