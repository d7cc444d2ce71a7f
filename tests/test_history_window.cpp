/*
 * Drives the history windows through their widgets against a Fixture database. frm_actuals shows
 * each phase's estimate beside the typed actual and its variance, asks before closing with unsaved
 * changes, refuses out-of-range figures, and saves through ActualsStore. frm_ssu's calibrated
 * button turns finished projects' actuals into productivities. The helpers seed the project,
 * ssu_summary and quorva_actuals rows before each window is built, and data changed afterwards is
 * only shown after summaryRefresh.
 */
#include "estimation/frm_ssu.h"
#include "history/actuals.h"
#include "history/frm_actuals.h"
#include "support/testsupport.h"
#include "support/widgetsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace quorva;
using quorva::test::child;
using quorva::test::Fixture;

namespace {

// An SSU project whose estimate was saved under `unit` with the default productivities 4, 6, 7 and 3.
void addSsuProject(Fixture& f, const QString& id, const QString& name, double size, double estimate,
                   const QString& unit = QStringLiteral("SSU per PD")) {
    // frq_vn_estime holds the saved total estimate that frm_actuals shows and that saving actuals
    // must leave untouched.
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime) "
           "values (?, ?, 'SSU', ?)",
           {id, name, estimate});
    // The row is keyed by project name, not id, which is why the later update finds it with
    // ssu_prjname = 'Next'. The productivities are stored as text. The phase names are the ones
    // the calibration message quotes, such as "Requirements Analysis".
    f.exec(
        "insert into ssu_summary (ssu_prjname, ssu_size, ssu_req_name, ssu_des_name, ssu_const_name, "
        "ssu_tst_name, ssu_req_prod, ssu_des_prod, ssu_const_prod, ssu_tst_prod, ssu_time_unit, ssu_wtade, "
        "ssu_wtcde) values (?, ?, 'Requirements Analysis', 'Design', 'Construction', 'Testing', '4', '6', "
        "'7', '3', ?, 0.35, 1.25)",
        {name, size, unit});
}

// Only requirements person-days are written and the other phases stay null, so calibration has
// history for Requirements Analysis alone. `complete` is stored as 1 or 0.
void addActuals(Fixture& f, const QString& id, double req, bool complete = true) {
    f.exec("insert into quorva_actuals (project_id, req_pd, completed) values (?, ?, ?)",
           {id, req, complete ? 1 : 0});
}

} // namespace

