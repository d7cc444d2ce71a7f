/*
 * Test scaffolding: a prompter that records messages and replays answers, a Fixture that prepares
 * a program folder, databases and a context, and a runner for the command-line program. On
 * PostgreSQL the Fixture takes two new databases from the shared cluster and writes quorva.ini
 * before the product's init runs. db and reportsDb open named connections on first use, and the
 * destructor removes them. exec fails the current test on an error, while scalar only warns and
 * returns an empty value.
 */
#include "testsupport.h"

#include "data/engine.h"
#include "data/schema.h"
#include "data/sql.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace quorva::test {

// Recorded with question false, details kept.
void ScriptedPrompter::inform(const QString& text, const QString& title, Icon icon, const QString& details) {
    messages.append({text, title, icon, false, details});
}

// Records the question without details, then returns the next queued answer. The buttons offered
// play no part, so the queued answer comes back whatever the dialog would have shown.
Prompter::Answer ScriptedPrompter::ask(const QString& text, const QString& title, Buttons, Icon icon) {
    messages.append({text, title, icon, true, {}});
    if (answers.empty())
        return Answer::No;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

QStringList ScriptedPrompter::texts() const {
    QStringList list;
    for (const Message& m : messages)
        list << m.text;
    return list;
}

namespace {
// Numbers each Fixture in the process, so fixtures alive at once get distinct connection names.
int fixtureCounter = 0;
}

// programDir is set first, and the ini is written before initConfiguredDatabases reads the
// settings from ctx. Every failure here ends the whole test run through qFatal, not just one test.
Fixture::Fixture(bool withDatabases, QDate today) {
    ctx.programDir = dir_.path();
    if (onPostgres()) {
        QString why;
        PgCluster* cluster = PgCluster::shared(&why);
        if (!cluster)
            qFatal("cannot start the PostgreSQL test cluster: %s", qPrintable(why));
        const QString mainDb = cluster->createDatabase(QStringLiteral("qmain"));
        const QString reportsDb = cluster->createDatabase(QStringLiteral("qreps"));
        if (mainDb.isEmpty() || reportsDb.isEmpty())
            qFatal("cannot create the test databases");
        cluster->writeIni(ctx.path(QStringLiteral("quorva.ini")), mainDb, reportsDb);
    }
    if (withDatabases) {
        const InitResult r = initConfiguredDatabases(ctx, false);
        if (!r.ok)
            qFatal("cannot create test databases: %s", qPrintable(r.message));
    }
    // today always returns the pinned date, endProgram records its code instead of ending
    // anything, and openUrl reports success without opening anything.
    ctx.today = [today] { return today; };
    ctx.prompter = &prompter;
    ctx.endProgram = [this](int code) { endCodes.append(code); };
    ctx.openUrl = [](const QUrl&) { return true; };
    // Only the names are chosen here; the connections open on the first db() or reportsDb().
    connectionName_ = QStringLiteral("fixture_%1").arg(++fixtureCounter);
    reportsConnectionName_ = connectionName_ + QStringLiteral("_reports");
}

Fixture::~Fixture() {
    // database(name, false) fetches without opening, and each connection is closed before it is
    // removed.
    for (const QString& name : {connectionName_, reportsConnectionName_}) {
        if (QSqlDatabase::contains(name)) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
}

// Opens the named connection once, from the settings read out of ctx, and returns the open one
// after that; a failure to open ends the run.
QSqlDatabase Fixture::connect(const QString& name, bool reports) {
    if (!QSqlDatabase::contains(name)) {
        const DatabaseFile file = reports ? DatabaseFile::Reports : DatabaseFile::Main;
        const DatabaseSettings s = databaseSettings(ctx);
        QSqlDatabase d = addConnection(s, file, name);
        const QString problem = openChecked(d, s, file);
        if (!problem.isEmpty())
            qFatal("cannot open the test database: %s", qPrintable(problem));
    }
    return QSqlDatabase::database(name);
}

QSqlDatabase Fixture::db() {
    return connect(connectionName_, false);
}

QSqlDatabase Fixture::reportsDb() {
    return connect(reportsConnectionName_, true);
}

QStringList Fixture::columns(const QString& table, bool reports) {
    QStringList names;
    QSqlQuery q(reports ? reportsDb() : db());
    // "where 1=0" returns no rows, yet the record still carries the column names; a failed query
    // gives an empty list.
    if (q.exec(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"))) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i).toLower();
    }
    return names;
}

void Fixture::exec(const QString& sql, const QVariantList& values) {
    try {
        runQuery(db(), sql, values);
    } catch (const DbError& e) {
        // QFAIL records the failure and returns from this function only.
        QFAIL(qPrintable(e.text()));
    }
}

QVariant Fixture::scalar(const QString& sql, const QVariantList& values) {
    try {
        QSqlQuery q = runQuery(db(), sql, values);
        // The first column of the first row; a null value when no row comes back.
        return q.next() ? q.value(0) : QVariant();
    } catch (const DbError& e) {
        qWarning("%s", qPrintable(e.text()));
        return {};
    }
}

int Fixture::count(const QString& table) {
    // 0 when the query fails, since a null value converts to 0.
    return scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

// Runs the program that QUORVA_CLI names. When it does not finish in time, or cannot start at all,
// the result is code -1 with empty output.
CliRun runCli(const QStringList& args, int timeoutMs) {
    QProcess p;
    p.start(qEnvironmentVariable("QUORVA_CLI"), args);
    if (!p.waitForFinished(timeoutMs))
        return {-1, {}, {}};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace quorva::test
