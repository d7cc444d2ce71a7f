/*
 * Tests baselines: labelled snapshots of a project's size, effort, cost and schedule, frozen by
 * BaselineStore, compared against each other or the live estimate, listed and deleted through the
 * command-line program and the baselines window, drawn as ghost bars on the Gantt chart and
 * printed as a report. arrangePayroll seeds a known project and changePayroll alters it after a
 * baseline is taken, so every comparison has differences that can be worked out by hand. cli runs
 * the program on the Fixture's data folder, and its exit codes and JSON output are checked
 * alongside the database. The working-day slip and difference arithmetic is tested on its own
 * first.
 */
#include "app/mdi_timesheet.h"
#include "estimation/ssustore.h"
#include "history/baseline.h"
#include "history/baselinereport.h"
#include "history/baselinestore.h"
#include "history/frm_baselines.h"
#include "schedule/frm_schedule.h"
#include "schedule/gantt.h"
#include "schedule/ganttchart.h"
#include "schedule/schedulestore.h"
#include "support/testsupport.h"
#include "support/widgetsupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

using namespace quorva;
using quorva::test::child;
using quorva::test::Fixture;

namespace {

using Run = quorva::test::CliRun;

// Every run is pointed at the Fixture's folder with --data-dir, so the program reads and writes
// the same database the test inspects.
Run cli(const Fixture& f, QStringList args) {
    return quorva::test::runCli(QStringList{"--data-dir", f.dir()} + args);
}

// Parses the run's standard output as one JSON object; output that is not an object gives an empty
// one.
QJsonObject jsonObject(const Run& r) {
    return QJsonDocument::fromJson(r.out).object();
}

// Adds an Input element of nde data elements, with no ade or cde, to module Core of the Payroll
// project.
void addElement(Fixture& f, const QString& name, int nde) {
    f.exec("insert into ssu_dtls (ssu_prjname, ssu_module, ssu_pe, ssu_nature, ssu_nde, ssu_ade, ssu_cde) "
           "values (?, ?, ?, ?, ?, ?, ?)",
           {"Payroll", "Core", name, "Input", nde, 0, 0});
}

// Payroll: one Input element of 40 data elements, so 8 SSU and, at the default 20 PH per SSU over the
// four phases, 160 PH = 20 PD at 8 hours a day; no costing yet (2500 per PD); a schedule from Monday
// 2 March 2026 with one analyst and one programmer, so each phase lasts its effort in days.
void arrangePayroll(Fixture& f) {
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime) "
           "values (?, ?, ?, ?)",
           {"P1", "Payroll", "SSU", 20});
    addElement(f, "Pay slip", 40);
    const PhaseEfforts efforts{1, 2, 2, 5, 2, 1, 1, 1};
    ScheduleStore::saveEfforts(f.db(), "P1", efforts);
    // QVERIFY here only returns from this helper on failure; the calling slot records the failure
    // and carries on.
    QVERIFY(ScheduleStore::saveSchedule(f.db(), "P1", QDate(2026, 3, 1), efforts, 1, 1, "15"));
}

// After the bid: a second element (size 16, effort 40 PD), a costing of 1000 per PD plus 2 x 300,
// Construction 5 PD longer and a holiday inside Requirements Analysis.
void changePayroll(Fixture& f) {
    addElement(f, "Tax report", 40);
    f.exec("update project set frq_vn_pd_cost = ?, frq_vn_cost1 = ?, frq_vn_qt1 = ?, frq_vn_utrt1 = ? "
           "where frq_vn_project_id = ?",
           {1000, "Server", 2, 300, "P1"});
    const PhaseEfforts efforts{1, 2, 2, 10, 2, 1, 1, 1};
    ScheduleStore::saveEfforts(f.db(), "P1", efforts);
    QVERIFY(ScheduleStore::saveSchedule(f.db(), "P1", QDate(2026, 3, 1), efforts, 1, 1, "20"));
    // This holiday lies inside Requirements Analysis, adding one working day to the finish.
    f.exec("insert into trqvn_holidays values (?)", {"2026-03-04"});
}