class TestHistoryWindow : public QObject {
    Q_OBJECT

private slots:
    // The estimate is 20 SSU divided by each productivity: 20/4 = 5, 20/6 = 3.33, 20/7 = 2.86 and
    // 20/3 = 6.67, which sum to 17.86.
    void estimateBesideActualWithVariance() {
        Fixture f;
        addSsuProject(f, "P1", "Alpha", 20, 17.86);
        frm_actuals w(f.ctx);
        QVERIFY(test::showActive(&w));
        auto* project = child<QComboBox>(w, "cmb_project");
        QCOMPARE(project->currentText(), QStringLiteral("Alpha"));
        // 20 SSU at 4, 6, 7 and 3 SSU per PD.
        QCOMPARE(child<QLabel>(w, "lbl_req_est")->text(), QStringLiteral("5"));
        // Figures are shown rounded to two decimals, while whole numbers such as 5 are shown
        // without decimals.
        QCOMPARE(child<QLabel>(w, "lbl_des_est")->text(), QStringLiteral("3.33"));
        QCOMPARE(child<QLabel>(w, "lbl_est_total")->text(), QStringLiteral("17.86"));

        auto* req = child<QLineEdit>(w, "txt_req_actual");
        req->setFocus();
        // Typing the figure, rather than setting it, takes the user's edit path; the totals and
        // variances are checked before any save.
        QTest::keyClicks(req, "6");
        QCOMPARE(child<QLabel>(w, "lbl_act_total")->text(), QStringLiteral("6"));
        // Picks the unnamed per-phase variance labels by their tooltip. Phases left blank give
        // empty text and are skipped, which leaves requirements only: 6 − 5 = 1, and 1 / 5 = 20 %.
        const QStringList row = [&] {
            QStringList texts;
            for (QLabel* l : w.findChildren<QLabel*>())
                if (l->toolTip().startsWith("Actual minus estimate") && !l->text().isEmpty() &&
                    l->objectName().isEmpty())
                    texts << l->text();
            return texts;
        }();
        QCOMPARE(row, (QStringList{"1", "20 %"}));
        // The total variance is the actual total against the whole estimate: 6 − 17.86 = −11.86.
        QCOMPARE(child<QLabel>(w, "lbl_var_total")->text(), QStringLiteral("-11.86"));
        QVERIFY(w.isDirty());

        // Closing with unsaved changes asks; No keeps the window and the typed figure.
        f.prompter.answers.push_back(Prompter::Answer::No);
        // The queued No answer must be in place before close raises its prompt; close then returns
        // false and the typed text survives.
        QVERIFY(!w.close());
        QCOMPARE(req->text(), QStringLiteral("6"));

        child<QCheckBox>(w, "chk_completed")->setChecked(true);
        QTest::mouseClick(child<QPushButton>(w, "cmd_save"), Qt::LeftButton);
        QVERIFY(!w.isDirty());
        const std::optional<Actuals> stored = ActualsStore::load(f.db(), "P1");
        QVERIFY(stored);
        // Only the typed phase is stored; the design entry stays empty rather than zero.
        QCOMPARE(*stored->phasePd[0], 6.0);
        QVERIFY(!stored->phasePd[1]);
        QVERIFY(stored->complete);
        // Saving actuals leaves the project's estimate as it was.
        QCOMPARE(f.scalar("select frq_vn_estime from project").toDouble(), 17.86);
        // The accuracy tab follows the save.
        auto* list = child<QTreeWidget>(w, "lvw_accuracy");
        QCOMPARE(list->topLevelItemCount(), 1);
        // Column 3 of the accuracy row shows the saved actual.
        QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("6"));
        QVERIFY(child<QLabel>(w, "lbl_warning")->text().startsWith("Only 1 finished project"));
        // With nothing unsaved, close succeeds without an answer queued.
        QVERIFY(w.close());
    }

    void badFigureIsRefused() {
        Fixture f;
        addSsuProject(f, "P1", "Alpha", 20, 17.86);
        frm_actuals w(f.ctx);
        // The window is never shown here; save() is called directly and reports the refusal
        // through the prompter.
        child<QLineEdit>(w, "txt_const_actual")->setText("200000");
        QVERIFY(!w.save());
        QVERIFY(f.prompter.lastText().contains("cannot be more than 100000"));
        // A refused save writes no quorva_actuals row at all.
        QCOMPARE(f.count("quorva_actuals"), 0);
    }

    // "Use Calibrated Productivity" under "SSU per PD": 40 SSU in 10 PD is 4 SSU per PD, 30 in 10 is 3,
    // 100 in 20 is 5; the median is 4 whatever the hours of a day.
    void calibratedProductivityPerDay() {
        Fixture f;
        addSsuProject(f, "A", "Alpha", 40, 10);
        addSsuProject(f, "B", "Beta", 30, 10);
        addSsuProject(f, "C", "Gamma", 100, 20);
        // "Next" is the project being estimated; it has no actuals, so it adds nothing to the
        // median.
        addSsuProject(f, "N", "Next", 0, 0);
        addActuals(f, "A", 10);
        addActuals(f, "B", 10);
        addActuals(f, "C", 20);
        EstimateChoice choice{"Next", "N", "SSU"};
        frm_ssu w(f.ctx, choice);
        QCOMPARE(child<QComboBox>(w, "cmb_time_unit")->currentText(), QStringLiteral("SSU per PD"));
        auto* button = child<QPushButton>(w, "cmd_calibrated");

        // With No, the field keeps its loaded figure. Because the default 4 equals the median, the
        // stored figure is changed to 9 next so that the effect of Yes can be seen.
        f.prompter.answers.push_back(Prompter::Answer::No);
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(f.prompter.lastText().contains("Requirements Analysis: 4 (3 projects)"));
        QCOMPARE(child<QLineEdit>(w, "txt_req_prod")->text(), QStringLiteral("4"));

        f.exec("update ssu_summary set ssu_req_prod = '9' where ssu_prjname = 'Next'");
        // summaryRefresh rereads the ssu_summary row; without it the field would still show the
        // figure loaded at construction.
        w.summaryRefresh();
        QCOMPARE(child<QLineEdit>(w, "txt_req_prod")->text(), QStringLiteral("9"));
        f.prompter.answers.push_back(Prompter::Answer::Yes);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w, "txt_req_prod")->text(), QStringLiteral("4"));
        // Phases without history keep their figures.
        QCOMPARE(child<QLineEdit>(w, "txt_des_prod")->text(), QStringLiteral("6"));
    }

    // In "PH per SSU" the figure is inverted and turned into hours: 10 PD at 8 hours is 80 PH, and
    // 80 / 40 SSU = 2. A2 is not complete, so its 99 does not count.
    void calibratedProductivityPerHour() {
        Fixture f;
        addSsuProject(f, "A", "Alpha", 40, 10);
        addSsuProject(f, "N", "Next", 0, 0, QStringLiteral("PH per SSU"));
        addActuals(f, "A", 10);
        addActuals(f, "A2", 99, false);
        EstimateChoice choice{"Next", "N", "SSU"};
        frm_ssu w(f.ctx, choice);
        f.prompter.answers.push_back(Prompter::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(w, "cmd_calibrated"), Qt::LeftButton);
        // 10 PD of 8 hours for 40 SSU.
        QCOMPARE(child<QLineEdit>(w, "txt_req_prod")->text(), QStringLiteral("2"));
        // All the messages are searched, because the reliability warning need not be the last one;
        // it comes from having a single finished project.
        QVERIFY(f.prompter.texts().join('\n').contains("not yet reliable"));
    }
};

// QTEST_MAIN is used because the windows need a widget application.
QTEST_MAIN(TestHistoryWindow)
#include "test_history_window.moc"
