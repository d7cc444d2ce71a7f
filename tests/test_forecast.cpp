/*
 * Checks the Monte Carlo forecast: the seeded Sampler, percentiles, simulate over a ForecastModel
 * with per-phase RangeInputs, the finish dates it derives from the phase schedule, the default and
 * history-based ranges, range validation, and chart painting. Most cases build the small model
 * below and pass ranges from pointRanges (no spread) or defaultRanges (the rule of thumb) to
 * simulate with a trial count and a seed. Closed-form means, exact deterministic figures and
 * same-seed repeats keep the statistical checks reproducible.
 */
#include "forecast/forecastchart.h"
#include "forecast/forecaststore.h"
#include "forecast/ranges.h"
#include "forecast/sampling.h"
#include "forecast/simulation.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

using namespace quorva;
using namespace quorva::forecast;

namespace {

// A small estimate: 20 SSU at 4, 6, 7 and 3 hours per SSU (400 PH, 50 PD), priced at 2500 per PD plus
// 300 of other lines, scheduled from Friday 2 January 2004 without staff or holidays.
ForecastModel smallModel(const QString& unit = QStringLiteral("PH per SSU")) {
    ForecastModel m;
    m.size = 20;
    m.timeUnit = unit;
    m.hoursPerDay = 8;
    // The day-unit productivities give 20 / 2 + 20 / 3 + 20 / 1.5 + 20 / 4 = 35 PD, against 400 PH
    // / 8 = 50 PD under hours.
    m.productivities = unit == QLatin1String("PH per SSU") ? std::array<double, 4>{4, 6, 7, 3}
                                                           : std::array<double, 4>{2, 3, 1.5, 4};
    m.cost = CostBasis{2500, 300};
    ScheduleBasis s;
    // Effort in days for each of the eight schedule phases.
    s.efforts = {3, 2, 2, 4, 2, 0, 5, 5};
    s.start = QDate(2004, 1, 2);
    m.schedule = s;
    return m;
}

// Low, most likely and high all equal the estimate, so every draw returns the deterministic
// productivity.
RangeInputs pointRanges(const ForecastModel& m, Distribution d = Distribution::Pert) {
    RangeInputs in;
    in.distribution = d;
    for (int i = 0; i < kSsuPhaseCount; ++i)
        in.phases[i] = {m.productivities[i], m.productivities[i], m.productivities[i]};
    return in;
}

// Uses the rule-of-thumb range that defaultPhaseRange builds around each phase's productivity for
// the model's unit.
RangeInputs defaultRanges(const ForecastModel& m) {
    RangeInputs in;
    for (int i = 0; i < kSsuPhaseCount; ++i)
        in.phases[i] = defaultPhaseRange(m.timeUnit, i, m.productivities[i]).range;
    return in;
}

} // namespace

class TestForecast : public QObject {
    Q_OBJECT

private slots:
    // The draws are ours, not the library's: a fixed seed gives these values on every machine.
    void samplerIsPinnedForASeed() {
        // A draw lies strictly inside (0, 1), and a fresh sampler with the same seed repeats it.
        Sampler s(1);
        const double u = s.uniform();
        QVERIFY(u > 0 && u < 1);
        Sampler again(1);
        QCOMPARE(again.uniform(), u);
        // Two samplers with the same seed stay in step over 1000 alternating PERT and triangular
        // draws.
        Sampler a(42), b(42);
        for (int i = 0; i < 1000; ++i) {
            QCOMPARE(a.pert(2, 4, 10), b.pert(2, 4, 10));
            QCOMPARE(a.triangular(2, 4, 10), b.triangular(2, 4, 10));
        }
        Sampler golden(1);
        const double g = golden.pert(2, 4, 10);
        QCOMPARE(QString::number(g, 'g', 12), QStringLiteral("4.8164863226"));
    }