// Re-read on each call, so the header reflects changePayroll's update of the project row.
ProjectHeader payroll(Fixture& f) {
    return *ProjectStore::findById(f.db(), "P1");
}

// Screens for a person to look at, written only when QUORVA_SCREENSHOTS names a folder.
void keepScreen(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("QUORVA_SCREENSHOTS");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + ".png"));
}

// QImage::pixel gives a packed RGB value; wrapping it in QColor lets it be compared with the
// expected colours.
QColor pixel(const QImage& img, int x, int y) {
    return QColor(img.pixel(x, y));
}

} // namespace

class TestBaselines : public QObject {
    Q_OBJECT

private slots:
    // Slip counts working days from a to b, skipping weekends and the holiday. Example: Monday 2
    // to Monday 16 March going backwards covers 3, 5, 6, 9 to 13 and 16, nine days with the 4th
    // skipped, so -9; Friday to Saturday adds no working day, so 0.
    void slipCountsWorkingDays_data() {
        QTest::addColumn<QDate>("a");
        QTest::addColumn<QDate>("b");
        QTest::addColumn<qint64>("slip");
        // Wednesday 4 March 2026 is the holiday of these rows.
        QTest::newRow("same day") << QDate(2026, 3, 5) << QDate(2026, 3, 5) << qint64(0);
        QTest::newRow("Monday to Friday") << QDate(2026, 3, 9) << QDate(2026, 3, 13) << qint64(4);
        QTest::newRow("over a weekend") << QDate(2026, 3, 13) << QDate(2026, 3, 16) << qint64(1);
        QTest::newRow("over the holiday") << QDate(2026, 3, 3) << QDate(2026, 3, 5) << qint64(1);
        QTest::newRow("earlier finish") << QDate(2026, 3, 16) << QDate(2026, 3, 2) << qint64(-9);
        QTest::newRow("onto a Saturday") << QDate(2026, 3, 13) << QDate(2026, 3, 14) << qint64(0);
    }
    void slipCountsWorkingDays() {
        QFETCH(QDate, a);
        QFETCH(QDate, b);
        QFETCH(qint64, slip);
        const HolidayCalendar holidays({QDate(2026, 3, 4)});
        QCOMPARE(workingDaySlip(a, b, holidays), slip);
        BaselineFigures from;
        from.finish = a;
        BaselineFigures to;
        to.finish = b;
        // compareBaselines must give the same slip from the two finish dates.
        QCOMPARE(compareBaselines(from, to, holidays).slipWorkingDays, std::optional<qint64>(slip));
    }

    void percentNeedsABase() {
        // 250 against 200 is a rise of 50, which is 25 percent of the base.
        QCOMPARE(diffOf(200, 250).percent, std::optional<double>(25.0));
        // 0.1 + 0.2 differs from 0.3 in floating point, yet the difference comes out exactly 0.
        QCOMPARE(diffOf(0.1 + 0.2, 0.3).diff, 0.0);
        // A base of 0 gives no percentage at all rather than an infinite one.
        QVERIFY(!diffOf(0, 5).percent);
    }

