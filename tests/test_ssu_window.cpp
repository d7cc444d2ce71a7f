/*
 * Qt Test cases for the SSU estimation window and for the chooser that leads to it. They run
 * against a Fixture database, and some of them run inside the main window. Two helpers insert
 * project and ssu_dtls rows straight into the database. SsuWindow builds one frm_ssu for a project
 * name and keeps pointers to its controls, found by object name. Each case can then type values,
 * call the window's save, edit, delete and effort methods, and compare the text boxes, the element
 * list and the stored rows. Expected figures follow from the window's defaults, such as the
 * weights 0.35 for ADE and 1.25 for CDE.
 */
#include "app/mdi_timesheet.h"
#include "estimation/frm_estimationdialog.h"
#include "estimation/frm_ssu.h"
#include "support/testsupport.h"
#include "support/widgetsupport.h"

#include "core/numbers.h"
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

using namespace quorva;
using quorva::test::child;
using quorva::test::Fixture;

namespace {

// tech defaults to the exact string SSU, the only technique the chooser opens.
void addProject(Fixture& f, const QString& id, const QString& name, const QString& tech = "SSU") {
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech) values (?, ?, ?)",
           {id, name, tech});
}

void addElement(Fixture& f, const QString& project, const QString& module, const QString& name,
                const QString& nature, int nde, int ade, int cde) {
    // Values go in by position: project name, module, element name, nature, then the NDE, ADE and
    // CDE counts.
    f.exec("insert into ssu_dtls values (?, ?, ?, ?, ?, ?, ?)",
           {project, module, name, nature, nde, ade, cde});
}

// The SSU window of one project, with short names for its controls.
struct SsuWindow {
    // choice is declared before w because members are initialised in declaration order, and w is
    // constructed from choice.
    EstimateChoice choice;
    frm_ssu w;
    QComboBox* module;
    QLineEdit* pe;
    QComboBox* nature;
    QLineEdit *nde, *ade, *cde, *size, *total, *perFp, *eqFps, *wtade, *wtcde;
    QComboBox* unit;
    QTabWidget* tabs;
    QTreeView* list;
    QPushButton *del, *rep;

    // The control lookups in the initialiser list run after choice and w are built, because both
    // are declared before the pointers.
    SsuWindow(Fixture& f, const QString& project)
        : choice{project, QString(), "SSU"}, w(f.ctx, choice), module(child<QComboBox>(w, "cmb_module")),
          pe(child<QLineEdit>(w, "txt_pe")), nature(child<QComboBox>(w, "cmb_pe_nature")),
          nde(child<QLineEdit>(w, "txt_nde")), ade(child<QLineEdit>(w, "txt_ade")),
          cde(child<QLineEdit>(w, "txt_cde")), size(child<QLineEdit>(w, "txt_size")),
          total(child<QLineEdit>(w, "txt_totpd")), perFp(child<QLineEdit>(w, "TxtPdFp")),
          eqFps(child<QLineEdit>(w, "TxtEqFps")), wtade(child<QLineEdit>(w, "txt_wtade")),
          wtcde(child<QLineEdit>(w, "txt_wtcde")), unit(child<QComboBox>(w, "cmb_time_unit")),
          tabs(child<QTabWidget>(w, "TaskTab")), list(child<QTreeView>(w, "lv_pelist")),
          del(child<QPushButton>(w, "cmd_delete")), rep(child<QPushButton>(w, "cmd_rep")) {}

    void enter(const QString& m, const QString& name, const QString& nat, const QString& n, const QString& a,
               const QString& c) {
        // setEditText types into the editable module box, so a new module name does not need to be
        // in its list.
        module->setEditText(m);
        pe->setText(name);
        // findText returns -1 for a nature that is not listed, and setCurrentIndex(-1) then leaves
        // no nature selected.
        nature->setCurrentIndex(nature->findText(nat));
        nde->setText(n);
        ade->setText(a);
        cde->setText(c);
    }
    // Returns the texts of column c, top to bottom, as the list currently shows them.
    QStringList column(int c) const { return test::columnTexts(list, c); }
    void showActive() { QVERIFY(test::showActive(&w)); }
};

} // namespace