    void drawsStayInsideTheRange_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("ml");
        QTest::addColumn<double>("high");
        QTest::newRow("skewed right") << 2.0 << 4.0 << 10.0;
        QTest::newRow("mode at low end") << 1.0 << 1.0 << 5.0;
        QTest::newRow("mode at high end") << 3.0 << 8.0 << 8.0;
        // A zero-width range must return its single value and must not divide by the width.
        QTest::newRow("point") << 6.0 << 6.0 << 6.0;
    }
    void drawsStayInsideTheRange() {
        QFETCH(double, low);
        QFETCH(double, ml);
        QFETCH(double, high);
        Sampler s(7);
        // 20000 draws per row make an escape beyond either end likely to show.
        for (int i = 0; i < 20000; ++i) {
            const double p = s.pert(low, ml, high);
            const double t = s.triangular(low, ml, high);
            QVERIFY2(p >= low && p <= high, qPrintable(QString::number(p)));
            QVERIFY2(t >= low && t <= high, qPrintable(QString::number(t)));
        }
    }

    // One varying phase through the whole simulation: its effort is the productivity itself (8 SSU,
    // 8 hours a day), so the mean must meet the PERT mean (a + 4m + b) / 6, or (a + m + b) / 3 for the
    // triangle, within four standard errors.
    void onePhaseMeanMatchesTheClosedForm_data() {
        QTest::addColumn<int>("dist");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("ml");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("sd");
        // PERT standard deviation sqrt((mu - a)(b - mu) / 7): for 2, 4, 10, mu = 14/3.
        auto pertSd = [](double a, double m, double b) {
            const double mu = (a + 4 * m + b) / 6;
            return std::sqrt((mu - a) * (b - mu) / 7);
        };
        // Triangular variance (a² + m² + b² − am − ab − mb) / 18.
        auto triSd = [](double a, double m, double b) {
            return std::sqrt((a * a + m * m + b * b - a * m - a * b - m * b) / 18);
        };
        // (2 + 16 + 10) / 6 = 14/3; the other rows follow the same formula, and the triangle uses
        // (2 + 4 + 10) / 3 = 16/3.
        QTest::newRow("pert 2,4,10") << int(Distribution::Pert) << 2.0 << 4.0 << 10.0 << 14.0 / 3
                                     << pertSd(2, 4, 10);
        QTest::newRow("pert 1,1,5") << int(Distribution::Pert) << 1.0 << 1.0 << 5.0 << 10.0 / 6
                                    << pertSd(1, 1, 5);
        QTest::newRow("pert 3,8,8") << int(Distribution::Pert) << 3.0 << 8.0 << 8.0 << 43.0 / 6
                                    << pertSd(3, 8, 8);
        QTest::newRow("triangular 2,4,10")
            << int(Distribution::Triangular) << 2.0 << 4.0 << 10.0 << 16.0 / 3 << triSd(2, 4, 10);
    }
    void onePhaseMeanMatchesTheClosedForm() {
        QFETCH(int, dist);
        QFETCH(double, low);
        QFETCH(double, ml);
        QFETCH(double, high);
        QFETCH(double, mean);
        QFETCH(double, sd);
        ForecastModel m;
        m.size = 8;
        m.timeUnit = QStringLiteral("PH per SSU");
        m.hoursPerDay = 8;
        m.productivities = {ml, 0, 0, 0};
        RangeInputs in;
        in.distribution = Distribution(dist);
        in.phases = {ThreePoint{low, ml, high}, ThreePoint{}, ThreePoint{}, ThreePoint{}};
        // 200000 trials shrink the standard error to sd / 447, so a four-error margin is tight.
        const int n = 200000;
        const ForecastResult r = simulate(m, in, n, 3);
        const double se = sd / std::sqrt(double(n));
        QVERIFY2(std::abs(r.effortPd.mean - mean) < 4 * se,
                 qPrintable(
                     QStringLiteral("mean %1, expected %2 ± %3").arg(r.effortPd.mean).arg(mean).arg(4 * se)));
        // The sample spread must land within 2% of the closed-form value.
        QVERIFY2(std::abs(r.effortPd.sd - sd) < 0.02 * sd, qPrintable(QString::number(r.effortPd.sd)));
        // Only phase 0 varies, so it carries the whole sensitivity share.
        QCOMPARE(r.sensitivity[0], 1.0);
    }

    // Ranges of zero width: every trial is the estimate, so every percentile is the deterministic figure
    // exactly, the spread is 0 and no phase moves anything.
    void zeroWidthRangesGiveTheEstimate_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("dist");
        QTest::newRow("PH per SSU, pert") << "PH per SSU" << int(Distribution::Pert);
        QTest::newRow("PH per SSU, triangular") << "PH per SSU" << int(Distribution::Triangular);
        QTest::newRow("SSU per PD, pert") << "SSU per PD" << int(Distribution::Pert);
    }
    void zeroWidthRangesGiveTheEstimate() {
        QFETCH(QString, unit);
        QFETCH(int, dist);
        ForecastModel m = smallModel(unit);
        // A holiday inside the schedule moves the finish, which the deterministic finish must
        // reflect as well.
        m.schedule->holidays = HolidayCalendar({QDate(2004, 1, 15)});
        const ForecastResult r = simulate(m, pointRanges(m, Distribution(dist)), 2000, 9, QDate(2004, 2, 1));
        // Hours: 400 PH / 8 = 50 PD. Days: 10 + 6.67 + 13.33 + 5 = 35 PD.
        const double det = unit == QLatin1String("PH per SSU") ? 50.0 : 20.0 / 2 + 20.0 / 3 + 20.0 / 1.5 + 5;
        QCOMPARE(r.deterministicEffortPd, det);
        for (double p : {r.effortPd.p10, r.effortPd.p50, r.effortPd.p80, r.effortPd.p90, r.effortPd.mean})
            QCOMPARE(p, r.deterministicEffortPd);
        QCOMPARE(r.effortPd.sd, 0.0);
        QVERIFY(r.cost);
        // Cost is PD x 2500 plus 300 of other lines: 50 PD gives 125300.
        QCOMPARE(*r.deterministicCost, det * 2500 + 300);
        for (double p : {r.cost->p10, r.cost->p50, r.cost->p80, r.cost->p90, r.cost->mean})
            QCOMPARE(p, *r.deterministicCost);
        QVERIFY(r.finish);
        QVERIFY(r.deterministicFinish.isValid());
        for (const QDate& d : {r.finish->p10, r.finish->p50, r.finish->p80, r.finish->p90})
            QCOMPARE(d, r.deterministicFinish);
        // The deterministic finish is the end of the last of the eight phases, laid out with no
        // analysts or programmers from the start date.
        QCOMPARE(r.deterministicFinish,
                 compute_phase_schedule(m.schedule->efforts, 0, 0, QDate(2004, 1, 2), m.schedule->holidays)
                     .rows[7]
                     .end);
        // With one finish in every trial, the probability of finishing by the deadline is exactly
        // 0 or 1.
        QCOMPARE(*r.probabilityBy, r.deterministicFinish <= QDate(2004, 2, 1) ? 1.0 : 0.0);
        // Without spread, no phase explains any variance, so every share is 0.
        for (double share : r.sensitivity)
            QCOMPARE(share, 0.0);
    }

    // Same seed and inputs give identical samples, percentiles, deadline probability and
    // sensitivity. A neighbouring seed gives different samples.
    void sameSeedSameOutput() {
        const ForecastModel m = smallModel();
        const RangeInputs in = defaultRanges(m);
        const ForecastResult a = simulate(m, in, 3000, 77, QDate(2004, 2, 10));
        const ForecastResult b = simulate(m, in, 3000, 77, QDate(2004, 2, 10));
        QCOMPARE(a.effortSamples, b.effortSamples);
        QCOMPARE(a.finishSamples, b.finishSamples);
        QCOMPARE(a.effortPd.p80, b.effortPd.p80);
        QCOMPARE(*a.probabilityBy, *b.probabilityBy);
        QCOMPARE(a.sensitivity, b.sensitivity);
        const ForecastResult other = simulate(m, in, 3000, 78);
        QVERIFY(other.effortSamples != a.effortSamples);
    }

    // Nearest rank: the value at position ceil(p/100 x n) of the sorted sample.
    void percentilesFollowTheNearestRank_data() {
        QTest::addColumn<QList<double>>("sample");
        QTest::addColumn<QList<double>>("expected"); // P10, P50, P80, P90
        // For n = 10: P10 takes rank 1, P50 rank 5, P80 rank 8 and P90 rank 9.
        QTest::newRow("ten values") << QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
                                    << QList<double>{1, 5, 8, 9};
        QTest::newRow("one value") << QList<double>{7} << QList<double>{7, 7, 7, 7};
        // For n = 3: ranks ceil(0.3) = 1, ceil(1.5) = 2, ceil(2.4) = 3 and ceil(2.7) = 3.
        QTest::newRow("three values") << QList<double>{1, 2, 3} << QList<double>{1, 2, 3, 3};
        // For n = 11 from 0: ranks 2, 6, 9 and 10 hold 1, 5, 8 and 9.
        QTest::newRow("eleven values")
            << QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10} << QList<double>{1, 5, 8, 9};
    }
    void percentilesFollowTheNearestRank() {
        QFETCH(QList<double>, sample);
        QFETCH(QList<double>, expected);
        // The data rows are already sorted, as percentile expects its input to be.
        const std::vector<double> sorted(sample.begin(), sample.end());
        const int ps[] = {10, 50, 80, 90};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(percentile(sorted, ps[i]), expected[i]);
    }

    // Effort, cost and finish percentiles must rise in order under both units, even with the size
    // also varying.
    void percentilesNeverDecrease() {
        for (const char* unit : {"PH per SSU", "SSU per PD"}) {
            const ForecastModel m = smallModel(QString::fromLatin1(unit));
            RangeInputs in = defaultRanges(m);
            // A size range is added on top of the phase ranges.
            in.sizeLow = 0.7;
            in.sizeHigh = 1.8;
            const ForecastResult r = simulate(m, in, 5000, 5);
            QVERIFY(r.effortPd.p10 <= r.effortPd.p50 && r.effortPd.p50 <= r.effortPd.p80 &&
                    r.effortPd.p80 <= r.effortPd.p90);
            // A strict inequality shows the simulation really spreads.
            QVERIFY(r.effortPd.p10 < r.effortPd.p90);
            QVERIFY(r.cost->p10 <= r.cost->p50 && r.cost->p50 <= r.cost->p80 && r.cost->p80 <= r.cost->p90);
            QVERIFY(r.finish->p10 <= r.finish->p50 && r.finish->p50 <= r.finish->p80 &&
                    r.finish->p80 <= r.finish->p90);
        }
    }

    // The finish follows the schedule's phase rules: phases 2 to 6 scaled, kick-off, training and close-out
    // kept. Twice the effort on the Friday 2 January 2004 example: 3, 4, 4, 8, 4, 0, 5, 5 days laid from
    // Monday 5 January end on Wednesday 18 February; the estimate itself ends on Wednesday 4 February.
    void finishFollowsTheScheduleRules() {
        ForecastModel m = smallModel();
        // Factor 1 reproduces the estimate's own finish, and factor 2 the doubled one described
        // above.
        QCOMPARE(finishDate(*m.schedule, 1.0), QDate(2004, 2, 4));
        QCOMPARE(finishDate(*m.schedule, 2.0), QDate(2004, 2, 18));
        // Indices 1 to 5 are phases 2 to 6, the only ones the factor scales.
        PhaseEfforts doubled = m.schedule->efforts;
        for (int i = 1; i <= 5; ++i)
            doubled[i] *= 2;
        QCOMPARE(finishDate(*m.schedule, 2.0),
                 compute_phase_schedule(doubled, 0, 0, QDate(2004, 1, 2), {}).rows[7].end);

        // With staff and a holiday, each finish percentile is the finish of the effort at that percentile
        // (more effort never finishes earlier).
        m.schedule->efforts = {3, 15, 25, 35, 20, 5, 5, 5};
        // With staff and two holidays, the finish comes from the schedule and not from a fixed day
        // count.
        m.schedule->analysts = 2;
        m.schedule->programmers = 3;
        m.schedule->holidays = HolidayCalendar({QDate(2004, 1, 15), QDate(2004, 2, 2)});
        const ForecastResult r = simulate(m, defaultRanges(m), 4000, 11);
        // Scales the schedule by the ratio of a percentile effort to the deterministic effort.
        auto finishAt = [&](double pd) { return finishDate(*m.schedule, pd / r.deterministicEffortPd); };
        QCOMPARE(r.finish->p10, finishAt(r.effortPd.p10));
        QCOMPARE(r.finish->p50, finishAt(r.effortPd.p50));
        QCOMPARE(r.finish->p80, finishAt(r.effortPd.p80));
        QCOMPARE(r.finish->p90, finishAt(r.effortPd.p90));
        QVERIFY(r.finish->p90 > r.finish->p10);
    }

    // Each row widens one phase to 0.5x–2.5x while the others stay at 0.9x–1.2x.
    void sensitivityPicksTheWidestRange_data() {
        QTest::addColumn<int>("wide");
        QTest::newRow("requirements") << 0;
        QTest::newRow("design") << 1;
        QTest::newRow("construction") << 2;
        QTest::newRow("testing") << 3;
    }
    void sensitivityPicksTheWidestRange() {
        QFETCH(int, wide);
        const ForecastModel m = smallModel();
        RangeInputs in;
        // Ranges are set around each phase's own productivity, so the widths are proportional.
        for (int i = 0; i < kSsuPhaseCount; ++i) {
            const double ml = m.productivities[i];
            in.phases[i] =
                i == wide ? ThreePoint{ml * 0.5, ml, ml * 2.5} : ThreePoint{ml * 0.9, ml, ml * 1.2};
        }
        // The widest phase must get the largest share, and the shares must sum to 1.
        const ForecastResult r = simulate(m, in, 5000, 21);
        double sum = 0;
        for (int i = 0; i < kSsuPhaseCount; ++i) {
            sum += r.sensitivity[i];
            if (i != wide)
                QVERIFY2(r.sensitivity[wide] > r.sensitivity[i],
                         qPrintable(QString::number(r.sensitivity[i])));
        }
        QVERIFY(std::abs(sum - 1.0) < 1e-9);
    }

    void defaultRangesLeanTowardsOverrun_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        // Under hours a productivity of 10 gets 0.8x to 1.6x: 8 to 16.
        QTest::newRow("hours per SSU: more hours") << "PH per SSU" << 8.0 << 16.0;
        // Under days the factors are inverted: 10 / 1.6 = 6.25 and 10 / 0.8 = 12.5, so the low end
        // still means more effort.
        QTest::newRow("SSU per day: fewer SSU") << "SSU per PD" << 6.25 << 12.5;
    }
    void defaultRangesLeanTowardsOverrun() {
        QFETCH(QString, unit);
        QFETCH(double, low);
        QFETCH(double, high);
        // Every default carries a non-empty description of where it came from.
        const DefaultRange d = defaultPhaseRange(unit, 0, 10);
        QCOMPARE(d.range.low, low);
        QCOMPARE(d.range.mostLikely, 10.0);
        QCOMPARE(d.range.high, high);
        QVERIFY(!d.source.isEmpty());
    }

    // Five completed projects give a phase its range from history; four leave the rule of thumb. Under
    // "SSU per PD" the history's P25 is the lower productivity, so the ends must not come out crossed.
    void historyReplacesTheDefaultWhereThereIsEnough_data() {
        QTest::addColumn<QString>("unit");
        QTest::newRow("hours per SSU") << "PH per SSU";
        QTest::newRow("SSU per day") << "SSU per PD";
    }
    void historyReplacesTheDefaultWhereThereIsEnough() {
        QFETCH(QString, unit);
        CalibrationResult history;
        // Phase 0 has five history samples and phase 1 has four, one on each side of the
        // threshold.
        history.n = 5;
        history.samples[0] = {4, 6, 8, 10, 20};
        history.samples[1] = {4, 6, 8, 10};
        // The returned DefaultRangeFn takes the same arguments as defaultPhaseRange, so it can
        // stand in for it.
        const DefaultRangeFn defaults = historyDefaults(history, 8);
        // The most likely value stays the given productivity; only the low and high ends come from
        // history, and they must still pass checkRange.
        const DefaultRange req = defaults(unit, 0, 10);
        QVERIFY(req.fromHistory);
        QCOMPARE(req.range.mostLikely, 10.0);
        QVERIFY(req.range.low < 10 && req.range.high > 10);
        QVERIFY(checkRange(req.range, unit, QStringLiteral("Requirements")).isEmpty());
        QVERIFY(req.source.contains(QLatin1String("5 completed projects")));
        // A phase without enough samples gets exactly the rule-of-thumb range.
        const DefaultRange design = defaults(unit, 1, 10);
        QVERIFY(!design.fromHistory);
        QCOMPARE(design.range, defaultPhaseRange(unit, 1, 10).range);
    }

    // checkRange returns an empty message when the range is accepted.
    void rangeChecks_data() {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("ml");
        QTest::addColumn<double>("high");
        QTest::addColumn<bool>("good");
        QTest::newRow("ordered") << "PH per SSU" << 1.0 << 2.0 << 3.0 << true;
        // All zeros are accepted under hours.
        QTest::newRow("zero hours") << "PH per SSU" << 0.0 << 0.0 << 0.0 << true;
        // Under days a low of 0 is rejected, even when the range is ordered.
        QTest::newRow("zero per day") << "SSU per PD" << 0.0 << 1.0 << 2.0 << false;
        QTest::newRow("not ordered") << "PH per SSU" << 3.0 << 2.0 << 4.0 << false;
        QTest::newRow("negative") << "PH per SSU" << -1.0 << 2.0 << 4.0 << false;
        // Ordering alone is not enough: a high of 1e9 is past the allowed limit.
        QTest::newRow("past the limit") << "PH per SSU" << 1.0 << 2.0 << 1e9 << false;
    }
    void rangeChecks() {
        QFETCH(QString, unit);
        QFETCH(double, low);
        QFETCH(double, ml);
        QFETCH(double, high);
        QFETCH(bool, good);
        QCOMPARE(checkRange({low, ml, high}, unit, QStringLiteral("Design")).isEmpty(), good);
    }

    // The chart draws onto any device; a degenerate sample (every trial alike) still draws.
    void chartsPaintWithoutData() {
        // Painting onto an offscreen QImage needs no window.
        QImage image(400, 240, QImage::Format_RGB32);
        QPainter p(&image);
        // An empty sample and zero bounds must still draw.
        ForecastChart::paintDistribution(p, QRectF(0, 0, 400, 240), {QStringLiteral("Effort"), {}, 0, 0, {}});
        // Fifty identical values give a zero-width range on the axis.
        ForecastChart::paintDistribution(
            p, QRectF(0, 0, 400, 240),
            {QStringLiteral("Effort"), std::vector<double>(50, 12.5), 12.5, 12.5, {}});
        ForecastChart::paintSensitivity(p, QRectF(0, 0, 400, 120), {QStringLiteral("Design")}, {0.5});
        // Five intervals on 0 to 10 give six ticks at a step of 2.
        QCOMPARE(ForecastChart::axisTicks(0, 10, 5), (std::vector<double>{0, 2, 4, 6, 8, 10}));
    }
};

// Creates a full application object, since the chart test paints with QPainter.
QTEST_MAIN(TestForecast)
#include "test_forecast.moc"
