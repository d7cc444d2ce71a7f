/*
 * Drives the holidays and Schedule windows in-process against a Fixture database, whose prompter
 * records each message and replies with queued answers. The cases check access keys, adding and
 * deleting holidays with calendar import and export, and the schedule window: recomputing when a
 * box loses focus, editing one phase, saving and rescheduling. Further cases cover the detailed
 * tab and its Gantt chart, export to workbook and Project XML, the printed report, and that both
 * windows open as children of MDI_TimeSheet. keepScreen saves screenshots when its environment
 * variable names a folder.
 */
#include "app/mdi_timesheet.h"
#include "reports/reportengine.h"
#include "schedule/frm_schedule.h"
#include "schedule/ganttchart.h"
#include "schedule/holidays.h"
#include "support/testsupport.h"
#include "support/widgetsupport.h"
#include "ui_common/reportviewer.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace quorva;
using quorva::test::child;
using quorva::test::Fixture;

namespace {

QString shortDate(const QDate& d) {
    // The holiday list shows dates in the system locale's short format, so the expected texts are
    // built the same way.
    return QLocale::system().toString(d, QLocale::ShortFormat);
}

// Screens for a person to look at, written only when QUORVA_SCREENSHOTS names a folder.
void keepScreen(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("QUORVA_SCREENSHOTS");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + ".png"));
}

// Returns the uppercased letter after the first '&' of each label, button and group box title;
// "&&" is a literal ampersand and yields no key, and later '&'s in the same text are not examined.
QStringList accessKeys(QWidget& w) {
    QStringList keys;
    auto take = [&](const QString& text) {
        const int at = text.indexOf(QLatin1Char('&'));
        if (at >= 0 && at + 1 < text.size() && text[at + 1] != QLatin1Char('&'))
            keys << text.mid(at + 1, 1).toUpper();
    };
    for (QLabel* l : w.findChildren<QLabel*>())
        take(l->text());
    for (QAbstractButton* b : w.findChildren<QAbstractButton*>())
        take(b->text());
    for (QGroupBox* g : w.findChildren<QGroupBox*>())
        take(g->title());
    return keys;
}

} // namespace


namespace {

// The schedule report's template and the part it includes.
void copyScheduleTemplate(quorva::test::Fixture& f) {
    // The report needs both files; while they are absent, printSchedule reports an error and opens
    // nothing.
    for (const char* name : {"rpt_schedule.html", "rpt_forecast_section.html"})
        QFile::copy(QStringLiteral(QUORVA_SOURCE_DIR "/resources/reports/") + QLatin1String(name), f.ctx.path(name));
}

} // namespace

class TestScheduleWindow : public QObject {
    Q_OBJECT

private slots:
    void accessKeysAreUniqueAndFreeOfTheMenuKeys() {
        Fixture f;
        holidays h(f.ctx);
        Schedule s(f.ctx);
        // Both windows are checked the same way.
        for (QWidget* w : {static_cast<QWidget*>(&h), static_cast<QWidget*>(&s)}) {
            const QStringList keys = accessKeys(*w);
            // The set is only as large as the list when no key repeats.
            QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
            // No access key may be F, T, R, W or H.
            for (const char* menu : {"F", "T", "R", "W", "H"})
                QVERIFY2(!keys.contains(menu), qPrintable(w->objectName() + " uses " + menu));
        }
    }

