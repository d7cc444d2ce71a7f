/*
 * Checks the estimation summary rebuild and the reports built on it. estimationdata reads projects
 * and their technique tables over the main connection and writes one Report_EstimationData row per
 * project over the reports connection. It also writes a rounded effort back into
 * project.frq_vn_estime and keeps a single Report_fpa2 row. The cases cover each technique branch,
 * table order, shared and null ids, and a failure part way that must leave everything unchanged.
 * Later cases cover choosing the report kind, the summary and SSU reports with their templates and
 * PDF output, the chooser window, and the viewer opened inside the main window.
 */
#include "app/mdi_timesheet.h"
#include "data/connection.h"
#include "data/schema.h"
#include "data/sql.h"
#include "estimation/frm_ssu.h"
#include "reports/estimationreports.h"
#include "reports/frm_est_reps.h"
#include "reports/frm_estimation_reps.h"
#include "reports/summarybuilder.h"
#include "support/testsupport.h"
#include "ui_common/reportviewer.h"
#include "ui_common/widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace quorva;
using quorva::test::Fixture;

namespace {

// Estimate, productivity and equivalent function points default to null, which several branches
// treat as a case of their own.
void addProject(Fixture& f, const QString& id, const QString& name, const QString& tech,
                const QVariant& estime = QVariant(), const QVariant& productivity = QVariant(),
                const QVariant& equiFp = QVariant()) {
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime, "
           "frq_vn_productivity, frq_vn_equi_fp) values (?, ?, ?, ?, ?, ?)",
           {id, name, tech, estime, productivity, equiFp});
}

// Two FPAII transactions (3 entities, 5 in, 12 out; 1 entity, 2 in, 4 out); "0" and "" name no entity.
void addWorkedExample(Fixture& f, const QString& id) {
    // Entities fill etr1 to etr3. The '0' in etr4 and the empty etr5 must not count. The counts
    // are stored as text.
    f.exec("insert into trqvn_fpamk2 (frq_vn_proj_id, frq_vn_etr1, frq_vn_etr2, frq_vn_etr3, frq_vn_etr4, "
           "frq_vn_etr5, frq_vn_idets, frq_vn_odets) values (?, 'A', 'B', 'C', '0', '', '5', '12')",
           {id});
    // The blank after 2 checks that a count text with a trailing blank still reads as 2.
    f.exec("insert into trqvn_fpamk2 (frq_vn_proj_id, frq_vn_etr7, frq_vn_idets, frq_vn_odets) "
           "values (?, 'D', '2 ', '4')",
           {id});
    // Sets every column from fpa2InfluenceColumns to 2 in one trqvn_tcaf row. workedExample shows
    // this gives a factor of 0.85, while MK2, with no such row, gets 0.65.
    QString cols = "frq_vn_projectid", marks = "?";
    QVariantList values{id};
    for (const char* c : fpa2InfluenceColumns()) {
        cols += QStringLiteral(", ") + c;
        marks += ", ?";
        values << 2;
    }
    f.exec(QStringLiteral("insert into trqvn_tcaf (%1) values (%2)").arg(cols, marks), values);
}

