/*
 * Checks the forecast feature end to end against a throwaway data directory. It covers loading a
 * forecast setup from an SSU estimate, keeping per-project ranges in the quorva_ranges table, the
 * forecast command's JSON output and exit codes, the reports and PDFs that carry the forecast, and
 * the Forecast sheet of the exported workbook. Each test builds its own Fixture and seeds it
 * through addAlpha with plain SQL. It then drives either the library calls (loadSetup, RangeStore,
 * ForecastReport) or the command line through cli, which points the child process at the same
 * directory. What a run stored is read back through f.count and f.scalar on that database.
 */
#include "data/connection.h"
#include "data/sql.h"
#include "forecast/forecastreport.h"
#include "forecast/forecaststore.h"
#include "reports/estimationreports.h"
#include "reports/reportengine.h"
#include "schedule/schedulereport.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using namespace quorva;
using namespace quorva::forecast;
using quorva::test::Fixture;

namespace {

using Run = quorva::test::CliRun;

// Prepends --data-dir so the command line run works on the fixture's directory; every CLI test
// here goes through this helper.
Run cli(const Fixture& f, QStringList args) {
    return quorva::test::runCli(QStringList{"--data-dir", f.dir()} + args);
}

// Reads one member of a zip archive such as an xlsx workbook. A failure to open the archive, find
// the member or read it yields an empty array, so the callers' contains checks fail instead of
// crashing.
QByteArray zipPart(const QString& path, const QString& part) {
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(part))
        return {};
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Parses standard output as a JSON object; output that is not one gives an empty object, whose
// lookups then fail the comparisons.
QJsonObject json(const Run& r) {
    return QJsonDocument::fromJson(r.out).object();
}

// Alpha: one Input element of 100 numeric data elements (20 SSU) at 4, 6, 7 and 3 PH per SSU: 400 PH,
// 50 PD at 8 hours a day. Costed at 2500 per PD plus two laptops at 150; scheduled from Friday
// 2 January 2004 with the default efforts of 10 PD.
void addAlpha(Fixture& f, bool costed = true, bool scheduled = true) {
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime) "
           "values ('P1', 'Alpha', 'SSU', 400)");
    f.exec("insert into ssu_dtls (ssu_prjname, ssu_module, ssu_pe, ssu_nature, ssu_nde, ssu_ade, ssu_cde) "
           "values ('Alpha', 'M', 'E', 'Input', 100, 0, 0)");
    f.exec("insert into ssu_summary (ssu_prjname, ssu_size, ssu_req_prod, ssu_des_prod, ssu_const_prod, "
           "ssu_tst_prod, ssu_time_unit) values ('Alpha', 20, '4', '6', '7', '3', 'PH per SSU')");
    // Without these cost columns the forecast has no cost figures; cliGivesWhatCanBeComputed
    // passes false to get null cost.
    if (costed)
        f.exec("update project set frq_vn_pd_cost = ?, frq_vn_cost1 = ?, frq_vn_qt1 = ?, frq_vn_utrt1 = ? "
               "where frq_vn_project_id = 'P1'",
               {2500.0, "Laptop", 2.0, 150.0});
    // The schedule row is what gives Alpha a finish date; without it finish and the --by
    // probability come out null.
    if (scheduled)
        f.exec("insert into schedule (frq_vn_project_id, frq_vn_kickoff, frq_vn_reqs, frq_vn_design, "
               "frq_vn_const, frq_vn_test, frq_vn_docs, frq_vn_trg, frq_vn_close, frq_vn_prj_stdt) "
               "values ('P1', 3, 2, 2, 4, 2, 0, 5, 5, ?)",
               {QDate(2004, 1, 2)});
}

} // namespace

class TestForecastStore : public QObject {
    Q_OBJECT

private slots:
    // The ranges table is made by init and, on a file of an older version, when the program opens it;
    // the shared tables are left as they were.
    void rangesTableArrivesOnOpen() {
        Fixture f;
        QVERIFY(f.columns("quorva_ranges").contains("req_ml"));
        addAlpha(f);
        // Dropping the table stands for a data file from before ranges existed; the project row
        // stays so the test can show opening leaves shared data alone.
        f.exec("drop table quorva_ranges");
        const int projects = f.count("project");
        {
            // The scope closes the connection before the checks; the open is what recreates the
            // table, with no rows.
            Timeconnectionclass connection(f.ctx);
            QVERIFY(connection.openIfClosed());
        }
        QVERIFY(f.columns("quorva_ranges").contains("distribution"));
        QCOMPARE(f.count("project"), projects);
        QCOMPARE(f.count("quorva_ranges"), 0);
    }

