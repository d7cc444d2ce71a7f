/*
 * Tests copying one project's estimate onto a project that has none, at three levels: the
 * EstimateCopy routines on the database, the Frm_AddNew_Project window, and the command-line tool
 * named by QUORVA_CLI. Helpers in the anonymous namespace seed a Fixture database and read it
 * back. addProject writes register rows, fillEstimate fills the estimate columns, fillTable puts
 * two rows into each technique table, and rowsOf and projectRow return rows for comparison.
 * techniqueTables names, for each technique, the tables and key column the copy must carry, and
 * copiesEveryTechnique walks it for every routine in copyRoutines. Each test builds its own
 * Fixture, so no state passes from one test to the next.
 */
#include "app/mdi_timesheet.h"
#include "data/schema.h"
#include "data/sql.h"
#include "estimation/estimatechoice.h"
#include "estimation/estimatecopy.h"
#include "estimation/frm_addnew_project.h"
#include "estimation/frm_estimationdialog.h"
#include "estimation/frm_ssu.h"
#include "support/testsupport.h"
#include "support/widgetsupport.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace quorva;
using quorva::test::child;
using quorva::test::Fixture;

namespace {

// The tables each technique keeps its estimate in, as the copy must treat them.
struct Expected {
    // Table name as the schema knows it, matched without regard to case.
    QString table;
    // Column that ties a row to its project; the copy must rewrite it to the target's key.
    QString key;
    // True when the key holds the project name rather than its id, so the SSU tables are filled
    // under "Source" and must be copied under "Target".
    bool byName;
    // The copy leaves one row in the target even though fillTable gives the source two.
    bool singleRow;
};

// Built once on first use and keyed by the technique text that addProject stores and
// CopyRoutine::technique carries. A technique missing here yields an empty list from value(),
// which copiesEveryTechnique rejects with QVERIFY.
const QHash<QString, QList<Expected>>& techniqueTables() {
    static const QHash<QString, QList<Expected>> t{
        {"Object Points", {{"Trqvn_Obj", "frq_vn_Prj_id", false, false}}},
        {"Task Based Estimation", {{"trqvn_task_values", "frq_vn_project_id", false, false}}},
        {"Use Case Points",
         {{"trqvn_usecase_list", "frq_vn_project_id", false, false},
          {"trqvn_tf", "frq_vn_project_id", false, true},
          {"trqvn_ef", "frq_vn_project_id", false, true},
          {"Report_UseCase", "Project_Id", false, false}}},
        {"Function Points",
         {{"trqvn_component", "frq_vn_projectid", false, false},
          {"trqvn_VAF", "frq_vn_projectid", false, true},
          {"Report_FP", "projectid", false, false}}},
        {"LOC", {{"Trqvn_loc", "Projid", false, false}}},
        {"COCOMO-I", {{"Trqvn_cocomo1", "frq_vn_prjno", false, false}}},
        {"FPAII",
         {{"trqvn_fpamk2", "frq_vn_proj_id", false, false},
          {"Report_fpa2", "frq_vn_projid", false, false},
          {"trqvn_tcaf", "frq_vn_projectid", false, false}}},
        {"SSU", {{"ssu_dtls", "ssu_prjname", true, false}, {"ssu_summary", "ssu_prjname", true, false}}},
    };
    return t;
}

// Matches case-insensitively because the names here mix case, as in "Trqvn_Obj". An unknown name
// reaches qFatal and ends the run, so callers always get a real definition back.
const TableDef& tableDef(const QString& name) {
    for (const TableDef& t : schemaTables(DatabaseFile::Main))
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    qFatal("no table %s", qPrintable(name));
}

// A column whose declared type contains PRIMARY KEY is treated as the row number: fillTable leaves
// it for the database to assign, and the copy must give each new row a fresh one.
bool isRowNumber(const ColumnDef& c) {
    return c.type.contains(QLatin1String("PRIMARY KEY"));
}

// Two nulls match, and a null never matches a non-null value, so a null copied as some other value
// fails the comparison.
bool same(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a == b;
}

// Two distinct rows per table under `key`, every column filled except one null in the second row,
// and the task rows holding the worked examples with a stored average that disagrees.
void fillTable(Fixture& f, const QString& table, const QString& keyColumn, const QString& key) {
    const TableDef& def = tableDef(table);
    // Per-row optimistic, most likely and pessimistic values. Row 0 (4, 6, 11) and row 1 (3, 7,
    // 12) are the first two cases of taskAverage_data and average to 6 and 7. The stored average
    // of 999 lets the test tell a recomputed average from a copied one.
    const QVariantList task[2] = {{4, 6, 11}, {3, 7, 12}};
    for (int row = 0; row < 2; ++row) {
        QStringList cols;
        QVariantList values;
        // Counts every column, the skipped row number included, so each column's value is
        // distinct: a SMALLINT at position 3 gets 3 in row 0 and 103 in row 1.
        int index = 0;
        for (const ColumnDef& c : def.columns) {
            ++index;
            if (isRowNumber(c))
                continue;
            cols << c.name;
            if (c.name.compare(keyColumn, Qt::CaseInsensitive) == 0)
                values << key;
            else if (c.name == "frq_vn_optimistic")
                values << task[row][0];
            else if (c.name == "frq_vn_mostlikely")
                values << task[row][1];
            else if (c.name == "frq_vn_pessimistic")
                values << task[row][2];
            else if (c.name == "frq_vn_average")
                values << 999;
            else if (row == 1 && values.size() == 2)
                values << QVariant(); // nulls are copied as nulls
            else if (c.type == "TEXT" || c.type.startsWith("VARCHAR"))
                values << QStringLiteral("%1 %2 r%3").arg(key, c.name).arg(row);
            else if (c.type == "SMALLINT")
                values << row * 100 + index;
            else
                values << row * 1000 + index + 0.25;
        }
        // One "?" per listed column, bound in order from values.
        f.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(table, cols.join(", "), QStringList(cols.size(), "?").join(", ")),
               values);
    }
}

