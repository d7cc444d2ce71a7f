/*
 * Widget tests for the cost catalogue form (matls) and the cost estimation form
 * (frm_cost_estimation), driven through child widgets found by object name. CostWindow gathers the
 * estimation form's combos, edits, buttons and line list, and wraps the usual steps: choose a
 * project, choose an item, add a line, select a row. Each test seeds its own Fixture with
 * projects, stored lines and catalogue items. It then checks the boxes, the list columns, the
 * messages recorded by the fixture's prompter and the database rows. Answers to confirmations are
 * set on the prompter before the action that asks.
 */
#include "cost/frm_cost_estimation.h"
#include "cost/matls.h"
#include "support/testsupport.h"
#include "support/widgetsupport.h"
#include "ui_common/reportviewer.h"
#include "ui_common/widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace quorva;
using quorva::test::child;
using quorva::test::Fixture;

namespace {

// Writes a catalogue row straight to the table, without the form's checks, so a rate of 0 can be
// seeded.
void addItem(Fixture& f, const QString& description, QVariant rate) {
    f.exec("insert into trqvn_cost_items (frq_vn_cst_itm_desc, frq_vn_cst_itm_utrt) values (?, ?)",
           {description, rate});
}

// An SSU project with its saved estimate, so the summary lists its effort.
void addProject(Fixture& f, const QString& id, const QString& name, double effort, QVariant costPerPd = {}) {
    // costPerPd defaults to a null value, leaving the project with no stored cost per PD.
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime, "
           "frq_vn_pd_cost) values (?, ?, 'SSU', ?, ?)",
           {id, name, effort, costPerPd});
    f.exec("insert into ssu_summary (ssu_prjname, ssu_size) values (?, 1)", {name});
}

// i is the 1-based slot number that ends the column names, so slot 1 is frq_vn_cost1, frq_vn_qt1
// and frq_vn_utrt1.
void setLine(Fixture& f, const QString& name, int i, const QString& description, double qty, double rate) {
    f.exec(QStringLiteral("update project set frq_vn_cost%1 = ?, frq_vn_qt%1 = ?, frq_vn_utrt%1 = ? where "
                          "frq_vn_project_name = ?")
               .arg(i),
           {description, qty, rate, name});
}

// With QUORVA_SCREENSHOTS set, the window as drawn, for a person to look at.
void keepScreen(QWidget& w, const QString& name) {
    const QString dir = qEnvironmentVariable("QUORVA_SCREENSHOTS");
    // With the variable unset or empty, nothing is grabbed or saved.
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + ".png"));
}

// w is declared first, so it is built before the initialiser list looks up its children; the
// pointers stay valid while w lives.
struct CostWindow {
    frm_cost_estimation w;
    QComboBox *project, *item;
    QLineEdit *pd, *costPd, *costEff, *amount, *qty, *rate;
    QPushButton *saveLine, *deleteLine, *save, *print, *exit;
    QTreeWidget* list;

    explicit CostWindow(Fixture& f)
        : w(f.ctx), project(child<QComboBox>(w, "cmb_proj_name")), item(child<QComboBox>(w, "txt_costitem")),
          pd(child<QLineEdit>(w, "txt_pd")), costPd(child<QLineEdit>(w, "txt_cost_pd")),
          costEff(child<QLineEdit>(w, "txt_cost_eff")), amount(child<QLineEdit>(w, "txt_amt")),
          qty(child<QLineEdit>(w, "txt_qty")), rate(child<QLineEdit>(w, "txt_utrt")),
          saveLine(child<QPushButton>(w, "savematl")), deleteLine(child<QPushButton>(w, "Command2")),
          save(child<QPushButton>(w, "Command1")), print(child<QPushButton>(w, "cmd_prntcost")),
          exit(child<QPushButton>(w, "Cmdrepexit")), list(child<QTreeWidget>(w, "lvw_cost")) {}

    // Sets the combo, then calls the form's handler directly, so the project is loaded when this
    // returns.
    void chooseProject(const QString& name) {
        project->setCurrentIndex(project->findText(name));
        w.chooseProject();
    }
    void chooseItem(const QString& name) {
        item->setCurrentIndex(item->findText(name));
        w.chooseCostItem();
    }
    // The quantity is typed after choosing the item, which puts the item's rate in the rate box.
    void addLine(const QString& name, const QString& quantity) {
        chooseItem(name);
        qty->setText(quantity);
        saveLine->click();
    }
    void selectRow(int row) { list->setCurrentItem(list->topLevelItem(row)); }
};

} // namespace

