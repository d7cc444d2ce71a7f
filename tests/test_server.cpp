/*
 * Tests how the program's permission rules come from the database server. Pure checks run on both
 * backends: permissionMessage wording, rejection of sslmode and sslrootcert values that would slip
 * extra connection options in, and CLI usage errors. The rest run only on a Postgres cluster.
 * initTestCase creates the four logins once on the shared cluster. Each test then builds a
 * Fixture, has its owner run setUpRoles, and switches login by rewriting quorva.ini through
 * connectAs, so every later runCli, currentUserGroup and window sees that login. LoginConnection
 * opens extra named connections for statements sent straight to the server.
 */
#include "admin/usergroup.h"
#include "app/mdi_timesheet.h"
#include "cost/coststore.h"
#include "cost/matls.h"
#include "data/engine.h"
#include "data/sql.h"
#include "schedule/holidays.h"
#include "schedule/schedulestore.h"
#include "server/audit.h"
#include "server/roles.h"
#include "support/testsupport.h"
#include "support/widgetsupport.h"

#include <QAction>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>

using namespace quorva;
using quorva::test::child;
using quorva::test::Fixture;
using quorva::test::runCli;

namespace {

// One login per group, and one in none; each must give its password (scram) over 127.0.0.1.
const QString kAdmin = QStringLiteral("ana_admin");
const QString kEstimator = QStringLiteral("eli_estimator");
const QString kViewer = QStringLiteral("vic_viewer");
// Granted no role in setUpRoles, so this login shows what a login outside every group falls back
// to.
const QString kNobody = QStringLiteral("nia_nobody");

// The password each login gets in initTestCase, built from the login itself, e.g. kViewer gives
// "vic_viewer-Secret9", so tests can check that error output never echoes it.
QString passwordOf(const QString& login) {
    return login + QStringLiteral("-Secret9");
}

// Puts the fixture's folder first so every CLI run reads that fixture's quorva.ini, e.g.
// {"projects"} becomes {"--data-dir", dir, "projects"}.
QStringList cli(const Fixture& f, QStringList args) {
    return QStringList{QStringLiteral("--data-dir"), f.dir()} + args;
}

// From now on the fixture's program folder connects as `login`.
void connectAs(Fixture& f, const QString& login) {
    // Only database/user changes; sync writes it at once so the next reader of the file, such as
    // runCli or currentUserGroup, connects as the new login.
    QSettings ini(f.ctx.path(QStringLiteral("quorva.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("database/user"), login);
    ini.sync();
}

// A connection of its own as `login` to the fixture's main (or reports) database.
struct LoginConnection {
    QString name;
    QSqlDatabase db;
    LoginConnection(Fixture& f, const QString& login, DatabaseFile file = DatabaseFile::Main) {
        // Qt keeps connections by name, and two may be open at once (the viewer's main and reports
        // connections), so a static counter gives each one a unique name: login_1, login_2 and so
        // on.
        static int counter = 0;
        name = QStringLiteral("login_%1").arg(++counter);
        // Host, port and database come from the fixture; only the user changes. No password is set
        // here, so the open relies on the stored password, which loginsNeedTheirPassword tests.
        DatabaseSettings s = databaseSettings(f.ctx);
        s.user = login;
        db = addConnection(s, file, name);
        const QString problem = openChecked(db, s, file);
        // A constructor cannot report through QVERIFY, so a failed open ends the whole test
        // process rather than handing the test an unopened connection.
        if (!problem.isEmpty())
            qFatal("cannot connect as %s: %s", qPrintable(login), qPrintable(problem));
    }
    // The handle is dropped before removeDatabase, because Qt warns that a connection is still in
    // use while any QSqlDatabase copy refers to it.
    ~LoginConnection() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    // The server's refusal code of a statement, empty when it ran.
    QString refusal(const QString& sql) const {
        QSqlQuery q(db);
        // Gives the server's native error code, which the tests compare with kPermissionDenied; an
        // empty string means the statement was accepted.
        return q.exec(sql) ? QString() : q.lastError().nativeErrorCode();
    }
};

// Dates are handed to the holiday store in the system locale's short form, so the tests hold under
// any locale.
QString shortDate(const QDate& d) {
    return QLocale::system().toString(d, QLocale::ShortFormat);
}

// Extra filters such as --user or --since are appended. A failed run only warns; an output that is
// not a JSON array parses to an empty array, so size checks fail instead of crashing.
QJsonArray auditJson(const Fixture& f, const QStringList& extra = {}) {
    const auto run = runCli(cli(f, QStringList{QStringLiteral("audit"), QStringLiteral("--json")} + extra));
    if (run.code != 0)
        qWarning("audit: %s", run.err.constData());
    return QJsonDocument::fromJson(run.out).array();
}

} // namespace

// QtTest runs the private slots in order. Most server tests skip unless test::onPostgres(), and
// the local-file test skips on Postgres.
class TestServer : public QObject {
    Q_OBJECT

    // A fresh pair on the cluster with the roles set up by its owner and one login in each group.
    void setUpRoles(Fixture& f) {
        // Runs as the fixture's default login, the owner, so it must come before any connectAs to
        // a login without the right to hand out groups.
        const auto setup = runCli(cli(f, {QStringLiteral("server"), QStringLiteral("setup-roles")}));
        QVERIFY2(setup.code == 0, setup.err.constData());
        // Pairs each test login with the role it is granted; kNobody is left out on purpose.
        const std::pair<QString, QString> members[] = {{kAdmin, server::kRoleAdmin},
                                                       {kEstimator, server::kRoleEstimator},
                                                       {kViewer, server::kRoleViewer}};
        for (const auto& [login, role] : members) {
            const auto grant =
                runCli(cli(f, {QStringLiteral("server"), QStringLiteral("grant"), login, role}));
            QVERIFY2(grant.code == 0, grant.err.constData());
        }
    }

private slots:
    // Runs once before every test. On local files there are no logins to create. addPasswordLogin
    // returns an empty string on success.
    void initTestCase() {
        if (!test::onPostgres())
            return;
        test::PgCluster* cluster = test::PgCluster::shared();
        QVERIFY(cluster);
        for (const QString& login : {kAdmin, kEstimator, kViewer, kNobody})
            QCOMPARE(cluster->addPasswordLogin(login, passwordOf(login)), QString());
    }

    // The rows show how permissionMessage reads both arguments: the verb picks the wording
    // (delete, insert→add, update→change, select→read); known tables get friendly names, an
    // unknown one appears as "the data in <table>", and a non-table such as a sequence gets
    // generic wording. Leading spaces, upper case and server text with or without "ERROR:", or
    // with "relation" in place of "table", must all be read alike.
    void permissionMessages_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("message");
        QTest::newRow("delete holiday")
            << "delete from trqvn_holidays where frq_vn_holiday = ?"
            << "ERROR:  permission denied for table trqvn_holidays"
            << "You do not have the right to delete holidays; ask an administrator.";
        QTest::newRow("add cost item")
            << "  INSERT into trqvn_cost_items (a) values (?)"
            << "ERROR:  permission denied for table trqvn_cost_items"
            << "You do not have the right to add cost items; ask an administrator.";
        QTest::newRow("change project")
            << "update project set frq_vn_estime = ?"
            << "permission denied for relation project"
            << "You do not have the right to change projects; ask an administrator.";
        QTest::newRow("read audit")
            << "select * from quorva_audit"
            << "ERROR:  permission denied for table quorva_audit"
            << "You do not have the right to read the audit trail; ask an administrator.";
        QTest::newRow("unknown table")
            << "delete from quorva_ranges"
            << "ERROR:  permission denied for table quorva_ranges"
            << "You do not have the right to delete the data in quorva_ranges; ask "
               "an administrator.";
        QTest::newRow("not a table")
            << "select nextval('x')"
            << "ERROR:  permission denied for sequence x"
            << "You do not have the right to make this change; ask an administrator.";
    }
    // The statement and the server's refusal text go in together; the statement alone decides the
    // verb and table.
    void permissionMessages() {
        QFETCH(QString, sql);
        QFETCH(QString, server);
        QFETCH(QString, message);
        QCOMPARE(permissionMessage(sql, server), message);
    }

    // Rejected rows try to append extra keyword=value pairs, or use a case or word that is not an
    // exact libpq mode. Empty means no sslmode and is accepted, as is each entry of sslModes().
    void sslmodeOnlyLibpqWords_data() {
        QTest::addColumn<QString>("sslmode");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("smuggled password") << "disable password=x" << false;
        QTest::newRow("smuggled host") << "require host=evil.example" << false;
        QTest::newRow("upper case") << "REQUIRE" << false;
        QTest::newRow("unknown word") << "on" << false;
        QTest::newRow("empty") << "" << true;
        for (const QString& mode : sslModes())
            QTest::newRow(qPrintable(mode)) << mode << true;
    }
    void sslmodeOnlyLibpqWords() {
        QFETCH(QString, sslmode);
        QFETCH(bool, accepted);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("quorva.ini"));
        {
            // This QSettings lives only in the block; it is destroyed at the closing brace, which
            // writes the file before readDatabaseSettings reads it.
            QSettings s(ini, QSettings::IniFormat);
            s.setValue(QStringLiteral("database/driver"), QStringLiteral("QPSQL"));
            s.setValue(QStringLiteral("database/host"), QStringLiteral("127.0.0.1"));
            s.setValue(QStringLiteral("database/port"), 1); // nothing listens: a refusal must come first
            s.setValue(QStringLiteral("database/sslmode"), sslmode);
        }
        const DatabaseSettings settings = readDatabaseSettings(ini, dir.path());
        // A settings problem is reported exactly when the value is not accepted.
        QCOMPARE(connectionSettingsProblem(settings).isEmpty(), accepted);
        QSqlDatabase db = addConnection(settings, DatabaseFile::Main, QStringLiteral("sslmode_probe"));
        // A rejected value must never reach connectOptions, neither the smuggled password nor any
        // sslmode at all, and openChecked must report the ini problem instead of connecting.
        if (!accepted) {
            QVERIFY(!db.connectOptions().contains(QLatin1String("password")));
            QVERIFY(!db.connectOptions().contains(QLatin1String("sslmode")));
            QVERIFY(openChecked(db, settings, DatabaseFile::Main)
                        .startsWith("quorva.ini: sslmode must be one of"));
        } else if (!sslmode.isEmpty()) {
            // An accepted mode is appended as one more ";sslmode=<mode>" option after the
            // defaults.
            QVERIFY(db.connectOptions().contains(QStringLiteral(";sslmode=") + sslmode));
        }
        // The handle is released before removeDatabase, as in LoginConnection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("sslmode_probe"));
    }

    // A root certificate path with a space, an apostrophe and text that looks like an option
    // becomes one single-quoted value with the apostrophe backslash-escaped, so "sslmode=disable"
    // stays part of the path. The expected string also fixes the option order: timeout,
    // application name, sslmode, sslrootcert.
    void sslrootcertIsOneQuotedValue() {
        DatabaseSettings s;
        s.driver = QStringLiteral("QPSQL");
        s.sslmode = QStringLiteral("verify-full");
        s.sslrootcert = QStringLiteral("/etc/quorva ca/it's root.crt sslmode=disable");
        {
            // The handle lives in the inner block so it is gone before removeDatabase below.
            QSqlDatabase db = addConnection(s, DatabaseFile::Main, QStringLiteral("rootcert_probe"));
            QCOMPARE(db.connectOptions(),
                     QStringLiteral("connect_timeout=10;application_name=quorva;sslmode=verify-full;"
                                    "sslrootcert='/etc/quorva ca/it\\'s root.crt sslmode=disable'"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("rootcert_probe"));
        // A semicolon separates options in connectOptions, so a path containing one cannot be
        // quoted safely and is refused outright.
        s.sslrootcert = QStringLiteral("/tmp/a;sslmode=disable");
        QVERIFY(connectionSettingsProblem(s).startsWith("quorva.ini: sslrootcert"));
    }

    // A bad sslmode must stop the CLI with exit code 1 and the ini message before any query runs.
    void badSslmodeEndsTheCommand() {
        if (!test::onPostgres())
            QSKIP("the local files take no sslmode");
        Fixture f;
        // The temporary QSettings is destroyed at the end of this statement, which writes the
        // value to disk before runCli reads it.
        QSettings(f.ctx.path(QStringLiteral("quorva.ini")), QSettings::IniFormat)
            .setValue(QStringLiteral("database/sslmode"), QStringLiteral("disable password=x"));
        const auto run = runCli(cli(f, {QStringLiteral("projects")}));
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("sslmode must be one of"), run.err.constData());
    }

    // On local files there is no server to ask, so the group is always administrator and every
    // server command fails with exit code 1. The audit trail menu stays disabled even for this
    // administrator.
    void localFilesStayAdministrator() {
        if (test::onPostgres())
            QSKIP("the local files only");
        Fixture f;
        QCOMPARE(currentUserGroup(f.ctx), kGroupAdministrator);
        const QList<QStringList> commands{{"server", "setup-roles"},
                                          {"server", "grant", "someone", "quorva_viewer"},
                                          {"server", "revoke", "someone", "quorva_viewer"},
                                          {"audit", "--json"}};
        for (const QStringList& args : commands) {
            const auto run = runCli(cli(f, args));
            QCOMPARE(run.code, 1);
            QVERIFY2(run.err.contains("only on a server"), run.err.constData());
        }
        MDI_TimeSheet main(f.ctx);
        QVERIFY(main.load());
        QCOMPARE(child<QLabel>(main, "sbPanelStatus")->text(), "Current User Status is Administrator");
        QVERIFY(!child<QAction>(main, "mnuAuditTrail")->isEnabled());
    }

    // Each row is a malformed command line. Exit code 2 is expected here, apart from the 1 used
    // for refused or failed commands, and no server is needed, so this runs on both backends.
    void wrongUsage_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no action") << QStringList{"server"};
        QTest::newRow("unknown action") << QStringList{"server", "drop"};
        QTest::newRow("grant without role") << QStringList{"server", "grant", "someone"};
        // "postgres" is a login, not one of the program's group roles, so it cannot be granted.
        QTest::newRow("grant to no group") << QStringList{"server", "grant", "someone", "postgres"};
        QTest::newRow("revoke extra") << QStringList{"server", "revoke", "a", "quorva_admin", "b"};
        QTest::newRow("audit without json") << QStringList{"audit"};
        // Month 13 makes the date invalid.
        QTest::newRow("audit bad date") << QStringList{"audit", "--since", "13/12/2026", "--json"};
    }
    void wrongUsage() {
        QFETCH(QStringList, args);
        Fixture f(false);
        QCOMPARE(runCli(cli(f, args)).code, 2);
    }

    // The cluster owner counts as administrator without any grant, and a login in no group is
    // treated as a viewer.
    void groupComesFromTheServer_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("group");
        QTest::newRow("owner") << "postgres" << kGroupAdministrator;
        QTest::newRow("admin") << kAdmin << kGroupAdministrator;
        QTest::newRow("estimator") << kEstimator << kGroupEstimator;
        QTest::newRow("viewer") << kViewer << kGroupViewer;
        QTest::newRow("in no group") << kNobody << kGroupViewer;
    }
    void groupComesFromTheServer() {
        QFETCH(QString, login);
        QFETCH(QString, group);
        if (!test::onPostgres())
            QSKIP("a team server only");
        Fixture f;
        // Roles are set up as the owner first; only then does the fixture switch to the login
        // under test.
        setUpRoles(f);
        connectAs(f, login);
        QCOMPARE(currentUserGroup(f.ctx), group);

        MDI_TimeSheet main(f.ctx);
        QVERIFY(main.load());
        QCOMPARE(child<QLabel>(main, "sbPanelStatus")->text(), "Current User Status is " + group);
        QVERIFY(test::showActive(&main)); // and again each time the window comes to the front
        QCOMPARE(child<QLabel>(main, "sbPanelStatus")->text(), "Current User Status is " + group);
        // Only administrators may open the audit trail.
        QCOMPARE(child<QAction>(main, "mnuAuditTrail")->isEnabled(), group == kGroupAdministrator);
    }

