/*
 * Qt Test cases for the data layer: opening the main and reports databases through
 * Timeconnectionclass and AccessClass, the list-filling queries, label lookup, the Rows reader and
 * the column layout that init creates. Each test builds a Fixture, which gives an AppContext
 * (ctx), a database handle, a prompter that records every message, and a list of end codes the
 * program asked for. The tests read those recordings to learn what the user would see and whether
 * the program would stop. Several tests branch on test::onPostgres(), so the same suite runs
 * against the SQLite files or a PostgreSQL server.
 */
#include "data/connection.h"
#include "data/labels.h"
#include "data/rows.h"
#include "data/schema.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace quorva;
using quorva::test::Fixture;

class TestData : public QObject {
    Q_OBJECT

private slots:
    void opensExistingDatabase() {
        Fixture f;
        // Constructing the holder does not open anything; only openIfClosed or Conopen does.
        Timeconnectionclass holder(f.ctx);
        QVERIFY(!holder.isOpen());
        QVERIFY(holder.openIfClosed());
        QVERIFY(holder.isOpen());
        // A good open shows no message and asks for no end code.
        QVERIFY(f.prompter.messages.isEmpty());
        QVERIFY(f.endCodes.isEmpty());
    }

    // Lookup indexes: made by init, added to an older file on its first open without touching a row, and
    // never changing the order a plain list read returns.
    void lookupIndexes() {
        Fixture f;
        // Reads the ix_ index names from whichever engine's catalog, sorted by name, so two reads
        // can be compared as whole lists.
        auto indexes = [&] {
            QSqlQuery q(f.db());
            q.exec(test::onPostgres()
                       ? "select indexname from pg_indexes where indexname like 'ix_%' order by indexname"
                       : "select name from sqlite_master where type = 'index' and name like 'ix_%' order by "
                         "name");
            QStringList names;
            while (q.next())
                names << q.value(0).toString();
            return names;
        };
        const QStringList made = indexes();
        QVERIFY(made.contains("ix_project_frq_vn_project_id"));
        QVERIFY(made.contains("ix_ssu_dtls_ssu_prjname"));
        if (test::onPostgres())
            return; // a server's tables come with their indexes from init and are left as they are
        // Dropping every index makes the file look older. The rows go in as 'b' before 'a', so a
        // list read that followed an index's sort order would give a, b instead of b, a.
        for (const QString& name : made)
            f.exec("drop index " + name);
        f.exec("insert into project (frq_vn_project_id, frq_vn_project_name) values ('b', 'Beta'), ('a', "
               "'Alpha')");

        Timeconnectionclass holder(f.ctx);
        QVERIFY(holder.openIfClosed());
        // Opening an initialised file must recreate exactly the same set of indexes, and the row
        // count shows no row was added or lost.
        QCOMPARE(indexes(), made);
        QCOMPARE(f.count("project"), 2);
        StringListTarget ids, names;
        // An empty second argument to projectid and a non-empty one ("x") to projectnames_list
        // both give plain lists with no "Add New" entry.
        QVERIFY(holder.projectid(ids, QString()));
        QVERIFY(holder.projectnames_list(names, "x"));
        // Both reads keep insertion order: b before a, Beta before Alpha.
        QCOMPARE(ids.items, QStringList({"b", "a"}));
        QCOMPARE(names.items, QStringList({"Beta", "Alpha"}));
    }

    void conopenReopensAnOpenConnection() {
        Fixture f;
        Timeconnectionclass holder(f.ctx);
        // Conopen on an already open holder still returns true and keeps the same Qt connection
        // name.
        QVERIFY(holder.Conopen());
        const QString name = holder.cn().connectionName();
        QVERIFY(holder.Conopen());
        QVERIFY(holder.isOpen());
        QCOMPARE(holder.cn().connectionName(), name);
        holder.release();
        // release closes the connection, and openIfClosed afterwards opens it again.
        QVERIFY(!holder.isOpen());
        QVERIFY(holder.openIfClosed()); // a fresh connection after release
    }