// One project of every branch, with the cases that matter; the table order is the insertion order.
void fillEveryTechnique(Fixture& f) {
    // Of the two object point rows only the later one, 20 and 3.125, reaches the summary.
    addProject(f, "OP1", "Object app", "Object Points", 1.0);
    f.exec("insert into Report_ObjectPoints (projectid, TotalObjectPoints, EffortPerMonth) values "
           "('OP1', 10, 4.5), ('OP1', 20, 3.125)");
    addProject(f, "FP1", "Function app", "Function Points", 1.0, QVariant(), 44.5);
    f.exec("insert into Report_FP (ProjectId, T_AdjFP, PerDays) values ('FP1', 100, 7.125)");
    addProject(f, "TB1", "Task app", "Task Based Estimation", 1.0);
    // Text in a number column is something only SQLite stores; a server holds the number alone.
    f.exec("insert into trqvn_task_values (frq_vn_project_id, frq_vn_average) values "
           "('TB1', 2.5), ('TB1', null), ('TB1', ?)",
           {test::onPostgres() ? QVariant(3) : QVariant("3abc")});
    // The null effort leaves the estimate of 99 as written.
    addProject(f, "UC1", "Use case app", "Use Case Points", 99.0);
    f.exec("insert into Report_UseCase (Project_Id, AUCP, Effort_Req) values ('UC1', 50, null)");
    // Productivity 100 turns 1000 + 550 lines into an effort of 15.5. LOC2 below has no
    // productivity and gets 0.
    addProject(f, "LOC1", "Lines app", "LOC", 1.0, 100);
    f.exec("insert into Trqvn_loc (Projid, frq_vn_exp_loc) values ('LOC1', 1000), ('LOC1', 550)");
    addProject(f, "LOC2", "Lines without productivity", "LOC", 42.0);
    f.exec("insert into Trqvn_loc (Projid, frq_vn_exp_loc) values ('LOC2', 300)");
    addProject(f, "CO1", "Cocomo app", "COCOMO-I", 1.0);
    f.exec("insert into Trqvn_cocomo1 (frq_vn_prjno, frq_vn_loc, frq_vn_effort) values ('CO1', 5000, 3.375)");
    // With no cocomo row, size and effort come out as 0 and the estimate of 77 stays.
    addProject(f, "CO2", "Cocomo without row", "COCOMO-I", 77.0);
    addProject(f, "MK1", "Mark two app", "FPAII", 1.0, 5);
    addWorkedExample(f, "MK1");
    // Productivity 0 and no transactions: the written estimate becomes 0.
    addProject(f, "MK2", "Mark two bare", "FPAII", 1.0, 0);
    // SSU summary rows are matched by project name, so a name with apostrophes must still find its
    // two rows. The later one, 25, is used.
    addProject(f, "SSU1", "O'Brien's app", "SSU", 13.333);
    f.exec("insert into ssu_summary (ssu_prjname, ssu_size) values (?, 10), (?, 25)",
           {"O'Brien's app", "O'Brien's app"});
    addProject(f, "SSU2", "No summary", "SSU", 5.0);
    // The summary row still carries another name, so SSU3 finds none.
    addProject(f, "SSU3", "New name", "SSU", 6.0);
    f.exec("insert into ssu_summary (ssu_prjname, ssu_size) values ('Old name', 30)");
    // With the technique in lower case, the SSU branch does not pick up the matching summary row,
    // and size and effort stay null.
    addProject(f, "low1", "Lower case", "ssu", 8.0, QVariant(), 12.5);
    f.exec("insert into ssu_summary (ssu_prjname, ssu_size) values ('Lower case', 40)");
}

// Opens both connections on the fixture. estimationdata takes one of each: the main cn and the
// reports acn.
struct Holders {
    Timeconnectionclass main;
    AccessClass reports;
    explicit Holders(AppContext& ctx) : main(ctx), reports(ctx) {
        main.openIfClosed();
        reports.openIfClosed();
    }
};

// A missing row gives the text "<no row>", so it cannot be mistaken for a null cell.
QVariant summaryCell(Holders& h, const QString& id, const QString& column) {
    QSqlQuery q = runQuery(
        h.reports.acn(),
        QStringLiteral("select %1 from Report_EstimationData where frqvn_prjid = ?").arg(column), {id});
    return q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
}

// Turns null into "null", so data rows can give every expected value, null included, as a string.
QString shown(const QVariant& v) {
    return v.isNull() ? QStringLiteral("null") : v.toString();
}

void copyTemplates(Fixture& f) {
    // The reports look for templates in the fixture folder, where badTemplatesAndOutputs writes
    // its own. QFile::copy fails if the target already exists.
    for (const char* name : {"rpt_est_summary.html", "rpt_ssu_estimate.html", "rpt_forecast_section.html"})
        QVERIFY(QFile::copy(QDir(QUORVA_REPORT_TEMPLATES).filePath(name), f.ctx.path(name)));
}

// An SSU project with two modules, a count given as text and a company name with an apostrophe.
void fillSsuProject(Fixture& f) {
    // The ampersand and apostrophe in the company name must come through unchanged in the text and
    // PDF checks.
    f.exec("insert into trqvn_companydetails (frq_vn_companyname) values (?)", {"Acme & O'Neil Ltd"});
    const QString name = "Payroll 'Plus'";
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, "
           "frq_vn_project_incharge, "
           "frq_vn_estime) values ('P-7', ?, 'SSU', 'Dana Reyes', 41.5)",
           {name});
    // The three numbers are counts weighted 1, 0.35 and 1.25 in the derivation traced in
    // ssuReportShowsFiguresAndDerivation.
    f.exec("insert into ssu_dtls values (?, 'Billing', 'Invoice entry', 'Input', 10, 4, 2)", {name});
    f.exec("insert into ssu_dtls values (?, 'Billing', 'Invoice print', 'Output', 20, 0, 0)", {name});
    // Text in a number column is something only SQLite stores; either way the count reads as 0.
    f.exec("insert into ssu_dtls values (?, 'Admin', 'Users', 'Associated', 8, null, ?)",
           {name, test::onPostgres() ? QVariant() : QVariant("x")});
}

