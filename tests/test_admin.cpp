/*
 * Tests the project register window, the project and company stores, and the company details form,
 * each against its own Fixture that holds a database and a prompter recording every message. Rows
 * are seeded through SQL or addProject before the window is built, because the register fills its
 * list and id combo when constructed. Register wraps the window and finds its input widgets by
 * object name. Slots then drive the window through its public calls, mouse and keys, and check the
 * widgets, the prompter's recorded messages and the database rows through the Fixture's count and
 * scalar helpers.
 */
#include "admin/companystore.h"
#include "admin/frm_companydetails.h"
#include "admin/mainform.h"
#include "admin/projectstore.h"
#include "support/testsupport.h"
#include "support/widgetsupport.h"
#include "ui_common/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

using namespace quorva;
using quorva::test::Fixture;

namespace {

// Treated as the current date: opensOnAnEmptyRegister expects both date pickers to open on it, and
// saveChecksInOrder breaks the end-date check by setting the end one day before it.
const QDate kToday(2026, 12, 12);

// Bundles the Fixture, a MainForm built on its context, and the form's input widgets, looked up
// once by object name; findChild returns null for a name the form does not have, so a renamed
// widget shows up here as a null pointer.
struct Register {
    Fixture& f;
    // Declared before the widget pointers on purpose: members are initialised in declaration
    // order, and every pointer is found inside w, so w must be built first.
    MainForm w;
    QComboBox* id;
    QLineEdit* name;
    QComboBox* type;
    QComboBox* tech;
    QDateEdit* start;
    QDateEdit* end;
    QLineEdit* estimate;
    QTreeWidget* list;

    explicit Register(Fixture& fixture)
        : f(fixture), w(fixture.ctx), id(w.findChild<QComboBox*>("txtprjid")),
          name(w.findChild<QLineEdit*>("txtprjname")), type(w.findChild<QComboBox*>("cmbprjtype")),
          tech(w.findChild<QComboBox*>("cmb_tech")), start(w.findChild<QDateEdit*>("DTPicker6")),
          end(w.findChild<QDateEdit*>("DTPicker7")), estimate(w.findChild<QLineEdit*>("txtest")),
          list(w.findChild<QTreeWidget*>("lstprj")) {}

    // QVERIFY inside a helper only returns from the helper on failure; the calling slot still
    // records the failure but goes on running.
    void showActive() { QVERIFY(test::showActive(&w)); }
    // Fills every field the save checks except the technique, which keeps whatever it holds (SSU
    // on a fresh form); the type is always SDP, and both dates default to kToday, which passes
    // both the start-before-end and the end-not-before-today checks.
    void fill(const QString& i, const QString& n, const QString& e = QString(), QDate s = kToday,
              QDate en = kToday) {
        id->setEditText(i);
        name->setText(n);
        type->setEditText("SDP");
        estimate->setText(e);
        start->setDate(s);
        end->setDate(en);
    }
    // Texts of column c over every top-level row of the project list, in the order shown.
    QStringList column(int c) const { return test::columnTexts(list, c); }
    bool focused(QWidget* field) const { return test::holdsFocus(field); }
};

// Inserts a project row straight into the database with fixed start 2026-12-01 and end 2027-03-31;
// the estimate defaults to a null QVariant, so the column is stored as NULL unless a value is
// passed.
void addProject(Fixture& f, const QString& id, const QString& name, const QString& type = "SDP",
                const QVariant& estimate = QVariant(), const QString& tech = "SSU") {
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_project_type, "
           "frq_vn_project_start_date, frq_vn_project_end_date, frq_et_est_tech, frq_vn_estime) "
           "values (?, ?, ?, ?, ?, ?, ?)",
           {id, name, type, "2026-12-01", "2027-03-31", tech, estimate});
}