// Rows come back in the order the database returns them, and copiesEveryTechnique pairs source and
// copy rows by that position.
QList<QSqlRecord> rowsOf(Fixture& f, const QString& table, const QString& keyColumn, const QString& key) {
    QSqlQuery q =
        runQuery(f.db(), QStringLiteral("select * from %1 where %2 = ?").arg(table, keyColumn), {key});
    QList<QSqlRecord> rows;
    while (q.next())
        rows << q.record();
    return rows;
}

// Type and dates are fixed, and the people names are built from the id, so the window test can
// look for "Gil P1". A null estimate marks the project as not yet estimated.
void addProject(Fixture& f, const QString& id, const QString& name, const QString& tech,
                const QVariant& estimate) {
    f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, frq_vn_estime, "
           "frq_vn_project_type, frq_vn_project_incharge, frq_et_pm, frq_et_gl, frq_vn_project_start_date, "
           "frq_vn_project_end_date) values (?, ?, ?, ?, 'SDP', ?, ?, ?, '2026-01-05', '2026-03-31')",
           {id, name, tech, estimate, "Lee " + id, "Pat " + id, "Gil " + id});
}

// Gives a project every estimate column, each with its own value.
void fillEstimate(Fixture& f, const QString& id) {
    // Cost columns and frq_vn_prod_type get text and every other column gets i * 10 + 7.5; the
    // third column (i = 2) gets 27.5. The id is appended last to bind the final placeholder of the
    // where clause.
    const QStringList& cols = estimateColumns();
    QStringList sets;
    QVariantList values;
    for (int i = 0; i < cols.size(); ++i) {
        sets << cols[i] + " = ?";
        const bool text = cols[i].startsWith("frq_vn_cost") || cols[i] == "frq_vn_prod_type";
        values << (text ? QVariant(QStringLiteral("%1 of %2").arg(cols[i], id)) : QVariant(i * 10 + 7.5));
    }
    values << id;
    f.exec("update project set " + sets.join(", ") + " where frq_vn_project_id = ?", values);
}