// Extracts the PDF's text with pdftotext. The -layout option keeps each row's cells on one line
// for the regular expressions. It waits at most 30 seconds and returns whatever was printed.
QString pdfText(const QString& file) {
    QProcess p;
    p.start("pdftotext", {"-layout", file, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Most slots build their own Fixture. The builderBranches and reportKind rows share one that
// initTestCase fills and rebuilds.
class TestReports : public QObject {
    Q_OBJECT

    // One fixture of every branch, rebuilt once, shared by the table-driven cases.
    std::unique_ptr<Fixture> every_;
    // Declared after every_, so it is destroyed first and its connections close before the fixture
    // goes.
    std::unique_ptr<Holders> everyHolders_;

private slots:
    void initTestCase();
    void builderBranches_data();
    void builderBranches();
    void builderKeepsTableOrderAndLastFpa2();
    void workedExample();
    void sharedIdsAndNullKeys();
    void failurePartWayChangesNothing();
    void reportKind_data();
    void reportKind();
    void summaryReportPdf();
    void ssuReportShowsFiguresAndDerivation();
    void badTemplatesAndOutputs_data();
    void badTemplatesAndOutputs();
    void chooserProjectRules();
    void chooserWithoutProjectsShowsStaleSummary();
    void viewerShowsWhatItsCallerAsks();
    void viewerReportsBadTemplateAndNullCompany();
};

// Runs once before any slot, so the shared rows only read the result of a single rebuild.
void TestReports::initTestCase() {
    every_ = std::make_unique<Fixture>();
    fillEveryTechnique(*every_);
    everyHolders_ = std::make_unique<Holders>(every_->ctx);
    estimationdata(everyHolders_->main.cn(), everyHolders_->reports.acn());
}

// The columns are the summary's size and effort and the estimate written back to project, all as
// shown text. The written estimate is the effort rounded half to even to two decimals: 3.125 gives
// 3.12, 7.125 gives 7.12 and 3.375 gives 3.38. A null effort keeps the estimate addProject wrote,
// and so do LOC2 without productivity and CO2 without a cocomo row. MK2's zero effort is written.
void TestReports::builderBranches_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("effort");
    QTest::addColumn<QString>("stored");
    QTest::newRow("object points: last row wins") << "OP1"
                                                  << "20"
                                                  << "3.125"
                                                  << "3.12";
    QTest::newRow("function points: half to even") << "FP1"
                                                   << "100"
                                                   << "7.125"
                                                   << "7.12";
    // 2.5 plus 3, read from the text "3abc" or the plain 3 on a server, gives 5.5. The null row
    // adds nothing, and the size stays null.
    QTest::newRow("task based: text and null") << "TB1"
                                               << "null"
                                               << "5.5"
                                               << "5.5";
    QTest::newRow("use case: null effort") << "UC1"
                                           << "50"
                                           << "null"
                                           << "99";
    QTest::newRow("loc") << "LOC1"
                         << "1550"
                         << "15.5"
                         << "15.5";
    QTest::newRow("loc: null productivity") << "LOC2"
                                            << "300"
                                            << "0"
                                            << "42";
    QTest::newRow("cocomo") << "CO1"
                            << "5000"
                            << "3.38"
                            << "3.38";
    QTest::newRow("cocomo: no row") << "CO2"
                                    << "0"
                                    << "0"
                                    << "77";
    // (0.58 × 7 inputs + 1.66 × 4 entities + 0.26 × 16 outputs) × 0.85 = 14.86 × 0.85 = 12.631.
    // Divided by productivity 5 this gives 2.5262, stored as 2.53.
    QTest::newRow("fpaii: worked example") << "MK1"
                                           << "12.631"
                                           << "2.53"
                                           << "2.53";
    QTest::newRow("fpaii: no transactions") << "MK2"
                                            << "0"
                                            << "0"
                                            << "0";
    QTest::newRow("ssu: apostrophe, last row") << "SSU1"
                                               << "25"
                                               << "13.333"
                                               << "13.333";
    QTest::newRow("ssu: no summary row") << "SSU2"
                                         << "null"
                                         << "null"
                                         << "5";
    QTest::newRow("ssu: renamed project") << "SSU3"
                                          << "null"
                                          << "null"
                                          << "6";
    QTest::newRow("lower-case ssu") << "low1"
                                    << "null"
                                    << "null"
                                    << "8";
}

// The stored estimate is read through the fixture; the size and effort come through the reports
// connection.
void TestReports::builderBranches() {
    QFETCH(QString, id);
    QFETCH(QString, size);
    QFETCH(QString, effort);
    QFETCH(QString, stored);
    Fixture& f = *every_;
    Holders& h = *everyHolders_;
    QCOMPARE(shown(summaryCell(h, id, "frqvn_size")), size);
    QCOMPARE(shown(summaryCell(h, id, "frqvn_pd")), effort);
    QCOMPARE(shown(f.scalar("select frq_vn_estime from project where frq_vn_project_id = ?", {id})), stored);
}

void TestReports::builderKeepsTableOrderAndLastFpa2() {
    Fixture f;
    Holders h(f.ctx);
    // The rebuild must run on an empty database. count(*) always yields a row, so next() is true
    // whether or not rows were written.
    estimationdata(h.main.cn(), h.reports.acn());
    QCOMPARE(runQuery(h.reports.acn(), "select count(*) from Report_EstimationData").next(), true);

    fillEveryTechnique(f);
    estimationdata(h.main.cn(), h.reports.acn());
    QStringList ids;
    QSqlQuery q = runQuery(h.reports.acn(),
                           "select frqvn_prjid, frqvn_tech, frq_vn_equi_fp from Report_EstimationData");
    while (q.next())
        ids << q.value(0).toString();
    QCOMPARE(ids, QStringList({"OP1", "FP1", "TB1", "UC1", "LOC1", "LOC2", "CO1", "CO2", "MK1", "MK2", "SSU1",
                               "SSU2", "SSU3", "low1"}));
    QCOMPARE(summaryCell(h, "low1", "frqvn_tech").toString(), QString("ssu"));
    QCOMPARE(summaryCell(h, "low1", "frq_vn_equi_fp").toDouble(), 12.5);
    // Report_fpa2 keeps one row, that of the last FPAII project in table order, MK2. It has no
    // influence row, so its factor is 0.65.
    QCOMPARE(f.count("Report_fpa2"), 1);
    QCOMPARE(f.scalar("select frq_vn_projid from Report_fpa2").toString(), QString("MK2"));
    QCOMPARE(f.scalar("select frq_vn_tcaf from Report_fpa2").toDouble(), 0.65);

    // A rebuild replaces the rows rather than adding to them.
    estimationdata(h.main.cn(), h.reports.acn());
    QSqlQuery n = runQuery(h.reports.acn(), "select count(*) from Report_EstimationData");
    QVERIFY(n.next());
    QCOMPARE(n.value(0).toInt(), 14);
}

void TestReports::workedExample() {
    Fixture f;
    addProject(f, "MK1", "Mark two app", "FPAII", 1.0, 5);
    addWorkedExample(f, "MK1");
    Timeconnectionclass main(f.ctx);
    main.openIfClosed();
    // Besides returning the figures, fpa2data writes the Report_fpa2 row read back at the end.
    const Fpa2Figures fig = fpa2data(main.cn(), "MK1");
    // The 4 entities are A, B and C of the first transaction and D of the second. 7 is 5 + 2 and
    // 16 is 12 + 4.
    QCOMPARE(fig.entityReferences, 4);
    QCOMPARE(fig.inputTotal, 7);
    QCOMPARE(fig.outputTotal, 16);
    QCOMPARE(singleToDouble(fig.factor), 0.85);
    QCOMPARE(singleToDouble(fig.index), 12.631);
    QCOMPARE(singleToDouble(fig.effort), 2.53);
    QCOMPARE(f.scalar("select frq_vn_prod from Report_fpa2").toDouble(), 5.0);
    QCOMPARE(f.scalar("select frq_vn_etrs from Report_fpa2").toInt(), 4);
}

// The rebuild looks every project up in tables it reads once; it must still behave like one query per
// project: an effort written for an id shared by two projects reaches both rows (even where one already
// held it), the productivity comes from the first row of the id, null keys match nothing.
void TestReports::sharedIdsAndNullKeys() {
    Fixture f;
    // This already holds 3.12, the value the effort 3.125 rounds to.
    addProject(f, "X", "Object twin", "Object Points", 3.12);
    f.exec("insert into Report_ObjectPoints (projectid, TotalObjectPoints, EffortPerMonth) values ('X', 20, "
           "3.125)");
    addProject(f, "X", "Lines twin", "LOC", 10.0, 10);
    // The 500 lines under a null Projid must not reach any project.
    f.exec("insert into Trqvn_loc (Projid, frq_vn_exp_loc) values ('X', 60), ('X', 40), (null, 500)");
    // A null id and an empty id are different keys. The task row with a null id reaches neither
    // project; the row with an empty id reaches only the second.
    addProject(f, QString(), "Tasks without id", "Task Based Estimation", 4.0);
    addProject(f, "", "Tasks with empty id", "Task Based Estimation", 4.0);
    f.exec("insert into trqvn_task_values (frq_vn_project_id, frq_vn_average) values (null, 7), ('', 2.5)");
    addProject(f, "MK", "Mark two, then renamed away", "FPAII", 1.0, 5);
    addWorkedExample(f, "MK");
    Holders h(f.ctx);
    estimationdata(h.main.cn(), h.reports.acn());

    // The LOC twin reads the empty productivity of the first "X" row, so only the object points effort is
    // written, into both rows.
    auto storedX = [&] {
        QSqlQuery q =
            runQuery(h.main.cn(), "select frq_vn_estime from project where frq_vn_project_id = 'X'");
        QList<double> stored;
        while (q.next())
            stored << q.value(0).toDouble();
        return stored;
    };
    // The write-back is keyed by id, so the LOC twin's 10 is replaced by the object points 3.12.
    QCOMPARE(storedX(), QList<double>({3.12, 3.12}));
    QCOMPARE(summaryCell(h, "X", "frqvn_size").toDouble(), 20.0);

    QSqlQuery tasks = runQuery(h.reports.acn(),
                               "select frqvn_prjid, frqvn_pd from Report_EstimationData where frqvn_tech = ?",
                               {"Task Based Estimation"});
    QList<std::pair<QVariant, double>> rows;
    while (tasks.next())
        rows.append({tasks.value(0), tasks.value(1).toDouble()});
    // Both task projects get a row in table order: the null id with effort 0, the empty id with
    // 2.5.
    QCOMPARE(rows.size(), 2);
    QVERIFY(rows[0].first.isNull());
    QCOMPARE(rows[0].second, 0.0);
    QCOMPARE(rows[1].first.toString(), QString(""));
    QCOMPARE(rows[1].second, 2.5);
    // Finding no effort, the null-id project keeps its 4.
    QCOMPARE(f.scalar("select frq_vn_estime from project where frq_vn_project_id is null").toDouble(), 4.0);

    // A second rebuild over unchanged data gives the same summary and sizing row.
    QCOMPARE(summaryCell(h, "MK", "frqvn_pd").toDouble(), 2.53);
    estimationdata(h.main.cn(), h.reports.acn());
    QCOMPARE(summaryCell(h, "MK", "frqvn_pd").toDouble(), 2.53);
    QCOMPARE(f.count("Report_fpa2"), 1);
    QCOMPARE(f.scalar("select frq_vn_fpi from Report_fpa2").toDouble(), 12.631);
    QCOMPARE(storedX(), QList<double>({3.12, 3.12}));
}

void TestReports::failurePartWayChangesNothing() {
    Fixture f;
    fillEveryTechnique(f);
    Holders h(f.ctx);
    estimationdata(h.main.cn(), h.reports.acn());
    // Kept to show below that the failed rebuild leaves Report_fpa2 as the first rebuild wrote it.
    const QVariant fpa2Before = f.scalar("select frq_vn_projid from Report_fpa2");

    // Earlier projects change, then a later branch's table is gone.
    f.exec("update Report_ObjectPoints set EffortPerMonth = 9");
    f.exec("update Trqvn_cocomo1 set frq_vn_effort = 9");
    f.exec("drop table Report_UseCase");
    f.exec("delete from project where frq_vn_project_id = 'SSU2'");
    QString error;
    try {
        estimationdata(h.main.cn(), h.reports.acn());
    } catch (const DbError& e) {
        error = e.text();
    }
    // The DbError carries the database's message, which names the dropped table.
    QVERIFY2(error.contains("Report_UseCase", Qt::CaseInsensitive), qPrintable(error));
    // Nothing of the failed run remains: the stored estimate, the summary effort, the deleted SSU2
    // project's row and the Report_fpa2 row are all those of the first rebuild.
    QCOMPARE(f.scalar("select frq_vn_estime from project where frq_vn_project_id = 'OP1'").toDouble(), 3.12);
    QCOMPARE(summaryCell(h, "OP1", "frqvn_pd").toDouble(), 3.125);
    QCOMPARE(summaryCell(h, "SSU2", "frqvn_prjname").toString(), QString("No summary"));
    QCOMPARE(f.scalar("select frq_vn_projid from Report_fpa2"), fpa2Before);

    // Through the window's path the user gets the database's text.
    f.prompter.clear();
    // rebuildSummary turns the error into a prompter message and returns false. Afterwards the
    // reports connection is closed while the main one stays open.
    QVERIFY(!rebuildSummary(h.main, h.reports, &f.prompter));
    QVERIFY(f.prompter.lastText().contains("Report_UseCase", Qt::CaseInsensitive));
    QVERIFY(!h.reports.isOpen());
    QVERIFY(h.main.isOpen());
}

// The chooser's summary needs no project, and a name of only blanks counts as none. A name that
// matches no project gives an empty kind and id. The kind is the technique as stored, lower case
// included.
void TestReports::reportKind_data() {
    QTest::addColumn<bool>("fromChooser");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("id");
    QTest::newRow("chooser, no project") << true << ""
                                         << "Estimation Summary"
                                         << "";
    QTest::newRow("chooser, blanks") << true << "   "
                                     << "Estimation Summary"
                                     << "";
    QTest::newRow("chooser, ssu project") << true << "O'Brien's app"
                                          << "SSU"
                                          << "SSU1";
    QTest::newRow("chooser, other technique") << true << "Lines app"
                                              << "LOC"
                                              << "LOC1";
    QTest::newRow("chooser, unknown project") << true << "Gone"
                                              << ""
                                              << "";
    QTest::newRow("ssu window") << false << "O'Brien's app"
                                << "SSU"
                                << "SSU1";
    QTest::newRow("ssu window, lower-case technique") << false << "Lower case"
                                                      << "ssu"
                                                      << "low1";
}

void TestReports::reportKind() {
    QFETCH(bool, fromChooser);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, id);
    const ReportCaller caller{fromChooser ? ReportCaller::From::Chooser : ReportCaller::From::SsuWindow,
                              name};
    // decide looks the name up in the shared, already rebuilt fixture.
    const ReportTarget target = EstimationReports::decide(every_->db(), caller);
    QCOMPARE(target.kind, kind);
    QCOMPARE(target.projectId, id);
}

void TestReports::summaryReportPdf() {
    Fixture f;
    copyTemplates(f);
    fillEveryTechnique(f);
    f.exec("insert into trqvn_companydetails (frq_vn_companyname) values ('Acme Estimating')");
    Holders h(f.ctx);
    estimationdata(h.main.cn(), h.reports.acn());
    // The summary reads the rebuilt table over the reports connection, and the company name comes
    // over the main one.
    const Report r =
        EstimationReports::summaryReport(f.ctx, h.reports.acn(), EstimationReports::companyName(h.main.cn()));
    const QString file = f.ctx.path("summary.pdf");
    ReportEngine::writePdf(r, file);
    const QString text = pdfText(file);
    QVERIFY2(text.contains("Acme Estimating"), qPrintable(text));
    QVERIFY(text.contains("Summary of all Estimates"));
    QVERIFY(text.contains("Page 1 of"));
    QVERIFY(text.contains("O'Brien's app"));
    // With -layout, one project's cells sit on one line separated by blanks, hence the " +"
    // between them. The per-technique counts follow, 2 for LOC and 14 in all.
    QVERIFY(text.contains(QRegularExpression("MK1 +Mark two app +FPAII +12.631 +Mk II FP +2.53")));
    QVERIFY(text.contains(QRegularExpression("OP1 +Object app +Object Points +20 +object points +3.125")));
    QVERIFY(text.contains(QRegularExpression("LOC +2\\b")));
    QVERIFY(text.contains(QRegularExpression("All techniques +14")));
}

void TestReports::ssuReportShowsFiguresAndDerivation() {
    Fixture f;
    copyTemplates(f);
    fillSsuProject(f);
    const QString company = EstimationReports::companyName(f.db());
    QCOMPARE(company, QString("Acme & O'Neil Ltd"));
    const Report r = EstimationReports::ssuReport(f.ctx, f.db(), company, "Payroll 'Plus'");
    // plainText gives the report's text without a PDF, so the figures can be checked before the
    // PDF run.
    const QString text = ReportEngine::plainText(r);
    // Invoice entry: 10 + 4 x 0.35 + 2 x 1.25 = 13.9, x 1 / 5 = 2.78; print: 20 x 0.75 / 5 = 3;
    // Users: 8 x 1.25 / 5 = 2; size 7.78.
    for (const char* expected :
         {"P-7", "Payroll 'Plus'", "Dana Reyes", "Module: Billing", "Subtotal Billing", "13.9", "2.78",
          "5.78", "Subtotal Admin", "7.78", "How these figures were derived"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // Either derivation line is accepted. The × is a multiplication sign, hence the UTF-8 reading.
    QVERIFY(text.contains(QString::fromUtf8("10 + 4 × 0.35 + 2 × 1.25 = 13.9")) ||
            text.contains(QString::fromUtf8("8 + 0 × 0.35 + 0 × 1.25 = 8")));
    // Modules appear with Admin before Billing, not in insertion order.
    QVERIFY(text.indexOf("Module: Admin") < text.indexOf("Module: Billing"));

    const QString file = f.ctx.path("ssu.pdf");
    ReportEngine::writePdf(r, file);
    const QString pdf = pdfText(file);
    QVERIFY2(pdf.contains("Acme & O'Neil Ltd"), qPrintable(pdf));
    QVERIFY(pdf.contains("SSU Estimate: Payroll 'Plus'"));
    QVERIFY(pdf.contains("7.78"));
}

void TestReports::badTemplatesAndOutputs_data() {
    QTest::addColumn<QString>("templateText"); // "<none>": no template file; empty: the shipped one
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing template") << "<none>"
                                      << ""
                                      << "rpt_est_summary.html is missing";
    // Each broken template must raise a ReportError whose text gives the cause and names the
    // template file.
    QTest::newRow("unclosed section") << "{{#rows}}<p>{{id}}</p>"
                                      << ""
                                      << "\"rows\" is never closed";
    QTest::newRow("crossed sections") << "{{#rows}}{{#hasRows}}{{/rows}}{{/hasRows}}"
                                      << ""
                                      << "closes the section \"rows\"";
    QTest::newRow("unclosed tag") << "<p>{{id</p>"
                                  << ""
                                  << "never closed";
    QTest::newRow("missing part") << "<p>{{> no_such_part}}</p>"
                                  << ""
                                  << "no_such_part.html is missing";
    QTest::newRow("template including itself") << "{{> rpt_est_summary}}"
                                               << ""
                                               << "a part may not do";
    QTest::newRow("part outside the folder") << "{{> ../elsewhere}}"
                                             << ""
                                             << "not the name of a template in the report folder";
    // This row keeps the shipped templates and fails only when writing the PDF, so its error names
    // out.pdf.
    QTest::newRow("pdf folder missing") << ""
                                        << "no/such/folder/out.pdf"
                                        << "cannot be written";
}

void TestReports::badTemplatesAndOutputs() {
    QFETCH(QString, templateText);
    QFETCH(QString, pdf);
    QFETCH(QString, message);
    Fixture f;
    if (templateText.isEmpty()) {
        copyTemplates(f);
    } else if (templateText != "<none>") {
        QFile t(f.ctx.path("rpt_est_summary.html"));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(templateText.toUtf8());
    }
    Holders h(f.ctx);
    QString error;
    try {
        const Report r = EstimationReports::summaryReport(f.ctx, h.reports.acn(), "Acme");
        // In the template rows summaryReport must throw, so the empty pdf path is never reached.
        ReportEngine::writePdf(r, f.ctx.path(pdf));
    } catch (const ReportError& e) {
        error = e.text();
    }
    QVERIFY2(error.contains(message), qPrintable(error));
    // Either way the error names the file concerned: the template or the PDF.
    QVERIFY(error.contains(pdf.isEmpty() ? "rpt_est_summary.html" : "out.pdf"));
}

void TestReports::chooserProjectRules() {
    Fixture f;
    copyTemplates(f);
    addProject(f, "B1", "beta", "SSU");
    addProject(f, "A1", "Alpha", "LOC");
    frm_estimation_reps w(f.ctx);
    auto* type = w.findChild<QComboBox*>("typeofreport");
    auto* projects = w.findChild<QComboBox*>("cmb_project");
    auto* label = w.findChild<QLabel*>("Label2");
    QVERIFY(type && projects && label);
    w.show();
    // At first the summary is chosen: prjname is empty, and the project combo and its label are
    // hidden even though the combo is already filled.
    QCOMPARE(w.prjname(), QString());
    QCOMPARE(type->currentIndex(), 0);
    QVERIFY(projects->isHidden() && label->isHidden());
    QCOMPARE(projects->count(), 2);
    QCOMPARE(projects->itemText(0), QString("beta")); // table order, not sorted
    QCOMPARE(projects->currentText(), QString("beta"));

    // reportRequested carries a ReportCaller. With a project chosen, generate emits it with that
    // project's name.
    QSignalSpy asked(&w, &frm_estimation_reps::reportRequested);
    w.chooseType(1);
    QVERIFY(projects->isVisible() && label->isVisible());
    projects->setCurrentIndex(1);
    w.generate();
    QCOMPARE(w.prjname(), QString("Alpha"));
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.last().at(0).value<ReportCaller>().projectName, QString("Alpha"));

    // Back to the summary: the type choice empties prjname and Generate rebuilds.
    w.chooseType(0);
    QCOMPARE(w.prjname(), QString());
    w.generate();
    QCOMPARE(asked.last().at(0).value<ReportCaller>().projectName, QString());
    // Generating the summary rebuilt Report_EstimationData, so A1 now has a row with its
    // technique, read over fresh connections.
    QCOMPARE(f.scalar("select count(*) from project").toInt(), 2);
    Holders h(f.ctx);
    QCOMPARE(shown(summaryCell(h, "A1", "frqvn_tech")), QString("LOC"));
}

void TestReports::chooserWithoutProjectsShowsStaleSummary() {
    Fixture f;
    Holders h(f.ctx);
    // A row no rebuild would produce, left to show whether generate rebuilds.
    runQuery(h.reports.acn(), "insert into Report_EstimationData (frqvn_prjid) values ('stale')");
    frm_estimation_reps w(f.ctx);
    QSignalSpy asked(&w, &frm_estimation_reps::reportRequested);
    w.chooseType(1);
    w.generate();
    // With no project to choose, prjname stays empty, yet one request is sent. generate on this
    // choice does not rebuild, so the stale row survives.
    QCOMPARE(w.prjname(), QString());
    QCOMPARE(asked.size(), 1);
    QCOMPARE(shown(summaryCell(h, "stale", "frqvn_prjid")), QString("stale")); // not rebuilt
}

void TestReports::viewerShowsWhatItsCallerAsks() {
    Fixture f;
    copyTemplates(f);
    fillSsuProject(f);
    addProject(f, "L1", "Lines app", "LOC");
    // A relabelled chooser caption must not change what the viewer shows.
    f.exec("insert into kvt_labels values ('Estimation Reports', 'Estimate Printouts')");
    MDI_TimeSheet main(f.ctx);
    QVERIFY(main.load());
    main.show();
    // showChild and child take the window's name. child gives null when that window is not open.
    auto* chooser = qobject_cast<frm_estimation_reps*>(main.showChild("frm_estimation_reps"));
    QVERIFY(chooser);
    QCOMPARE(chooser->windowTitle(), QString("Estimate Printouts"));
    // On the summary choice, generate makes the main window open a viewer showing the summary.
    chooser->generate();
    auto* viewer = qobject_cast<frm_est_reps*>(main.child("frm_est_reps"));
    QVERIFY(viewer);
    QCOMPARE(viewer->target().kind, QString("Estimation Summary"));
    QVERIFY(viewer->viewer()->isVisible());
    QVERIFY(viewer->viewer()->pageCount() >= 1);
    // The company name is taken from trqvn_companydetails as stored.
    QCOMPARE(viewer->viewer()->report().company, QString("Acme & O'Neil Ltd"));
    QVERIFY(ReportEngine::plainText(viewer->viewer()->report()).contains("Lines app"));

    // The viewer and the chooser are told apart in the Window menu.
    QVERIFY(viewer->windowTitle() != chooser->windowTitle());
    QCOMPARE(viewer->windowTitle(), QString("Report Viewer - Estimation Summary"));

    // Single instance: asking again brings it to the front showing what was asked last. Another
    // technique: an empty viewer, no message.
    chooser->chooseType(1);
    chooser->findChild<QComboBox*>("cmb_project")->setCurrentText("Lines app");
    chooser->generate();
    QCOMPARE(main.child("frm_est_reps"), viewer);
    QCOMPARE(viewer->target().kind, QString("LOC"));
    QVERIFY(viewer->viewer()->isHidden());
    QVERIFY(f.prompter.messages.isEmpty());
    chooser->chooseType(0);
    chooser->generate();
    QCOMPARE(main.child("frm_est_reps"), viewer);
    QCOMPARE(viewer->target().kind, QString("Estimation Summary"));
    QVERIFY(viewer->viewer()->isVisible());
    // QTRY_VERIFY processes events until the child is gone, so a close that completes after
    // closeWindow returns still passes.
    closeWindow(viewer);
    QTRY_VERIFY(!main.child("frm_est_reps"));

    // From the SSU window: its own project, whatever the chooser holds.
    EstimateChoice choice{"Payroll 'Plus'", "P-7", "SSU"};
    // The SSU window takes its project from the main window's estimate choice, so the choice is
    // set before the window opens.
    main.estimateChoice() = choice;
    auto* ssu = qobject_cast<frm_ssu*>(main.showChild("frm_ssu"));
    QVERIFY(ssu);
    ssu->printReport();
    viewer = qobject_cast<frm_est_reps*>(main.child("frm_est_reps"));
    QVERIFY(viewer);
    QCOMPARE(viewer->target().kind, QString("SSU"));
    QCOMPARE(viewer->target().projectId, QString("P-7"));
    QVERIFY(viewer->viewer()->isVisible());
    QCOMPARE(viewer->viewer()->report().title, QString("SSU Estimate: Payroll 'Plus'"));

    // With the viewer open, the chooser's summary replaces the SSU estimate.
    chooser = qobject_cast<frm_estimation_reps*>(main.showChild("frm_estimation_reps"));
    chooser->chooseType(0);
    chooser->generate();
    QCOMPARE(main.child("frm_est_reps"), viewer);
    QCOMPARE(viewer->target().kind, QString("Estimation Summary"));
    QVERIFY(ReportEngine::plainText(viewer->viewer()->report()).contains("Lines app"));
    ssu->printReport();
    QCOMPARE(viewer->target().kind, QString("SSU"));

    // Export PDF from the viewer.
    const QString file = f.ctx.path("viewer.pdf");
    QVERIFY(viewer->viewer()->exportPdf(file));
    QVERIFY(pdfText(file).contains("Dana Reyes"));
    // A PDF path in a folder that does not exist makes exportPdf return false, and the prompter
    // message names the file.
    QVERIFY(!viewer->viewer()->exportPdf(f.ctx.path("missing/folder/x.pdf")));
    QVERIFY(f.prompter.lastText().contains("x.pdf"));
}

void TestReports::viewerReportsBadTemplateAndNullCompany() {
    Fixture f;
    fillSsuProject(f);
    f.exec("update trqvn_companydetails set frq_vn_companyname = null");
    // Without copied templates the SSU viewer cannot build its report, so it hides the view and
    // names the missing template.
    frm_est_reps missing(f.ctx, {ReportCaller::From::SsuWindow, "Payroll 'Plus'"});
    QVERIFY(missing.viewer()->isHidden());
    QVERIFY2(f.prompter.lastText().contains("rpt_ssu_estimate.html"), qPrintable(f.prompter.lastText()));

    copyTemplates(f);
    f.prompter.clear();
    frm_est_reps shown(f.ctx, {ReportCaller::From::SsuWindow, "Payroll 'Plus'"});
    // A null company name comes back as an empty string, and the report still shows with no
    // message.
    QCOMPARE(shown.companyName(), QString());
    QVERIFY(!shown.viewer()->isHidden());
    QVERIFY(f.prompter.messages.isEmpty());
}

QTEST_MAIN(TestReports)
#include "test_reports.moc"