    void setupStartsFromDefaultsThenStoredRanges() {
        Fixture f;
        addAlpha(f);
        QSqlDatabase db = f.db();
        std::optional<ForecastSetup> s = loadSetup(db, "Alpha", 8, QDate(2026, 12, 12));
        QVERIFY(s && s->canSimulate);
        QCOMPARE(s->model.size, 20.0);
        QCOMPARE(s->model.timeUnit, QStringLiteral("PH per SSU"));
        // Construction defaults in PH per SSU are 0.8, 1 and 1.6 times the most likely 7, tagged
        // Default because nothing is stored yet.
        QCOMPARE(s->inputs.phases[2], (ThreePoint{7 * 0.8, 7, 7 * 1.6}));
        QCOMPARE(s->inputs.sources[2], RangeSource::Default);
        // Two laptops at 150 give 300 of other costs beside the person-day rate.
        QCOMPARE(s->model.cost->otherCosts, 300.0);
        QVERIFY(s->notes.isEmpty());

        // Only design (phase 1), the size factors and the distribution are set; phases left unset
        // fall back to their defaults on load.
        StoredRanges stored;
        stored.timeUnit = "PH per SSU";
        stored.phases[1] = ThreePoint{5, 6, 9};
        stored.size = std::pair{0.9, 1.4};
        stored.distribution = Distribution::Triangular;
        RangeStore::save(db, "P1", stored);
        stored.phases[3] = ThreePoint{2, 3, 5};
        RangeStore::save(db, "P1", stored); // replaces, never a second row
        QCOMPARE(f.count("quorva_ranges"), 1);
        s = loadSetup(db, "Alpha", 8, QDate(2026, 12, 12));
        QCOMPARE(s->inputs.phases[1], (ThreePoint{5, 6, 9}));
        QCOMPARE(s->inputs.sources[1], RangeSource::Stored);
        QCOMPARE(s->inputs.phases[3], (ThreePoint{2, 3, 5}));
        // Requirements were never stored, so they keep the default and its source beside the
        // stored phases.
        QCOMPARE(s->inputs.sources[0], RangeSource::Default);
        QCOMPARE(s->inputs.sizeLow, 0.9);
        QCOMPARE(s->inputs.distribution, Distribution::Triangular);

        // Ranges given in hours mean nothing once the estimate is in SSU per day.
        f.exec("update ssu_summary set ssu_time_unit = 'SSU per PD'");
        s = loadSetup(db, "Alpha", 8, QDate(2026, 12, 12));
        QCOMPARE(s->inputs.sources[1], RangeSource::Default);
        // In SSU per PD a larger figure means less effort, so the default factors are 0.625 =
        // 1/1.6 and 1.25 = 1/0.8 of the most likely, and the stored hours-based ranges no longer
        // apply.
        QCOMPARE(s->inputs.phases[1], (ThreePoint{6 * 0.625, 6, 6 * 1.25}));
        QVERIFY(s->notes.join(' ').contains("SSU per PD"));
    }