class TestCostWindow : public QObject {
    Q_OBJECT

private slots:
    void catalogueSaveChecksInOrder() {
        Fixture f;
        addItem(f, "Laptop", 150);
        matls w(f.ctx);
        QVERIFY(test::showActive(&w));
        auto* desc = child<QLineEdit>(w, "cmb_matdesc");
        auto* rate = child<QLineEdit>(w, "matrate");
        auto* save = child<QPushButton>(w, "savematl");
        auto* list = child<QTreeWidget>(w, "matlist1");
        // The button named matlcancel starts disabled, before any item is selected.
        QVERIFY(!child<QPushButton>(w, "matlcancel")->isEnabled());

        save->click();
        QCOMPARE(f.prompter.lastText(), "Cost item Description is blank");
        QVERIFY(test::holdsFocus(desc));
        // Typing stops at 50 characters.
        QTest::keyClicks(desc, QString(55, QLatin1Char('x')));
        QCOMPARE(desc->text().size(), 50);
        desc->setText(QString(60, QLatin1Char('y'))); // the limit is for typing only
        QCOMPARE(desc->text().size(), 60);
        desc->clear();
        QTest::keyClicks(desc, "Travel");
        save->click();
        QCOMPARE(f.prompter.lastText(), "Unit Rate is blank");
        QVERIFY(test::holdsFocus(rate));
        // Typing drops letters and a second point; a paste is caught by the check.
        QTest::keyClicks(rate, "4a0.5.1");
        // "4a0.5.1" loses the letter and the second point, leaving "40.51".
        QCOMPARE(rate->text(), "40.51");
        // setText skips the typing filter, so only the save check can catch this.
        rate->setText("4x");
        save->click();
        QCOMPARE(f.prompter.lastText(), "Unit Rate should be numeric only");
        rate->setText("100000");
        save->click();
        QCOMPARE(f.prompter.lastText(), "Unit Rate should be less than 99,999");
        QVERIFY(test::holdsFocus(rate));
        // None of the refused saves stored a row; only the seeded Laptop remains.
        QCOMPARE(f.count("trqvn_cost_items"), 1);

        // 99999 is the limit itself and is accepted.
        rate->setText("99999");
        f.prompter.clear();
        save->click();
        QVERIFY(f.prompter.messages.isEmpty());
        QCOMPARE(test::columnTexts(list, 1), (QStringList{"Laptop", "Travel"}));
        // A successful save empties both boxes and sends focus back to the description.
        QCOMPARE(desc->text(), "");
        QCOMPARE(rate->text(), "");
        QVERIFY(test::holdsFocus(desc));

        // An existing description changes its row.
        desc->setText("Laptop");
        rate->setText("175");
        save->click();
        // Laptop's rate changes to 175 in its own row, and no row is added.
        QCOMPARE(test::columnTexts(list, 2), (QStringList{"175", "99999"}));
        QCOMPARE(f.count("trqvn_cost_items"), 2);
    }

    void catalogueEditAndDelete() {
        Fixture f;
        addItem(f, "Laptop", 150);
        addItem(f, "Free sample", 0);
        addItem(f, "Travel", 40);
        matls w(f.ctx);
        auto* list = child<QTreeWidget>(w, "matlist1");
        auto* desc = child<QLineEdit>(w, "cmb_matdesc");
        auto* rate = child<QLineEdit>(w, "matrate");
        // The first column numbers the rows from 1.
        QCOMPARE(test::columnTexts(list, 0), (QStringList{"1", "2", "3"}));
        list->setCurrentItem(list->topLevelItem(1));
        w.editSelectedItem();
        QCOMPARE(desc->text(), "Free sample");
        // A stored rate of 0 loads as ".00".
        QCOMPARE(rate->text(), ".00");
        QVERIFY(child<QPushButton>(w, "matlcancel")->isEnabled()); // the data's owner is an administrator

        // Cancel still refreshes and empties the boxes.
        f.prompter.answers = {Prompter::Answer::Cancel};
        w.deleteItem();
        QCOMPARE(f.prompter.lastText(), "You are Deleting : Free sample");
        QCOMPARE(f.count("trqvn_cost_items"), 3);
        QCOMPARE(desc->text(), "");
        QCOMPARE(rate->text(), "");

        list->setCurrentItem(list->topLevelItem(1));
        f.prompter.answers = {Prompter::Answer::Ok};
        w.deleteItem();
        // Free sample is gone and the rows are numbered 1, 2 again.
        QCOMPARE(test::columnTexts(list, 0), (QStringList{"1", "2"}));
        QCOMPARE(test::columnTexts(list, 1), (QStringList{"Laptop", "Travel"}));
    }