    // A wrong password must be refused, while the stored one opens the same login.
    void loginsNeedTheirPassword() {
        if (!test::onPostgres())
            QSKIP("a team server only");
        Fixture f;
        DatabaseSettings s = databaseSettings(f.ctx);
        s.user = kViewer;
        {
            QSqlDatabase db = addConnection(s, DatabaseFile::Main, QStringLiteral("wrong_password"));
            // An explicit password overrides the stored one for this connection only.
            db.setPassword(QStringLiteral("not-it"));
            QVERIFY(!openChecked(db, s, DatabaseFile::Main).isEmpty());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("wrong_password"));
        LoginConnection right(f, kViewer); // the password file has the right one
        QVERIFY(right.db.isOpen());
    }

    void serverEnforcesTheRights() {
        if (!test::onPostgres())
            QSKIP("a team server only");
        Fixture f;
        setUpRoles(f);
        // Setting up again changes nothing: still one audit trigger per table, the same rights.
        QCOMPARE(runCli(cli(f, {"server", "setup-roles"})).code, 0);
        // Two setups must leave exactly one audit trigger on the holidays table.
        QCOMPARE(f.scalar("select count(*) from pg_trigger where tgname = 'quorva_audit' "
                          "and tgrelid = 'trqvn_holidays'::regclass")
                     .toInt(),
                 1);
        // Granting a role the login already holds still succeeds.
        QCOMPARE(runCli(cli(f, {"server", "grant", kViewer, "quorva_viewer"})).code, 0);
        // An unknown login is a failure (1), not a usage error (2), and names the login.
        const auto unknown = runCli(cli(f, {"server", "grant", "no_such_login", "quorva_viewer"}));
        QCOMPARE(unknown.code, 1);
        QVERIFY(unknown.err.contains("There is no login no_such_login"));

        // These rows are written before any connectAs, so they are the owner's; the cost item
        // insert later appears in the trail as "postgres insert trqvn_cost_items".
        f.exec("insert into trqvn_holidays (frq_vn_holiday) values (?)", {QDate(2027, 1, 1)});
        f.exec(
            "insert into trqvn_cost_items (frq_vn_cst_itm_desc, frq_vn_cst_itm_utrt) values ('Tester', 40)");
        // Baseline against which every later holiday count is checked.
        const int holidays = f.count("trqvn_holidays");

        // The viewer: every write refused by the server, in the program's words, nothing stored.
        connectAs(f, kViewer);
        auto run = runCli(cli(f, {"holidays", "add", "2027-01-02"}));
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("You do not have the right to add holidays; ask an administrator."),
                 run.err.constData());
        // The refusal must not echo the SQL statement or the login's password.
        QVERIFY(!run.err.contains("insert") && !run.err.contains(passwordOf(kViewer).toUtf8()));
        // "Tester" already exists, so adding it is reported as a change, and the stored rate must
        // stay 40.
        run = runCli(cli(f, {"cost-items", "add", "Tester", "50"}));
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("You do not have the right to change cost items"), run.err.constData());
        QCOMPARE(f.scalar("select frq_vn_cst_itm_utrt from trqvn_cost_items").toDouble(), 40.0);
        {
            // A hand-made client gets no further.
            LoginConnection viewer(f, kViewer);
            // The server refuses each direct statement the same way: table writes, forging audit
            // rows, calling the guard function, and writes in the reports database.
            QCOMPARE(viewer.refusal("update project set frq_vn_estime = 1"), kPermissionDenied);
            QCOMPARE(viewer.refusal("delete from trqvn_holidays"), kPermissionDenied);
            QCOMPARE(viewer.refusal("insert into quorva_audit (\"user\", \"table\", action) values "
                                    "('someone', 'project', 'insert')"),
                     kPermissionDenied);
            QCOMPARE(viewer.refusal("select quorva_guard_table('trqvn_holidays'::regclass, false)"),
                     kPermissionDenied);
            LoginConnection viewerReports(f, kViewer, DatabaseFile::Reports);
            QCOMPARE(viewerReports.refusal("delete from Report_EstimationData"), kPermissionDenied);
        }
        // Not one of the viewer's writes reached the table.
        QCOMPARE(f.count("trqvn_holidays"), holidays);

        // The estimator: adds a holiday, cannot delete one, nor wipe the calendar.
        connectAs(f, kEstimator);
        // An estimator may add holidays.
        run = runCli(cli(f, {"holidays", "add", "2027-01-02"}));
        QVERIFY2(run.code == 0, run.err.constData());
        {
            LoginConnection estimator(f, kEstimator);
            try {
                // The store turns the server's refusal into a DbError carrying the program's
                // wording; QFAIL is reached only if nothing is thrown.
                HolidayStore::removeByText(estimator.db, shortDate(QDate(2027, 1, 2)), shortDate);
                QFAIL("the estimator deleted a holiday");
            } catch (const DbError& e) {
                QCOMPARE(e.text(), "You do not have the right to delete holidays; ask an administrator.");
            }
            try {
                CostItemStore::remove(estimator.db, QStringLiteral("Tester"));
                QFAIL("the estimator deleted a cost item");
            } catch (const DbError& e) {
                QCOMPARE(e.text(), "You do not have the right to delete cost items; ask an administrator.");
            }
            // Neither delete nor truncate gets past the server, and switching off the audit
            // trigger is refused as well, so the estimator cannot write unrecorded changes.
            QCOMPARE(estimator.refusal("delete from trqvn_holidays"), kPermissionDenied);
            QCOMPARE(estimator.refusal("truncate trqvn_holidays"), kPermissionDenied);
            QCOMPARE(estimator.refusal("alter table trqvn_holidays disable trigger quorva_audit"), "42501");
            // A refused step takes the whole transaction with it.
            try {
                // The insert is allowed, but the refused delete throws from runQuery, so commit is
                // never reached and the 1 May insert is not stored, as checked after this block.
                Transaction t(estimator.db);
                runQuery(estimator.db,
                         QStringLiteral("insert into trqvn_holidays (frq_vn_holiday) values (?)"),
                         {QDate(2027, 5, 1)});
                runQuery(estimator.db, QStringLiteral("delete from trqvn_holidays where frq_vn_holiday = ?"),
                         {QDate(2027, 1, 1)});
                t.commit();
                QFAIL("the estimator's delete went through");
            } catch (const DbError&) {
            }
            // Other tables are the estimator's to change.
            QCOMPARE(estimator.refusal("delete from schedule"), QString());
        }
        // Only the estimator's 2 January holiday was added.
        QCOMPARE(f.count("trqvn_holidays"), holidays + 1);
        QCOMPARE(f.scalar("select count(*) from trqvn_holidays where frq_vn_holiday = ?", {QDate(2027, 5, 1)})
                     .toInt(),
                 0);

        // The administrator deletes.
        {
            LoginConnection admin(f, kAdmin);
            // The administrator's delete succeeds and removes exactly one row.
            QCOMPARE(HolidayStore::removeByText(admin.db, shortDate(QDate(2027, 1, 2)), shortDate), 1);
        }
        QCOMPARE(f.count("trqvn_holidays"), holidays);

        // The trail names each login, newest first, and only administrators read it.
        connectAs(f, kAdmin);
        const QJsonArray rows = auditJson(f);
        // At least the owner's two inserts, the estimator's insert and the administrator's delete
        // are in the trail.
        QVERIFY(rows.size() >= 4);
        const QJsonObject newest = rows.at(0).toObject();
        QCOMPARE(newest.value("user").toString(), kAdmin);
        QCOMPARE(newest.value("table").toString(), "trqvn_holidays");
        QCOMPARE(newest.value("action").toString(), "delete");
        // The key is the deleted row's date in ISO form.
        QCOMPARE(newest.value("key").toString(), "2027-01-02");
        // QJsonObject lists keys sorted, so this checks that each row has exactly these five
        // fields.
        QCOMPARE(newest.keys(), (QStringList{"action", "at", "key", "table", "user"}));
        // Timestamps must be UTC ISO 8601, with optional fractional seconds.
        const QRegularExpression iso(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?Z$"));
        // "9999" compares above any timestamp string, so the newest row passes; each row must then
        // be no later than the one before it.
        QString previous = QStringLiteral("9999");
        QStringList who;
        for (const QJsonValue& v : rows) {
            const QString at = v.toObject().value("at").toString();
            QVERIFY2(iso.match(at).hasMatch(), qPrintable(at));
            QVERIFY(at <= previous);
            previous = at;
            who << v.toObject().value("user").toString() + QLatin1Char(' ') +
                       v.toObject().value("action").toString() + QLatin1Char(' ') +
                       v.toObject().value("table").toString();
        }
        QVERIFY2(who.contains(kEstimator + " insert trqvn_holidays"), qPrintable(who.join(", ")));
        QVERIFY2(who.contains("postgres insert trqvn_cost_items"), qPrintable(who.join(", ")));
        // The estimator's rolled-back insert left no row in the trail either.
        QCOMPARE(who.count(kEstimator + " insert trqvn_holidays"), 1);
        // The --user filter leaves only the estimator's one insert.
        QCOMPARE(auditJson(f, {"--user", kEstimator}).size(), 1);
        // A --since date five years ahead leaves nothing.
        QCOMPARE(auditJson(f, {"--since", f.ctx.today().addYears(5).toString(Qt::ISODate)}).size(), 0);

        connectAs(f, kEstimator);
        // The estimator may not read the trail, neither through the CLI nor, below, alter it or
        // take the administrator's role.
        run = runCli(cli(f, {"audit", "--json"}));
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("You do not have the right to read the audit trail"), run.err.constData());
        {
            LoginConnection estimator(f, kEstimator);
            QCOMPARE(estimator.refusal("delete from quorva_audit"), kPermissionDenied);
            QCOMPARE(estimator.refusal("update quorva_audit set \"user\" = 'someone'"), kPermissionDenied);
            QCOMPARE(estimator.refusal("set role quorva_admin"), kPermissionDenied);
        }
        const int trail = f.count("quorva_audit");
        {
            // An administrator may delete trail rows; removing the oldest lowers the count by one.
            LoginConnection admin(f, kAdmin);
            QCOMPARE(admin.refusal("delete from quorva_audit where id = (select min(id) from quorva_audit)"),
                     QString());
        }
        QCOMPARE(f.count("quorva_audit"), trail - 1);

        // Only the owner hands out groups.
        run = runCli(cli(f, {"server", "grant", kEstimator, "quorva_admin"}));
        // quorva.ini still names the estimator, so this self-promotion is refused with the generic
        // wording.
        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("You do not have the right to make this change; ask an administrator."),
                 run.err.constData());
        connectAs(f, QStringLiteral("postgres"));
        // The owner's revoke takes effect at once: the estimator now falls back to viewer.
        // Granting the role again leaves the login as it was set up.
        QCOMPARE(runCli(cli(f, {"server", "revoke", kEstimator, "quorva_estimator"})).code, 0);
        connectAs(f, kEstimator);
        QCOMPARE(currentUserGroup(f.ctx), kGroupViewer);
        connectAs(f, QStringLiteral("postgres"));
        QCOMPARE(runCli(cli(f, {"server", "grant", kEstimator, "quorva_estimator"})).code, 0);
    }

    // Schema, table and column names with embedded double quotes, spaces and mixed case must
    // survive role setup and auditing.
    void auditQuotesAwkwardNames() {
        if (!test::onPostgres())
            QSKIP("a team server only");
        Fixture f;
        const QString name = QStringLiteral("awkward_names");
        {
            QSqlDatabase db = addConnection(databaseSettings(f.ctx), DatabaseFile::Main, name);
            QVERIFY(openChecked(db, databaseSettings(f.ctx), DatabaseFile::Main).isEmpty());
            for (const char* sql :
                 {R"(create schema "Odd ""Schema"" x")", R"(set search_path to "Odd ""Schema"" x")",
                  R"(create table "quorva_Mixed Case" ("Key ""Col""" text, n int))"})
                runQuery(db, QString::fromLatin1(sql));
            // A second setup over the same awkward names must work too.
            server::setupRoles(db, DatabaseFile::Main);
            server::setupRoles(db, DatabaseFile::Main);
            runQuery(db, QStringLiteral(R"(insert into "quorva_Mixed Case" values (?, 1))"),
                     {QStringLiteral("k'1")});
            runQuery(db, QStringLiteral(R"(update "quorva_Mixed Case" set n = 1)")); // no change, no row
            // The audit table was created in the odd schema, the current search_path.
            QSqlQuery q = runQuery(
                db, QStringLiteral(
                        R"(select "user", "table", action, key from "Odd ""Schema"" x".quorva_audit)"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), "postgres");
            QCOMPARE(q.value(1).toString(), "quorva_Mixed Case");
            QCOMPARE(q.value(2).toString(), "insert");
            // The key is the row's first column value, apostrophe intact; there is exactly one row
            // because the update changed nothing.
            QCOMPARE(q.value(3).toString(), "k'1");
            QVERIFY(!q.next());
            // The estimator gets the delete right on this new table, unlike on holidays.
            q = runQuery(
                db,
                QStringLiteral(
                    R"(select has_table_privilege('quorva_estimator', '"Odd ""Schema"" x"."quorva_Mixed Case"', 'DELETE'))"));
            QVERIFY(q.next() && q.value(0).toBool());
            // Query and connection are released before removeDatabase.
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Save goes with estimators and administrators, delete with administrators only.
    void windowsFollowTheGroup_data() {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("maySave");
        QTest::addColumn<bool>("mayDelete");
        QTest::newRow("viewer") << kViewer << false << false;
        QTest::newRow("estimator") << kEstimator << true << false;
        QTest::newRow("admin") << kAdmin << true << true;
    }
    void windowsFollowTheGroup() {
        QFETCH(QString, login);
        QFETCH(bool, maySave);
        QFETCH(bool, mayDelete);
        if (!test::onPostgres())
            QSKIP("a team server only");
        Fixture f;
        setUpRoles(f);
        f.exec("insert into trqvn_holidays (frq_vn_holiday) values (?)", {QDate(2027, 1, 1)});
        f.exec(
            "insert into trqvn_cost_items (frq_vn_cst_itm_desc, frq_vn_cst_itm_utrt) values ('Tester', 40)");
        connectAs(f, login);
        {
            // After selecting the only holiday, save and import follow maySave, delete follows
            // mayDelete, and export stays open to everyone.
            holidays w(f.ctx);
            auto* list = child<QTreeWidget>(w, "matlist1");
            QCOMPARE(list->topLevelItemCount(), 1);
            w.selectRow(list->topLevelItem(0));
            QCOMPARE(child<QPushButton>(w, "savematl")->isEnabled(), maySave);
            QCOMPARE(child<QPushButton>(w, "cmd_import")->isEnabled(), maySave);
            QCOMPARE(child<QPushButton>(w, "matlcancel")->isEnabled(), mayDelete);
            QVERIFY(child<QPushButton>(w, "cmd_export")->isEnabled());
        }
        {
            // The materials window is checked the same way after editing its first item.
            matls w(f.ctx);
            auto* list = child<QTreeWidget>(w, "matlist1");
            list->setCurrentItem(list->topLevelItem(0));
            w.editSelectedItem();
            QCOMPARE(child<QPushButton>(w, "savematl")->isEnabled(), maySave);
            QCOMPARE(child<QPushButton>(w, "matlcancel")->isEnabled(), mayDelete);
        }
        {
            // Every window opens; a viewer's saves stay disabled in each.
            MDI_TimeSheet main(f.ctx);
            QVERIFY(main.load());
            const std::pair<const char*, const char*> saves[] = {{"MainForm", "cmdprjsave"},
                                                                 {"Frm_CompanyDetails", "cmd_csave"},
                                                                 {"frm_cost_estimation", "Command1"},
                                                                 {"Frm_AddNew_Project", "cmd_ext_ok"},
                                                                 {"Schedule", "cmd_save_sch"}};
            for (const auto& [window, button] : saves) {
                // Each named window must open, whatever the group.
                QWidget* w = main.showChild(QString::fromLatin1(window));
                QVERIFY2(w, window);
                auto* save = child<QPushButton>(*w, button);
                if (!maySave)
                    QVERIFY2(!save->isEnabled(), window);
                save->setEnabled(true); // what a window does when its form is ready to save
                // Even after setEnabled(true) a viewer's save button stays disabled, so the group
                // check wins over the window's own enabling.
                QCOMPARE(save->isEnabled(), maySave);
            }
        }
        // No message box was raised in any window.
        QVERIFY2(f.prompter.messages.isEmpty(), qPrintable(f.prompter.texts().join(" | ")));
    }

    // The estimator writes two rows and then the administrator one, all through the CLI, before
    // the audit window opens.
    void auditWindowFiltersByUserAndTable() {
        if (!test::onPostgres())
            QSKIP("a team server only");
        Fixture f;
        setUpRoles(f);
        connectAs(f, kEstimator);
        QCOMPARE(runCli(cli(f, {"holidays", "add", "2027-01-02"})).code, 0);
        QCOMPARE(runCli(cli(f, {"cost-items", "add", "Tester", "40"})).code, 0);
        connectAs(f, kAdmin);
        QCOMPARE(runCli(cli(f, {"holidays", "add", "2027-01-03"})).code, 0);

        MDI_TimeSheet main(f.ctx);
        QVERIFY(main.load());
        child<QAction>(main, "mnuAuditTrail")->trigger();
        QWidget* w = main.child(QStringLiteral("frm_audit"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), "Audit Trail");
        auto* list = child<QTreeWidget>(*w, "lst_audit");
        auto* user = child<QComboBox>(*w, "cmb_user");
        auto* table = child<QComboBox>(*w, "cmb_table");
        // The window lists the newest first: the administrator's holiday, then the estimator's
        // cost item and holiday.
        QCOMPARE(test::columnTexts(list, 1), (QStringList{kAdmin, kEstimator, kEstimator}));
        QCOMPARE(test::columnTexts(list, 2),
                 (QStringList{"trqvn_holidays", "trqvn_cost_items", "trqvn_holidays"}));
        user->setCurrentIndex(user->findText(kEstimator));
        // Choosing the estimator leaves that login's two rows.
        QCOMPARE(list->topLevelItemCount(), 2);
        table->setCurrentIndex(table->findText("trqvn_cost_items"));
        // Adding the table filter leaves the one cost item insert.
        QCOMPARE(test::columnTexts(list, 3), QStringList{"insert"});
        QCOMPARE(test::columnTexts(list, 4), QStringList{"1"}); // the item's number, its first column
        // Index 0 clears the user filter, leaving only the table filter and still one row.
        user->setCurrentIndex(0);
        QCOMPARE(list->topLevelItemCount(), 1);
        QVERIFY2(f.prompter.messages.isEmpty(), qPrintable(f.prompter.texts().join(" | ")));
    }
};

// QTEST_MAIN builds the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestServer)
#include "test_server.moc"