    void cliGivesTheContract() {
        Fixture f;
        addAlpha(f);
        // The --by date asks for the probability of finishing by then; 2000 trials keep the run
        // short.
        const Run r = cli(f, {"forecast", "Alpha", "--trials", "2000", "--by", "2004-02-20", "--json"});
        QCOMPARE(r.code, 0);
        const QJsonObject o = json(r);
        // QJsonObject lists its keys sorted, so this pins the exact set of top-level fields.
        QCOMPARE(QStringList(o.keys()),
                 (QStringList{"by", "cost", "deterministic", "distribution", "effort_pd", "finish", "notes",
                              "project", "seed", "sensitivity", "trials"}));
        QCOMPARE(o["project"].toString(), QStringLiteral("Alpha"));
        QCOMPARE(o["trials"].toInt(), 2000);
        // With no --seed the seed is 1 and with no --dist the distribution is pert.
        QCOMPARE(o["seed"].toInt(), 1);
        QCOMPARE(o["distribution"].toString(), QStringLiteral("pert"));
        const QJsonObject det = o["deterministic"].toObject();
        // Deterministic figures come from the most likely values alone: 400 PH / 8 = 50 PD, and 50
        // × 2500 + 300 = 125300.
        QCOMPARE(det["effort_pd"].toDouble(), 50.0);
        QCOMPARE(det["cost"].toDouble(), 125300.0);
        QCOMPARE(det["finish"].toString(), QStringLiteral("2004-02-04"));
        // Each distribution summary carries mean, sd and four percentiles that must not decrease.
        for (const char* part : {"effort_pd", "cost"}) {
            const QJsonObject s = o[part].toObject();
            QCOMPARE(QStringList(s.keys()), (QStringList{"mean", "p10", "p50", "p80", "p90", "sd"}));
            QVERIFY(s["p10"].toDouble() <= s["p50"].toDouble());
            QVERIFY(s["p50"].toDouble() <= s["p80"].toDouble());
            QVERIFY(s["p80"].toDouble() <= s["p90"].toDouble());
        }
        // The default ranges lean towards overrun: P80 lies above the estimate.
        QVERIFY(o["effort_pd"].toObject()["p80"].toDouble() > 50.0);
        const QJsonObject finish = o["finish"].toObject();
        QVERIFY(QDate::fromString(finish["p10"].toString(), Qt::ISODate).isValid());
        // ISO dates sort correctly as strings, so this checks P10 is not after P90.
        QVERIFY(finish["p10"].toString() <= finish["p90"].toString());
        QCOMPARE(o["by"].toObject()["date"].toString(), QStringLiteral("2004-02-20"));
        const double probability = o["by"].toObject()["probability"].toDouble();
        QVERIFY(probability >= 0 && probability <= 1);
        const QJsonArray sensitivity = o["sensitivity"].toArray();
        // One sensitivity entry per phase, from req to testing; their shares add to 1 within
        // rounding.
        QCOMPARE(sensitivity.size(), 4);
        QCOMPARE(sensitivity[0].toObject()["phase"].toString(), QStringLiteral("req"));
        QCOMPARE(sensitivity[3].toObject()["phase"].toString(), QStringLiteral("testing"));
        double sum = 0;
        for (const QJsonValue& v : sensitivity)
            sum += v.toObject()["share"].toDouble();
        QVERIFY(std::abs(sum - 1) < 1e-9);

        // The same seed gives the same output; without --by, "by" is null.
        QCOMPARE(cli(f, {"forecast", "Alpha", "--trials", "2000", "--by", "2004-02-20", "--json"}).out,
                 r.out);
        QVERIFY(json(cli(f, {"forecast", "Alpha", "--trials", "500", "--json"}))["by"].isNull());
        QCOMPARE(f.count("quorva_ranges"), 0); // nothing stored without --save
    }

    void cliZeroWidthGivesTheEstimateAndSaves() {
        Fixture f;
        addAlpha(f);
        // Low, most likely and high all equal Alpha's productivities, so every trial draws the
        // same values.
        const QStringList points{"--phase-range", "req=4,4,4",          "--phase-range", "design=6,6,6",
                                 "--phase-range", "construction=7,7,7", "--phase-range", "testing=3,3,3"};
        const Run r = cli(
            f, QStringList{"forecast", "Alpha", "--dist", "triangular", "--seed", "99", "--json"} + points);
        QCOMPARE(r.code, 0);
        const QJsonObject o = json(r);
        // With no spread every percentile collapses to the deterministic 50 PD, 125300 and 4
        // February 2004.
        for (const char* p : {"p10", "p50", "p80", "p90"}) {
            QCOMPARE(o["effort_pd"].toObject()[p].toDouble(), 50.0);
            QCOMPARE(o["cost"].toObject()[p].toDouble(), 125300.0);
            QCOMPARE(o["finish"].toObject()[p].toString(), QStringLiteral("2004-02-04"));
        }
        QCOMPARE(o["effort_pd"].toObject()["sd"].toDouble(), 0.0);

        // --save stores what this run names, design and the size factor. Req stays null in the
        // row, and the distribution stored is the default pert, since --dist is not given here.
        QCOMPARE(cli(f, {"forecast", "Alpha", "--phase-range", "design=5,6,9", "--size-range", "0.9,1.3",
                         "--save", "--json"})
                     .code,
                 0);
        QCOMPARE(f.count("quorva_ranges"), 1);
        QCOMPARE(f.scalar("select design_high from quorva_ranges").toDouble(), 9.0);
        QVERIFY(f.scalar("select req_low from quorva_ranges").isNull());
        QCOMPARE(f.scalar("select size_high from quorva_ranges").toDouble(), 1.3);
        QCOMPARE(f.scalar("select distribution from quorva_ranges").toString(), QStringLiteral("pert"));
    }