class TestSsuWindow : public QObject {
    Q_OBJECT

private slots:
    // --- estimate chooser ---
    void chooserOnAnEmptyRegister() {
        Fixture f;
        // choice starts filled in so that the test can confirm a refused OK leaves it untouched.
        EstimateChoice choice{"kept", "K1", "SSU"};
        Frm_estimationdialog d(f.ctx, choice);
        QSignalSpy ssu(&d, &Frm_estimationdialog::openSsuEstimate);
        QCOMPARE(child<QListWidget>(d, "List1")->count(), 0);
        d.ok();
        QCOMPARE(f.prompter.texts(), QStringList{"Please Select/Create a Project"});
        QCOMPARE(f.prompter.messages[0].title, QStringLiteral("Project"));
        QCOMPARE(ssu.count(), 0);
        QCOMPARE(choice.nameproject, QStringLiteral("kept"));
        // The OK button carries a 1 px border in its style sheet.
        QVERIFY(child<QPushButton>(d, "cmdok")->styleSheet().contains("border: 1px"));
    }

    void chooserCopyOptionHandsOver() {
        Fixture f;
        EstimateChoice choice;
        Frm_estimationdialog d(f.ctx, choice);
        QSignalSpy copy(&d, &Frm_estimationdialog::openCopyEstimate);
        // Choosing newopt disables Frame2 and makes OK hand over to the copy path without any
        // message; choosing exopt enables Frame2 again.
        child<QRadioButton>(d, "newopt")->setChecked(true);
        QVERIFY(!child<QGroupBox>(d, "Frame2")->isEnabled());
        d.ok();
        QCOMPARE(copy.count(), 1);
        QVERIFY(f.prompter.messages.isEmpty());
        child<QRadioButton>(d, "exopt")->setChecked(true);
        QVERIFY(child<QGroupBox>(d, "Frame2")->isEnabled());
    }

    void chooserOpensOnlyExactlySsu_data() {
        QTest::addColumn<QString>("tech");
        QTest::addColumn<bool>("opens");
        // Only the exact string SSU opens the window. Lower case and other techniques still fill
        // in the choice but emit nothing.
        QTest::newRow("SSU") << "SSU" << true;
        QTest::newRow("lower case") << "ssu" << false;
        QTest::newRow("other technique") << "Function Points" << false;
    }
    void chooserOpensOnlyExactlySsu() {
        QFETCH(QString, tech);
        QFETCH(bool, opens);
        Fixture f;
        addProject(f, "X9", "Other");
        addProject(f, "P1", "Alpha", tech);
        addProject(f, "P2", "Alpha", "SSU"); // same name: the first row decides
        EstimateChoice choice;
        Frm_estimationdialog d(f.ctx, choice);
        QSignalSpy ssu(&d, &Frm_estimationdialog::openSsuEstimate);
        auto* list = child<QListWidget>(d, "List1");
        QCOMPARE(list->count(), 3);
        // Row 1 is the first Alpha (P1), so choice takes its id and technique whatever the second
        // Alpha holds.
        list->setCurrentRow(1);
        d.ok();
        QCOMPARE(ssu.count(), opens ? 1 : 0);
        QCOMPARE(choice.nameproject, QStringLiteral("Alpha"));
        QCOMPARE(choice.Project_Id, QStringLiteral("P1"));
        QCOMPARE(choice.tech, tech);
        QVERIFY(f.prompter.messages.isEmpty());
    }

