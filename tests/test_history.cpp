/*
 * Tests the history side: accuracy figures from estimate and actual pairs, quartiles, the log-log
 * size-to-effort fit with its leave-one-out error, and per-phase calibration of productivity from
 * finished projects. It also covers the actuals store, the estimate shown beside actuals, and the
 * actuals, accuracy, calibrate and accuracy report commands. Pure calculations get hand-built
 * SummaryEstimate and Actuals lists through estimate and actual, with expected values worked out
 * by hand. The rest seed a Fixture with addSsuProject and run the command line through cli against
 * its directory. For accuracy a project counts only when complete, estimated and with a non-zero
 * recorded actual.
 */
#include "core/effortunits.h"
#include "data/connection.h"
#include "history/accuracyreport.h"
#include "history/actuals.h"
#include "history/history.h"
#include "history/historystats.h"
#include "reports/reportengine.h"
#include "reports/summarybuilder.h"
#include "support/testsupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cmath>

using namespace quorva;
using quorva::test::Fixture;

namespace {

using Pairs = std::vector<EstimatePair>;
using Values = std::vector<double>;
using Opt = std::optional<double>;

// Relative tolerance of 1e-9, absolute when the expected value is below 1 in size, for figures
// that pass through logs and exponents.
bool near(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b));
}

SummaryEstimate estimate(const QString& id, const QString& tech, Opt size, Opt pd) {
    // The name is the id plus " name"; technique, size and person days can be left empty to model
    // missing figures.
    return {id, id + QStringLiteral(" name"), tech, size, pd};
}

// The four phases are req, design, construction and testing in that order; an empty one means
// nothing was recorded.
Actuals actual(const QString& id, std::array<Opt, 4> phases, bool complete = true) {
    Actuals a;
    a.projectId = id;
    a.phasePd = phases;
    a.complete = complete;
    return a;
}

// A project with an SSU estimate saved under "SSU per PD", so its summary person days are its estimate.
void addSsuProject(Fixture& f, const QString& id, const QString& name, double size, double estimatePd) {
    // The accuracy output's estimate_pd is the estimatePd written here.
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime, "
           "frq_vn_est_size) values (?, ?, 'SSU', ?, ?)",
           {id, name, estimatePd, size});
    f.exec("insert into ssu_summary (ssu_prjname, ssu_size, ssu_req_prod, ssu_des_prod, ssu_const_prod, "
           "ssu_tst_prod, ssu_time_unit) values (?, ?, '4', '6', '7', '3', 'SSU per PD')",
           {name, size});
}

quorva::test::CliRun cli(const Fixture& f, QStringList args) {
    return quorva::test::runCli(QStringList{"--data-dir", f.dir()} + args);
}

QJsonObject json(const QByteArray& out) {
    return QJsonDocument::fromJson(out).object();
}

} // namespace

class TestHistory : public QObject {
    Q_OBJECT

private slots:
    void accuracyFigures_data();
    void accuracyFigures();
    void quantiles_data();
    void quantiles();
    void fitRecoversKnownCurve();
    void fitNeedsThreeDistinctSizes();
    void leaveOneOutByHand();
    void accuracyTakesCompletedProjectsWithBothFigures();
    void warningBelowFive_data();
    void warningBelowFive();
    void calibrationPerPhase();
    void calibratedProductivityInEachUnit();
    void historyRangesNeedFiveProjects();
    void productivityFitsTheBox_data();
    void productivityFitsTheBox();

    void storeKeepsBlanksAndReplaces();
    void tableMadeOnOpenOfOlderFile();
    void estimateBesideInPersonDays();
    void cliActualsContract();
    void cliRefusesBadNumbers_data();
    void cliRefusesBadNumbers();
    void cliAccuracyAndCalibrate();
    void cliAccuracyReport();
};