// Every column in select * order, or an empty list when no row has that id.
QVariantList projectRow(Fixture& f, const QString& id) {
    QSqlQuery q = runQuery(f.db(), "select * from project where frq_vn_project_id = ?", {id});
    QVariantList v;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            v << q.value(i);
    return v;
}

QStringList items(QComboBox* combo) {
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// SHA-256 of the whole file, or an empty array when the file cannot be opened.
QByteArray digest(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// Exit code and decoded standard output and error of one tool run.
struct Run {
    int code;
    QString out;
    QString err;
};

// Waits up to 60 seconds. A run that has not finished by then reports code -1 and empty output, a
// code that matches none of the codes listed in cli_data.
Run runCli(const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("QUORVA_CLI"), args);
    if (!p.waitForFinished(60000))
        return {-1, {}, {}};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

class TestCopy : public QObject {
    Q_OBJECT

private slots:
    // One row per copy routine, named after the routine. The count of 8 matches the eight
    // techniques in techniqueTables, so adding a routine also means adding its tables there.
    void copiesEveryTechnique_data() {
        QTest::addColumn<QString>("technique");
        for (const CopyRoutine& r : copyRoutines())
            QTest::newRow(qPrintable(r.name)) << r.technique;
        QCOMPARE(copyRoutines().size(), 8);
    }

    void copiesEveryTechnique() {
        QFETCH(QString, technique);
        Fixture f;
        // The source has estimate 120 and every estimate column filled. The target id " NEW "
        // carries spaces and a null estimate. OTHER holds rows in the same tables, so only the
        // source's key may be picked up.
        addProject(f, "SRC", "Source", technique, 120);
        fillEstimate(f, "SRC");
        addProject(f, " NEW ", "Target", technique, QVariant());
        addProject(f, "OTHER", "Other", technique, 40);
        const QList<Expected>& tables = techniqueTables().value(technique);
        QVERIFY(!tables.isEmpty());
        for (const Expected& t : tables) {
            // The other project is filled first, so the source rows are not the first rows in any
            // table.
            fillTable(f, t.table, t.key, t.byName ? "Other" : "OTHER");
            fillTable(f, t.table, t.key, t.byName ? "Source" : "SRC");
        }
        QHash<QString, QList<QSqlRecord>> before;
        for (const Expected& t : tables)
            before[t.table] = rowsOf(f, t.table, t.key, t.byName ? "Source" : "SRC");
        // Kept so the register columns that are not estimate columns can be shown unchanged after
        // the copy.
        const QVariantList targetBefore = projectRow(f, " NEW ");

        // Parties are the existing id and name, then the new id and name.
        QCOMPARE(EstimateCopy::copy(f.db(), {"SRC", "Source", " NEW ", "Target"}, technique),
                 EstimateCopy::Outcome::Saved);

        for (const Expected& t : tables) {
            const TableDef& def = tableDef(t.table);
            const QString newKey = t.byName ? "Target" : " NEW ";
            const QList<QSqlRecord> source = rowsOf(f, t.table, t.key, t.byName ? "Source" : "SRC");
            const QList<QSqlRecord> copied = rowsOf(f, t.table, t.key, newKey);
            // The source must come through the copy with the same row count and, below, the same
            // values.
            QCOMPARE(source.size(), before[t.table].size());
            // Single-row tables give one copied row out of the source's two; the rest give both.
            QCOMPARE(copied.size(), t.singleRow ? 1 : 2);
            for (int r = 0; r < copied.size(); ++r) {
                for (const ColumnDef& c : def.columns) {
                    const QVariant was = source[r].value(c.name);
                    QVERIFY2(same(was, before[t.table][r].value(c.name)), qPrintable(t.table + "." + c.name));
                    const QVariant now = copied[r].value(c.name);
                    const QString where = QStringLiteral("%1 row %2 %3").arg(t.table).arg(r).arg(c.name);
                    // The key takes the target's key, the row number is new, and the average is
                    // recomputed from the task values (6 and 7). Every other column, the null
                    // included, must equal the source.
                    if (c.name.compare(t.key, Qt::CaseInsensitive) == 0)
                        QVERIFY2(now == newKey, qPrintable(where));
                    else if (isRowNumber(c))
                        QVERIFY2(!now.isNull() && now != was, qPrintable(where)); // a number of its own
                    else if (c.name == "frq_vn_average")
                        QVERIFY2(now.toInt() == (r == 0 ? 6 : 7), qPrintable(where));
                    else
                        QVERIFY2(same(now, was),
                                 qPrintable(where + ": " + now.toString() + " vs " + was.toString()));
                }
            }
        }
        // The estimate columns follow the source; the register's columns stay the target's.
        const QVariantList target = projectRow(f, " NEW ");
        const QVariantList src = projectRow(f, "SRC");
        // An empty result still gives the column names in select * order, matching projectRow's
        // indices.
        QSqlQuery layout = runQuery(f.db(), "select * from project where 1 = 0");
        for (int i = 0; i < target.size(); ++i) {
            const QString col = layout.record().fieldName(i);
            const QVariant& expected = estimateColumns().contains(col) ? src[i] : targetBefore[i];
            QVERIFY2(same(target[i], expected), qPrintable(col));
        }
        // The rows were copied under " NEW " with its spaces, yet the single trqet_rp_effcmp
        // record is expected under 'NEW' and must be the only one in the table.
        QCOMPARE(f.scalar("select count(*) from trqet_rp_effcmp where frqet_prjid = 'NEW'").toInt(), 1);
        QCOMPARE(f.count("trqet_rp_effcmp"), 1);
    }

    // The cases agree with the PERT mean (o + 4m + p) / 6 with halves rounded to even. For
    // example, 4 + 24 + 11 = 39 gives 6.5, which rounds to 6. Text counts as its leading number
    // and null or unreadable text counts as 0, so "5 days", "x" and " 7" give (5 + 0 + 7) / 6 = 2.
    // -3 / 6 = -0.5 rounds to 0.
    void taskAverage_data() {
        QTest::addColumn<QVariant>("optimistic");
        QTest::addColumn<QVariant>("mostLikely");
        QTest::addColumn<QVariant>("pessimistic");
        QTest::addColumn<int>("average");
        QTest::newRow("6.5 goes to even 6") << QVariant(4) << QVariant(6) << QVariant(11) << 6;
        QTest::newRow("43/6 is 7") << QVariant(3) << QVariant(7) << QVariant(12) << 7;
        QTest::newRow("7.5 goes to even 8") << QVariant(6) << QVariant(8) << QVariant(7) << 8;
        QTest::newRow("null counts as 0") << QVariant() << QVariant(6) << QVariant(12) << 6;
        QTest::newRow("text gives its leading number")
            << QVariant("5 days") << QVariant("x") << QVariant(" 7") << 2;
        QTest::newRow("negative half to even") << QVariant(-3) << QVariant(0) << QVariant(0) << 0;
    }

    void taskAverage() {
        QFETCH(QVariant, optimistic);
        QFETCH(QVariant, mostLikely);
        QFETCH(QVariant, pessimistic);
        QFETCH(int, average);
        QCOMPARE(int(pertAverage(optimistic, mostLikely, pessimistic)), average);
    }

    // The second row averages (0 + 4 * 49152 + 0) / 6 = 32768, one past the largest signed 16-bit
    // value. The copy throws DbError and leaves the target with no task rows, its estimate still
    // 0, and no trqet_rp_effcmp record, even though the first row alone would have fitted.
    void averageBeyondSixteenBitsFailsTheWholeCopy() {
        Fixture f;
        addProject(f, "SRC", "Source", "Task Based Estimation", 10);
        addProject(f, "NEW", "Target", "Task Based Estimation", 0);
        f.exec("insert into trqvn_task_values (frq_vn_project_id, frq_vn_optimistic, frq_vn_mostlikely, "
               "frq_vn_pessimistic) values ('SRC', 1, 2, 3), ('SRC', 0, 49152, 0)");
        QVERIFY_THROWS_EXCEPTION(
            DbError, EstimateCopy::copy(f.db(), {"SRC", "Source", "NEW", "Target"}, "Task Based Estimation"));
        QCOMPARE(f.scalar("select count(*) from trqvn_task_values where frq_vn_project_id = 'NEW'").toInt(),
                 0);
        QVERIFY(f.scalar("select frq_vn_estime from project where frq_vn_project_id = 'NEW'").toDouble() ==
                0);
        QCOMPARE(f.count("trqet_rp_effcmp"), 0);
    }

    // Only trqvn_ef has source rows. trqvn_tf gets nothing in the target, while trqvn_ef gets its
    // single row out of two.
    void singleRowTableWithoutARowCopiesNothingThere() {
        Fixture f;
        addProject(f, "SRC", "Source", "Use Case Points", 10);
        addProject(f, "NEW", "Target", "Use Case Points", QVariant());
        fillTable(f, "trqvn_ef", "frq_vn_project_id", "SRC");
        QCOMPARE(EstimateCopy::copy(f.db(), {"SRC", "Source", "NEW", "Target"}, "Use Case Points"),
                 EstimateCopy::Outcome::Saved);
        QCOMPARE(f.scalar("select count(*) from trqvn_tf where frq_vn_project_id = 'NEW'").toInt(), 0);
        QCOMPARE(f.scalar("select count(*) from trqvn_ef where frq_vn_project_id = 'NEW'").toInt(), 1);
    }

    // The trigger aborts every insert into ssu_summary. The test expects the DbError to carry the
    // trigger's message and expects nothing else to remain: no ssu_dtls rows for the target, a
    // still-null estimate, and no trqet_rp_effcmp record.
    void failurePartWayWritesNothing() {
        Fixture f;
        addProject(f, "SRC", "Source", "SSU", 55);
        addProject(f, "NEW", "Target", "SSU", QVariant());
        fillTable(f, "ssu_dtls", "ssu_prjname", "Source");
        fillTable(f, "ssu_summary", "ssu_prjname", "Source");
        f.exec("create trigger refuse before insert on ssu_summary begin select raise(abort, 'summary is "
               "read-only'); end");
        try {
            EstimateCopy::copy(f.db(), {"SRC", "Source", "NEW", "Target"}, "SSU");
            QFAIL("the copy should have failed");
        } catch (const DbError& e) {
            QVERIFY(e.text().contains("summary is read-only"));
        }
        QCOMPARE(f.scalar("select count(*) from ssu_dtls where ssu_prjname = 'Target'").toInt(), 0);
        QVERIFY(f.scalar("select frq_vn_estime from project where frq_vn_project_id = 'NEW'").isNull());
        QCOMPARE(f.count("trqet_rp_effcmp"), 0);
    }

    // A source estimate of 0 leaves the target still listed as a candidate, so a second copy is
    // accepted and appends again: two rows each time make four. Each copy adds its own
    // trqet_rp_effcmp record.
    void copyingFromAZeroEstimateTwiceDuplicatesTheRows() {
        Fixture f;
        addProject(f, "SRC", "Source", "SSU", 0);
        addProject(f, "NEW", "Target", "SSU", QVariant());
        fillTable(f, "ssu_dtls", "ssu_prjname", "Source");
        const CopyParties parties{"SRC", "Source", "NEW", "Target"};
        QCOMPARE(EstimateCopy::copy(f.db(), parties, "SSU"), EstimateCopy::Outcome::Saved);
        QVERIFY(EstimateCopy::candidates(f.db()).contains("Target"));
        QCOMPARE(EstimateCopy::copy(f.db(), parties, "SSU"), EstimateCopy::Outcome::Saved);
        QCOMPARE(f.scalar("select count(*) from ssu_dtls where ssu_prjname = 'Target'").toInt(), 4);
        QCOMPARE(f.count("trqet_rp_effcmp"), 2);
    }

    // Candidates are the projects whose estimate is null or 0, in insertion order, so Zeus (5) is
    // left out. Existing choices for SSU leave out Mars itself, Ceres under LOC, and Vesta, whose
    // technique is stored as lowercase "ssu". Of the employees, only the active project leader
    // should be offered.
    void listsOfTheWindow() {
        Fixture f;
        addProject(f, "P1", "Mars", "SSU", QVariant());
        addProject(f, "P2", "apollo", "SSU", 0);
        addProject(f, "P3", "Zeus", "SSU", 5);
        addProject(f, "P4", "Ceres", "LOC", QVariant());
        addProject(f, "P5", "Vesta", "ssu", 0);
        f.exec("insert into emptable (ename, empgroup, status) values ('Lee P1', 'Project Leader', 'A'), "
               "('Old Hand', 'Project Leader', 'D'), ('Pat P1', 'Project Manager', 'A')");
        QCOMPARE(EstimateCopy::candidates(f.db()), QStringList({"Mars", "apollo", "Ceres", "Vesta"}));
        QCOMPARE(EstimateCopy::existingChoices(f.db(), "SSU", "Mars"), QStringList({"apollo", "Zeus"}));

        Frm_AddNew_Project w(f.ctx);
        auto* newName = child<QComboBox>(w, "txt_new_prjname");
        auto* extName = child<QComboBox>(w, "cmb_ext_prjname");
        QCOMPARE(items(newName), QStringList({"Mars", "apollo", "Ceres", "Vesta"}));
        QCOMPARE(newName->currentText(), "Mars");
        QCOMPARE(child<QLineEdit>(w, "txt_new_prjid")->text(), "P1");
        QCOMPARE(child<QLineEdit>(w, "cmb_ext_tech")->text(), "SSU");
        // "Old Hand" has status 'D' and "Pat P1" is a manager, so neither appears.
        QCOMPARE(items(child<QComboBox>(w, "cmb_cprjin")), QStringList({"Lee P1"}));
        for (const char* name : {"cmb_cprjin", "cmb_cPM", "cmb_cGL"})
            QVERIFY(!child<QComboBox>(w, name)->isEnabled());
        // The disabled boxes show the register's people for the chosen project.
        QCOMPARE(child<QComboBox>(w, "cmb_cGL")->currentText(), "Gil P1");
        QCOMPARE(items(extName), QStringList({"apollo", "Zeus"}));
        QCOMPARE(child<QLineEdit>(w, "Txt_ext_prjid")->text(), "P2");

        // A technique with no other project leaves no id of an earlier choice behind.
        newName->setCurrentText("Ceres");
        QCOMPARE(items(extName), QStringList());
        QCOMPARE(child<QLineEdit>(w, "Txt_ext_prjid")->text(), QString());
        QCOMPARE(child<QLineEdit>(w, "cmb_ext_tech")->text(), "LOC");

        // Activation rebuilds the candidates: a project estimated meanwhile is gone.
        f.exec("update project set frq_vn_estime = 3 where frq_vn_project_id = 'P1'");
        w.activate();
        QCOMPARE(items(newName), QStringList({"apollo", "Ceres", "Vesta"}));
        QCOMPARE(items(extName), QStringList({"Mars", "Zeus"}));

        // Letters, digits, space and the characters -, _, / and . are kept, while #, ! and ? are
        // dropped as they are typed.
        auto* id = child<QLineEdit>(w, "txt_new_prjid");
        id->clear();
        QTest::keyClicks(id, "a-1 b_/.#!?");
        QCOMPARE(id->text(), "a-1 b_/.");
    }

    // With no candidate, OK prompts for a name under the title "Information" and records nothing.
    void saveMessages() {
        Fixture f;
        addProject(f, "P1", "Estimated", "SSU", 8);
        {
            Frm_AddNew_Project w(f.ctx);
            child<QPushButton>(w, "cmd_ext_ok")->click();
            QCOMPARE(f.prompter.lastText(), "Enter the New Project Name");
            QCOMPARE(f.prompter.messages.last().title, "Information");
            QCOMPARE(f.count("trqet_rp_effcmp"), 0);
        }
        // "Alone" is the only candidate and no other LOC project exists. OK then reports that
        // nothing was copied, yet one trqet_rp_effcmp record is still written and the window stays
        // open.
        addProject(f, "P2", "Alone", "LOC", QVariant());
        f.prompter.clear();
        Frm_AddNew_Project w(f.ctx);
        QVERIFY(test::showActive(&w));
        child<QPushButton>(w, "cmd_ext_ok")->click();
        QCOMPARE(f.prompter.texts(),
                 QStringList(
                     {"Project not copied - either the selected existing project is empty or not existing"}));
        QCOMPARE(f.prompter.messages.last().title, "Quorva");
        QCOMPARE(f.count("trqet_rp_effcmp"), 1);
        QVERIFY(w.isVisible());
    }

    // A successful copy from the window shows no prompt, announces "Project saved" through a
    // property, hides the window, keeps the existing project's id in ext_prjid and gives the
    // target the source's estimate of 240.
    void windowCopiesAnSsuEstimate() {
        Fixture f;
        addProject(f, "P1", "Billing", "SSU", 0);
        addProject(f, "P2", "Payroll", "SSU", QVariant());
        addProject(f, "P3", "Ledger", "SSU", 240);
        f.exec("insert into ssu_dtls values ('Ledger', 'Core', 'Post entry', 'Input', 4, 3, 2), "
               "('Ledger', 'Core', 'Trial balance', 'Output', 6, 1, 1)");
        f.exec("insert into ssu_summary (ssu_prjname, ssu_size, ssu_time_unit, ssu_tot_effort, ssu_req_prod, "
               "ssu_des_prod, ssu_const_prod, ssu_tst_prod) values ('Ledger', 12.5, 'PH per SSU', '240', "
               "'2', '3', "
               "'4', '1')");
        Frm_AddNew_Project w(f.ctx);
        QVERIFY(test::showActive(&w));
        child<QComboBox>(w, "txt_new_prjname")->setCurrentText("Payroll");
        child<QComboBox>(w, "cmb_ext_prjname")->setCurrentText("Ledger");
        child<QPushButton>(w, "cmd_ext_ok")->click();
        QCOMPARE(f.prompter.texts(), QStringList());
        QCOMPARE(w.property("quorvaAnnouncement").toString(), "Project saved");
        QVERIFY(!w.isVisible());
        QCOMPARE(w.ext_prjid, "P3");
        QCOMPARE(f.scalar("select frq_vn_estime from project where frq_vn_project_id = 'P2'").toDouble(),
                 240.0);

        // Opening the SSU form on both projects must show the same size and total effort.
        EstimateChoice copy{"Payroll", "P2", "SSU"}, original{"Ledger", "P3", "SSU"};
        frm_ssu copied(f.ctx, copy), source(f.ctx, original);
        for (const char* box : {"txt_size", "txt_totpd"})
            QCOMPARE(child<QLineEdit>(copied, box)->text(), child<QLineEdit>(source, box)->text());
        QCOMPARE(f.scalar("select count(*) from ssu_dtls where ssu_prjname = 'Payroll'").toInt(), 2);
    }

    // Covers the menu action, reuse of the open window with its lists rebuilt after switching to
    // another child, closing on cancel (polled until the child is gone), and reopening through the
    // estimation dialog's new-project option.
    void openedFromTheMainWindowAndRebuiltOnActivation() {
        Fixture f;
        addProject(f, "P1", "Mars", "SSU", QVariant());
        addProject(f, "P2", "Venus", "SSU", QVariant());
        MDI_TimeSheet main(f.ctx);
        QVERIFY(main.load());
        QVERIFY(test::showActive(&main));
        main.findChild<QAction*>("mnuCopyEstimate")->trigger();
        QWidget* copy = main.child("Frm_AddNew_Project");
        QVERIFY(copy);
        QCOMPARE(items(child<QComboBox>(*copy, "txt_new_prjname")), QStringList({"Mars", "Venus"}));

        f.exec("update project set frq_vn_estime = 4 where frq_vn_project_id = 'P1'");
        QVERIFY(main.showChild("Frm_CompanyDetails"));
        QCOMPARE(main.showChild("Frm_AddNew_Project"), copy);
        QCOMPARE(items(child<QComboBox>(*copy, "txt_new_prjname")), QStringList({"Venus"}));
        child<QPushButton>(*copy, "cmd_ext_cancel")->click();
        QTRY_VERIFY(!main.child("Frm_AddNew_Project"));

        auto* chooser = main.showChild("Frm_estimationdialog");
        child<QRadioButton>(*chooser, "newopt")->setChecked(true);
        child<QPushButton>(*chooser, "cmdok")->click();
        QTRY_VERIFY(main.child("Frm_AddNew_Project"));
    }

    // Exit code 0 means copied, 1 means the copy was refused, and 2 means the arguments could not
    // be used.
    void cli_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("copies") << QStringList{"--from", "Ledger", "--to", "Payroll"} << 0;
        QTest::newRow("new has an estimate") << QStringList{"--from", "Payroll", "--to", "Ledger"} << 1;
        QTest::newRow("new does not exist") << QStringList{"--from", "Ledger", "--to", "Nobody"} << 1;
        QTest::newRow("existing of another technique")
            << QStringList{"--from", "Lines", "--to", "Payroll"} << 1;
        QTest::newRow("existing is the new one") << QStringList{"--from", "Payroll", "--to", "Payroll"} << 1;
        QTest::newRow("existing does not exist") << QStringList{"--from", "Nobody", "--to", "Payroll"} << 1;
        QTest::newRow("no --from") << QStringList{"--to", "Payroll"} << 2;
    }

    // The database is closed before hashing, so the file holds every seeded write before the tool
    // opens it. A refused or malformed run must write only to standard error and leave the file
    // byte-for-byte unchanged.
    void cli() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        Fixture f;
        addProject(f, "P2", "Payroll", "SSU", QVariant());
        addProject(f, "P3", "Ledger", "SSU", 240);
        addProject(f, "P4", "Lines", "LOC", 9);
        f.exec("insert into ssu_dtls values ('Ledger', 'Core', 'Post entry', 'Input', 4, 3, 2)");
        f.db().close();
        const QByteArray before = digest(f.ctx.mainDatabasePath());
        const Run run = runCli(QStringList{"--data-dir", f.dir(), "copy"} + args);
        QCOMPARE(run.code, code);
        if (code == 0) {
            QCOMPARE(run.out, "Project saved\n");
            QCOMPARE(f.scalar("select count(*) from ssu_dtls where ssu_prjname = 'Payroll'").toInt(), 1);
        } else {
            QVERIFY(!run.err.isEmpty());
            QCOMPARE(run.out, QString());
            QCOMPARE(digest(f.ctx.mainDatabasePath()), before);
        }
    }
};

QTEST_MAIN(TestCopy)
#include "test_copy.moc"