    // A project created after the last rebuild is not in the summary yet: opening rebuilds it before the
    // first project is looked up, so the window opens on its effort without a message.
    void openingShowsTheFirstProjectWithoutAMessage() {
        Fixture f;
        addProject(f, "P1", "Alpha", 10, 2500);
        setLine(f, "Alpha", 1, "Laptop", 2, 150);
        addItem(f, "Travel", 40);
        CostWindow c(f);
        // Opening records no message at all.
        QCOMPARE(f.prompter.texts(), QStringList{});
        QCOMPARE(c.pd->text(), "10");
        QCOMPARE(c.costPd->text(), "2500");
        // 10 × 2500 = 25000.
        QCOMPARE(c.costEff->text(), "25000");
        // The list has a row for each of the ten slots, used or not.
        QCOMPARE(c.list->topLevelItemCount(), 10);
        // Slot 1 amount is 2 × 150 = 300, in general form on opening.
        QCOMPARE(c.list->topLevelItem(0)->text(4), "300");
        QCOMPARE(c.rate->text(), "40"); // the first item is chosen
        c.w.resize(1000, 600);
        keepScreen(c.w, "cost");

        c.chooseProject("Alpha");
        QCOMPARE(c.pd->text(), "10");
        QCOMPARE(c.costEff->text(), "25000");
        // The project cost is 25000 + 300 = 25300.
        QCOMPARE(c.amount->text(), "25300");
        QCOMPARE(test::columnTexts(c.list, 1).first(), "Laptop");
        QCOMPARE(test::columnTexts(c.list, 4).mid(0, 2), (QStringList{"300", "0"}));
    }

    void linesSaveDeleteAndStore() {
        Fixture f;
        // A stored cost per PD of 0 shows as 2500 once the project is chosen.
        addProject(f, "P1", "Alpha", 10, 0);
        addItem(f, "Laptop", 150);
        addItem(f, "Travel", 40);
        addItem(f, "Desk", 200);
        {
            CostWindow c(f);
            c.chooseProject("Alpha");
            QCOMPARE(c.costPd->text(), "2500");
            f.prompter.clear();
            // No quantity is typed, so saving the line is refused.
            c.chooseItem("Laptop");
            c.saveLine->click();
            QCOMPARE(f.prompter.lastText(), "Quantity is blank");
            c.addLine("Laptop", "3");
            c.addLine("Travel", "1");
            c.addLine("Desk", "1");
            // Laptop already holds slot 1, so quantity 2 replaces the 3 there.
            c.addLine("Laptop", "2"); // replaces the first line
            QCOMPARE(test::columnTexts(c.list, 1).mid(0, 4), (QStringList{"Laptop", "Travel", "Desk", ""}));
            QCOMPARE(test::columnTexts(c.list, 4).mid(0, 4),
                     (QStringList{"300.00", "40.00", "200.00", ".00"}));
            // 25000 + 300 + 40 + 200 = 25540.
            QCOMPARE(c.amount->text(), "25540");
            QCOMPARE(c.qty->text(), "");
            QCOMPARE(c.rate->text(), "150"); // the item still chosen shows its rate again

            // Row 1 holds Travel.
            c.selectRow(1);
            f.prompter.answers = {Prompter::Answer::Ok};
            c.deleteLine->click();
            QCOMPARE(test::columnTexts(c.list, 1).mid(0, 3), (QStringList{"Laptop", "Desk", ""}));
            QCOMPARE(f.prompter.lastText(),
                     "You need to Save project Costing for the changes to take effect");
            // Removing Travel's 40 leaves 25500.
            QCOMPARE(c.amount->text(), "25500");
            // Nothing is stored before "Save Project Costing".
            QCOMPARE(f.scalar("select frq_vn_cost1 from project").toString(), "");

            // A list sorted by its header still stores each line in its own slot.
            sortListBy(c.list, 1);
            // Sorting by description brings a blank row to the top.
            QCOMPARE(c.list->topLevelItem(0)->text(1), "");
            c.costPd->clear();
            c.save->click();
            QCOMPARE(f.prompter.lastText(), "Cost Per PD Canot Be Blank...!");
            c.costPd->setText("2600");
            // Saves with 2600; the window is then destroyed and a new one reads the stored costing
            // back.
            c.save->click();
        }
        CostWindow c(f);
        c.chooseProject("Alpha");
        QCOMPARE(c.costPd->text(), "2600");
        QCOMPARE(test::columnTexts(c.list, 1).mid(0, 3), (QStringList{"Laptop", "Desk", ""}));
        QCOMPARE(test::columnTexts(c.list, 4).mid(0, 3), (QStringList{"300", "200", "0"}));
        // 10 × 2600 = 26000, plus Laptop 300 and Desk 200, gives 26500.
        QCOMPARE(c.amount->text(), "26500");
    }