void TestHistory::accuracyFigures_data() {
    // Each pair is {estimate, actual}. MRE is |estimate − actual| / actual, bias averages actual /
    // estimate, and overShare is the share where the estimate exceeds the actual; {75, 100} gives
    // MRE 0.25 and a bias term of 4/3.
    QTest::addColumn<Pairs>("pairs");
    QTest::addColumn<Values>("mre");
    QTest::addColumn<Opt>("mmre");
    QTest::addColumn<Opt>("mdmre");
    QTest::addColumn<Opt>("pred25");
    QTest::addColumn<Opt>("pred30");
    QTest::addColumn<Opt>("bias");
    QTest::addColumn<Opt>("overShare");
    // 75 against 100 and 10 against 8 land on 25 % exactly, 130 against 100 on 30 %: each counts.
    QTest::newRow("five, ties at 25 and 30 %")
        << Pairs{{75, 100}, {120, 100}, {10, 8}, {50, 100}, {130, 100}} << Values{0.25, 0.2, 0.25, 0.5, 0.3}
        << Opt(1.5 / 5) << Opt(0.25) << Opt(3.0 / 5) << Opt(4.0 / 5)
        << Opt((4.0 / 3 + 5.0 / 6 + 0.8 + 2 + 10.0 / 13) / 5) << Opt(3.0 / 5);
    // Sorted MREs 0, 0.1, 0.2, 0.3 give a median of 0.15; only {13, 10} overestimates, so
    // overShare is 1/4.
    QTest::newRow("even count: median of the middle two")
        << Pairs{{90, 100}, {40, 50}, {13, 10}, {100, 100}} << Values{0.1, 0.2, 0.3, 0} << Opt(0.6 / 4)
        << Opt(0.15) << Opt(3.0 / 4) << Opt(1.0) << Opt((10.0 / 9 + 1.25 + 10.0 / 13 + 1) / 4)
        << Opt(1.0 / 4);
    // An empty list leaves every figure absent rather than 0.
    QTest::newRow("none: no figures, not zeros")
        << Pairs{} << Values{} << Opt() << Opt() << Opt() << Opt() << Opt() << Opt();
}

