/*
 * Drives the forecast window as a user would. It checks the default ranges and percentiles shown
 * for a seeded project, edits the ranges table cell by cell, and saves and reloads ranges per
 * project. It also covers the question asked when closing with unsaved edits, and opening the
 * window from the main menu and from the SSU and schedule windows. Projects are seeded with
 * addProject and table cells read through cell; screenshots are written only when
 * QUORVA_SCREENSHOTS names a directory.
 */
#include "app/mdi_timesheet.h"
#include "estimation/frm_ssu.h"
#include "forecast/frm_forecast.h"
#include "schedule/frm_schedule.h"
#include "support/testsupport.h"
#include "support/widgetsupport.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace quorva;
using quorva::test::child;
using quorva::test::Fixture;

namespace {

void keepScreen(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("QUORVA_SCREENSHOTS");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + ".png"));
}

// The same estimate as Alpha in the store tests: 20 SSU at 4, 6, 7 and 3 PH per SSU, 50 PD, at
// 2500 per PD with no other costs, so the cost is 125000.
void addProject(Fixture& f, const QString& id, const QString& name) {
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_pd_cost) "
           "values (?, ?, 'SSU', 2500)",
           {id, name});
    f.exec("insert into ssu_dtls (ssu_prjname, ssu_module, ssu_pe, ssu_nature, ssu_nde, ssu_ade, ssu_cde) "
           "values (?, 'M', 'E', 'Input', 100, 0, 0)",
           {name});
    f.exec("insert into ssu_summary (ssu_prjname, ssu_size, ssu_req_prod, ssu_des_prod, ssu_const_prod, "
           "ssu_tst_prod, ssu_time_unit) values (?, 20, '4', '6', '7', '3', 'PH per SSU')",
           {name});
    f.exec("insert into schedule (frq_vn_project_id, frq_vn_kickoff, frq_vn_reqs, frq_vn_design, "
           "frq_vn_const, frq_vn_test, frq_vn_docs, frq_vn_trg, frq_vn_close, frq_vn_prj_stdt) "
           "values (?, 3, 2, 2, 4, 2, 0, 5, 5, ?)",
           {id, QDate(2004, 1, 2)});
}