    void chooserReportsAVanishedProject() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        EstimateChoice choice;
        Frm_estimationdialog d(f.ctx, choice);
        QSignalSpy ssu(&d, &Frm_estimationdialog::openSsuEstimate);
        // The rows are deleted after the dialog has filled its list, so the selected row names a
        // project that is gone. OK must report this and clear the project name.
        f.exec("delete from project");
        child<QListWidget>(d, "List1")->setCurrentRow(0);
        d.ok();
        QCOMPARE(ssu.count(), 0);
        QCOMPARE(f.prompter.messages.size(), 1);
        QVERIFY(f.prompter.lastText().contains("no longer exists"));
        QCOMPARE(choice.nameproject, QString());
    }

    // --- SSU window ---
    void loadsWithDefaults() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        SsuWindow s(f, "Alpha");
        QCOMPARE(s.w.windowTitle(), QStringLiteral("Alpha"));
        QCOMPARE(child<QLineEdit>(s.w, "txt_prjname")->text(), QStringLiteral("Alpha"));
        // No summary is stored, so the boxes show the window's defaults, starting on the first
        // tab.
        QCOMPARE(s.tabs->currentIndex(), 0);
        QCOMPARE(s.nature->currentText(), QStringLiteral("Associated"));
        QCOMPARE(s.unit->currentText(), QStringLiteral("PH per SSU"));
        QCOMPARE(s.size->text(), QStringLiteral("0"));
        QCOMPARE(s.wtade->text(), QStringLiteral("0.35"));
        QCOMPARE(s.wtcde->text(), QStringLiteral("1.25"));
        QCOMPARE(child<QLineEdit>(s.w, "txt_const_lbl")->text(), QStringLiteral("Construction"));
        QCOMPARE(child<QLineEdit>(s.w, "txt_tst_prod")->text(), QStringLiteral("3"));
        QCOMPARE(s.perFp->text(), QStringLiteral("10"));
        QCOMPARE(child<QLabel>(s.w, "Label6")->text(), QStringLiteral("Total Effort in Person Hours"));
        QCOMPARE(child<QLabel>(s.w, "LblPdFp")->text(), QStringLiteral("PH per FP"));
        // Delete is enabled only once an element has been loaded for editing, while rep starts
        // enabled.
        QVERIFY(!s.del->isEnabled());
        QVERIFY(s.rep->isEnabled());
    }

    void enterPressesSave() {
        Fixture f;
        SsuWindow s(f, "Alpha");
        s.showActive();
        s.enter("Sales", "Order", "Input", "", "", "");
        s.nde->setFocus();
        // Return in a count box saves the element. 1.4 equals 7 × 0.2, the Input share seen in the
        // other expected figures.
        QTest::keyClicks(s.nde, "7");
        QTest::keyClick(s.nde, Qt::Key_Return);
        QCOMPARE(f.count("ssu_dtls"), 1);
        QCOMPARE(s.size->text(), QStringLiteral("1.4"));
    }

    // Enter belongs to the control that has it: a drop-down chooses, a focused button presses itself.
    void enterStaysWithItsControl() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        SsuWindow s(f, "Alpha");
        s.showActive();
        s.enter("Sales", "Order", "Input", "3", "", "");
        // Down then Return on each drop-down may only change its choice; it must neither save an
        // element nor show a message.
        for (QWidget* w : std::initializer_list<QWidget*>{s.nature, s.unit, s.module}) {
            w->setFocus();
            QTRY_VERIFY(test::holdsFocus(w));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        QCOMPARE(f.count("ssu_dtls"), 0);
        QVERIFY(f.prompter.messages.isEmpty());
        auto* saveProject = child<QPushButton>(s.w, "cmd_svprj");
        // The Save Project button is given focus so that Return reaches it rather than any other
        // button.
        saveProject->setFocus();
        QTest::keyClick(saveProject, Qt::Key_Return);
        QCOMPARE(f.count("ssu_summary"), 1); // the focused button, not the element "Save"
        QCOMPARE(f.count("ssu_dtls"), 0);
    }

    // A weight changed and saved at once: what is stored is what the estimate gives when reopened.
    void savedFiguresFollowTheirInputs() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        addElement(f, "Alpha", "M", "E1", "Input", 3, 10, 2);
        addElement(f, "Alpha", "M", "E2", "Output", 1, 7, 0);
        {
            SsuWindow s(f, "Alpha");
            s.showActive();
            // The weight is typed without leaving its box and saved at once, so saveProject has to
            // read the box as it stands.
            s.wtade->setFocus();
            s.wtade->setText("0.3333");
            s.w.saveProject();
        }
        QCOMPARE(f.scalar("select ssu_wtade from ssu_summary").toDouble(), 0.3333);
        QProcess cli;
        // The command-line tool named by QUORVA_CLI computes the estimate from the saved data and
        // prints it as JSON. Its size and total effort must equal the stored summary size and the
        // project's estimate.
        cli.start(qEnvironmentVariable("QUORVA_CLI"), {"--data-dir", f.dir(), "ssu", "Alpha", "--json"});
        // Up to 60000 ms are allowed for the tool; a timeout fails the test.
        QVERIFY(cli.waitForFinished(60000));
        const QJsonObject shown = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
        QCOMPARE(f.scalar("select ssu_size from ssu_summary").toDouble(), shown.value("size").toDouble());
        QCOMPARE(f.scalar("select frq_vn_estime from project").toDouble(),
                 shown.value("total_effort").toDouble());
        QCOMPARE(shown.value("weights").toObject().value("ade").toDouble(), 0.3333);
        // Reopened, the weight shows whole and a second save changes nothing.
        SsuWindow again(f, "Alpha");
        QCOMPARE(again.wtade->text(), QStringLiteral("0.3333"));
        // The reopened size is compared with the tool's size passed through generalText.
        QCOMPARE(again.size->text(), generalText(shown.value("size").toDouble()));
    }

    void typedModuleStaysAsTyped() {
        Fixture f;
        addElement(f, "Alpha", "Module1", "E", "Input", 1, 0, 0);
        SsuWindow s(f, "Alpha");
        s.showActive();
        s.module->setFocus();
        // Typing Mod over the selected text could be completed to the existing Module1; leaving
        // the box must keep exactly Mod.
        s.module->lineEdit()->selectAll();
        QTest::keyClicks(s.module->lineEdit(), "Mod");
        s.pe->setFocus();
        QCOMPARE(s.module->currentText(), QStringLiteral("Mod"));
    }

    void elementSaveChecksInOrder_data() {
        QTest::addColumn<int>("passing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // passing counts how many leading checks are satisfied. The first check that fails
        // supplies the message and takes the focus.
        QTest::newRow("module") << 0 << "Module Name is blank"
                                << "cmb_module";
        QTest::newRow("name") << 1 << "Process Element Name is blank"
                              << "txt_pe";
        QTest::newRow("counts") << 2 << "There should be atleast one data element for this Process Element"
                                << "txt_nde";
    }
    void elementSaveChecksInOrder() {
        QFETCH(int, passing);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Fixture f;
        SsuWindow s(f, "Alpha");
        s.showActive();
        // Boxes holding only spaces count as blank, so the module, the name and the counts fail in
        // turn. In the counts row NDE and CDE hold a space and ADE is empty.
        s.enter(passing > 0 ? "Sales" : "  ", passing > 1 ? "Order" : " ", "Input", " ", "", " ");
        s.w.saveElement();
        QCOMPARE(f.prompter.texts(), QStringList{message});
        // Focus must land on the box named in the row's focus column.
        QVERIFY(test::holdsFocus(s.w.findChild<QWidget*>(focus)));
        QCOMPARE(f.count("ssu_dtls"), 0);
    }

    void blankProjectNameIsRefused() {
        Fixture f;
        // A project name of spaces is refused before any element row is written.
        SsuWindow s(f, "  ");
        s.enter("Sales", "Order", "Input", "1", "", "");
        s.w.saveElement();
        QCOMPARE(f.prompter.texts(), QStringList{"Project Name is blank"});
        QCOMPARE(f.count("ssu_dtls"), 0);
    }

    void savingElementsUpdatesSizeAndModules() {
        Fixture f;
        SsuWindow s(f, "Alpha");
        // With the default weights, 3 + 4 × 0.35 + 2 × 1.25 = 6.9, and 6.9 × 0.2 = 1.38.
        s.enter("Sales", "Order", "Input", "3", "4", "2");
        s.w.saveElement();
        QCOMPARE(s.size->text(), QStringLiteral("1.38"));
        // After a save the count boxes clear while the module and element name stay, ready for the
        // next element.
        QCOMPARE(s.nde->text(), QString());
        QCOMPARE(s.pe->text(), QStringLiteral("Order"));
        s.enter("Sales", "Order", "Input", "10", "", ""); // same key: counts replaced
        s.w.saveElement();
        QCOMPARE(f.count("ssu_dtls"), 1);
        QCOMPARE(s.size->text(), QStringLiteral("2"));
        // This Output element adds 1 × 1.25 × 0.15 = 0.1875, so 2 + 0.1875 shows as 2.19.
        s.enter("Billing", "Invoice", "Output", "", "", "1");
        s.w.saveElement();
        QCOMPARE(s.size->text(), QStringLiteral("2.19"));
        QCOMPARE(s.module->count(), 2);
        QCOMPARE(s.module->currentText(), QStringLiteral("Billing")); // the module just used stays
        // 43.8 matches 2.1875 × 20, the same ratio as size 1 to total 20 in the delete test.
        QCOMPARE(s.total->text(), QStringLiteral("43.8"));
        QVERIFY(f.prompter.messages.isEmpty());
    }

    void listShowsRoundedFiguresAndSortsNumbersByValue() {
        Fixture f;
        addElement(f, "Alpha", "B", "Nine", "Input", 9, 0, 0);
        addElement(f, "Alpha", "A", "Ten", "Output", 10, 0, 1);
        addElement(f, "Alpha", "C", "Odd", "input", 1, 1, 0);
        SsuWindow s(f, "Alpha");
        s.tabs->setCurrentIndex(1);
        QCOMPARE(s.column(1), (QStringList{"A", "B", "C"})); // by module
        // Column 0 numbers the rows after sorting. Column 7 holds each element's weighted count,
        // for example 10 + 1 × 1.25 = 11.25. Column 8 holds its size: 11.25 × 0.15 rounds to 1.69
        // for Output, 9 × 0.2 gives 1.8 for Input, and the lower-case nature input gives 0.
        QCOMPARE(s.column(0), (QStringList{"1", "2", "3"}));
        QCOMPARE(s.column(7), (QStringList{"11.25", "9", "1.35"}));
        QCOMPARE(s.column(8), (QStringList{"1.69", "1.8", "0"}));
        s.list->header()->sectionClicked(4); // NDE, by value: 1 < 9 < 10
        QCOMPARE(s.column(4), (QStringList{"1", "9", "10"}));
        QVERIFY(s.list->header()->isSortIndicatorShown());
        // The first click on a header sorts that column in ascending order and shows the
        // indicator.
        QCOMPARE(s.list->header()->sortIndicatorOrder(), Qt::AscendingOrder);
        s.tabs->setCurrentIndex(0);
        s.tabs->setCurrentIndex(1); // refilled, still sorted by NDE
        QCOMPARE(s.column(4), (QStringList{"1", "9", "10"}));
        QCOMPARE(s.w.sortColumn(), 4);
        s.list->header()->sectionClicked(4); // a second click reverses
        QCOMPARE(s.column(4), (QStringList{"10", "9", "1"}));
        QCOMPARE(s.list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        // Number cells are right aligned.
        QCOMPARE(s.list->model()->index(0, 4).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight,
                 int(Qt::AlignRight));
    }

    void editAndDeleteAnElement() {
        Fixture f;
        addElement(f, "Alpha", "Sales", "Order", "Output", 10, 0, 0);
        addElement(f, "Alpha", "Sales", "Quote", "Input", 5, 0, 0);
        SsuWindow s(f, "Alpha");
        s.showActive();
        QCOMPARE(s.size->text(), QStringLiteral("2.5"));
        s.tabs->setCurrentIndex(1);
        // Row 0 is the Output element Order, which editSelectedElement loads back into the entry
        // tab.
        s.list->setCurrentIndex(s.list->model()->index(0, 0));
        s.w.editSelectedElement();
        QCOMPARE(s.tabs->currentIndex(), 0);
        QCOMPARE(s.pe->text(), QStringLiteral("Order"));
        QCOMPARE(s.nature->currentText(), QStringLiteral("Output"));
        QCOMPARE(s.nde->text(), QStringLiteral("10"));
        QVERIFY(s.del->isEnabled());

        // The prompter answers the delete question from this list. No keeps both rows but still
        // ends editing, which disables Delete.
        f.prompter.answers = {Prompter::Answer::No};
        s.w.deleteElement();
        QCOMPARE(f.prompter.lastText(),
                 QStringLiteral("Do you really wish to delete Sales - Order - Output ?"));
        QVERIFY(!s.del->isEnabled());
        QCOMPARE(f.count("ssu_dtls"), 2);

        f.prompter.answers = {Prompter::Answer::Yes};
        s.w.deleteElement();
        QCOMPARE(f.count("ssu_dtls"), 1);
        QCOMPARE(s.size->text(), QStringLiteral("1")); // the figures follow the delete at once
        QCOMPARE(s.total->text(), QStringLiteral("20"));
        // The element's name stays in the entry box after the delete.
        QCOMPARE(s.pe->text(), QStringLiteral("Order"));
        s.tabs->setCurrentIndex(1);
        QCOMPARE(s.list->model()->rowCount(), 1);
        s.tabs->setCurrentIndex(0);
        QCOMPARE(s.size->text(), QStringLiteral("1"));
    }

    void weightBoxesFallBackToDefaults() {
        Fixture f;
        addElement(f, "Alpha", "M", "E", "Input", 0, 10, 0);
        SsuWindow s(f, "Alpha");
        s.showActive();
        s.wtade->setFocus();
        // A weight of spaces reverts to the default 0.35 when its box loses focus.
        s.wtade->setText("  ");
        s.wtcde->setFocus();
        QCOMPARE(s.wtade->text(), QStringLiteral("0.35"));
        // The new weight 1 is committed by moving the focus into the box and out again.
        s.wtade->setText("1");
        s.wtade->setFocus();
        s.wtcde->setFocus();
        QCOMPARE(s.w.weightAde(), 1.0);
        s.tabs->setCurrentIndex(1);
        QCOMPARE(s.column(7), QStringList{"10"}); // the list uses the weight as it stands
        s.tabs->setCurrentIndex(0);
        QCOMPARE(s.wtade->text(), QStringLiteral("1")); // no saved summary: the typed weight stays
        // Size 2 is 10 × 1 × 0.2 for the Input element with the typed weight.
        QCOMPARE(s.size->text(), QStringLiteral("2"));
    }

    void productivityKeysAllowOnePoint() {
        Fixture f;
        SsuWindow s(f, "Alpha");
        s.showActive();
        auto* prod = child<QLineEdit>(s.w, "txt_req_prod");
        prod->setFocus();
        prod->clear();
        // The productivity box takes digits and a single point, so the second point and the letter
        // are dropped. The count box takes digits only.
        QTest::keyClicks(prod, "1.2.5a");
        QCOMPARE(prod->text(), QStringLiteral("1.25"));
        s.nde->setFocus();
        QTest::keyClicks(s.nde, "4x.57");
        QCOMPARE(s.nde->text(), QStringLiteral("457"));
    }

    void saveProjectChecksInOrder_data() {
        QTest::addColumn<QString>("blank");
        QTest::addColumn<QString>("message");
        QTest::newRow("ade weight") << "txt_wtade"
                                    << "Weight for ADE is blank";
        QTest::newRow("cde weight") << "txt_wtcde"
                                    << "Weight for CDE is blank";
        QTest::newRow("requirements") << "txt_req_prod"
                                      << "Productivity for Requirements Analysis is blank";
        QTest::newRow("design") << "txt_des_prod"
                                << "Productivity for Design is blank";
        QTest::newRow("construction") << "txt_const_prod"
                                      << "Productivity for Construction is blank";
        QTest::newRow("testing") << "txt_tst_prod"
                                 << "Productivity for Testing is blank";
        QTest::newRow("per function point") << "TxtPdFp"
                                            << "PH per FP is blank";
    }
    void saveProjectChecksInOrder() {
        QFETCH(QString, blank);
        QFETCH(QString, message);
        Fixture f;
        addProject(f, "P1", "Alpha");
        SsuWindow s(f, "Alpha");
        s.showActive();
        // This box and every later one blank: the first of them is reported.
        const QStringList order{"txt_wtade",      "txt_wtcde",    "txt_req_prod", "txt_des_prod",
                                "txt_const_prod", "txt_tst_prod", "TxtPdFp"};
        // This box and every later one are blanked, so only the order of the checks decides which
        // message appears.
        for (qsizetype i = order.indexOf(blank); i < order.size(); ++i)
            child<QLineEdit>(s.w, qPrintable(order[i]))->setText(" ");
        s.w.saveProject();
        QCOMPARE(f.prompter.texts(), QStringList{message});
        QVERIFY(test::holdsFocus(s.w.findChild<QWidget*>(blank)));
        // A refused save writes no summary row.
        QCOMPARE(f.count("ssu_summary"), 0);
    }

    void saveProjectStoresWhatIsShownAndReopens() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        addElement(f, "Alpha", "M", "E", "Input", 100, 0, 0);
        {
            SsuWindow s(f, "Alpha");
            // rep is disabled once clicked and is enabled again after a successful save.
            s.rep->click();
            QVERIFY(!s.rep->isEnabled());
            // A productivity typed and saved without leaving its box: the stored total follows from it.
            child<QLineEdit>(s.w, "txt_req_prod")->setText("5");
            s.w.saveProject();
            QVERIFY(s.rep->isEnabled());
            QCOMPARE(f.scalar("select ssu_req_prod from ssu_summary").toString(), QStringLiteral("5"));
            // With 100 NDE the size is 20. The stored total of 420 follows from the typed
            // requirements productivity of 5 together with the other defaults.
            QCOMPARE(f.scalar("select ssu_tot_effort from ssu_summary").toString(), QStringLiteral("420"));
            QCOMPARE(s.w.window()->property("quorvaAnnouncement").toString(),
                     QStringLiteral("Project saved"));

            // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a
            // user's choice would emit it.
            s.unit->setCurrentIndex(1);
            s.unit->activated(1);
            QCOMPARE(s.perFp->text(), QStringLiteral("10")); // a present value is kept
            s.perFp->clear();
            // With the box cleared, effortStep fills PH per FP with 0.6 for the new unit and
            // recomputes the total as 16.86.
            s.w.effortStep();
            QCOMPARE(s.perFp->text(), QStringLiteral("0.6"));
            QCOMPARE(s.total->text(), QStringLiteral("16.86"));
            s.w.saveProject();
        }
        QCOMPARE(f.count("ssu_summary"), 1);
        QCOMPARE(f.scalar("select frq_vn_estime from project").toDouble(), 16.86);
        SsuWindow again(f, "Alpha");
        QCOMPARE(again.unit->currentText(), QStringLiteral("SSU per PD"));
        QCOMPARE(child<QLineEdit>(again.w, "txt_req_prod")->text(), QStringLiteral("5"));
        // Requirements effort reopens as 4, the size of 20 divided by the productivity of 5.
        QCOMPARE(child<QLineEdit>(again.w, "txt_req_effort")->text(), QStringLiteral("4"));
        QCOMPARE(again.total->text(), QStringLiteral("16.86"));
        QCOMPARE(child<QLabel>(again.w, "Label6")->text(), QStringLiteral("Total Effort in Person Days"));
    }

    void zeroProductivityNeverStopsTheWindow() {
        Fixture f;
        addElement(f, "Alpha", "M", "E", "Input", 10, 0, 0);
        SsuWindow s(f, "Alpha");
        s.unit->setCurrentIndex(1);
        child<QLineEdit>(s.w, "txt_des_prod")->setText("0");
        s.perFp->setText("0");
        // A zero design productivity and a zero per-FP value leave the design effort and
        // equivalent FP boxes empty, while a total is still computed.
        s.w.effortStep();
        QCOMPARE(child<QLineEdit>(s.w, "txt_des_effort")->text(), QString());
        QCOMPARE(s.eqFps->text(), QString());
        QCOMPARE(s.total->text(), QStringLiteral("1.46"));
    }

    // --- through the main window ---
    // Closing takes the focus from the weight box after the window has begun to close: that runs no
    // database work and shows nothing. Unsaved changes are offered for saving, Save being the default.
    void closingWithTheCaretInAWeightBox() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        addElement(f, "Alpha", "Billing", "Invoice", "Input", 2, 3, 1);
        MDI_TimeSheet main(f.ctx);
        QVERIFY(main.load());
        QVERIFY(test::showActive(&main));
        // The choice is set directly, so showChild opens the SSU window for Alpha without going
        // through the chooser.
        main.estimateChoice() = EstimateChoice{"Alpha", "P1", "SSU"};
        // open shows the window and waits until the weight box really holds the focus, so each
        // close starts with the caret in it.
        auto open = [&] {
            auto* ssu = main.showChild("frm_ssu");
            QVERIFY(ssu);
            QLineEdit* weight = child<QLineEdit>(*ssu, "txt_wtade");
            weight->setFocus();
            QTRY_VERIFY(weight->hasFocus());
        };
        open();
        main.mdiArea()->closeActiveSubWindow();
        QTRY_VERIFY(!main.child("frm_ssu"));
        // An unchanged window closes without any message.
        QCOMPARE(f.prompter.texts(), QStringList{});

        open();
        auto* weight = child<QLineEdit>(*main.child("frm_ssu"), "txt_wtade");
        weight->selectAll();
        QTest::keyClicks(weight, "0.5");
        // Typed changes make closing ask a question; Cancel leaves the window open with 0.5 still
        // in the box.
        f.prompter.answers = {Prompter::Answer::Cancel};
        main.mdiArea()->closeActiveSubWindow();
        QCOMPARE(f.prompter.messages.size(), 1);
        QVERIFY(f.prompter.messages.first().question);
        QVERIFY(main.child("frm_ssu")); // Cancel keeps the window and its changes
        QCOMPARE(weight->text(), QStringLiteral("0.5"));

        f.prompter.answers = {Prompter::Answer::Yes}; // Save
        main.mdiArea()->closeActiveSubWindow();
        QTRY_VERIFY(!main.child("frm_ssu"));
        QCOMPARE(f.prompter.messages.size(), 2);
        QCOMPARE(f.scalar("select ssu_wtade from ssu_summary where ssu_prjname = 'Alpha'").toDouble(), 0.5);

        open();
        weight = child<QLineEdit>(*main.child("frm_ssu"), "txt_wtade");
        weight->selectAll();
        QTest::keyClicks(weight, "0.7");
        f.prompter.answers = {Prompter::Answer::No}; // Discard
        main.mdiArea()->closeActiveSubWindow();
        QTRY_VERIFY(!main.child("frm_ssu"));
        QCOMPARE(f.prompter.messages.size(), 3);
        QCOMPARE(f.scalar("select ssu_wtade from ssu_summary where ssu_prjname = 'Alpha'").toDouble(), 0.5);

        // File > Exit asks the same question; Cancel keeps the program running.
        open();
        weight = child<QLineEdit>(*main.child("frm_ssu"), "txt_wtade");
        weight->selectAll();
        QTest::keyClicks(weight, "0.9");
        f.prompter.answers = {Prompter::Answer::Cancel};
        // mnuExit asks about the unsaved window too. Cancel keeps the program running, and No then
        // lets it end with code 0 without saving.
        main.findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
        QCOMPARE(f.prompter.messages.size(), 4);
        QVERIFY(f.endCodes.isEmpty());
        QVERIFY(main.child("frm_ssu"));
        f.prompter.answers = {Prompter::Answer::No};
        main.findChild<QAction*>(QStringLiteral("mnuExit"))->trigger();
        QCOMPARE(f.endCodes, QList<int>{0});
    }

    void chooserOpensTheSsuWindowOnce() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        addProject(f, "P2", "Beta");
        MDI_TimeSheet main(f.ctx);
        QVERIFY(main.load());
        QVERIFY(test::showActive(&main));
        // open asks for the chooser twice to show that a repeated command reuses it. It then picks
        // a row, presses OK and waits for the chooser to close and the SSU window to appear.
        auto open = [&](int row) {
            auto* chooser = qobject_cast<Frm_estimationdialog*>(main.showChild("Frm_estimationdialog"));
            QVERIFY(chooser);
            QCOMPARE(main.showChild("Frm_estimationdialog"), chooser); // a second command finds the same one
            child<QListWidget>(*chooser, "List1")->setCurrentRow(row);
            chooser->ok();
            QTRY_VERIFY(main.child("frm_ssu"));
            QTRY_VERIFY(!main.child("Frm_estimationdialog"));
        };
        open(0);
        QCOMPARE(main.child("frm_ssu")->windowTitle(), QStringLiteral("Alpha"));
        QCOMPARE(main.windowTitle(), QStringLiteral("Quorva - [Alpha]"));
        open(1); // the open SSU window keeps its project
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(main.child("frm_ssu")->windowTitle(), QStringLiteral("Alpha"));
        // The main window still records the newly chosen project.
        QCOMPARE(main.estimateChoice().nameproject, QStringLiteral("Beta"));
        // Closing through cmd_cancel puts the title back to Quorva, and the next showChild builds
        // a window from the stored choice, Beta.
        child<QPushButton>(*main.child("frm_ssu"), "cmd_cancel")->click();
        QTRY_VERIFY(!main.child("frm_ssu"));
        QCOMPARE(main.windowTitle(), QStringLiteral("Quorva"));
        main.showChild("frm_ssu");
        QCOMPARE(main.child("frm_ssu")->windowTitle(), QStringLiteral("Beta"));
    }
};

QTEST_MAIN(TestSsuWindow)
#include "test_ssu_window.moc"