void TestHistory::accuracyFigures() {
    QFETCH(Pairs, pairs);
    QFETCH(Values, mre);
    QFETCH(Opt, mmre);
    QFETCH(Opt, mdmre);
    QFETCH(Opt, pred25);
    QFETCH(Opt, pred30);
    QFETCH(Opt, bias);
    QFETCH(Opt, overShare);
    const AccuracyFigures f = accuracyOf(pairs);
    QCOMPARE(f.n, int(pairs.size()));
    QCOMPARE(f.mre.size(), mre.size());
    for (size_t i = 0; i < mre.size(); ++i)
        QVERIFY2(near(f.mre[i], mre[i]), qPrintable(QString::number(f.mre[i], 'g', 17)));
    // Turns each figure's mismatch into a message: presence must match first, then the value
    // within near.
    auto same = [](const char* name, Opt got, Opt want) {
        if (got.has_value() != want.has_value())
            return QStringLiteral("%1: present %2, expected %3")
                .arg(QLatin1String(name))
                .arg(got.has_value())
                .arg(want.has_value());
        if (want && !near(*got, *want))
            return QStringLiteral("%1: %2, expected %3")
                .arg(QLatin1String(name))
                .arg(*got, 0, 'g', 17)
                .arg(*want, 0, 'g', 17);
        return QString();
    };
    for (const QString& problem : {same("mmre", f.mmre, mmre), same("mdmre", f.mdmre, mdmre),
                                   same("pred25", f.pred25, pred25), same("pred30", f.pred30, pred30),
                                   same("bias", f.bias, bias), same("overShare", f.overShare, overShare)})
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestHistory::quantiles_data() {
    QTest::addColumn<Values>("values");
    QTest::addColumn<double>("p25");
    QTest::addColumn<double>("median");
    QTest::addColumn<double>("p75");
    // h = (n - 1) p: for four values P25 lies three quarters of the way from the first to the second.
    QTest::newRow("four") << Values{4, 1, 3, 2} << 1.75 << 2.5 << 3.25;
    // Sorted 1, 2, 3: h = 0.5 and 1.5 give 1.5 and 2.5.
    QTest::newRow("three, unsorted") << Values{3, 1, 2} << 1.5 << 2.0 << 2.5;
    QTest::newRow("five, on order statistics") << Values{10, 50, 20, 40, 30} << 20.0 << 30.0 << 40.0;
    QTest::newRow("one") << Values{7} << 7.0 << 7.0 << 7.0;
}

void TestHistory::quantiles() {
    QFETCH(Values, values);
    QFETCH(double, p25);
    QFETCH(double, median);
    QFETCH(double, p75);
    const std::optional<Quartiles> q = quorva::quartiles(values);
    QVERIFY(q);
    QCOMPARE(q->p25, p25);
    QCOMPARE(q->median, median);
    QCOMPARE(q->p75, p75);
    QCOMPARE(q->n, int(values.size()));
    // An empty list has no quartiles.
    QVERIFY(!quorva::quartiles({}));
}

void TestHistory::fitRecoversKnownCurve() {
    // The points lie exactly on effort = a·size^b, so the log-space regression must return a and
    // b, an r² of 1 and a leave-one-out MMRE near 0.
    const double a = 2.5, b = 1.2;
    std::vector<SizeEffort> points;
    for (double size : {10.0, 20.0, 50.0, 100.0, 400.0})
        points.push_back({size, a * std::pow(size, b)});
    const std::optional<LogLogFit> fit = fitLogLog(points);
    QVERIFY(fit);
    QVERIFY2(near(fit->a, a), qPrintable(QString::number(fit->a, 'g', 17)));
    QVERIFY2(near(fit->b, b), qPrintable(QString::number(fit->b, 'g', 17)));
    QVERIFY(near(fit->r2, 1));
    QCOMPARE(fit->n, 5);
    QVERIFY(fit->looMmre && *fit->looMmre < 1e-9);
}

void TestHistory::fitNeedsThreeDistinctSizes() {
    // Two points, three points all of size 10, and a zero effort, which has no logarithm, each
    // give no fit.
    QVERIFY(!fitLogLog({{10, 20}, {20, 45}}));
    QVERIFY(!fitLogLog({{10, 20}, {10, 25}, {10, 30}}));
    QVERIFY(!fitLogLog({{10, 20}, {20, 0}, {30, 50}}));
    // Three points fit; leaving one out of two equal sizes leaves no slope, so no leave-one-out figure.
    const std::optional<LogLogFit> fit = fitLogLog({{10, 20}, {10, 25}, {30, 50}});
    QVERIFY(fit);
    QVERIFY(!fit->looMmre);
}

void TestHistory::leaveOneOutByHand() {
    // ln size 0, 1, 2, 3 against ln effort 0, 1, 2, 4.
    const double e = std::exp(1.0);
    const std::optional<LogLogFit> fit =
        fitLogLog({{1, 1}, {e, e}, {e * e, e * e}, {e * e * e, std::pow(e, 4)}});
    QVERIFY(fit);
    // All four: b = Sxy / Sxx = 6.5 / 5, ln a = 7/4 - 1.3 * 1.5; residuals .2 -.1 -.4 .3 of a total 8.75.
    QVERIFY(near(fit->b, 1.3));
    QVERIFY(near(fit->a, std::exp(-0.2)));
    QVERIFY(near(fit->r2, 1 - 0.3 / 8.75));
    // Without point 1: b = 3/2, ln a = -2/3, so MRE = 1 - e^(-2/3). Without 2: b = 9/7, ln a = -1/7,
    // predicted ln 8/7 against 1: e^(1/7) - 1. Without 3: b = 19/14, ln a = -1/7, ln 18/7 against 2: e^(4/7)
    // - 1. Without 4: b = 1, ln a = 0, ln 3 against 4: 1 - e^-1.
    const double expected = ((1 - std::exp(-2.0 / 3)) + (std::exp(1.0 / 7) - 1) + (std::exp(4.0 / 7) - 1) +
                             (1 - std::exp(-1.0))) /
                            4;
    QVERIFY(fit->looMmre);
    QVERIFY2(near(*fit->looMmre, expected),
             qPrintable(
                 QStringLiteral("%1, expected %2").arg(*fit->looMmre, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestHistory::accuracyTakesCompletedProjectsWithBothFigures() {
    // Only A and B count. A's phases sum to 80 against 100 (MRE 20/80 = 0.25), B's to 100 against
    // 80 (0.2), and the rows keep the summary's order.
    const QList<SummaryEstimate> summary{
        estimate("A", "SSU", 10, 100), estimate("B", "Function Points", {}, 80), estimate("C", "SSU", 10, 50),
        estimate("D", "SSU", 10, {}),  estimate("E", "LOC", 1000, 40),           estimate("F", "SSU", 10, 60),
    };
    const QList<Actuals> actuals{
        actual("A", {40, 30, {}, 10}),             // 80
        actual("B", {Opt(), Opt(), 100, Opt()}),   // 100, another technique counts too
        actual("C", {30, 30, {}, {}}, false),      // not completed
        actual("D", {10, 10, 10, 10}),             // no estimate
        actual("E", {Opt(), Opt(), Opt(), Opt()}), // nothing recorded
        actual("F", {0, 0, {}, {}}),               // recorded as nothing
    };
    const AccuracyResult r = accuracyOf(summary, actuals);
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows[0].id, QStringLiteral("A"));
    QCOMPARE(r.rows[0].actualPd, 80.0);
    QCOMPARE(r.rows[0].mre, 0.25);
    QCOMPARE(r.rows[1].id, QStringLiteral("B"));
    QCOMPARE(r.rows[1].mre, 0.2);
    QCOMPARE(r.figures.n, 2);
    // Two projects is below five, so the figures come with a warning.
    QVERIFY(!r.warning.isEmpty());
}

void TestHistory::warningBelowFive_data() {
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("warning");
    // The warning text differs for none and for one project; from five on it is empty.
    QTest::newRow("0") << 0 << "No finished project yet: there are no figures.";
    QTest::newRow("1") << 1 << "Only 1 finished project: the figures are not yet reliable.";
    QTest::newRow("4") << 4 << "Only 4 finished projects: the figures are not yet reliable.";
    QTest::newRow("5") << 5 << "";
    QTest::newRow("20") << 20 << "";
}

void TestHistory::warningBelowFive() {
    QFETCH(int, n);
    QFETCH(QString, warning);
    QList<SummaryEstimate> summary;
    QList<Actuals> actuals;
    // Each project is estimated at 10 and recorded at 12, so every one counts.
    for (int i = 0; i < n; ++i) {
        const QString id = QString::number(i);
        summary.append(estimate(id, "SSU", 10, 10));
        actuals.append(actual(id, {12, {}, {}, {}}));
    }
    const AccuracyResult r = accuracyOf(summary, actuals);
    QCOMPARE(r.figures.n, n);
    QCOMPARE(r.warning, warning);
}

void TestHistory::calibrationPerPhase() {
    const QList<SummaryEstimate> summary{
        estimate("A", "SSU", 40, 1), estimate("B", "SSU", 20, 1),  estimate("C", "SSU", 10, 1),
        estimate("D", "SSU", 0, 1),  estimate("E", "FPAII", 5, 1), estimate("F", "SSU", 50, 1),
    };
    const QList<Actuals> actuals{
        actual("A", {10, 20, {}, 5}),  // PH per SSU at 8 h: 2, 4, -, 1
        actual("B", {10, {}, 0, 5}),   // 4, -, -, 2
        actual("C", {10, {}, {}, {}}), // 8
        actual("D", {10, 10, 10, 10}), // no size
        actual("E", {10, 10, 10, 10}), // not SSU
        actual("F", {99, 99, 99, 99}, false),
    };
    // 8 is the hours per day that turn recorded person days into PH per SSU: 10 PD × 8 / 40 SSU =
    // 2.
    const CalibrationResult c = calibrationOf(summary, actuals, 8);
    QCOMPARE(c.n, 3);
    QCOMPARE(c.samples[0], (Values{2, 4, 8}));
    // Quartiles of 2, 4, 8: h = 0.5 gives 3, the median is 4, h = 1.5 gives 6.
    QCOMPARE(c.phases[0]->p25, 3.0);
    QCOMPARE(c.phases[0]->median, 4.0);
    QCOMPARE(c.phases[0]->p75, 6.0);
    QCOMPARE(c.phases[1]->n, 1);
    QVERIFY(!c.phases[2]); // an actual of 0 days says nothing about productivity
    // Testing: 5×8/40 = 1 and 5×8/20 = 2, so the median is 1.5.
    QCOMPARE(c.phases[3]->median, 1.5);
    // Totals 35, 15 and 10 person days for 40, 20 and 10 SSU.
    QVERIFY(c.fit);
    QCOMPARE(c.fit->n, 3);
    QVERIFY(c.fit->b > 0);
}

void TestHistory::calibratedProductivityInEachUnit() {
    // 40 SSU in 10 PD is 4 SSU per PD (2 PH per SSU at 8 h); 30 SSU in 10 PD is 3; 100 SSU in 20 PD is 5.
    const QList<SummaryEstimate> summary{estimate("A", "SSU", 40, 1), estimate("B", "SSU", 30, 1),
                                         estimate("C", "SSU", 100, 1)};
    const QList<Actuals> actuals{actual("A", {10, {}, {}, {}}), actual("B", {10, {}, {}, {}}),
                                 actual("C", {20, {}, {}, {}})};
    const CalibrationResult c = calibrationOf(summary, actuals, 8);
    // Per day the history is 4, 3 and 5 SSU per PD, so the quartiles are 3.5, 4 and 4.5. There is
    // no design actual, so there is no design figure.
    const auto perDay = calibratedProductivities(c, QStringLiteral("SSU per PD"), 8);
    QVERIFY(perDay[0]);
    QVERIFY(near(perDay[0]->median, 4));
    QVERIFY(near(perDay[0]->p25, 3.5));
    QVERIFY(near(perDay[0]->p75, 4.5));
    QCOMPARE(perDay[0]->n, 3);
    QVERIFY(!perDay[1]);
    const auto perHour = calibratedProductivities(c, QStringLiteral("PH per SSU"), 8);
    // In PH per SSU the same history is 2, 8/3 and 1.6, median 2.
    QVERIFY(near(perHour[0]->median, 2));
    // Six hours a day: the same history is 8 h -> 6 h worth of fewer SSU per day.
    const CalibrationResult six = calibrationOf(summary, actuals, 6);
    // At 6 hours a day the per-day figure stays 4 while PH per SSU becomes 6/4 = 1.5.
    QVERIFY(near(calibratedProductivities(six, QStringLiteral("SSU per PD"), 6)[0]->median, 4));
    QVERIFY(near(calibratedProductivities(six, QStringLiteral("PH per SSU"), 6)[0]->median, 1.5));
}

void TestHistory::historyRangesNeedFiveProjects() {
    QList<SummaryEstimate> summary;
    QList<Actuals> actuals;
    for (int i = 1; i <= 5; ++i) {
        const QString id = QString::number(i);
        summary.append(estimate(id, "SSU", 10, 1));
        // Requirements in all five (1..5 PD on 10 SSU: 0.8 .. 4 PH per SSU), design in four.
        actuals.append(actual(id, {double(i), i < 5 ? Opt(2) : Opt(), {}, {}}));
    }
    const CalibrationResult c = calibrationOf(summary, actuals, 8);
    // Req has five values, 0.8, 1.6, 2.4, 3.2 and 4, so quartiles 1.6, 2.4 and 3.2. Design has
    // four values and construction none, so both stay without a range.
    const auto ranges = historyRanges(c, QStringLiteral("PH per SSU"), 8);
    QVERIFY(ranges[0]);
    QVERIFY(near(ranges[0]->p25, 1.6));
    QVERIFY(near(ranges[0]->median, 2.4));
    QVERIFY(near(ranges[0]->p75, 3.2));
    QCOMPARE(ranges[0]->n, 5);
    QVERIFY(!ranges[1]);
    QVERIFY(!ranges[2]);
}

void TestHistory::productivityFitsTheBox_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Two decimals with trailing zeros dropped, one decimal from the thousands, none from the tens
    // of thousands.
    QTest::newRow("two decimals") << 2.6666666 << "2.67";
    QTest::newRow("whole") << 4.0 << "4";
    QTest::newRow("thousands keep one") << 1234.56 << "1234.6";
    QTest::newRow("tens of thousands none") << 12345.678 << "12346";
}

void TestHistory::productivityFitsTheBox() {
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(productivityText(value), text);
}

void TestHistory::storeKeepsBlanksAndReplaces() {
    Fixture f;
    // Unset phases and an unset finish must come back unset after a round trip, not as zeros.
    Actuals a = actual("P1", {12.5, {}, 30, {}}, false);
    a.start = QDate(2026, 1, 5);
    a.cost = 1500;
    ActualsStore::save(f.db(), a);
    QCOMPARE(ActualsStore::load(f.db(), "P1"), a);
    a.phasePd = {12.5, 8, 30, 4};
    a.finish = QDate(2026, 3, 31);
    // A cleared cost must be stored as empty, not kept from the first save.
    a.cost.reset();
    a.complete = true;
    ActualsStore::save(f.db(), a);
    // The second save for the same id replaces the row rather than adding one.
    QCOMPARE(f.count("quorva_actuals"), 1);
    QCOMPARE(ActualsStore::load(f.db(), "P1"), a);
    // 12.5 + 8 + 30 + 4 = 54.5.
    QCOMPARE(*a.totalPd(), 54.5);
    QVERIFY(!ActualsStore::load(f.db(), "P2"));
    // The estimate is never touched by an actual.
    QCOMPARE(f.count("project"), 0);
}

void TestHistory::tableMadeOnOpenOfOlderFile() {
    Fixture f;
    // Dropping the table stands for an older data file; opening the main connection recreates it
    // before the save.
    f.exec("drop table quorva_actuals");
    {
        Timeconnectionclass main(f.ctx);
        QVERIFY(main.openIfClosed());
        ActualsStore::save(main.cn(), actual("P1", {1, {}, {}, {}}));
    }
    QCOMPARE(f.count("quorva_actuals"), 1);
}

void TestHistory::estimateBesideInPersonDays() {
    Fixture f;
    addSsuProject(f, "P1", "Alpha", 20, 17.86);
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime) "
           "values ('P2', 'Beta', 'SSU', 400)");
    f.exec("insert into ssu_summary (ssu_prjname, ssu_size, ssu_req_prod, ssu_des_prod, ssu_const_prod, "
           "ssu_tst_prod, ssu_time_unit) values ('Beta', 20, '4', '6', '7', '3', 'PH per SSU')");
    Timeconnectionclass main(f.ctx);
    AccessClass reports(f.ctx);
    // The summary is rebuilt into the reports database first, since estimateBeside is given that
    // connection to read from.
    QVERIFY(rebuildSummary(main, reports, &f.prompter) && reports.openIfClosed());
    // 20 SSU at 4, 6, 7 and 3 SSU per PD.
    const EstimateBeside alpha = estimateBeside(main.cn(), reports.acn(), "P1", 8);
    QCOMPARE(*alpha.totalPd, 17.86);
    // Under SSU per PD each phase is size / productivity: 20/4 = 5 and 20/6, rounded to 3.33; the
    // total is the stored 17.86.
    QCOMPARE(*alpha.phasePd[0], 5.0);
    QCOMPARE(*alpha.phasePd[1], 3.33);
    // Under "PH per SSU" the phases are hours: 80, 120, 140 and 60, so 10, 15, 17.5 and 7.5 days of 8 hours.
    const EstimateBeside beta = estimateBeside(main.cn(), reports.acn(), "P2", 8);
    QCOMPARE(*beta.phasePd[0], 10.0);
    QCOMPARE(*beta.phasePd[2], 17.5);
    // Variance is actual minus estimate: 6 − 5 = 1 day, 20 % of the estimate. A missing estimate
    // gives no variance.
    const Variance v = varianceOf(alpha.phasePd[0], 6.0);
    QCOMPARE(*v.days, 1.0);
    QCOMPARE(*v.percent, 20.0);
    QVERIFY(!varianceOf({}, 6.0).days);
}

void TestHistory::cliActualsContract() {
    Fixture f;
    addSsuProject(f, "P1", "Alpha", 20, 17.86);
    // Nothing stored yet: every figure null.
    quorva::test::CliRun run = cli(f, {"actuals", "Alpha", "--json"});
    QCOMPARE(run.code, 0);
    QJsonObject o = json(run.out);
    QCOMPARE(o.value("project").toString(), QStringLiteral("Alpha"));
    QCOMPARE(o.value("id").toString(), QStringLiteral("P1"));
    QVERIFY(o.value("total_pd").isNull());
    QVERIFY(o.value("phases").toObject().value("req").isNull());
    QCOMPARE(o.value("complete").toBool(), false);

    run = cli(f, {"actuals", "Alpha", "--phase", "req=6", "--phase", "construction=9.5", "--start",
                  "2026-01-05", "--finish", "2026-02-27", "--cost", "12000", "--complete", "--json"});
    QCOMPARE(run.code, 0);
    o = json(run.out);
    const QJsonObject phases = o.value("phases").toObject();
    // All four phases appear as keys, sorted, even when null.
    QCOMPARE(phases.keys(), (QStringList{"construction", "design", "req", "testing"}));
    QCOMPARE(phases.value("req").toDouble(), 6.0);
    QVERIFY(phases.value("design").isNull());
    QCOMPARE(phases.value("construction").toDouble(), 9.5);
    // 6 + 9.5 = 15.5; phases not given stay null and add nothing.
    QCOMPARE(o.value("total_pd").toDouble(), 15.5);
    QCOMPARE(o.value("start").toString(), QStringLiteral("2026-01-05"));
    QCOMPARE(o.value("finish").toString(), QStringLiteral("2026-02-27"));
    QCOMPARE(o.value("cost").toDouble(), 12000.0);
    QCOMPARE(o.value("complete").toBool(), true);

    // Without options: what is stored; a later change keeps what it does not name.
    QCOMPARE(json(cli(f, {"actuals", "Alpha", "--json"}).out), o);
    // An empty value after = clears that phase: 9.5 + 2 = 11.5. The cost, not named here, is kept.
    run = cli(f, {"actuals", "Alpha", "--phase", "req=", "--phase", "testing=2", "--json"});
    QCOMPARE(run.code, 0);
    o = json(run.out);
    QVERIFY(o.value("phases").toObject().value("req").isNull());
    QCOMPARE(o.value("total_pd").toDouble(), 11.5);
    QCOMPARE(o.value("cost").toDouble(), 12000.0);
    // The estimate stays as it was.
    QCOMPARE(f.scalar("select frq_vn_estime from project").toDouble(), 17.86);

    QCOMPARE(cli(f, {"actuals", "Nobody", "--json"}).code, 1);
}

void TestHistory::cliRefusesBadNumbers_data() {
    // Every row must exit with 2 and leave the actuals table empty.
    QTest::addColumn<QStringList>("args");
    QTest::newRow("not a number") << QStringList{"--phase", "req=ten"};
    QTest::newRow("negative") << QStringList{"--phase", "design=-1"};
    QTest::newRow("above the days limit") << QStringList{"--phase", "testing=100001"};
    QTest::newRow("infinite") << QStringList{"--phase", "testing=inf"};
    QTest::newRow("unknown phase") << QStringList{"--phase", "coding=3"};
    QTest::newRow("no value") << QStringList{"--phase", "req"};
    QTest::newRow("cost above the money limit") << QStringList{"--cost", "1e17"};
    // 30 February does not exist.
    QTest::newRow("bad date") << QStringList{"--start", "2026-02-30"};
    QTest::newRow("finish before start") << QStringList{"--start", "2026-03-01", "--finish", "2026-02-01"};
}

void TestHistory::cliRefusesBadNumbers() {
    QFETCH(QStringList, args);
    Fixture f;
    addSsuProject(f, "P1", "Alpha", 20, 17.86);
    const quorva::test::CliRun run = cli(f, QStringList{"actuals", "Alpha"} + args + QStringList{"--json"});
    QCOMPARE(run.code, 2);
    QVERIFY(!run.err.isEmpty());
    QCOMPARE(f.count("quorva_actuals"), 0);
}

void TestHistory::cliAccuracyAndCalibrate() {
    Fixture f;
    addSsuProject(f, "P1", "Alpha", 40, 20);
    addSsuProject(f, "P2", "Beta", 20, 12);
    addSsuProject(f, "P3", "Gamma", 10, 8);
    addSsuProject(f, "P4", "Delta", 10, 8);
    // Three complete projects and one still running, which accuracy and calibration leave out.
    QCOMPARE(
        cli(f, {"actuals", "Alpha", "--phase", "req=10", "--phase", "construction=15", "--complete"}).code,
        0);
    QCOMPARE(cli(f, {"actuals", "Beta", "--phase", "req=5", "--phase", "construction=10", "--complete"}).code,
             0);
    QCOMPARE(cli(f, {"actuals", "Gamma", "--phase", "req=2", "--phase", "construction=8", "--complete"}).code,
             0);
    QCOMPARE(cli(f, {"actuals", "Delta", "--phase", "req=50"}).code, 0); // still running

    quorva::test::CliRun run = cli(f, {"accuracy", "--json"});
    QCOMPARE(run.code, 0);
    QJsonObject o = json(run.out);
    QCOMPARE(o.value("n").toInt(), 3);
    const QJsonArray projects = o.value("projects").toArray();
    QCOMPARE(projects.size(), 3);
    QJsonObject alpha;
    for (const QJsonValue& p : projects)
        if (p.toObject().value("id").toString() == "P1")
            alpha = p.toObject();
    QCOMPARE(alpha.value("name").toString(), QStringLiteral("Alpha"));
    QCOMPARE(alpha.value("estimate_pd").toDouble(), 20.0);
    QCOMPARE(alpha.value("actual_pd").toDouble(), 25.0);
    // |20 − 25| / 25 = 0.2.
    QCOMPARE(alpha.value("mre").toDouble(), 0.2);
    // MRE 0.2 (Alpha), 0.2 (Beta: 12 against 15), 0.2 (Gamma: 8 against 10).
    QVERIFY(near(o.value("mmre").toDouble(), 0.2));
    QVERIFY(near(o.value("mdmre").toDouble(), 0.2));
    QCOMPARE(o.value("pred25").toDouble(), 1.0);
    QCOMPARE(o.value("pred30").toDouble(), 1.0);
    // Bias averages actual over estimate: 25/20, 15/12 and 10/8 are all 1.25. None is
    // overestimated, so over_share is 0.
    QVERIFY(near(o.value("bias").toDouble(), 1.25));
    QCOMPARE(o.value("over_share").toDouble(), 0.0);
    QCOMPARE(o.value("warning").toString(),
             QStringLiteral("Only 3 finished projects: the figures are not yet reliable."));

    run = cli(f, {"calibrate", "--json"});
    QCOMPARE(run.code, 0);
    o = json(run.out);
    QCOMPARE(o.value("n").toInt(), 3);
    // Requirements at 8 hours a day: 10*8/40 = 2, 5*8/20 = 2, 2*8/10 = 1.6 PH per SSU.
    const QJsonObject req = o.value("phases").toObject().value("req").toObject();
    // Sorted 1.6, 2, 2: h = 0.5 gives 1.8 and h = 1.5 gives 2.
    QVERIFY(near(req.value("p25").toDouble(), 1.8));
    QVERIFY(near(req.value("median").toDouble(), 2));
    QVERIFY(near(req.value("p75").toDouble(), 2));
    QCOMPARE(req.value("n").toInt(), 3);
    const QJsonObject design = o.value("phases").toObject().value("design").toObject();
    // With no design actuals the median is null and n is 0.
    QVERIFY(design.value("median").isNull());
    QCOMPARE(design.value("n").toInt(), 0);
    const QJsonObject fit = o.value("fit").toObject();
    QCOMPARE(fit.value("n").toInt(), 3);
    for (const char* key : {"a", "b", "r2", "loo_mmre"})
        QVERIFY2(fit.value(key).isDouble(), key);

    // Below three projects there is no fit.
    QCOMPARE(cli(f, {"actuals", "Gamma", "--phase", "req=", "--phase", "construction="}).code, 0);
    QVERIFY(json(cli(f, {"calibrate", "--json"}).out).value("fit").isNull());
}

void TestHistory::cliAccuracyReport() {
    Fixture f;
    addSsuProject(f, "P1", "Alpha", 40, 20);
    addSsuProject(f, "P2", "Beta", 20, 12);
    QCOMPARE(cli(f, {"actuals", "Alpha", "--phase", "req=25", "--complete"}).code, 0);
    QCOMPARE(cli(f, {"actuals", "Beta", "--phase", "req=10", "--complete"}).code, 0);
    // The report reads its template from the data directory.
    QFile::copy(QStringLiteral(QUORVA_REPORT_TEMPLATES "/rpt_accuracy.html"), f.dir() + "/rpt_accuracy.html");
    const QString pdf = f.dir() + "/accuracy.pdf";
    const quorva::test::CliRun run = cli(f, {"report", "accuracy", "--pdf", pdf});
    QCOMPARE(run.code, 0);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    // The text checks need pdftotext; without it the test ends here as skipped, after the PDF
    // header check.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    // Waits up to 60 seconds for the conversion.
    QVERIFY(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains("Estimate Accuracy"), qPrintable(text));
    QVERIFY(text.contains("Alpha"));
    QVERIFY(text.contains("PRED(25)"));
    QVERIFY(text.contains("not yet reliable")); // "fi" may come out as a ligature
    // The chart's labels are text in the PDF: the chart is drawn as vectors, not a picture.
    QVERIFY2(text.contains("actual = estimate"), qPrintable(text));
}

QTEST_GUILESS_MAIN(TestHistory)
#include "test_history.moc"