    void cliRefusesBadInput_data() {
        // Exit code 1 is for a project that does not exist and 2 for arguments that cannot be
        // used; every row runs against a seeded Alpha.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("unknown project") << QStringList{"forecast", "Nobody", "--json"} << 1;
        QTest::newRow("no trials") << QStringList{"forecast", "Alpha", "--trials", "0"} << 2;
        QTest::newRow("trials not a number") << QStringList{"forecast", "Alpha", "--trials", "many"} << 2;
        QTest::newRow("seed negative") << QStringList{"forecast", "Alpha", "--seed", "-1"} << 2;
        QTest::newRow("unknown distribution") << QStringList{"forecast", "Alpha", "--dist", "normal"} << 2;
        QTest::newRow("unknown phase")
            << QStringList{"forecast", "Alpha", "--phase-range", "docs=1,2,3"} << 2;
        QTest::newRow("two numbers") << QStringList{"forecast", "Alpha", "--phase-range", "req=1,2"} << 2;
        QTest::newRow("not ordered") << QStringList{"forecast", "Alpha", "--phase-range", "req=3,2,4"} << 2;
        // The high value 1e12 lies beyond what a phase range accepts.
        QTest::newRow("past the limit")
            << QStringList{"forecast", "Alpha", "--phase-range", "req=1,2,1e12"} << 2;
        QTest::newRow("size not ordered") << QStringList{"forecast", "Alpha", "--size-range", "1.2,0.8"} << 2;
        QTest::newRow("bad date") << QStringList{"forecast", "Alpha", "--by", "14 Oct"} << 2;
        // No project name follows the forecast command.
        QTest::newRow("no name") << QStringList{"forecast", "--json"} << 2;
    }
    void cliRefusesBadInput() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        Fixture f;
        addAlpha(f);
        const Run r = cli(f, args);
        QCOMPARE(r.code, code);
        // A refused run writes nothing to standard output and explains itself on standard error.
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    // What cannot be computed is null, with a note saying why; the command still succeeds.
    void cliGivesWhatCanBeComputed() {
        Fixture f;
        // Alpha with neither cost nor schedule: effort can still be simulated, cost and finish
        // cannot.
        addAlpha(f, false, false);
        // Beta uses Function Points and has no SSU rows, so nothing about it can be simulated.
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech) values "
               "('P2', 'Beta', 'Function Points')");
        Run r = cli(f, {"forecast", "Alpha", "--trials", "300", "--by", "2004-03-01", "--json"});
        QCOMPARE(r.code, 0);
        QJsonObject o = json(r);
        QVERIFY(o["effort_pd"].isObject());
        QVERIFY(o["cost"].isNull());
        QVERIFY(o["finish"].isNull());
        QVERIFY(o["deterministic"].toObject()["cost"].isNull());
        QVERIFY(o["by"].toObject()["probability"].isNull());
        // Each null figure comes with an explanation in notes; Alpha gets three.
        QCOMPARE(o["notes"].toArray().size(), 3);

        r = cli(f, {"forecast", "Beta", "--json"});
        QCOMPARE(r.code, 0);
        o = json(r);
        QVERIFY(o["effort_pd"].isNull());
        QVERIFY(o["deterministic"].toObject()["effort_pd"].isNull());
        QVERIFY(o["sensitivity"].toArray().isEmpty());
        QVERIFY(o["notes"].toArray()[0].toString().contains("not SSU"));
        // Saving ranges for a project that cannot be forecast fails with exit code 1, although the
        // plain forecast succeeded.
        QCOMPARE(cli(f, {"forecast", "Beta", "--save", "--json"}).code, 1);
    }

    void reportsCarryTheForecast() {
        Fixture f;
        addAlpha(f);
        // The templates go into the fixture's directory because the report builders find them
        // through the fixture's context path.
        for (const char* name :
             {"rpt_forecast.html", "rpt_ssu_estimate.html", "rpt_schedule.html", "rpt_forecast_section.html"})
            QVERIFY(QFile::copy(QDir(QUORVA_REPORT_TEMPLATES).filePath(name), f.ctx.path(name)));
        QSqlDatabase db = f.db();
        const std::optional<Report> report = ForecastReport::make(f.ctx, db, "Quorva Test", "Alpha");
        QVERIFY(report);
        QVERIFY(report->drawings.contains("forecast_effort"));
        QVERIFY(report->drawings.contains("forecast_finish"));
        const QString text = ReportEngine::plainText(*report);
        QVERIFY(text.contains("P80"));
        QVERIFY(text.contains("Construction"));
        // An unknown project gives no report at all rather than an empty one.
        QVERIFY(!ForecastReport::make(f.ctx, db, "Quorva Test", "Nobody"));

        const QString pdf = f.dir() + "/forecast.pdf";
        const Run r = cli(f, {"report", "forecast", "Alpha", "--pdf", pdf});
        QCOMPARE(r.code, 0);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(!bytes.contains("/Subtype /Image")); // the charts are vector drawing
        QCOMPARE(cli(f, {"report", "forecast", "Nobody", "--pdf", pdf}).code, 1);

        // The estimate and schedule reports end with the forecast section and its charts.
        const Report estimate = EstimationReports::ssuReport(f.ctx, db, "Quorva Test", "Alpha");
        QVERIFY(estimate.drawings.contains("forecast_effort"));
        QVERIFY(ReportEngine::plainText(estimate).contains("Forecast"));
        // ScheduleReport needs a session with a project chosen; the forecast section is built on
        // its own and passed in.
        ScheduleSession session(db);
        QVERIFY(session.choose("Alpha", QDate(2026, 12, 12)));
        const Report schedule = ScheduleReport::make(f.ctx, session, "Quorva Test",
                                                     ForecastReport::projectSection(f.ctx, db, "Alpha"));
        QVERIFY(schedule.drawings.contains("forecast_finish"));
        QVERIFY(ReportEngine::plainText(schedule).contains("P80"));
        const QString ssu = f.dir() + "/ssu.pdf";
        // The ssu report, now ending with the forecast section, must still render to a PDF.
        QCOMPARE(cli(f, {"report", "ssu", "Alpha", "--pdf", ssu}).code, 0);
    }

    // The exported workbook keeps the schedule on its first sheet and gets the percentiles on "Forecast".
    void workbookHasAForecastSheet() {
        Fixture f;
        addAlpha(f);
        // The export needs its xlsx template beside the data.
        QVERIFY(
            QFile::copy(QDir(QUORVA_REPORT_TEMPLATES).filePath("../Export.xlsx"), f.ctx.path("Export.xlsx")));
        const QString out = f.dir() + "/out";
        QVERIFY(QDir().mkpath(out));
        QCOMPARE(cli(f, {"schedule", "Alpha", "--export", out, "--json"}).code, 0);
        const QString book = out + "/Alpha.xlsx";
        // A new sheet needs all three: its name in workbook.xml, a relationship to sheet2.xml and
        // a content type override for it.
        QVERIFY(zipPart(book, "xl/workbook.xml").contains("name=\"Forecast\""));
        QVERIFY(zipPart(book, "xl/_rels/workbook.xml.rels").contains("worksheets/sheet2.xml"));
        QVERIFY(zipPart(book, "[Content_Types].xml").contains("/xl/worksheets/sheet2.xml"));
        const QByteArray sheet = zipPart(book, "xl/worksheets/sheet2.xml");
        QVERIFY(sheet.contains("P80"));
        QVERIFY(sheet.contains("Finish date"));
        QVERIFY(sheet.contains("<v>50</v>")); // the estimate's effort in person days
        // The first sheet still holds the schedule, starting with the kick-off row.
        QVERIFY(zipPart(book, "xl/worksheets/sheet1.xml").contains("Project Kick Off"));
    }
};

QTEST_MAIN(TestForecastStore)
#include "test_forecast_store.moc"