// With QUORVA_SCREENSHOTS set, the window as drawn, for a person to look at.
void keepScreen(QWidget& w, const QString& name) {
    // An unset or empty variable means no file is written.
    const QString dir = qEnvironmentVariable("QUORVA_SCREENSHOTS");
    if (!dir.isEmpty())
        w.grab().save(QDir(dir).filePath(name + ".png"));
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name, which reads them with QFETCH.
class TestAdmin : public QObject {
    Q_OBJECT

private slots:
    // A new register shows only the first of its five tabs, an empty project list, an id combo
    // holding nothing but the "Add New" entry with blank edit text, SDP and SSU as defaults, and
    // the new-project frame state.
    void opensOnAnEmptyRegister() {
        Fixture f;
        Register r(f);
        auto* tabs = r.w.findChild<QTabWidget*>("SSTab1");
        QCOMPARE(tabs->count(), 5);
        QVERIFY(tabs->isTabVisible(0));
        for (int i = 1; i < 5; ++i)
            QVERIFY(!tabs->isTabVisible(i));
        QCOMPARE(r.list->topLevelItemCount(), 0);
        // One item means no stored project ids were loaded, only the "Add New" entry at index 0.
        QCOMPARE(r.id->count(), 1);
        QCOMPARE(r.id->itemText(0), QStringLiteral("Add New"));
        QCOMPARE(r.id->currentText(), QString());
        QCOMPARE(r.type->currentText(), QStringLiteral("SDP"));
        QCOMPARE(r.type->toolTip(), QStringLiteral("Software Development project"));
        QCOMPARE(r.tech->currentText(), QStringLiteral("SSU"));
        QCOMPARE(r.start->date(), kToday);
        QCOMPARE(r.end->date(), kToday);
        QVERIFY(r.w.frameState() == MainForm::FrameState::NewProject);
    }

    // Each row satisfies the first `passing` checks and breaks every later one: the message shown is
    // that of the first broken check, and nothing is written.
    void saveChecksInOrder_data() {
        // passing is how many leading checks a row satisfies; each later field is set to a value
        // that breaks its check.
        QTest::addColumn<int>("passing");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("focus");
        QTest::newRow("id") << 0 << "Enter the Project ID"
                            << "Information"
                            << "txtprjid";
        QTest::newRow("name") << 1 << "Enter the Project Name"
                              << "Quorva"
                              << "txtprjname";
        QTest::newRow("type") << 2 << "Select the Project Type"
                              << "Quorva"
                              << "cmbprjtype";
        QTest::newRow("technique") << 3 << "Select the Estimation Technique"
                                   << "Quorva"
                                   << "cmb_tech";
        // Empty focus means no widget is checked: for a new project this message sets no focus, as
        // startDateMessageFocusesOnlyForAnExistingProject shows for the other case.
        QTest::newRow("start after end") << 4 << "Start date should be less than the end date"
                                         << "Information"
                                         << "";
        QTest::newRow("end before today") << 5 << "End date should be greater than or equal to system date"
                                          << "Information"
                                          << "DTPicker7";
        // Only this row passes all six earlier checks, so only here does the save reach the
        // estimate, which every row sets to 40000.
        QTest::newRow("estimate out of range")
            << 6 << "Estimated Hours must be a whole number no larger than 32767"
            << "Estimated Hours"
            << "txtest";
    }
    void saveChecksInOrder() {
        QFETCH(int, passing);
        QFETCH(QString, message);
        QFETCH(QString, title);
        QFETCH(QString, focus);
        Fixture f;
        Register r(f);
        r.showActive();
        // Whitespace-only text counts as empty. Example, passing = 4: id P1, name Alpha, type SDP,
        // technique index 0, end kToday-1 and start kToday+5, so the start-after-end check is the
        // first to fail.
        r.id->setEditText(passing > 0 ? "P1" : "   ");
        r.name->setText(passing > 1 ? "Alpha" : "  ");
        r.type->setEditText(passing > 2 ? "SDP" : " ");
        // Index -1 leaves the technique combo with no selection.
        r.tech->setCurrentIndex(passing > 3 ? 0 : -1);
        r.end->setDate(passing > 5 ? kToday : kToday.addDays(-1));
        r.start->setDate(passing > 4 ? kToday.addDays(-2) : kToday.addDays(5));
        r.estimate->setText("40000"); // pasted past the key filter
        // Focus is parked on the list so that a focus check passes only if the save itself moved
        // focus to the offending field.
        r.w.findChild<QWidget*>("lstprj")->setFocus();
        QTest::mouseClick(r.w.findChild<QPushButton*>("cmdprjsave"), Qt::LeftButton);
        QCOMPARE(f.prompter.texts(), QStringList{message});
        QCOMPARE(f.prompter.messages[0].title, title);
        // Every refusal uses the Information icon, whatever its title.
        QVERIFY(f.prompter.messages[0].icon == Prompter::Icon::Information);
        if (!focus.isEmpty())
            QVERIFY2(r.focused(r.w.findChild<QWidget*>(focus)), qPrintable(focus));
        QCOMPARE(f.count("project"), 0);
        // The id row enters only blanks, so there is no entered id to compare.
        if (passing > 0)
            QCOMPARE(r.id->currentText(), QStringLiteral("P1")); // the frame keeps what was entered
    }

    // Choosing a stored project makes the start date read-only; the start-after-end refusal then
    // makes it editable again and moves focus to it, unlike the new-project case.
    void startDateMessageFocusesOnlyForAnExistingProject() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        Register r(f);
        r.showActive();
        // Index 1 is the first stored id, since index 0 is "Add New".
        r.w.chooseProjectId(1);
        QVERIFY(r.start->isReadOnly());
        r.start->setDate(kToday.addDays(3));
        r.end->setDate(kToday.addDays(2));
        // Focus starts elsewhere so focus on the start date proves the save moved it there.
        r.estimate->setFocus();
        r.w.save();
        QVERIFY(!r.start->isReadOnly());
        QVERIFY(r.focused(r.start));
    }

    // parseEstimatedHours accepts blank text, surrounding blanks and fractions, but refuses
    // letters, nan, infinities, negatives and anything past 32767; 400.25 passes while 32767.5
    // fails, so the limit is applied to the value after rounding.
    void estimatedHoursValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("blank") << "" << true;
        QTest::newRow("largest") << "32767" << true;
        QTest::newRow("too large") << "32768" << false;
        QTest::newRow("six digits") << "999999" << false;
        QTest::newRow("fraction that fits") << "400.25" << true;
        QTest::newRow("fraction rounding past the range") << "32767.5" << false;
        QTest::newRow("letters") << "12a" << false;
        QTest::newRow("blanks around") << " 12 " << true;
        QTest::newRow("nan") << "nan" << false;
        QTest::newRow("inf") << "-inf" << false;
        QTest::newRow("negative") << "-5" << false;
    }
    void estimatedHoursValues() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(parseEstimatedHours(text).has_value(), accepted);
    }

    // Each row is a sequence of steps and the frame it should leave: choosing an id makes an
    // existing project with name and start read-only, clicking a row loads the fields but keeps
    // the frame's current state, and "Add New" returns to a blank id with type SDP.
    void frameStates_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("idText");
        QTest::addColumn<QString>("typeText");
        QTest::newRow("add new") << QStringList{"choose P1", "add new"} << false << false << ""
                                 << "SDP";
        QTest::newRow("choose id") << QStringList{"choose P1"} << true << true << "P1"
                                   << "SDP";
        QTest::newRow("click row when new") << QStringList{"click"} << false << false << "P1"
                                            << "QMP";
        QTest::newRow("click row when existing") << QStringList{"choose P1", "click"} << true << true << "P1"
                                                 << "QMP";
    }
    void frameStates() {
        QFETCH(QStringList, steps);
        QFETCH(bool, readOnly);
        QFETCH(bool, existing);
        QFETCH(QString, idText);
        QFETCH(QString, typeText);
        Fixture f;
        // The stored type QMP and estimate 120 differ from the form's defaults, so the checks
        // below show the row was really loaded.
        addProject(f, "P1", "Alpha", "QMP", 120);
        Register r(f);
        // Any step other than the two named ones clicks the only row in the list.
        for (const QString& step : steps) {
            if (step == "add new")
                r.w.chooseProjectId(0);
            else if (step == "choose P1")
                r.w.chooseProjectId(r.id->findText("P1"));
            else
                r.w.clickRow(r.list->topLevelItem(0));
        }
        QCOMPARE(r.name->isReadOnly(), readOnly);
        QCOMPARE(r.start->isReadOnly(), readOnly);
        QCOMPARE(r.w.frameState() == MainForm::FrameState::ExistingProject, existing);
        QCOMPARE(r.id->currentText(), idText);
        QCOMPARE(r.type->currentText(), typeText);
        // The add-new row ends with a blank id, so there are no loaded values to compare.
        if (!idText.isEmpty()) {
            QCOMPARE(r.name->text(), QStringLiteral("Alpha"));
            QCOMPARE(r.start->date(), QDate(2026, 12, 1));
            QCOMPARE(r.end->date(), QDate(2027, 3, 31));
            QCOMPARE(r.estimate->text(), QStringLiteral("120"));
        }
    }

    // Leaving the id or type combo with more than 50 characters shows a message titled after the
    // field and keeps focus there; the id is emptied but the type keeps its text. Exactly 50
    // characters passes silently.
    void lengthCheckOnLeavingAField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("textAfter");
        QTest::newRow("id too long") << "txtprjid" << 51 << "Project ID"
                                     << "";
        QTest::newRow("id at the limit") << "txtprjid" << 50 << "" << QString(50, 'x');
        QTest::newRow("type too long") << "cmbprjtype" << 51 << "Project Type" << QString(51, 'x');
    }
    void lengthCheckOnLeavingAField() {
        QFETCH(QString, field);
        QFETCH(int, length);
        QFETCH(QString, title);
        QFETCH(QString, textAfter);
        Fixture f;
        Register r(f);
        r.showActive();
        auto* combo = r.w.findChild<QComboBox*>(field);
        // The check runs when focus leaves the combo, so focus is given with a keyboard reason and
        // QTRY_VERIFY waits until it has arrived before the text is set and focus moved to the
        // estimate.
        combo->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(r.focused(combo));
        combo->setEditText(QString(length, 'x'));
        r.estimate->setFocus(Qt::TabFocusReason);
        if (title.isEmpty()) {
            QVERIFY(f.prompter.messages.isEmpty());
            QVERIFY(r.focused(r.estimate));
        } else {
            QCOMPARE(f.prompter.texts(), QStringList{"Maximum You can Enter 50 Characters only...!"});
            QCOMPARE(f.prompter.messages[0].title, title);
            QVERIFY(r.focused(combo));
        }
        QCOMPARE(combo->currentText(), textAfter);
    }

    // Entering the id field clears its text and reloads the stored ids, while the other fields
    // keep what the row click loaded.
    void enteringTheIdFieldStartsItAfresh() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        Register r(f);
        r.showActive();
        // Focus starts on the estimate so the later click on the id box is a real entry into it.
        r.estimate->setFocus();
        r.w.clickRow(r.list->topLevelItem(0));
        QCOMPARE(r.id->currentText(), QStringLiteral("P1"));
        // P9 is inserted behind the form's back, so it appears in the id combo only if entering
        // the field re-reads the table.
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name) values ('P9', 'Late')");
        QTest::mouseClick(r.id->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(r.focused(r.id));
        QCOMPARE(r.id->currentText(), QString());
        // Three items: "Add New", P1 and the late P9.
        QCOMPARE(r.id->count(), 3); // "Add New" and the ids as they are now
        QCOMPARE(r.name->text(), QStringLiteral("Alpha"));
    }

    // Only choosing from the list replaces typed text: a prefix of a stored id stays a new id.
    void typedTextStaysAsTyped_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        // P1 is a prefix of the stored id P10, and S is typed into the type box; both must stay as
        // typed.
        QTest::newRow("id") << "txtprjid"
                            << "P1";
        QTest::newRow("type") << "cmbprjtype"
                              << "S";
    }
    void typedTextStaysAsTyped() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        Fixture f;
        addProject(f, "P10", "Alpha");
        Register r(f);
        r.showActive();
        auto* combo = r.w.findChild<QComboBox*>(field);
        combo->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(r.focused(combo));
        // Keys are typed one at a time, as a user would, so any completion the combo offers gets
        // its chance; Tab then leaves the field.
        QTest::keyClicks(combo->lineEdit(), typed);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Tab);
        QCOMPARE(combo->currentText(), typed);
        QCOMPARE(r.name->text(), QString()); // P10 was not loaded
    }

    // A case-sensitive sort would put the lowercase "alpha" after "Mid" and "Zeta"; here it comes
    // first.
    void namesSortWithoutRegardToCase() {
        Fixture f;
        addProject(f, "P1", "Zeta");
        addProject(f, "P2", "alpha");
        addProject(f, "P3", "Mid");
        Register r(f);
        QCOMPARE(test::columnTexts(r.list, 1), (QStringList{"alpha", "Mid", "Zeta"}));
    }

    void estimatedHoursTakesDigitsOnly() {
        Fixture f;
        Register r(f);
        r.showActive();
        r.estimate->setFocus();
        // Only digits survive and the box keeps at most six: of 1, 2, 3, 4, 5, 6, 7 the seventh
        // digit is dropped, giving 123456.
        QTest::keyClicks(r.estimate, "1a.2b3-4567");
        QCOMPARE(r.estimate->text(), QStringLiteral("123456"));
        // A letter with Alt or Ctrl held that is no shortcut types nothing, in any box.
        r.estimate->clear();
        QTest::keyClicks(r.estimate, "25");
        QTest::keyClick(r.estimate, Qt::Key_Y, Qt::AltModifier);
        QTest::keyClick(r.estimate, Qt::Key_Z, Qt::AltModifier);
        QCOMPARE(r.estimate->text(), QStringLiteral("25"));
        r.name->setFocus();
        QTest::keyClick(r.name, Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(r.name->text(), QString());
        r.estimate->setFocus();
        // 25 plus 3456 fills the six places as 253456; Backspace still works through the filter
        // and leaves 25345.
        QTest::keyClicks(r.estimate, "3456");
        QTest::keyClick(r.estimate, Qt::Key_Backspace);
        QCOMPARE(r.estimate->text(), QStringLiteral("25345"));
    }

    // Two new projects are saved, then the same id P2 is saved again to replace its row; the name
    // "  Zeta  " is stored trimmed as "Zeta".
    void saveNewThenOverwriteById() {
        Fixture f;
        Register r(f);
        r.fill("P2", "  Zeta  ", "");
        r.w.save();
        r.fill("P1", "Alpha", "250", kToday, kToday.addDays(30));
        r.w.save();
        QVERIFY(f.prompter.messages.isEmpty());
        QCOMPARE(f.count("project"), 2);
        QCOMPARE(r.column(1), (QStringList{"Alpha", "Zeta"})); // listed by name
        QCOMPARE(r.column(6), (QStringList{"250", "0"}));      // blank estimate saves 0
        QCOMPARE(
            f.scalar("select frq_vn_project_name from project where frq_vn_project_id = 'P2'").toString(),
            "Zeta");
        QCOMPARE(f.scalar("select count(*) from project where frq_et_est_tech = 'SSU'").toInt(), 2);
        // Greater than zero because index 0 is always "Add New".
        QVERIFY(r.id->findText("P1") > 0 && r.id->findText("P2") > 0);
        // The frame is cleared for the next project.
        QCOMPARE(r.id->currentText(), QString());
        QCOMPARE(r.name->text(), QString());
        QCOMPARE(r.type->currentText(), QStringLiteral("SDP")); // kept, so the next project is not refused
        QCOMPARE(r.tech->currentText(), QStringLiteral("SSU"));

        // The same id typed again overwrites that project and adds no row.
        r.fill("P2", "Zeta Two", "8");
        r.type->setEditText("ERP");
        r.w.save();
        QCOMPARE(f.count("project"), 2);
        const auto p2 = ProjectStore::findById(f.db(), "P2");
        QVERIFY(p2);
        QCOMPARE(p2->name, QStringLiteral("Zeta Two"));
        QCOMPARE(p2->type, QStringLiteral("ERP"));
        // The estimate is held as a variant, so it is compared as a number.
        QCOMPARE(p2->estimate.toDouble(), 8.0);
        QCOMPARE(p2->end, kToday); // an end date of today is accepted
    }

    // Project names need not be unique: both rows are saved and listed.
    void twoProjectsMayShareAName() {
        Fixture f;
        Register r(f);
        r.fill("A1", "Same");
        r.w.save();
        r.fill("A2", "Same");
        r.w.save();
        QCOMPARE(r.column(1), (QStringList{"Same", "Same"}));
    }

    void quotesAndPercentSignsRoundTrip() {
        Fixture f;
        Register r(f);
        // Quotes, a percent sign and an underscore must be stored and found exactly as entered.
        const QString id = "O'Brien's %_\"1\"";
        const QString name = "It's 100% \"done\"";
        r.fill(id, name);
        r.w.save();
        QVERIFY(f.prompter.messages.isEmpty());
        QCOMPARE(r.column(0), QStringList{id});
        r.w.chooseProjectId(r.id->findText(id));
        QCOMPARE(r.name->text(), name);
        QVERIFY(ProjectStore::findById(f.db(), id));
        // "O%" would match the stored id if the percent were taken as a wildcard; finding nothing
        // shows the id is compared literally.
        QVERIFY(!ProjectStore::findById(f.db(), "O%"));
    }

    // A stored estimate with a fraction is shown as 1234.56 and written back unchanged, not cut to
    // a whole number.
    void aLongStoredEstimateIsShownAndSavedWhole() {
        Fixture f;
        addProject(f, "P1", "Alpha", "SDP", 1234.56);
        Register r(f);
        r.w.chooseProjectId(1);
        QCOMPARE(r.estimate->text(), QStringLiteral("1234.56"));
        // The type and both dates are set to values the save checks accept, so the save goes
        // through.
        r.type->setEditText("SDP");
        r.end->setDate(kToday);
        r.start->setDate(kToday);
        r.w.save();
        QVERIFY(f.prompter.messages.isEmpty());
        QCOMPARE(f.scalar("select frq_vn_estime from project").toDouble(), 1234.56);
    }

    // The hidden manager, group-leader and leader combos: a chosen project's manager and group
    // leader stay selected after switching to "Add New" and are saved with the next new project,
    // even though Max is stored with status D; the leader combo stays empty.
    void hiddenSelectionsCarryManagerAndGroupLeader() {
        Fixture f;
        f.exec(
            "insert into emptable (ename, empgroup, status) values ('Lee', 'Project Leader', 'A'), "
            "('Gone', 'Project Leader', 'D'), ('Max', 'Project Manager', 'D'), ('Gil', 'Group Leader', 'A')");
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_vn_project_type, frq_et_pm, "
               "frq_et_gl, frq_vn_project_incharge, frq_et_est_tech) values ('P1', 'Alpha', 'SDP', 'Max', "
               "'Gil', 'Lee', 'SSU')");
        Register r(f);
        auto* leaders = r.w.findChild<QComboBox*>("cmbprjin");
        QVERIFY(!leaders->isVisible() && leaders->count() == 0); // emptied by the new-project state
        r.w.chooseProjectId(1);
        QCOMPARE(r.w.findChild<QComboBox*>("cmb_PM")->currentText(), QStringLiteral("Max"));
        QCOMPARE(r.w.findChild<QComboBox*>("cmb_GL")->currentText(), QStringLiteral("Gil"));
        r.w.chooseProjectId(0);
        r.fill("P2", "Beta");
        r.w.save();
        const auto p2 = ProjectStore::findById(f.db(), "P2");
        QCOMPARE(p2->manager, QStringLiteral("Max"));
        QCOMPARE(p2->groupLeader, QStringLiteral("Gil"));
        QCOMPARE(p2->incharge, QString());
        r.fill("P3", "Gamma"); // after a save nothing is selected any more
        r.w.save();
        QCOMPARE(ProjectStore::findById(f.db(), "P3")->manager, QString());
    }

    // A project with only an id: blank text in column 4, 0 in the estimate column, and a row click
    // that leaves the start date on kToday and the technique blank.
    void nullFieldsShowEmpty() {
        Fixture f;
        f.exec("insert into project (frq_vn_project_id) values ('BARE')");
        Register r(f);
        QCOMPARE(r.list->topLevelItemCount(), 1);
        QCOMPARE(r.list->topLevelItem(0)->text(4), QString());
        QCOMPARE(r.list->topLevelItem(0)->text(6), QStringLiteral("0"));
        r.w.clickRow(r.list->topLevelItem(0));
        QCOMPARE(r.start->date(), kToday);
        QCOMPARE(r.tech->currentText(), QString()); // no technique stored: the save will ask for one
    }

    // Enter in a one-line box moves on like Tab and never saves; the register has no default button.
    void enterMovesToTheNextField() {
        Fixture f;
        Register r(f);
        r.showActive();
        r.fill("P1", "Alpha", "12");
        r.name->setFocus();
        // Return in the name box moves focus to the type combo.
        QTest::keyClick(r.name, Qt::Key_Return);
        QVERIFY(r.focused(r.type));
        r.estimate->setFocus();
        // Keypad Enter from the estimate, the last field, lands on the save button without
        // pressing it, so nothing is written or asked.
        QTest::keyClick(r.estimate, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(r.focused(r.w.findChild<QPushButton*>("cmdprjsave")));
        QCOMPARE(f.count("project"), 0);
        QVERIFY(f.prompter.messages.isEmpty());
    }

    // The project row goes with every row tied to it; the SSU estimate stays while another project
    // keeps the name.
    void deleteRemovesEverythingTiedToTheProject() {
        Fixture f;
        addProject(f, "P1", "Alpha");
        addProject(f, "P2", "Alpha");
        addProject(f, "P3", "Beta");
        // Two SSU rows per project name; P1 and P2 share the name Alpha.
        for (const QString& name : {"Alpha", "Beta"}) {
            f.exec("insert into ssu_dtls (ssu_prjname, ssu_module, ssu_pe) values (?, 'M', 'E')", {name});
            f.exec("insert into ssu_summary (ssu_prjname, ssu_size) values (?, 1)", {name});
        }
        // One row per project id in each table keyed by id.
        for (const QString& id : {"P1", "P2", "P3"}) {
            f.exec("insert into schedule (frq_vn_project_id) values (?)", {id});
            f.exec("insert into Report_costing (frq_vn_project_id) values (?)", {id});
            f.exec("insert into trqvn_task_values (frq_vn_project_id) values (?)", {id});
        }
        // Counts rows of table whose column equals key; table and column are formatted into the
        // SQL, the key is bound as a parameter.
        auto rows = [&](const QString& table, const QString& column, const QString& key) {
            return f.scalar(QStringLiteral("select count(*) from %1 where %2 = ?").arg(table, column), {key})
                .toInt();
        };

        // An unknown id removes nothing and reports failure.
        QVERIFY(!ProjectStore::remove(f.db(), "P9"));
        QCOMPARE(f.count("project"), 3);

        QVERIFY(ProjectStore::remove(f.db(), "P1"));
        QCOMPARE(rows("project", "frq_vn_project_id", "P1"), 0);
        // P1's rows are gone from every id-keyed table while P2's remain.
        for (const char* table : {"schedule", "Report_costing", "trqvn_task_values"}) {
            QCOMPARE(rows(table, "frq_vn_project_id", "P1"), 0);
            QCOMPARE(rows(table, "frq_vn_project_id", "P2"), 1);
        }
        QCOMPARE(rows("ssu_dtls", "ssu_prjname", "Alpha"), 1); // P2 is still called Alpha
        QCOMPARE(rows("ssu_summary", "ssu_prjname", "Alpha"), 1);

        // Removing P2, the last project called Alpha, now removes Alpha's SSU rows; Beta's stay.
        QVERIFY(ProjectStore::remove(f.db(), "P2"));
        QCOMPARE(rows("ssu_dtls", "ssu_prjname", "Alpha"), 0);
        QCOMPARE(rows("ssu_summary", "ssu_prjname", "Alpha"), 0);
        QCOMPARE(rows("ssu_dtls", "ssu_prjname", "Beta"), 1);
        QCOMPARE(rows("schedule", "frq_vn_project_id", "P3"), 1);
        QCOMPARE(f.count("project"), 1);
    }

    // The delete button stays disabled until a project is chosen, deleting asks first, and the
    // search box hides rows as each key is typed, matching id, name or type without regard to
    // case: "1" finds P1, "et" finds Beta and "erp" finds the ERP type.
    void deleteAsksAndSearchFilters() {
        Fixture f;
        addProject(f, "P1", "Alpha", "SDP", 40);
        addProject(f, "P2", "Beta", "ERP");
        addProject(f, "Q7", "Gamma");
        f.exec("insert into ssu_summary (ssu_prjname, ssu_size, ssu_time_unit) values ('Alpha', 2, 'PH per "
               "SSU')");
        Register r(f);
        auto* del = r.w.findChild<QPushButton*>("cmd_prjdelete");
        auto* search = r.w.findChild<QLineEdit*>("txt_search");
        QVERIFY(del && search);
        // P1's estimate carries a unit taken from Alpha's ssu_summary row; projects with no such
        // row show a bare 0.
        QCOMPARE(r.column(6), (QStringList{"40 PH", "0", "0"})); // the figure with its unit
        QVERIFY(!del->isEnabled());

        auto shown = [&] {
            QStringList ids;
            for (int i = 0; i < r.list->topLevelItemCount(); ++i)
                if (!r.list->topLevelItem(i)->isHidden())
                    ids << r.list->topLevelItem(i)->text(0);
            return ids;
        };
        r.showActive();
        search->setFocus();
        QTest::keyClicks(search, "1");
        QCOMPARE(shown(), (QStringList{"P1"}));
        search->clear();
        QTest::keyClicks(search, "et"); // filtered as it is typed: "e" first, then "et"
        QCOMPARE(shown(), QStringList{"P2"});
        search->clear();
        QTest::keyClicks(search, "erp");
        QCOMPARE(shown(), QStringList{"P2"});
        search->clear();
        QCOMPARE(shown().size(), 3);
        r.w.resize(1100, 600);
        keepScreen(r.w, "register");

        r.w.chooseProjectId(r.id->findText("P1"));
        QVERIFY(del->isEnabled());
        // The prompter answers queued questions in order; Cancel leaves all three projects.
        f.prompter.answers = {Prompter::Answer::Cancel};
        del->click();
        QCOMPARE(f.prompter.messages.size(), 1);
        QVERIFY(f.prompter.messages.first().question);
        QCOMPARE(f.count("project"), 3);

        f.prompter.answers = {Prompter::Answer::Ok};
        del->click();
        QCOMPARE(f.count("project"), 2);
        // Alpha's only summary row went with P1, as no other project is called Alpha.
        QCOMPARE(f.count("ssu_summary"), 0);
        QCOMPARE(r.column(0), (QStringList{"P2", "Q7"}));
        // The deletion is announced through a property on the top-level window.
        QCOMPARE(r.w.window()->property("quorvaAnnouncement").toString(), QStringLiteral("Project deleted"));
    }

    // Company details start blank, Enter moves from the name to the address, a blank name is
    // refused and writes nothing, and later saves replace the single row rather than adding one.
    void companyDetails() {
        Fixture f;
        {
            Frm_CompanyDetails w(f.ctx);
            auto* name = w.findChild<QLineEdit*>("txt_companyname");
            auto* address = w.findChild<QTextEdit*>("RTB_Address");
            QCOMPARE(name->text(), QString());
            QCOMPARE(address->toPlainText(), QString());
            // Enter moves from the name to the address.
            enterMovesFocus(&w);
            QVERIFY(test::showActive(&w));
            name->setFocus();
            QTest::keyClick(name, Qt::Key_Return);
            QVERIFY(test::holdsFocus(address));
            w.save();
            QCOMPARE(f.prompter.texts(), QStringList{"Company Name Can not be blank"});
            QCOMPARE(f.count("trqvn_companydetails"), 0);
            name->setText("First Ltd");
            w.save();
            QCOMPARE(w.window()->property("quorvaAnnouncement").toString(),
                     QStringLiteral("Company details saved"));
            name->setText("Velmora's \"Works\"");
            // A multi-line address with an empty line must come back with every line break intact.
            address->setPlainText("1 High Street\nSpringfield\n\nNorthland");
            w.save();
        }
        QCOMPARE(f.count("trqvn_companydetails"), 1);
        Frm_CompanyDetails again(f.ctx);
        QCOMPARE(again.findChild<QLineEdit*>("txt_companyname")->text(),
                 QStringLiteral("Velmora's \"Works\""));
        QCOMPARE(again.findChild<QTextEdit*>("RTB_Address")->toPlainText(),
                 QStringLiteral("1 High Street\nSpringfield\n\nNorthland"));
    }

    // CompanyStore::save overwrites the row that load reads and leaves the other row alone; a name
    // of blanks is stored untrimmed and an empty address as an empty string, not NULL.
    void companySaveReplacesOnlyTheFirstRow() {
        Fixture f;
        f.exec("insert into trqvn_companydetails values ('One', 'a'), ('Two', 'b')");
        CompanyStore::save(f.db(), {"   ", ""});
        QCOMPARE(f.count("trqvn_companydetails"), 2);
        QCOMPARE(CompanyStore::load(f.db())->name, QStringLiteral("   "));
        QCOMPARE(CompanyStore::load(f.db())->address, QString());
        QVERIFY(!f.scalar("select frq_vn_address from trqvn_companydetails").isNull());
        QCOMPARE(
            f.scalar("select count(*) from trqvn_companydetails where frq_vn_companyname = 'Two'").toInt(),
            1);
    }
};

// QTEST_MAIN supplies main(); the moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestAdmin)
#include "test_admin.moc"