    void holidaysAddAndDelete() {
        Fixture f;
        holidays w(f.ctx);
        auto* picker = child<QDateEdit>(w, "dt_hols");
        auto* list = child<QTreeWidget>(w, "matlist1");
        auto* del = child<QPushButton>(w, "matlcancel");
        // The date picker opens on the fixture's today, and delete stays disabled until a row is
        // clicked.
        QCOMPARE(picker->date(), f.ctx.today());
        QVERIFY(!del->isEnabled());

        // The third date repeats the first, so exactly one "Already a holiday" prompt appears and
        // three rows remain.
        for (const QDate& d : {QDate(2004, 1, 8), QDate(2004, 1, 3), QDate(2004, 1, 8), QDate(2004, 1, 1)}) {
            picker->setDate(d);
            child<QPushButton>(w, "savematl")->click();
        }
        QCOMPARE(f.prompter.texts(), QStringList{"Already a holiday"});
        // Serial numbers run 1 to 3 in the order the dates were added.
        QCOMPARE(test::columnTexts(list, 0), (QStringList{"1", "2", "3"}));
        QCOMPARE(test::columnTexts(list, 1),
                 (QStringList{shortDate(QDate(2004, 1, 8)), shortDate(QDate(2004, 1, 3)),
                              shortDate(QDate(2004, 1, 1))}));

        // Whoever owns the data (the local files, the server's owner) is an administrator: a click
        // enables delete.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(0)).center());
        QVERIFY(del->isEnabled());

        f.prompter.clear();
        list->setCurrentItem(list->topLevelItem(0));
        // The prompter's queued Cancel answers the confirmation, so nothing is deleted.
        f.prompter.answers = {Prompter::Answer::Cancel};
        w.deleteHoliday();
        QCOMPARE(list->topLevelItemCount(), 3);
        f.prompter.answers = {Prompter::Answer::Ok};
        list->setCurrentItem(list->topLevelItem(0));
        // With Ok, the first row (8 January) goes, the remaining rows are numbered again from 1,
        // and the table keeps 2 rows.
        w.deleteHoliday();
        QCOMPARE(f.prompter.messages.last().text, "You are Deleting : " + shortDate(QDate(2004, 1, 8)));
        QCOMPARE(test::columnTexts(list, 0), (QStringList{"1", "2"}));
        QCOMPARE(f.count("trqvn_holidays"), 2);

        f.prompter.clear();
        // With no current row, deleteHoliday only shows a message.
        list->setCurrentItem(nullptr);
        w.deleteHoliday();
        QCOMPARE(f.prompter.texts(), QStringList{"Not a valid selection !!"});

        w.resize(700, 500);
        keepScreen(w, "holidays");

        // A calendar file out and back in: nothing new, and the list unchanged.
        const QString ics = f.dir() + "/h.ics";
        w.exportCalendarFile(ics);
        QVERIFY(QFile::exists(ics));
        // Re-importing the file just written for 2004 finds only duplicates, so the list keeps its
        // 2 rows.
        w.importCalendarFile(ics, 2004, 2004);
        QCOMPARE(list->topLevelItemCount(), 2);
        const QString notCalendar = f.dir() + "/notes.txt";
        {
            QFile junk(notCalendar);
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("SQLite format 3\0 and no calendar at all");
        }
        // A bad file is reported through the prompter, not by an exception.
        w.importCalendarFile(notCalendar, 2004, 2004);
        QVERIFY(f.prompter.lastText().contains("not an iCalendar file"));
    }