    // A saved baseline holds 8 SSU, 20 PD and a cost of 20 x 2500 = 50000, one SSU element, every
    // activity and an ISO save time, and stays identical after the estimate, costing and schedule
    // are changed and saved again.
    void baselineSurvivesLaterSaves() {
        Fixture f;
        arrangePayroll(f);
        QCOMPARE(BaselineStore::save(f.ctx, f.db(), payroll(f), "bid"), QString());
        const QJsonObject frozen = *BaselineStore::load(f.db(), "P1", "bid");
        QCOMPARE(frozen["size"].toDouble(), 8.0);
        QCOMPARE(frozen["effort_pd"].toDouble(), 20.0);
        QCOMPARE(frozen["cost"].toObject()["total"].toDouble(), 50000.0);
        QCOMPARE(frozen["ssu"].toObject()["elements"].toArray().size(), 1);
        QCOMPARE(frozen["schedule"].toObject()["activities"].toArray().size(), kActivityCount);
        QVERIFY(QDateTime::fromString(frozen["saved_at"].toString(), Qt::ISODate).isValid());

        // Every later save of the estimate, the costing and the schedule leaves the baseline as it was.
        changePayroll(f);
        const SsuSheet sheet = SsuStore::storedSheet(f.db(), "Payroll");
        SsuStore::saveProject(f.db(), "Payroll", sheet, SsuStore::figuresOf(sheet));
        QCOMPARE(BaselineStore::save(f.ctx, f.db(), payroll(f), "scope change"), QString());
        QCOMPARE(*BaselineStore::load(f.db(), "P1", "bid"), frozen);
        // Listing returns baselines in the order saved, the frozen bid first.
        const QList<QJsonObject> all = BaselineStore::list(f.db(), "P1");
        QCOMPARE(all.size(), 2);
        QCOMPARE(all[0], frozen);
        QCOMPARE(all[1]["size"].toDouble(), 16.0);
    }