// An empty cell reads as an empty string instead of crashing on a null item.
QString cell(QTableWidget* t, int row, int column) {
    const QTableWidgetItem* item = t->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class TestForecastWindow : public QObject {
    Q_OBJECT

private slots:
    void recomputesAndSavesRanges() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        frm_forecast w(f.ctx);
        w.resize(1200, 800);
        QVERIFY(test::showActive(&w));
        auto* ranges = child<QTableWidget>(w, "tbl_ranges");
        auto* percentiles = child<QTableWidget>(w, "tbl_percentiles");
        QCOMPARE(child<QComboBox>(w, "cmb_proj_name")->currentText(), QStringLiteral("Alpha"));
        // Ranges table: one row per phase in order, then the size factor in row 4; column 1 is low
        // and column 3 high.
        QCOMPARE(cell(ranges, 2, 3), QStringLiteral("11.2")); // construction: 1.6 x 7 by default
        // Percentiles table: row 0 is effort in PD and row 1 cost. Column 0 shows 50 even under
        // the defaults that lean towards overrun, so it holds the estimate.
        QCOMPARE(cell(percentiles, 0, 0), QStringLiteral("50"));
        QCOMPARE(cell(percentiles, 1, 0), QStringLiteral("125000"));
        QVERIFY(!cell(percentiles, 2, 3).isEmpty());
        QVERIFY(child<QLabel>(w, "lbl_probability")->text().contains("%"));
        QVERIFY(child<ForecastChartView>(w, "chart_effort")->hasChart());
        keepScreen(w, "forecast");

        // Zero-width ranges: every percentile is the estimate.
        const double ml[] = {4, 6, 7, 3};
        // Setting low and high to the most likely in columns 1 and 3 makes every range zero width.
        for (int i = 0; i < 4; ++i) {
            ranges->item(i, 1)->setText(QString::number(ml[i]));
            ranges->item(i, 3)->setText(QString::number(ml[i]));
        }
        QVERIFY(w.isDirty());
        // QTRY_COMPARE waits because the recompute that follows an edit may come later than the
        // edit itself.
        QTRY_COMPARE(cell(percentiles, 0, 4), QStringLiteral("50"));
        QCOMPARE(cell(percentiles, 0, 1), QStringLiteral("50"));
        QCOMPARE(cell(percentiles, 2, 4), cell(percentiles, 2, 0));

        // Widening construction's high to 20 and then calling recompute directly avoids waiting
        // for the delayed one.
        ranges->item(2, 3)->setText(QStringLiteral("20"));
        w.recompute();
        QVERIFY(w.result()->effortPd.p90 > 50);
        // Saving clears the dirty flag and stores low, high and the distribution, pert by default.
        QVERIFY(w.saveRanges());
        QVERIFY(!w.isDirty());
        QCOMPARE(f.count("quorva_ranges"), 1);
        QCOMPARE(f.scalar("select construction_high from quorva_ranges").toDouble(), 20.0);
        QCOMPARE(f.scalar("select req_low from quorva_ranges").toDouble(), 4.0);
        QCOMPARE(f.scalar("select distribution from quorva_ranges").toString(), QStringLiteral("pert"));

        // A typed range that is not one is refused with a message, and nothing is stored.
        ranges->item(1, 1)->setText(QStringLiteral("abc"));
        f.prompter.clear();
        QVERIFY(!w.saveRanges());
        // The message names the phase whose cell cannot be read, and the stored design low of 6 is
        // unchanged.
        QVERIFY(f.prompter.lastText().contains("Design"));
        QCOMPARE(f.scalar("select design_low from quorva_ranges").toDouble(), 6.0);
        // A low of 7 above design's most likely 6 breaks the order low <= most likely <= high.
        ranges->item(1, 1)->setText(QStringLiteral("7"));
        f.prompter.clear();
        QVERIFY(!w.saveRanges());
        QVERIFY(f.prompter.lastText().contains("must not decrease"));

        // Closing with unsaved ranges asks; Cancel keeps the window and its ranges.
        f.prompter.clear();
        // The queued Cancel answers the close question, so close() returns false after exactly one
        // message.
        f.prompter.answers.push_back(Prompter::Answer::Cancel);
        QVERIFY(!w.close());
        QCOMPARE(f.prompter.messages.size(), 1);
        QVERIFY(f.prompter.messages[0].question);
        QVERIFY(w.isVisible());
    }

    void savedRangesComeBack() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        addProject(f, "P2", "Beta");
        {
            // The first window lives only in this scope, so the second must read Beta's ranges
            // back from the database.
            frm_forecast w(f.ctx);
            QVERIFY(w.chooseProject("Beta"));
            auto* ranges = child<QTableWidget>(w, "tbl_ranges");
            ranges->item(4, 3)->setText(QStringLiteral("1.5")); // size factor high
            // Index 1 of the distribution box is triangular, as the reloaded result confirms.
            child<QComboBox>(w, "cmb_dist")->setCurrentIndex(1);
            QTest::mouseClick(child<QPushButton>(w, "cmd_save_ranges"), Qt::LeftButton);
            QVERIFY(!w.isDirty());
        }
        frm_forecast again(f.ctx);
        QVERIFY(again.chooseProject("Beta"));
        QCOMPARE(cell(child<QTableWidget>(again, "tbl_ranges"), 4, 3), QStringLiteral("1.5"));
        QCOMPARE(child<QComboBox>(again, "cmb_dist")->currentIndex(), 1);
        QCOMPARE(again.result()->distribution, forecast::Distribution::Triangular);
        // Switching to Alpha shows its own default size factor high of 1, not Beta's 1.5.
        QVERIFY(again.chooseProject("Alpha"));
        QCOMPARE(cell(child<QTableWidget>(again, "tbl_ranges"), 4, 3), QStringLiteral("1"));
    }

    // The menu, the SSU window and the schedule window open the forecast on their project.
    void opensFromTheMenuAndTheEstimateWindows() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        addProject(f, "P2", "Beta");
        MDI_TimeSheet main(f.ctx);
        QVERIFY(main.load());
        main.findChild<QAction*>("mnuForecast")->trigger();
        auto* w = qobject_cast<frm_forecast*>(main.child("frm_forecast"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Forecast"));

        // Setting the estimate choice makes the SSU window open on Beta.
        main.estimateChoice() = EstimateChoice{"Beta", "P2", "SSU"};
        QWidget* ssu = main.showChild("frm_ssu");
        QVERIFY(ssu);
        // The SSU window's forecast button retargets the forecast window already open, which w
        // still points to.
        QTest::mouseClick(child<QPushButton>(*ssu, "cmd_forecast"), Qt::LeftButton);
        QCOMPARE(child<QComboBox>(*w, "cmb_proj_name")->currentText(), QStringLiteral("Beta"));

        QWidget* schedule = main.showChild("Schedule");
        QVERIFY(schedule);
        QTest::mouseClick(child<QPushButton>(*schedule, "cmd_forecast"), Qt::LeftButton);
        QCOMPARE(child<QComboBox>(*w, "cmb_proj_name")->currentText(), QStringLiteral("Alpha"));
        // Forecast, SSU and schedule make three subwindows, so the buttons reused the one forecast
        // window.
        QCOMPARE(main.mdiArea()->subWindowList().size(), 3);

        // Access keys: unique in the window, none taken from the menu bar.
        QStringList keys;
        // Collects the character after the first & in each label, button and group box title: the
        // window's access keys.
        for (QWidget* c : w->findChildren<QWidget*>()) {
            QString text;
            if (auto* l = qobject_cast<QLabel*>(c))
                text = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(c))
                text = b->text();
            else if (auto* g = qobject_cast<QGroupBox*>(c))
                text = g->title();
            const int at = text.indexOf('&');
            if (at >= 0 && at + 1 < text.size())
                keys << text.mid(at + 1, 1).toUpper();
        }
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        // Letters the menu bar uses for its own access keys.
        for (const char* menu : {"F", "T", "R", "W", "H"})
            QVERIFY(!keys.contains(menu));
    }
};

QTEST_MAIN(TestForecastWindow)
#include "test_forecast_window.moc"