    void scheduleAProject() {
        Fixture f;
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_estime) values (?, ?, ?)",
               {"P1", "Payroll", 100});
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_estime) values (?, ?, ?)",
               {"P2", "Billing", -4});
        f.exec("insert into trqvn_holidays values (?)", {"2004-01-15"});
        Schedule w(f.ctx);
        w.resize(1200, 800);
        // The window must be shown and active, because recomputing is triggered by focus leaving a
        // box.
        QVERIFY(test::showActive(&w));
        auto* combo = child<QComboBox>(w, "cmb_proj_name");
        auto* list = child<QTreeWidget>(w, "lvw_sched");
        auto* analysts = child<QLineEdit>(w, "txt_analysts");
        auto* programmers = child<QLineEdit>(w, "txt_pgmrs");
        auto* start = child<QDateEdit>(w, "dt_prj_stdt");
        auto* total = child<QLineEdit>(w, "txt_tot_sch_pd");

        // The first project is chosen on opening and gets its schedule row.
        QCOMPARE(combo->currentText(), QStringLiteral("Payroll"));
        QCOMPARE(child<QLineEdit>(w, "txt_pd")->text(), QStringLiteral("100"));
        QCOMPARE(f.count("schedule"), 1);
        QCOMPARE(list->topLevelItemCount(), 8);
        QCOMPARE(total->text(), QStringLiteral("113"));

        // Leaving the boxes recomputes.
        analysts->setFocus();
        analysts->setText("2");
        programmers->setFocus();
        // Column 3 is the duration; with 2 analysts, Construction's 35 PD still takes 35 days.
        QCOMPARE(test::columnTexts(list, 3), (QStringList{"3", "8", "12", "35", "20", "5", "5", "5"}));
        programmers->setText("3");
        start->setFocus();
        start->setDate(QDate(2004, 1, 2));
        combo->setFocus();
        // With 3 programmers, Construction's 35 PD becomes 12 days, 20 becomes 7 and 5 becomes 2;
        // the other phases keep their durations.
        QCOMPARE(test::columnTexts(list, 3), (QStringList{"3", "8", "12", "12", "7", "2", "5", "5"}));
        // Column 4 is the start; the first phase starts on Monday 5 January, not on the chosen
        // Friday.
        QCOMPARE(list->topLevelItem(0)->text(4), shortDate(QDate(2004, 1, 5)));

        // A double-click on Construction, a new effort, the edit button: stored at once.
        QTreeWidgetItem* construction = list->topLevelItem(3);
        const QPoint at = list->visualItemRect(construction).center();
        // The single click makes Construction current before the double-click loads it into the
        // edit boxes.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(child<QLineEdit>(w, "txt_phase")->text(), QStringLiteral("Construction"));
        QCOMPARE(child<QLineEdit>(w, "txt_ph_pd")->text(), QStringLiteral("35"));
        child<QLineEdit>(w, "txt_ph_pd")->setText("");
        // An empty effort is refused with a message and nothing is stored.
        child<QPushButton>(w, "cmd_sch_edt")->click();
        QCOMPARE(f.prompter.lastText(), QStringLiteral("Effort in Person Days box is empty!!"));
        // Typing stops at five characters; an effort the program puts there stays whole.
        child<QLineEdit>(w, "txt_ph_pd")->setText("123456.5");
        QCOMPARE(child<QLineEdit>(w, "txt_ph_pd")->text(), QStringLiteral("123456.5"));
        child<QLineEdit>(w, "txt_ph_pd")->clear();
        child<QLineEdit>(w, "txt_ph_pd")->setFocus();
        QTest::keyClicks(child<QLineEdit>(w, "txt_ph_pd"), "4000000");
        // Keystrokes past the fifth character are dropped, so 4000000 becomes 40000.
        QCOMPARE(child<QLineEdit>(w, "txt_ph_pd")->text(), QStringLiteral("40000"));
        child<QLineEdit>(w, "txt_ph_pd")->setText("40");
        // The edit button writes the new effort to the database at once, raises the total from 113
        // to 118 and clears the phase box.
        child<QPushButton>(w, "cmd_sch_edt")->click();
        QCOMPARE(f.scalar("select frq_vn_const from schedule where frq_vn_project_id = 'P1'").toDouble(),
                 40.0);
        QCOMPARE(list->topLevelItem(3)->text(2), QStringLiteral("40"));
        QCOMPARE(total->text(), QStringLiteral("118"));
        QVERIFY(child<QLineEdit>(w, "txt_phase")->text().isEmpty());

        // Save stores the start date, the programmers and the total as text.
        child<QPushButton>(w, "cmd_save_sch")->click();
        QCOMPARE(f.scalar("select frq_vn_prj_stdt from schedule").toString(), QStringLiteral("2004-01-02"));
        QCOMPARE(f.scalar("select frq_vn_pgmrs from schedule").toDouble(), 3.0);
        QCOMPARE(f.scalar("select frq_vn_eff_pd from schedule").toString(), QStringLiteral("118"));

        // Re-Schedule: Cancel keeps everything, OK brings the defaults back.
        f.prompter.answers = {Prompter::Answer::Cancel};
        // With Cancel the warning changes nothing; with Ok the efforts return to their defaults
        // (total 113) while analysts and the stored start stay.
        child<QPushButton>(w, "cmd_resch")->click();
        QCOMPARE(total->text(), QStringLiteral("118"));
        f.prompter.answers = {Prompter::Answer::Ok};
        child<QPushButton>(w, "cmd_resch")->click();
        QVERIFY(f.prompter.lastText().startsWith("Warning! - This will remove the existing schedule"));
        QCOMPARE(total->text(), QStringLiteral("113"));
        QCOMPARE(analysts->text(), QStringLiteral("2"));
        QCOMPARE(f.scalar("select frq_vn_prj_stdt from schedule").toString(), QStringLiteral("2004-01-02"));
        keepScreen(w, "schedule-high-level");

        // The detailed tab: the project name, 54 activities and their chart.
        auto* tabs = child<QTabWidget>(w, "Schedule");
        auto* detailed = child<QTreeWidget>(w, "lvw_det_sch");
        // Index 1 is the detailed tab.
        tabs->setCurrentIndex(1);
        QCOMPARE(child<QLineEdit>(w, "txt_prjname")->text(), QStringLiteral("Payroll"));
        QCOMPARE(detailed->topLevelItemCount(), 54);
        QCOMPARE(detailed->topLevelItem(1)->text(6), QStringLiteral("Analysts -2"));
        // The chart draws one bar per activity, and its image is taller than 20 pixels per bar.
        QCOMPARE(child<GanttChart>(w, "gantt_det_sch")->painter()->bars().size(), size_t(54));
        QVERIFY(child<GanttChart>(w, "gantt_det_sch")->painter()->image().size().height() > 54 * 20);

        // Export: the controls show, the workbook is written, the controls hide again.
        auto* exportButton = child<QPushButton>(w, "cmd_exp_sch");
        auto* go = child<QPushButton>(w, "cmd_exp_go");
        // The second export button stays hidden until the export button is clicked, which also
        // hides the export button itself.
        QVERIFY(!go->isVisible());
        exportButton->click();
        QVERIFY(go->isVisible());
        QVERIFY(!exportButton->isVisible());
        keepScreen(w, "schedule-detailed");
        // A volume that cannot be read: said so, and the second button is disabled.
        auto* drives = child<QComboBox>(w, "Drive1");
        // The item's data holds a path that does not exist; choosing it shows a message and
        // disables the second button, and going back to the first drive enables it again.
        drives->addItem("gone", f.dir() + "/no-such-volume");
        w.chooseDrive(drives->count() - 1);
        QCOMPARE(f.prompter.lastText(), QStringLiteral("Wrong Drive Selected"));
        QVERIFY(!go->isEnabled());
        w.chooseDrive(0);
        QVERIFY(go->isEnabled());
        const QString folder = f.dir() + "/export";
        QVERIFY(QDir().mkpath(folder));
        w.chooseFolder(folder);
        QCOMPARE(w.chosenFolder(), folder);
        // The workbook template must be in the data folder before the second button is clicked.
        QFile::copy(QStringLiteral(QUORVA_SOURCE_DIR "/resources/Export.xlsx"), f.ctx.path("Export.xlsx"));
        go->click();
        QCOMPARE(f.prompter.lastText(),
                 "Excel file is created at - " + QDir::toNativeSeparators(folder + "/Payroll.xlsx"));
        QVERIFY(QFile::exists(folder + "/Payroll.xlsx"));
        QVERIFY(!go->isVisible());
        QVERIFY(exportButton->isVisible());
        w.exportProjectXmlTo(folder + "/Payroll.xml");
        QFile xml(folder + "/Payroll.xml");
        QVERIFY(xml.open(QIODevice::ReadOnly));
        // The Project XML file from the window holds the same 65 Task elements as the one from the
        // command line.
        QCOMPARE(xml.readAll().count("<Task>"), 65);

        // "Print Schedule" shows the report of this project in a viewer of its own; a missing template is
        // named, never an empty window.
        w.printSchedule();
        // Without the templates, printSchedule shows a critical message naming rpt_schedule and
        // opens no report window.
        QCOMPARE(f.prompter.messages.last().icon, Prompter::Icon::Critical);
        QVERIFY(f.prompter.lastText().contains(QStringLiteral("rpt_schedule")));
        QVERIFY(!w.reportWindow());
        copyScheduleTemplate(f);
        w.printSchedule();
        QVERIFY(w.reportWindow() && w.reportWindow()->isVisible());
        const ReportViewer* viewer = w.reportWindow()->findChild<ReportViewer*>();
        QVERIFY(viewer && viewer->hasReport());
        // The report holds the project's name and a drawing called gantt, not only text.
        QVERIFY(ReportEngine::plainText(viewer->report()).contains(QStringLiteral("Payroll")));
        QVERIFY(viewer->report().drawings.contains(QStringLiteral("gantt")));
        w.reportWindow()->close();
        // The schedule window is made active again so the focus-driven steps below still work.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));

        // A start so late that the schedule would pass 31 December 9999: refused, the date goes back.
        f.prompter.clear();
        tabs->setCurrentIndex(0);
        start->setFocus();
        // Moving focus away applies the date; it is refused with a message naming 9999.
        start->setDate(QDate(9999, 11, 1));
        combo->setFocus();
        QVERIFY(f.prompter.lastText().contains("9999"));
        // The refused date is put back to 2 January, and the first phase still starts on the 5th.
        QCOMPARE(start->date(), QDate(2004, 1, 2));
        QCOMPARE(list->topLevelItem(0)->text(4), shortDate(QDate(2004, 1, 5)));

        // Another project: a negative estimate shows 0 and gets the fixed phases only.
        tabs->setCurrentIndex(0);
        combo->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the signal is raised by hand as a user's
        // choice would.
        emit combo->activated(1);
        QCOMPARE(child<QLineEdit>(w, "txt_pd")->text(), QStringLiteral("0"));
        // A negative estimate shows as 0, and only the fixed phases remain, totalling 13.
        QCOMPARE(total->text(), QStringLiteral("13"));

        // Closed, the window lets its connection go and ignores late events.
        w.close();
        // After close the session is gone, and the focus and tab handlers must simply return when
        // called late.
        QVERIFY(!w.session());
        w.leaveAnalysts();
        w.tabClicked();
    }

    void registeredInTheMainWindow() {
        Fixture f;
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_estime) values (?, ?, ?)",
               {"P1", "Payroll", 100});
        copyScheduleTemplate(f);
        MDI_TimeSheet main(f.ctx);
        QVERIFY(main.load());
        // showChild opens a window by name; qobject_cast proves each has the expected type.
        QVERIFY(qobject_cast<holidays*>(main.showChild("holidays")));
        auto* schedule = qobject_cast<Schedule*>(main.showChild("Schedule"));
        QVERIFY(schedule);
        main.resize(1280, 860);
        QVERIFY(test::showActive(&main));
        keepScreen(main, "main-schedule");

        // The schedule report is one more child of the main window, not a window of its own.
        schedule->printSchedule();
        QWidget* report = schedule->reportWindow();
        QVERIFY(report && report->isVisible());
        // Inside the main window the report is an MDI child and becomes the active one, titled
        // with the project name.
        QVERIFY(!report->isWindow());
        auto* area = main.findChild<QMdiArea*>();
        QCOMPARE(area->activeSubWindow()->widget(), report);
        QCOMPARE(report->windowTitle(), QStringLiteral("Project Schedule - Payroll"));
        // Its toolbar fits: nothing hidden behind an overflow button.
        auto* bar = report->findChild<QToolBar*>();
        QVERIFY(bar);
        // The short wait lets the toolbar lay itself out before checking for Qt's overflow button,
        // qt_toolbar_ext_button.
        QTest::qWait(50);
        const auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        QVERIFY(!extension || !extension->isVisible());
        keepScreen(main, "main-schedule-report");
    }
};

QTEST_MAIN(TestScheduleWindow)
#include "test_schedule_window.moc"