    void failedOpen_data() {
        // Four ways the main file can be unusable. The "truncated" row gets its bytes in
        // failedOpen itself, because it needs a real database to cut.
        QTest::addColumn<QByteArray>("content"); // empty with `missing` = no file at all
        QTest::addColumn<bool>("missing");
        QTest::newRow("missing") << QByteArray() << true;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("not a database") << QByteArray("hello, this is text and no database at all") << false;
        QTest::newRow("truncated") << QByteArray() << false; // filled below from a real database
    }
    void failedOpen() {
        if (test::onPostgres())
            QSKIP("database files are SQLite's; the server's failed open is tested by the CLI tests");
        QFETCH(QByteArray, content);
        QFETCH(bool, missing);
        // Built with false, the fixture leaves no main database file; the missing case checks this
        // at the end.
        Fixture f(false);
        if (QByteArray(QTest::currentDataTag()) == "truncated") {
            Fixture source;
            QFile real(source.ctx.mainDatabasePath());
            QVERIFY(real.open(QIODevice::ReadOnly));
            // 1024 + 100 = 1124 bytes: the file starts like a real database but stops partway
            // through its second page.
            content = real.read(1024 + 100); // header page and a piece of the next
        }
        if (!missing) {
            QFile file(f.ctx.mainDatabasePath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        {
            // The inner block destroys the holder before the checks, so everything it records has
            // been recorded by the time messages and end codes are read.
            Timeconnectionclass main(f.ctx);
            QVERIFY(!main.Conopen());
        }
        // A failed main open asks for end code 1 exactly once and shows exactly one message.
        QCOMPARE(f.endCodes, QList<int>{1});
        QCOMPARE(f.prompter.messages.size(), 1);
        const auto& message = f.prompter.messages[0];
        if (missing) {
            // A missing file gets the class's fixed failed-open text as an Information message,
            // not as an error.
            QCOMPARE(message.text, Timeconnectionclass::failedOpenMessage());
            QCOMPARE(message.title, QStringLiteral("Information"));
            QVERIFY(message.icon == Prompter::Icon::Information);
        } else {
            // A file that is there but damaged is named as such; neither a server nor init is the remedy.
            QVERIFY2(message.text.contains("is damaged") &&
                         message.text.contains(QDir::toNativeSeparators(f.ctx.mainDatabasePath())),
                     qPrintable(message.text));
            QVERIFY(!(message.text + message.details).contains("init"));
            QVERIFY(!message.text.contains("Server"));
            QVERIFY(message.icon == Prompter::Icon::Critical);
        }
        // Nothing is created or changed in place of the file.
        if (missing) {
            QVERIFY(!QFile::exists(f.ctx.mainDatabasePath()));
        } else {
            QFile file(f.ctx.mainDatabasePath());
            QVERIFY(file.open(QIODevice::ReadOnly));
            // The damaged file must still hold exactly the bytes written, so the open neither
            // repaired nor replaced it.
            QCOMPARE(file.readAll(), content);
        }
    }

    void reportsDatabaseFailureLetsTheProgramGoOn() {
        Fixture f;
        // On SQLite the reports file is removed. On a server, the ini points the reports database
        // at a name the server lacks.
        QFile::remove(f.ctx.reportsDatabasePath());
        if (test::onPostgres()) // a database the server does not have
            QSettings(f.ctx.path(QStringLiteral("quorva.ini")), QSettings::IniFormat)
                .setValue(QStringLiteral("database/reports"), QStringLiteral("no_such_database"));
        AccessClass reports(f.ctx);
        QVERIFY(!reports.openIfClosed());
        // Unlike the main database, a failed reports open asks for no end code, so the program
        // carries on.
        QVERIFY(f.endCodes.isEmpty());
        QCOMPARE(f.prompter.lastText(), AccessClass::failedOpenMessage());
        // The failed open must not create a new reports file either.
        QVERIFY(!QFile::exists(f.ctx.reportsDatabasePath()));
    }

    void listFills() {
        Fixture f;
        Timeconnectionclass holder(f.ctx);
        QVERIFY(holder.openIfClosed());
        StringListTarget list;
        // On an empty project table, "N" gives an empty list, while an empty second argument gives
        // just "Add New".
        QVERIFY(holder.projectnames_list(list, QStringLiteral("N")));
        QCOMPARE(list.items, QStringList());
        QVERIFY(holder.projectnames_list(list, QString()));
        QCOMPARE(list.items, QStringList{QStringLiteral("Add New")});

        f.exec(QStringLiteral("insert into project (frq_vn_project_id, frq_vn_project_name) values (?, ?)"),
               {QStringLiteral("P2"), QStringLiteral("Zeta")});
        f.exec(QStringLiteral("insert into project (frq_vn_project_id, frq_vn_project_name) values (?, ?)"),
               {QStringLiteral("P1"), QStringLiteral("Alpha")});
        QVERIFY(holder.projectnames_list(list, QStringLiteral("N")));
        // Each fill replaces the list's old contents: the "Add New" from before is gone. Rows keep
        // insertion order, so Zeta (P2) comes first.
        QCOMPARE(list.items, (QStringList{QStringLiteral("Zeta"), QStringLiteral("Alpha")})); // unsorted
        QVERIFY(holder.projectid(list, QString()));
        QCOMPARE(list.items, (QStringList{QStringLiteral("P2"), QStringLiteral("P1")}));

        const QString insert = QStringLiteral(
            "insert into Trqvn_Task_master (frq_vn_Phase, frq_vn_prjtype, frq_vn_Task) values (?, ?, ?)");
        // Five task rows: a normal one, one with null phase and task, one with empty ones, a
        // second Design row, and an Audit row of type QMP.
        f.exec(insert, {QStringLiteral("Design"), QStringLiteral("SDP"), QStringLiteral("Draw")});
        f.exec(insert, {QString(), QStringLiteral("SDP"), QString()});
        f.exec(insert, {QStringLiteral(""), QStringLiteral("SDP"), QStringLiteral("")});
        f.exec(insert, {QStringLiteral("Design"), QStringLiteral("SDP"), QStringLiteral("Review")});
        f.exec(insert, {QStringLiteral("Audit"), QStringLiteral("QMP"), QStringLiteral("Check")});
        QVERIFY(holder.Phasenames(list, QString()));
        // Phasenames gives only "Design". The null and empty phases do not appear, the two Design
        // rows appear once, and Audit does not appear.
        QCOMPARE(list.items, QStringList{QStringLiteral("Design")});
        QVERIFY(holder.Tasknames(list, QString()));
        // Tasknames puts "Add New" first, then the tasks in insertion order. It skips the null and
        // empty tasks and includes Check from the QMP row.
        QCOMPARE(list.items, (QStringList{QStringLiteral("Add New"), QStringLiteral("Draw"),
                                          QStringLiteral("Review"), QStringLiteral("Check")}));
        QVERIFY(holder.Tasknames(list, QStringLiteral("N")));
        // With "N" the same three tasks come back without "Add New".
        QCOMPARE(list.items.size(), 3);
        // None of these fills showed a message.
        QVERIFY(f.prompter.messages.isEmpty());
    }

    void listFillErrorIsReported() {
        Fixture f;
        Timeconnectionclass holder(f.ctx);
        QVERIFY(holder.openIfClosed());
        // Dropping the table makes the next Tasknames query fail.
        f.exec(QStringLiteral("drop table Trqvn_Task_master"));
        StringListTarget list;
        list.items = {QStringLiteral("kept")};
        // A failed fill returns false and shows one message titled "Quorva" that names the table.
        // The list keeps what it held before ("kept").
        QVERIFY(!holder.Tasknames(list, QString()));
        QCOMPARE(f.prompter.messages.size(), 1);
        QVERIFY(f.prompter.lastText().contains(QStringLiteral("Trqvn_Task_master")));
        QCOMPARE(f.prompter.messages[0].title, QStringLiteral("Quorva"));
        QCOMPARE(list.items, QStringList{QStringLiteral("kept")});
    }

    void labelLookupTakesOddTextLiterally() {
        Fixture f;
        // Quotes, an ampersand and text shaped like an SQL condition. The lookup must match it
        // only as a bound value.
        const QString odd = QStringLiteral("It's \"&Quoted\" ' or 1=1 --");
        const QString longText(255, QLatin1Char('x'));
        f.exec(QStringLiteral("insert into kvt_labels values (?, ?)"), {odd, QStringLiteral("Odd")});
        f.exec(QStringLiteral("insert into kvt_labels values (?, ?)"),
               {QStringLiteral("Blank"), QStringLiteral("")});
        f.exec(QStringLiteral("insert into kvt_labels values (?, ?)"), {QStringLiteral("Null"), QVariant()});
        f.exec(QStringLiteral("insert into kvt_labels values (?, ?)"), {QStringLiteral("Long"), longText});
        Timeconnectionclass holder(f.ctx);
        QVERIFY(holder.openIfClosed());
        QCOMPARE(lookupLabel(holder.cn(), odd), std::optional<QString>(QStringLiteral("Odd")));
        QCOMPARE(lookupLabel(holder.cn(), QStringLiteral("Long")), std::optional<QString>(longText));
        // A label stored as empty text or as null counts as no label, so lookupLabel gives an
        // empty optional.
        QVERIFY(!lookupLabel(holder.cn(), QStringLiteral("Blank")));
        QVERIFY(!lookupLabel(holder.cn(), QStringLiteral("Null")));
        // The injection-shaped key matches no row, so none of the four stored labels comes back.
        QVERIFY(!lookupLabel(holder.cn(), QStringLiteral("' or '1'='1")));
    }

    // The fast row reader must hand out what the Qt driver gives for the same cells: the SSU counts and
    // texts read through it feed the size, the lists and the JSON.
    void rowReaderGivesWhatTheDriverGives() {
        Fixture f;
        // Two 'P' rows with non-ASCII, quoted, null, zero and fractional cells. The 'Q' row is
        // left out by the where clause.
        f.exec("insert into ssu_dtls (ssu_prjname, ssu_module, ssu_pe, ssu_nature, ssu_nde, ssu_ade, ssu_cde) "
               "values ('P', 'Mödule', 'Say \"hi\"', 'Input', 12, 2.5, null), ('P', '', 'e2', null, 0, 7, 1), "
               "('Q', 'other', 'e3', 'Output', 1, 1, 1)");
        // Texts read as numbers: plain decimals and everything around them.
        const char* numberTexts[] = {"12",  "2.50", " 7",  "1e3", "-3",   "+4",  "5.",  ".5",   "0012", "12abc",
                                     "1.5e", "nan", "-",   "",    "0.1",  "-0.0", "99999999999999999999",
                                     "3.14159265358979323846", "1,5"};
        // 19 texts go into ssu_module unchanged and into ssu_pe with an "n" in front. This keeps
        // every ssu_pe distinct, so "order by ssu_pe" gives the same row order to both readers. 19
        // + 2 = 21 'P' rows in all.
        for (const char* text : numberTexts)
            f.exec("insert into ssu_dtls (ssu_prjname, ssu_module, ssu_pe, ssu_nature) values ('P', ?, ?, 'Input')",
                   {QString::fromLatin1(text), QStringLiteral("n%1").arg(QString::fromLatin1(text))});
        const QString sql = QStringLiteral("select ssu_module, ssu_pe, ssu_nature, ssu_nde, ssu_ade, ssu_cde "
                                           "from ssu_dtls where ssu_prjname = ? order by ssu_pe");
        const QSqlDatabase db = f.db();
        // Read apart: a PostgreSQL connection serves one open forward-only result at a time.
        QList<QVariantList> driverRows;
        {
            QSqlQuery q = quorva::runQuery(db, sql, {QStringLiteral("P")});
            while (q.next()) {
                QVariantList row;
                for (int c = 0; c < 6; ++c)
                    row << q.value(c);
                driverRows << row;
            }
        }
        // 21 = the 19 number texts plus the two 'P' rows inserted first.
        QCOMPARE(driverRows.size(), 21);
        const std::unique_ptr<quorva::Rows> rows = quorva::readRows(db, sql, {QStringLiteral("P")});
        QCOMPARE(rows->columnCount(), 6);
        // Column lookup ignores case: "SSU_PE" finds ssu_pe at index 1. An unknown name gives -1.
        QCOMPARE(rows->columnIndex(u"SSU_PE"), 1);
        QCOMPARE(rows->columnIndex(u"nothing"), -1);
        int read = 0;
        for (const QVariantList& driverRow : driverRows) {
            QVERIFY(rows->next());
            ++read;
            for (int c = 0; c < 6; ++c) {
                const QVariant& driver = driverRow.at(c);
                // Each cell is checked four ways against the driver's QVariant: null flag, text
                // and number (through the textOf and numberOf helpers) and raw value.
                QCOMPARE(rows->isNull(c), driver.isNull());
                QCOMPARE(rows->text(c), quorva::textOf(driver));
                QCOMPARE(rows->number(c), quorva::numberOf(driver));
                QCOMPARE(rows->value(c).toString(), driver.toString());
            }
        }
        // The reader ends exactly where the driver did, with no extra row.
        QVERIFY(!rows->next());
        QCOMPARE(read, 21);
    }

    void schemaKeepsPositionsOthersRelyOn() {
        Fixture f;
        auto columns = [&](const QString& table) { return f.columns(table); };
        const QStringList project = columns(QStringLiteral("project"));
        // Other code reads these tables by column position, so the first six project columns,
        // project column 9 and the named first or second columns must stay where they are.
        QCOMPARE(project.mid(0, 6), (QStringList{"frq_vn_project_id", "frq_vn_project_name",
                                                 "frq_vn_project_type", "frq_vn_project_incharge",
                                                 "frq_vn_project_start_date", "frq_vn_project_end_date"}));
        QCOMPARE(project.at(9), QStringLiteral("frq_vn_estime"));
        QCOMPARE(columns(QStringLiteral("trqvn_companydetails")).at(0), QStringLiteral("frq_vn_companyname"));
        QCOMPARE(columns(QStringLiteral("trqvn_cost_items")).at(1), QStringLiteral("frq_vn_cst_itm_desc"));
        // Tables copied by position: the copied range holds data columns, the key lies outside it.
        struct ByPosition {
            const char* table;
            const char* key;
            int from, to;
            QStringList mustHold;
        };
        // Requiring to + 1 columns makes each copied range end at the last column. For example,
        // Report_FP has 27 columns, 2..26 (25 of them) are copied, and projectid must sit before
        // index 2.
        const ByPosition tables[] = {
            {"Report_FP", "projectid", 2, 26, {"T_AdjFP", "PerDays"}},
            {"Report_UseCase", "Project_Id", 1, 14, {"AUCP", "Effort_Req"}},
            {"trqvn_fpamk2",
             "frq_vn_proj_id",
             2,
             31,
             {"frq_vn_etr1", "frq_vn_etr10", "frq_vn_idets", "frq_vn_odets"}},
            {"Report_fpa2",
             "frq_vn_projid",
             1,
             7,
             {"frq_vn_etrs", "frq_vn_idets", "frq_vn_odets", "frq_vn_prod", "frq_vn_tcaf", "frq_vn_fpi",
              "frq_vn_pd"}},
            {"trqvn_tcaf",
             "frq_vn_projectid",
             1,
             20,
             {"frq_vn_data_comm", "frq_vn_trg_needs", "frq_vn_security"}},
        };
        for (const ByPosition& t : tables) {
            const QStringList cols = columns(QString::fromLatin1(t.table));
            QVERIFY2(cols.size() == t.to + 1, t.table);
            const QStringList copied = cols.mid(t.from, t.to - t.from + 1);
            // Keys and required names are lowercased before comparing, so f.columns is expected to
            // give lowercase names.
            QVERIFY2(!copied.contains(QString::fromLatin1(t.key).toLower()) &&
                         cols.contains(QString::fromLatin1(t.key).toLower()),
                     t.table);
            for (const QString& c : t.mustHold)
                QVERIFY2(copied.contains(c.toLower()),
                         qPrintable(QString::fromLatin1(t.table) + QLatin1Char(' ') + c));
        }
        // Init seeds trqvn_sched_master with 54 rows and leaves kvt_labels empty.
        QCOMPARE(f.count(QStringLiteral("trqvn_sched_master")), 54);
        QCOMPARE(f.count(QStringLiteral("kvt_labels")), 0);
    }
};

// Supplies main() without a GUI application. The moc include is needed because a Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestData)
#include "test_data.moc"
