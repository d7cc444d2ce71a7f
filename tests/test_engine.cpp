/*
 * Tests that need a PostgreSQL cluster: initTestCase skips the whole class when none is available.
 * They cover withRetry's one retry on write conflicts, and three threads rebuilding
 * Report_EstimationData at once. They cover the migrate command copying every table from this
 * run's engine into an empty pair of server databases, and leaving both untouched when it fails.
 * They also check the messages shown when the server cannot be reached or the driver is not
 * supported. The helpers fillEveryTable and dump walk schemaTables plus ownTables, so a table
 * added to either list is filled and compared with no change here. OnServer switches the fixture
 * engine for the length of a test.
 */
#include "data/connection.h"
#include "data/engine.h"
#include "data/schema.h"
#include "data/sql.h"
#include "history/baselinestore.h"
#include "reports/summarybuilder.h"
#include "support/pgcluster.h"
#include "support/testsupport.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <mutex>
#include <thread>

using namespace quorva;
using quorva::test::Fixture;
using quorva::test::PgCluster;

namespace {

using Run = quorva::test::CliRun;

Run cli(const QString& dir, const QStringList& args) {
    // Prepends --data-dir so the CLI works on the given directory.
    return quorva::test::runCli(QStringList{QStringLiteral("--data-dir"), dir} + args);
}

// Fixtures made while it lives use the PostgreSQL cluster, whatever this run's engine.
struct OnServer {
    // The engine chosen for this run, put back when the guard is destroyed.
    QByteArray was = qgetenv("QUORVA_TEST_ENGINE");
    OnServer() { qputenv("QUORVA_TEST_ENGINE", "psql"); }
    ~OnServer() { qputenv("QUORVA_TEST_ENGINE", was); }
};

// The shared tables and our own.
std::vector<TableDef> everyTable(DatabaseFile file) {
    std::vector<TableDef> tables = schemaTables(file);
    tables.insert(tables.end(), ownTables(file).begin(), ownTables(file).end());
    return tables;
}

// Every column of every table as comparable text: numbers by value, dates as ISO dates.
QStringList dump(const QSqlDatabase& db, DatabaseFile file) {
    QStringList lines;
    for (const TableDef& t : everyTable(file)) {
        QStringList cols;
        for (const ColumnDef& c : t.columns)
            if (!c.serverOnly)
                cols << c.name;
        // tableOrder supplies the text after the table name that fixes row order, so two dumps
        // compare line by line.
        QSqlQuery q = runQuery(db, QStringLiteral("select %1 from %2%3")
                                       .arg(cols.join(QStringLiteral(", ")), t.name, tableOrder(db, t.name)));
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < cols.size(); ++i) {
                const QVariant v = q.value(i);
                const QString type = t.columns[size_t(i)].type;
                if (v.isNull())
                    cells << QStringLiteral("null");
                else if (type == QLatin1String("DATE"))
                    cells << v.toDate().toString(Qt::ISODate);
                else if (type == QLatin1String("TEXT") || type.startsWith(QLatin1String("VARCHAR")))
                    cells << v.toString();
                else
                    cells << QString::number(v.toDouble(), 'g', 17);
            }
            // One line per row: table name, then each cell, separated by "|".
            lines << t.name + QLatin1Char('|') + cells.join(QLatin1Char('|'));
        }
    }
    return lines;
}