    // A project estimated with another tool takes its size and person days from its own row: 30 PD
    // at 2500 gives 75000. For Payroll the hours per day come from quorva.ini and are read at each
    // capture.
    void effortInPersonDays() {
        Fixture f;
        arrangePayroll(f);
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime, "
               "frq_vn_est_size) values (?, ?, ?, ?, ?)",
               {"P3", "Ledger", "Function Points", 30, 12});
        // The other tools keep person days and their own size in the project row.
        const QJsonObject ledger =
            BaselineStore::captureCurrent(f.ctx, f.db(), *ProjectStore::findById(f.db(), "P3"));
        QCOMPARE(ledger["size"].toDouble(), 12.0);
        QCOMPARE(ledger["effort_pd"].toDouble(), 30.0);
        QCOMPARE(ledger["cost"].toObject()["total"].toDouble(), 75000.0);
        // 160 person hours are 16 person days at 10 hours a day.
        QSettings(f.ctx.path("quorva.ini"), QSettings::IniFormat).setValue("estimation/hours_per_day", 10);
        const QJsonObject current = BaselineStore::captureCurrent(f.ctx, f.db(), payroll(f));
        QCOMPARE(current["effort_pd"].toDouble(), 16.0);
        // At 10 hours a day, 16 PD at 2500 gives 40000.
        QCOMPARE(current["cost"].toObject()["total"].toDouble(), 40000.0);
    }

    // A label is refused when already used, blank after trimming, equal to "current", or longer
    // than 100 characters; labels differ by case, so "Bid" is accepted beside "bid".
    void labelsAreChecked_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("used") << "bid"
                              << "The project already has a baseline labelled \"bid\"";
        QTest::newRow("blank") << "  "
                               << "Give the baseline a label";
        QTest::newRow("live estimate")
            << "current"
            << "\"Current\" stands for the estimate as it is now; choose another label";
        QTest::newRow("too long") << QString(101, 'x') << "A baseline label has at most 100 characters";
        QTest::newRow("another case is another label") << "Bid"
                                                       << "";
    }
    void labelsAreChecked() {
        QFETCH(QString, label);
        QFETCH(QString, refusal);
        Fixture f;
        arrangePayroll(f);
        QCOMPARE(BaselineStore::save(f.ctx, f.db(), payroll(f), "bid"), QString());
        QCOMPARE(BaselineStore::save(f.ctx, f.db(), payroll(f), label), refusal);
        // One row from the first save, plus one more when the label was accepted.
        QCOMPARE(f.count("quorva_baselines"), refusal.isEmpty() ? 2 : 1);
    }

    // Exit code 0 means done, 1 a refusal or an unknown project or label, and 2 a command it
    // cannot take, such as an unknown action or a compare with one label.
    void cliSavesListsComparesAndDeletes() {
        Fixture f;
        arrangePayroll(f);
        QCOMPARE(cli(f, {"baseline", "Payroll", "save", "bid"}).code, 0);
        const Run dup = cli(f, {"baseline", "Payroll", "save", "bid"});
        QCOMPARE(dup.code, 1);
        QVERIFY(dup.err.contains("already has a baseline"));
        QCOMPARE(f.count("quorva_baselines"), 1);
        changePayroll(f);
        QCOMPARE(cli(f, {"baseline", "Payroll", "save", "kick-off"}).code, 0);

        const QJsonArray list =
            QJsonDocument::fromJson(cli(f, {"baseline", "Payroll", "list", "--json"}).out).array();
        QCOMPARE(list.size(), 2);
        const QJsonObject bid = list[0].toObject();
        // QJsonObject keeps its keys sorted, so a list entry must have exactly these six.
        QCOMPARE(bid.keys(), QStringList({"cost", "effort_pd", "finish", "label", "saved_at", "size"}));
        QCOMPARE(bid["label"].toString(), QStringLiteral("bid"));
        QCOMPARE(bid["size"].toDouble(), 8.0);
        QCOMPARE(bid["effort_pd"].toDouble(), 20.0);
        QCOMPARE(bid["cost"].toDouble(), 50000.0);
        QCOMPARE(list[1].toObject()["label"].toString(), QStringLiteral("kick-off"));
        // After the change: 16 SSU at 20 PH is 320 PH, 40 PD at 8 hours; 40 PD x 1000 plus 2 x 300
        // gives 40600.
        QCOMPARE(list[1].toObject()["cost"].toDouble(), 40600.0);

        const Run compared = cli(f, {"baseline", "Payroll", "compare", "bid", "current", "--json"});
        QCOMPARE(compared.code, 0);
        const QJsonObject c = jsonObject(compared);
        QCOMPARE(c["a"].toString(), QStringLiteral("bid"));
        QCOMPARE(c["b"].toString(), QStringLiteral("current"));
        const auto figure = [&](const char* name) {
            const QJsonObject o = c[name].toObject();
            return QList<double>{o["a"].toDouble(), o["b"].toDouble(), o["diff"].toDouble()};
        };
        QCOMPARE(figure("size"), QList<double>({8, 16, 8}));
        QCOMPARE(figure("effort_pd"), QList<double>({20, 40, 20}));
        // 40600 - 50000 = -9400: the cost fell while size and effort doubled.
        QCOMPARE(figure("cost"), QList<double>({50000, 40600, -9400}));
        const QJsonArray phases = c["phases"].toArray();
        QCOMPARE(phases.size(), kPhaseCount);
        for (int i = 0; i < kPhaseCount; ++i) {
            const QJsonObject p = phases[i].toObject();
            QCOMPARE(p["phase"].toString(), QString::fromLatin1(phaseDefs()[i].name));
            // Only the phase at index 3 changes, by the five extra days.
            QCOMPARE(p["diff"].toDouble(), i == 3 ? 5.0 : 0.0);
        }
        QCOMPARE(phases[3].toObject()["b"].toDouble(), 10.0);
        // Five more days of Construction, and the holiday in Requirements Analysis costs one more.
        const QJsonObject finish = c["finish"].toObject();
        const QDate finishA = QDate::fromString(finish["a"].toString(), Qt::ISODate);
        const QDate finishB = QDate::fromString(finish["b"].toString(), Qt::ISODate);
        QVERIFY(finishA.isValid() && finishB > finishA);
        QCOMPARE(finish["slip_working_days"].toInt(), 6);
        // The other way round the slip turns negative, and the stored kick-off matches the live state.
        const QJsonObject back =
            jsonObject(cli(f, {"baseline", "Payroll", "compare", "current", "bid", "--json"}));
        // Swapping the sides swaps the sign of the slip.
        QCOMPARE(back["finish"].toObject()["slip_working_days"].toInt(), -6);
        const QJsonObject same =
            jsonObject(cli(f, {"baseline", "Payroll", "compare", "kick-off", "current", "--json"}));
        QCOMPARE(same["cost"].toObject()["diff"].toDouble(), 0.0);
        QCOMPARE(same["finish"].toObject()["slip_working_days"].toInt(), 0);

        // "final" names no baseline, so comparing with it fails.
        QCOMPARE(cli(f, {"baseline", "Payroll", "compare", "bid", "final", "--json"}).code, 1);
        QCOMPARE(cli(f, {"baseline", "Nobody", "list", "--json"}).code, 1);
        QCOMPARE(cli(f, {"baseline", "Payroll", "delete", "final"}).code, 1);
        QCOMPARE(cli(f, {"baseline", "Payroll", "rename", "bid"}).code, 2);
        QCOMPARE(cli(f, {"baseline", "Payroll", "compare", "bid"}).code, 2);
        QCOMPARE(cli(f, {"baseline", "Payroll", "delete", "bid"}).code, 0);
        const QJsonArray left =
            QJsonDocument::fromJson(cli(f, {"baseline", "Payroll", "list", "--json"}).out).array();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left[0].toObject()["label"].toString(), QStringLiteral("kick-off"));
    }

    void reportShowsTheComparison() {
        Fixture f;
        arrangePayroll(f);
        QCOMPARE(BaselineStore::save(f.ctx, f.db(), payroll(f), "bid"), QString());
        changePayroll(f);
        // The template is copied into the Fixture's folder so the report is built from that
        // folder.
        QVERIFY(QFile::copy(QUORVA_REPORT_TEMPLATES "/rpt_baseline.html", f.ctx.path("rpt_baseline.html")));
        const std::optional<Report> r =
            BaselineReport::make(f.ctx, f.db(), payroll(f), "bid", "current", "Acme");
        QVERIFY(r);
        QCOMPARE(r->title, QStringLiteral("Baseline Comparison"));
        const QString text = ReportEngine::plainText(*r);
        // The cost fall, the six-day slip and Construction's five extra days must all appear in
        // the report's text.
        for (const char* expected : {"Payroll", "bid", "Current", "-9400", "+6", "Construction", "+5"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
        QVERIFY(r->images.contains("gantt"));
        QVERIFY(!BaselineReport::make(f.ctx, f.db(), payroll(f), "bid", "final", "Acme"));

        const QString pdf = f.dir() + "/cmp.pdf";
        const Run run = cli(f, {"report", "baseline", "Payroll", "bid", "current", "--pdf", pdf});
        QCOMPARE(run.code, 0);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF file begins with the four bytes %PDF.
        QVERIFY(file.read(4) == "%PDF");
    }

    // Copying a project leaves its baselines behind: the new project has none, and removeAllOf
    // reports the one baseline of P1 it deleted.
    void copyLeavesTheNewProjectWithoutBaselines() {
        Fixture f;
        arrangePayroll(f);
        f.exec(
            "insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech) values (?, ?, ?)",
            {"P2", "Ledger", "SSU"});
        QCOMPARE(cli(f, {"baseline", "Payroll", "save", "bid"}).code, 0);
        QCOMPARE(cli(f, {"copy", "--from", "Payroll", "--to", "Ledger"}).code, 0);
        QCOMPARE(f.scalar("select count(*) from quorva_baselines where project_id = 'P2'").toInt(), 0);
        QCOMPARE(QJsonDocument::fromJson(cli(f, {"baseline", "Ledger", "list", "--json"}).out).array().size(),
                 0);
        QCOMPARE(f.count("quorva_baselines"), 1);
        QCOMPARE(BaselineStore::removeAllOf(f.db(), "P1"), 1);
    }

    // init on the Fixture's folder must create the baselines table, empty.
    void initCreatesTheTable() {
        Fixture f(false);
        QCOMPARE(cli(f, {"init"}).code, 0);
        QCOMPARE(f.count("quorva_baselines"), 0);
    }

    // Pixels are sampled in the middle of each day column; the ghost band sits kGhostTop below the
    // row's top, and row 1 is one kRowHeight lower than row 0.
    void ghostBarsDrawnUnderTheBars() {
        // Row 0 has a ghost over the week after its bar, row 1 none.
        const QDate monday(2026, 3, 2);
        GanttBar moved{"Construction", monday, monday.addDays(4)};
        // Days 7 to 11 are Monday 9 to Friday 13 March, the week after the bar.
        moved.ghostStart = monday.addDays(7);
        moved.ghostEnd = monday.addDays(11);
        const GanttPainter chart({moved, GanttBar{"Testing", monday, monday.addDays(4)}}, HolidayCalendar());
        const QImage img = chart.image();
        const int dayWidth = chart.dayWidth();
        const auto xOf = [&](const QDate& d) {
            return GanttPainter::kLabelWidth + int(chart.firstDay().daysTo(d)) * dayWidth + dayWidth / 2;
        };
        const int ghostRow = GanttPainter::kHeaderHeight + GanttPainter::kGhostTop + 1;
        const QColor ghost = GanttPainter::ghostColor();
        for (int d = 7; d <= 11; ++d)
            QCOMPARE(pixel(img, xOf(monday.addDays(d)), ghostRow), ghost);
        // Not under the current bar, nor past the ghost's end (a Saturday: shaded grey, not ghost).
        QVERIFY(pixel(img, xOf(monday.addDays(2)), ghostRow) != ghost);
        QVERIFY(pixel(img, xOf(monday.addDays(12)), ghostRow) != ghost);
        // The current bar stays above the ghost band, and the row without a ghost has none.
        QCOMPARE(pixel(img, xOf(monday.addDays(2)), GanttPainter::kHeaderHeight + 6).rgb(),
                 QColor(52, 110, 160).rgb());
        QVERIFY(pixel(img, xOf(monday.addDays(8)), GanttPainter::kHeaderHeight + 6) != QColor(52, 110, 160));
        const int plainRow =
            GanttPainter::kHeaderHeight + GanttPainter::kRowHeight + GanttPainter::kGhostTop + 1;
        for (int d = 0; d <= 11; ++d)
            QVERIFY(pixel(img, xOf(monday.addDays(d)), plainRow) != ghost);
        // The axis reaches the ghost's last day.
        QVERIFY(chart.lastDay() >= moved.ghostEnd);
    }

    // The label prompt is replaced by a lambda handing out "bid" twice, so the second set is
    // refused as a duplicate; the comparison then defaults to bid against Current and shows four
    // summary rows plus one per phase.
    void windowTakesComparesAndDeletes() {
        Fixture f;
        arrangePayroll(f);
        frm_baselines w(f.ctx);
        QVERIFY(test::showActive(&w));
        auto* list = child<QTreeWidget>(w, "lvw_baselines");
        QStringList labels{"bid", "bid"};
        w.askLabel = [&](QWidget*) -> std::optional<QString> { return labels.takeFirst(); };

        child<QPushButton>(w, "cmd_set_baseline")->click();
        // Without a chosen project, setting a baseline only asks for one.
        QCOMPARE(f.prompter.lastText(), QStringLiteral("Select a project first"));
        w.chooseProject("Payroll");
        child<QPushButton>(w, "cmd_set_baseline")->click();
        QCOMPARE(list->topLevelItemCount(), 1);
        QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("bid"));
        f.prompter.clear();
        child<QPushButton>(w, "cmd_set_baseline")->click();
        QCOMPARE(f.prompter.lastText(),
                 QStringLiteral("The project already has a baseline labelled \"bid\""));
        QCOMPARE(list->topLevelItemCount(), 1);

        changePayroll(f);
        auto* a = child<QComboBox>(w, "cmb_side_a");
        auto* b = child<QComboBox>(w, "cmb_side_b");
        QCOMPARE(a->currentText(), QStringLiteral("bid"));
        QCOMPARE(b->currentText(), QStringLiteral("Current"));
        child<QPushButton>(w, "cmd_compare")->click();
        QVERIFY(w.lastComparison());
        QCOMPARE(w.lastComparison()->slipWorkingDays, std::optional<qint64>(6));
        auto* table = child<QTreeWidget>(w, "lvw_compare");
        QCOMPARE(table->topLevelItemCount(), 4 + kPhaseCount);
        // Row 3 holds the finish slip and row 2 the cost difference.
        QCOMPARE(table->topLevelItem(3)->text(3), QStringLiteral("+6 working days"));
        QCOMPARE(table->topLevelItem(2)->text(3), QStringLiteral("-9400"));
        w.resize(1000, 700);
        keepScreen(w, "baselines");

        // Deleting asks first and keeps the baseline unless the answer is OK.
        list->setCurrentItem(list->topLevelItem(0));
        f.prompter.answers = {Prompter::Answer::Cancel};
        child<QPushButton>(w, "cmd_delete_baseline")->click();
        QCOMPARE(f.prompter.messages.last().question, true);
        QCOMPARE(list->topLevelItemCount(), 1);
        f.prompter.answers = {Prompter::Answer::Ok};
        child<QPushButton>(w, "cmd_delete_baseline")->click();
        QCOMPARE(list->topLevelItemCount(), 0);
        QCOMPARE(f.count("quorva_baselines"), 0);
    }

    // The SSU and cost estimation windows each have a button opening the baselines window on the
    // project chosen for estimation.
    void estimateWindowsOpenTheBaselinesOfTheirProject_data() {
        QTest::addColumn<QString>("window");
        QTest::newRow("SSU") << "frm_ssu";
        QTest::newRow("cost") << "frm_cost_estimation";
    }
    void estimateWindowsOpenTheBaselinesOfTheirProject() {
        QFETCH(QString, window);
        Fixture f;
        arrangePayroll(f);
        MDI_TimeSheet main(f.ctx);
        QVERIFY(main.load());
        // The choice is set before the child window opens, so that window starts on Payroll.
        main.estimateChoice() = {"Payroll", "P1", "SSU"};
        QWidget* from = main.showChild(window);
        QVERIFY(from);
        child<QPushButton>(*from, "cmd_baselines")->click();
        auto* baselines = qobject_cast<frm_baselines*>(main.child("frm_baselines"));
        QVERIFY(baselines);
        QCOMPARE(baselines->projectName(), QStringLiteral("Payroll"));
    }

    // Choosing a baseline on the schedule adds ghost bars at its frozen phase dates;
    // Construction's current bar ends after its ghost because the phase grew by five days.
    void scheduleChartShowsAChosenBaseline() {
        Fixture f;
        arrangePayroll(f);
        QCOMPARE(BaselineStore::save(f.ctx, f.db(), payroll(f), "bid"), QString());
        const QJsonObject bid = *BaselineStore::load(f.db(), "P1", "bid");
        changePayroll(f);
        MDI_TimeSheet main(f.ctx);
        QVERIFY(main.load());
        auto* schedule = qobject_cast<Schedule*>(main.showChild("Schedule"));
        QVERIFY(schedule);
        schedule->chooseProject("Payroll");
        auto* choice = child<QComboBox>(*schedule, "cmb_ghost_baseline");
        // Two entries with one baseline saved.
        QCOMPARE(choice->count(), 2);
        const auto bars = [&] { return schedule->phaseChart()->painter()->bars(); };
        // No ghost is drawn until a baseline is chosen.
        QVERIFY(!bars()[3].hasGhost());
        schedule->showBaseline("bid");
        const BaselineFigures then = figuresOf(bid);
        QCOMPARE(bars()[3].ghostStart, then.phaseStarts[3]);
        QCOMPARE(bars()[3].ghostEnd, then.phaseEnds[3]);
        QVERIFY(bars()[3].end > bars()[3].ghostEnd);
        main.resize(1200, 850);
        keepScreen(main, "schedule_ghost");

        // The schedule's button opens the baselines window on its project.
        child<QPushButton>(*schedule, "cmd_baselines")->click();
        auto* baselines = qobject_cast<frm_baselines*>(main.child("frm_baselines"));
        QVERIFY(baselines);
        QCOMPARE(baselines->projectName(), QStringLiteral("Payroll"));
        QVERIFY(main.findChild<QAction*>("mnuBaselines"));
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestBaselines)
#include "test_baselines.moc"