    void tenLinesAndCancelledDelete() {
        Fixture f;
        addProject(f, "P1", "Alpha", 1, 100);
        // Ten catalogue items priced 1 to 10 and nine stored lines, with slot 5 left empty.
        for (int i = 1; i <= 10; ++i) {
            addItem(f, QStringLiteral("Item %1").arg(i), i);
            if (i != 5)
                setLine(f, "Alpha", i, QStringLiteral("Item %1").arg(i), 1, i);
        }
        addItem(f, "Extra", 1);
        CostWindow c(f);
        c.chooseProject("Alpha");
        // Row 9 holds Item 10; the cancelled delete removes nothing.
        c.selectRow(9);
        f.prompter.answers = {Prompter::Answer::Cancel};
        c.deleteLine->click();
        // Cancel still closes up the gap at line 5 and shows two decimals.
        QCOMPARE(c.list->topLevelItem(4)->text(1), "Item 6");
        QCOMPARE(c.list->topLevelItem(9)->text(1), "");
        QCOMPARE(c.list->topLevelItem(0)->text(4), "1.00");
        // The closed gap freed slot 10, so Extra lands there.
        c.addLine("Extra", "1");
        QCOMPARE(c.list->topLevelItem(9)->text(1), "Extra");
        f.prompter.clear();
        // All ten slots are used, so even Item 1, already listed, is refused and its quantity
        // stays 1.
        c.addLine("Item 1", "5");
        QCOMPARE(f.prompter.lastText(), "You can enter maximum of only ten materials per Category Item");
        QCOMPARE(c.list->topLevelItem(0)->text(2), "1");
    }

    void leavingCostPerPdRecomputes() {
        Fixture f;
        addProject(f, "P1", "Alpha", 10, 2500);
        setLine(f, "Alpha", 1, "Travel", 1, 40);
        CostWindow c(f);
        c.chooseProject("Alpha");
        // The window must be shown and active for the focus changes below to take effect.
        QVERIFY(test::showActive(&c.w));
        c.costPd->setFocus();
        c.costPd->selectAll();
        // Typing alone does not recompute the effort cost.
        QTest::keyClicks(c.costPd, "3000");
        QCOMPARE(c.costEff->text(), "25000");
        // Moving focus off the cost per PD box recomputes: 10 × 3000 = 30000, plus 40, gives
        // 30040.
        c.qty->setFocus();
        QCOMPARE(c.costEff->text(), "30000");
        QCOMPARE(c.amount->text(), "30040");
    }

    void printAndExit() {
        Fixture f;
        // With no project in the database, printing is refused.
        CostWindow empty(f);
        empty.print->click();
        QCOMPARE(f.prompter.lastText(), "No project selected");
        QVERIFY(!empty.w.reportShown());

        // A company name with an ampersand and an apostrophe must reach the report unchanged.
        f.exec("insert into trqvn_companydetails (frq_vn_companyname) values (?)", {"Acme & O'Neil"});
        addProject(f, "P1", "Alpha", 10, 2500);
        setLine(f, "Alpha", 1, "Laptop", 2, 150);
        CostWindow c(f);
        c.chooseProject("Alpha");
        c.save->click();
        c.costPd->setText("1"); // not saved: the report keeps the stored figures

        // Without its template the report is refused with a message naming the file.
        f.prompter.clear();
        // The template has not been copied into the data directory yet.
        c.print->click();
        QVERIFY(f.prompter.lastText().contains("rpt_costing.html"));
        QVERIFY(!c.w.reportShown());

        QVERIFY(QFile::copy(QDir(QUORVA_REPORT_TEMPLATES).filePath("rpt_costing.html"),
                            f.ctx.path("rpt_costing.html")));
        c.print->click();
        QVERIFY(c.w.reportShown());
        // Showing the report hides the form's frame and shows the exit button.
        QVERIFY(!c.exit->isHidden());
        QVERIFY(child<QGroupBox>(c.w, "Frame1")->isHidden());
        QCOMPARE(c.w.reportViewer()->report().company, "Acme & O'Neil");
        const QString text = ReportEngine::plainText(c.w.reportViewer()->report());
        // The report carries the stored figures: 25,000.00 effort cost, 300.00 for Laptop and
        // 25,300.00 in total, not the unsaved 1.
        for (const char* expected : {"P1", "Alpha", "25,000.00", "300.00", "25,300.00"})
            QVERIFY2(text.contains(QLatin1String(expected)), expected);
        QCOMPARE(
            f.scalar("select frq_vn_tot_cost from Report_costing where frq_vn_project_id = 'P1'").toDouble(),
            25300.0);
        // Exit hides the report, shows the frame again and disables print until a project is
        // chosen.
        c.exit->click();
        QVERIFY(!c.w.reportShown());
        QVERIFY(!child<QGroupBox>(c.w, "Frame1")->isHidden());
        QVERIFY(!c.print->isEnabled());
        c.chooseProject("Alpha");
        QVERIFY(c.print->isEnabled());
        c.print->click();
        // Printing again keeps a single report row for the project.
        QCOMPARE(f.count("Report_costing"), 1);
    }
};

QTEST_MAIN(TestCostWindow)
#include "test_cost_window.moc"