// Two rows in every table, each column holding a value of its type (one null), added in an order
// that differs from any sort of the values.
void fillEveryTable(Fixture& f, DatabaseFile file) {
    QSqlDatabase db = file == DatabaseFile::Main ? f.db() : f.reportsDb();
    for (const TableDef& t : everyTable(file)) {
        for (int row = 0; row < 2; ++row) {
            QStringList cols;
            QVariantList values;
            int index = 0;
            for (const ColumnDef& c : t.columns) {
                ++index;
                // Primary key columns are left to the database to number, and serverOnly columns
                // are not written.
                if (c.serverOnly || c.type.contains(QLatin1String("PRIMARY KEY")))
                    continue;
                cols << c.name;
                // index counts every column from 1, including skipped ones. So the second row's
                // second column is null.
                if (row == 1 && index == 2)
                    values << QVariant();
                else if (c.type == QLatin1String("DATE"))
                    values << QDate(2026, 3, 10 - row * 3 + index % 5);
                else if (c.type == QLatin1String("TEXT") || c.type.startsWith(QLatin1String("VARCHAR")))
                    values << QStringLiteral("%1 it's r%2 %3")
                                  .arg(row == 0 ? "Zed" : "alpha")
                                  .arg(row)
                                  .arg(index);
                else if (c.type == QLatin1String("SMALLINT") || c.type == QLatin1String("INTEGER"))
                    values << (1 - row) * 100 + index;
                else
                    values << (1 - row) * 1000 + index + 0.1;
            }
            runQuery(db,
                     QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(t.name, cols.join(QStringLiteral(", ")),
                              QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                     values);
        }
    }
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT

    PgCluster* cluster_ = nullptr;

private slots:
    void initTestCase() {
        QString why;
        // QSKIP in initTestCase skips every test in the class, with the reason PgCluster::shared
        // gave.
        cluster_ = PgCluster::shared(&why);
        if (!cluster_)
            QSKIP(qPrintable(why));
    }

    void retryOnceOnWriteConflicts_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("runs");
        QTest::addColumn<bool>("thrown");
        // 40001 and 40P01 are PostgreSQL's serialization and deadlock codes, and "5" is SQLite's
        // busy code. Each is retried once, so one failure ends in 2 runs and no throw.
        QTest::newRow("serialization, then fine") << "40001" << 1 << 2 << false;
        QTest::newRow("deadlock, then fine") << "40P01" << 1 << 2 << false;
        QTest::newRow("sqlite busy, then fine") << "5" << 1 << 2 << false;
        // A second conflict is thrown after the retry, and a code that is not a conflict is thrown
        // at once after 1 run.
        QTest::newRow("conflict twice") << "40001" << 2 << 2 << true;
        QTest::newRow("other error") << "23505" << 1 << 1 << true;
    }
    void retryOnceOnWriteConflicts() {
        QFETCH(QString, code);
        QFETCH(int, failures);
        QFETCH(int, runs);
        QFETCH(bool, thrown);
        Fixture f;
        int calls = 0;
        bool caught = false;
        try {
            withRetry(f.db(), [&] {
                ++calls;
                runQuery(f.db(), "insert into kvt_labels (kvt_old_label, kvt_new_label) values (?, ?)",
                         {QString::number(calls), "x"});
                // The throw comes after the insert, so the failed run's row is left only if
                // withRetry does not undo it.
                if (calls <= failures)
                    throw DbError("lost a race", code);
            });
        } catch (const DbError& e) {
            caught = true;
            QCOMPARE(e.text(), QStringLiteral("lost a race"));
        }
        QCOMPARE(calls, runs);
        QCOMPARE(caught, thrown);
        // Only the run that committed left its row.
        QCOMPARE(f.count("kvt_labels"), thrown ? 0 : 1);
    }

    void concurrentRebuildsLeaveOneRowPerProject() {
        // The guard must be made before the Fixture, so the fixture is set up on the server.
        OnServer server;
        Fixture f;
        for (int i = 0; i < 30; ++i)
            f.exec("insert into project (frq_vn_project_id, frq_vn_project_name, frq_et_est_tech, "
                   "frq_vn_estime) "
                   "values (?, ?, 'SSU', ?)",
                   {QStringLiteral("P%1").arg(i), QStringLiteral("Project %1").arg(i), i});
        // Each thread reads the same settings and makes its own named connections, because a Qt
        // connection must not be shared across threads.
        const DatabaseSettings s = databaseSettings(f.ctx);
        QStringList errors;
        std::mutex lock;
        auto rebuilder = [&](int who) {
            const QString m = QStringLiteral("rebuild_main_%1").arg(who),
                          r = QStringLiteral("rebuild_reps_%1").arg(who);
            {
                QSqlDatabase mainDb = addConnection(s, DatabaseFile::Main, m);
                QSqlDatabase repsDb = addConnection(s, DatabaseFile::Reports, r);
                QString e = openChecked(mainDb, s, DatabaseFile::Main);
                if (e.isEmpty())
                    e = openChecked(repsDb, s, DatabaseFile::Reports);
                // Eight rebuilds per thread; the first error stops that thread's loop.
                for (int round = 0; round < 8 && e.isEmpty(); ++round) {
                    try {
                        estimationdata(mainDb, repsDb);
                    } catch (const DbError& err) {
                        e = err.text();
                    }
                }
                // The three threads add to the shared error list only under the mutex.
                if (!e.isEmpty()) {
                    std::lock_guard<std::mutex> g(lock);
                    errors << e;
                }
                mainDb.close();
                repsDb.close();
            }
            QSqlDatabase::removeDatabase(m);
            QSqlDatabase::removeDatabase(r);
        };
        std::thread a(rebuilder, 1), b(rebuilder, 2), c(rebuilder, 3);
        a.join();
        b.join();
        c.join();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QSqlQuery q = runQuery(f.reportsDb(),
                               "select count(*), count(distinct frqvn_prjid) from Report_EstimationData");
        QVERIFY(q.next());
        // Thirty rows and thirty distinct ids: the racing rebuilds left exactly one row per
        // project, with none doubled or lost.
        QCOMPARE(q.value(0).toInt(), 30);
        QCOMPARE(q.value(1).toInt(), 30);
    }

    void migrateCopiesEveryTableOnceIntoAnEmptyServerPair() {
        Fixture source; // the engine of this run; normally the SQLite files
        fillEveryTable(source, DatabaseFile::Main);
        fillEveryTable(source, DatabaseFile::Reports);
        // Our own table goes along, in the main database's transaction.
        BaselineStore::ensureTable(source.db());
        source.exec("insert into quorva_baselines (project_id, label, seq, saved_at, document) values (?, ?, "
                    "?, ?, ?)",
                    {"P1", "bid", 1, "2026-12-12T09:00:00Z", "{\"size\": 8}"});
        // The source dumps are taken before migrate, for comparison with the target.
        const QStringList mainRows = dump(source.db(), DatabaseFile::Main);
        const QStringList reportRows = dump(source.reportsDb(), DatabaseFile::Reports);

        QTemporaryDir targetDir;
        const QString ini = targetDir.filePath("quorva.ini");
        // Two fresh server databases, written into an ini in a separate directory, are the migrate
        // target.
        cluster_->writeIni(ini, cluster_->createDatabase("mig_main"), cluster_->createDatabase("mig_reps"));
        const Run run = cli(source.dir(), {"migrate", "--to-ini", ini});
        QVERIFY2(run.code == 0, run.err.constData());
        QVERIFY(run.out.contains("main project: 2 rows"));
        // 56 = the 54 seeded rows plus the two from fillEveryTable.
        QVERIFY(run.out.contains("main trqvn_sched_master: 56 rows"));
        QVERIFY(run.out.contains("reports Report_EstimationData: 2 rows"));
        QVERIFY(run.out.contains("main quorva_baselines: 1 rows"));
        QVERIFY(run.out.contains("main quorva_actuals: 2 rows"));
        QVERIFY(run.out.contains("main quorva_ranges: 2 rows"));

        AppContext target;
        // The target context points at the directory holding the written ini, so both holders open
        // the server pair.
        target.programDir = targetDir.path();
        Timeconnectionclass main(target);
        AccessClass reports(target);
        QVERIFY(main.openIfClosed());
        QVERIFY(reports.openIfClosed());
        QCOMPARE(dump(main.cn(), DatabaseFile::Main), mainRows);
        QCOMPARE(dump(reports.acn(), DatabaseFile::Reports), reportRows);
        QCOMPARE(BaselineStore::load(main.cn(), "P1", "bid")->value("size").toDouble(), 8.0);
        // New rows get numbers after the copied ones, and the table order carries on.
        runQuery(main.cn(), "insert into trqvn_cost_items (frq_vn_cst_itm_desc) values ('new')");
        QSqlQuery q = runQuery(main.cn(), "select frq_vn_cst_itm_desc from trqvn_cost_items" +
                                              tableOrder(main.cn(), "trqvn_cost_items"));
        QStringList order;
        while (q.next())
            order << q.value(0).toString();
        QCOMPARE(order.size(), 3);
        QCOMPARE(order.last(), QStringLiteral("new"));

        // A second run finds the target filled and writes nothing.
        const Run again = cli(source.dir(), {"migrate", "--to-ini", ini});
        // migrate refuses a target that already holds rows and exits 1. The dump shows only the
        // one row added since.
        QCOMPARE(again.code, 1);
        QVERIFY2(again.err.contains("is not empty"), again.err.constData());
        QCOMPARE(dump(main.cn(), DatabaseFile::Main).size(), mainRows.size() + 1);
    }

    // The reports copy fails after the main one went through: both targets stay as they were.
    void aFailedMigrateLeavesBothTargetsEmpty() {
        Fixture source;
        if (test::onPostgres())
            QSKIP("the source is the SQLite pair, which keeps text in a number column");
        fillEveryTable(source, DatabaseFile::Main);
        // SQLite keeps the text 'lots' in a number column. The server copy of the reports rows
        // then fails after the main copy has run.
        runQuery(source.reportsDb(),
                 "insert into Report_EstimationData (frqvn_prjid, frqvn_size) values ('X', 'lots')");
        QTemporaryDir targetDir;
        const QString ini = targetDir.filePath("quorva.ini");
        cluster_->writeIni(ini, cluster_->createDatabase("fail_main"), cluster_->createDatabase("fail_reps"));
        const Run run = cli(source.dir(), {"migrate", "--to-ini", ini});
        QCOMPARE(run.code, 1);
        // The error must name the value at fault and say nothing was copied.
        QVERIFY2(run.err.contains("lots") && run.err.contains("nothing was copied"), run.err.constData());
        const DatabaseSettings s = readDatabaseSettings(ini, targetDir.path());
        for (DatabaseFile file : {DatabaseFile::Main, DatabaseFile::Reports}) {
            // A distinct connection name per database, removed once the handle's block has ended.
            const QString name = QStringLiteral("check_%1").arg(int(file));
            {
                QSqlDatabase db = addConnection(s, file, name);
                QVERIFY(openChecked(db, s, file).isEmpty());
                // After the failure neither target database holds any table.
                QCOMPARE(existingTables(db, file), QStringList());
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        }
        // So the same migrate succeeds once the value is mended.
        runQuery(source.reportsDb(),
                 "update Report_EstimationData set frqvn_size = 7 where frqvn_prjid = 'X'");
        const Run again = cli(source.dir(), {"migrate", "--to-ini", ini});
        QVERIFY2(again.code == 0, again.err.constData());
    }

    void serverFailuresNameTheServersReason() {
        OnServer server;
        Fixture f;
        // init refuses a pair that already holds the tables.
        const Run init = cli(f.dir(), {"init"});
        QCOMPARE(init.code, 1);
        QVERIFY2(init.err.contains("already holds tables"), init.err.constData());
        // Nobody listens on the port: the failed-open message and the server's reason, no fallback.
        QSettings(f.ctx.path("quorva.ini"), QSettings::IniFormat).setValue("database/port", 1);
        const Run open = cli(f.dir(), {"projects"});
        QVERIFY(open.code != 0);
        QVERIFY2(open.err.contains(Timeconnectionclass::failedOpenMessage().toUtf8()), open.err.constData());
        QVERIFY2(open.err.contains("127.0.0.1") && open.err.contains("refused"), open.err.constData());
        QVERIFY(!QFile::exists(f.ctx.mainDatabasePath()));
        // A driver the program does not work with is a failed open too, never the local files.
        QSettings(f.ctx.path("quorva.ini"), QSettings::IniFormat).setValue("database/driver", "QMYSQL");
        const Run driver = cli(f.dir(), {"projects"});
        QVERIFY(driver.code != 0);
        QVERIFY2(driver.err.contains("QSQLITE or QPSQL"), driver.err.constData());
        QVERIFY(!QFile::exists(f.ctx.mainDatabasePath()));
    }
};

// Supplies main() without a GUI application. The moc include is needed for the Q_OBJECT class in
// this .cpp file.
QTEST_GUILESS_MAIN(TestEngine)
#include "test_engine.moc"
