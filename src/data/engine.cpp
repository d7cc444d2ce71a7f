/*
 * Reads the [database] section of quorva.ini and turns it into Qt SQL connections for SQLite or
 * PostgreSQL, and holds the small pieces of SQL that differ between the two engines. Settings are
 * read with defaults, checked by connectionSettingsProblem, applied by addConnection and opened by
 * openChecked, which returns a reason instead of throwing. The rest maps column types, table order
 * columns and date literals to the engine, moves PostgreSQL identity sequences past existing keys,
 * and retries write work once after a write conflict.
 */
#include "engine.h"

#include "connection.h"
#include "core/appcontext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QtEndian>

namespace quorva {

QString DatabaseSettings::target(DatabaseFile file) const {
    // On a server the ini names are database names. For SQLite they are ignored and the fixed file
    // names in the program folder are used.
    if (isPostgres())
        return file == DatabaseFile::Main ? mainName : reportsName;
    return QDir(programDir)
        .filePath(file == DatabaseFile::Main ? QStringLiteral("kvtmain.db") : QStringLiteral("kvtreps.db"));
}

QString DatabaseSettings::describe(DatabaseFile file) const {
    if (!isPostgres())
        return QDir::toNativeSeparators(target(file));
    // For example, with no host and port 5432 the main database is described as
    // "localhost:5432/kvtmain".
    return QStringLiteral("%1:%2/%3")
        .arg(host.isEmpty() ? QStringLiteral("localhost") : host)
        .arg(port)
        .arg(target(file));
}

DatabaseSettings readDatabaseSettings(const QString& iniPath, const QString& programDir) {
    DatabaseSettings s;
    s.programDir = programDir;
    QSettings ini(iniPath, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("database"));
    // Upper-cased so that a lower-case entry still matches QSQLITE or QPSQL. When a key is
    // missing, the driver and port keep the struct's defaults.
    s.driver = ini.value(QStringLiteral("driver"), s.driver).toString().trimmed().toUpper();
    s.host = ini.value(QStringLiteral("host")).toString().trimmed();
    s.port = ini.value(QStringLiteral("port"), s.port).toInt();
    s.mainName = ini.value(QStringLiteral("main"), QStringLiteral("kvtmain")).toString().trimmed();
    s.reportsName = ini.value(QStringLiteral("reports"), QStringLiteral("kvtreps")).toString().trimmed();
    s.user = ini.value(QStringLiteral("user")).toString().trimmed();
    s.sslmode = ini.value(QStringLiteral("sslmode")).toString().trimmed();
    s.sslrootcert = ini.value(QStringLiteral("sslrootcert")).toString().trimmed();
    return s;
}

const QStringList& sslModes() {
    static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

QString connectionSettingsProblem(const DatabaseSettings& s) {
    if (!s.isPostgres())
        return {};
    // Compared whole and exactly: the value goes into the driver's connection string, where anything
    // after a blank would be read as further keywords (another password, another host).
    if (!s.sslmode.isEmpty() && !sslModes().contains(s.sslmode))
        return QStringLiteral("quorva.ini: sslmode must be one of %1")
            .arg(sslModes().join(QStringLiteral(", ")));
    // The driver turns ";" into a blank before libpq sees the options, so such a path cannot arrive whole.
    if (s.sslrootcert.contains(QLatin1Char(';')) || s.sslrootcert.contains(QLatin1Char('\n')) ||
        s.sslrootcert.contains(QChar(0)))
        return QStringLiteral("quorva.ini: sslrootcert names a path that cannot be passed to the server "
                              "connection; move the certificate to a path without \";\"");
    return {};
}

namespace {

// A libpq connection-string value in single quotes, so blanks and quotes stay part of the value.
QString quotedOption(QString value) {
    // Backslashes are doubled before quotes are escaped, so the backslash added for a quote is not
    // doubled again. For example, a path a'b becomes 'a\'b'.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

DatabaseSettings databaseSettings(const AppContext& ctx) {
    return readDatabaseSettings(ctx.path(QStringLiteral("quorva.ini")), ctx.programDir);
}

QSqlDatabase addConnection(const DatabaseSettings& s, DatabaseFile file, const QString& connectionName) {
    // The connection is only registered and configured here; nothing is opened until openChecked
    // runs.
    QSqlDatabase db = QSqlDatabase::addDatabase(s.driver, connectionName);
    db.setDatabaseName(s.target(file));
    if (s.isPostgres()) {
        if (!s.host.isEmpty())
            db.setHostName(s.host);
        db.setPort(s.port);
        if (!s.user.isEmpty())
            db.setUserName(s.user);
        // A server that does not answer is a failed open after a while, not a hang.
        QString options = QStringLiteral("connect_timeout=10;application_name=quorva");
        // Only values that pass the check are added to the options. A bad value is left out here
        // and reported by openChecked before any open is tried.
        if (connectionSettingsProblem(s).isEmpty()) {
            if (!s.sslmode.isEmpty())
                options += QStringLiteral(";sslmode=") + s.sslmode;
            if (!s.sslrootcert.isEmpty())
                options += QStringLiteral(";sslrootcert=") + quotedOption(s.sslrootcert);
        }
        db.setConnectOptions(options);
    }
    return db;
}

QString openChecked(QSqlDatabase& db, const DatabaseSettings& s, DatabaseFile file) {
    // Each check returns the first reason it finds, in this order: an unsupported driver, a driver
    // that is not loaded, bad SSL settings, then for SQLite a missing or unsuitable file.
    if (s.driver != QLatin1String("QSQLITE") && !s.isPostgres())
        return QStringLiteral("quorva.ini names the driver %1; the program works with QSQLITE or QPSQL")
            .arg(s.driver);
    if (!db.isValid())
        return QStringLiteral("the database driver %1 is not available").arg(s.driver);
    if (const QString problem = connectionSettingsProblem(s); !problem.isEmpty())
        return problem;
    if (!s.isPostgres()) {
        // Checked before opening: the SQLite driver would otherwise create an empty file in its place.
        const QString problem = databaseFileProblem(s.target(file));
        if (!problem.isEmpty())
            return problem;
    }
    if (!db.open())
        return db.lastError().text();
    // A successful open alone does not show that the database answers queries, so one query probes
    // it. On failure the query is dropped before the close, and the connection is left closed.
    QSqlQuery probe(db);
    const QString check =
        s.isPostgres() ? QStringLiteral("select 1") : QStringLiteral("select count(*) from sqlite_master");
    if (!probe.exec(check)) {
        const QString problem = probe.lastError().text();
        probe = QSqlQuery();
        db.close();
        return problem;
    }
    if (!s.isPostgres())
        QSqlQuery(db).exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    return {};
}

Engine engineOf(const QSqlDatabase& db) {
    // Any driver other than QPSQL counts as SQLite.
    return db.driverName() == QLatin1String("QPSQL") ? Engine::Postgres : Engine::Sqlite;
}

QString ddlType(Engine engine, const QString& portableType) {
    if (engine == Engine::Sqlite)
        return portableType;
    // Matching is case-insensitive. For example, varchar(50) becomes TEXT on the server and stays
    // as written on SQLite, and any other type passes through unchanged.
    const QString t = portableType.toUpper();
    if (t == QLatin1String("INTEGER PRIMARY KEY"))
        return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    // SQLite neither cuts long text nor stores single precision, so neither does the server: the
    // same values are accepted and read back on both engines.
    if (t.startsWith(QLatin1String("VARCHAR")))
        return QStringLiteral("TEXT");
    if (t == QLatin1String("REAL"))
        return QStringLiteral("DOUBLE PRECISION");
    return portableType;
}

QString tableOrderColumn(const QSqlDatabase& db, const QString& table) {
    // Both schemas are searched for the table name, ignoring case, and the first table with an
    // order column wins. A column that exists only on the server is replaced by rowid on SQLite.
    // An unknown table gives an empty column, so tableOrder adds no order clause.
    for (DatabaseFile file : {DatabaseFile::Main, DatabaseFile::Reports}) {
        for (const TableDef& t : schemaTables(file)) {
            if (t.name.compare(table, Qt::CaseInsensitive) != 0 || t.orderColumn.isEmpty())
                continue;
            for (const ColumnDef& c : t.columns)
                if (c.name == t.orderColumn && c.serverOnly && engineOf(db) == Engine::Sqlite)
                    return QStringLiteral("rowid");
            return t.orderColumn;
        }
    }
    return {};
}

QString tableOrder(const QSqlDatabase& db, const QString& table) {
    const QString column = tableOrderColumn(db, table);
    return column.isEmpty() ? QString() : QStringLiteral(" order by ") + column;
}

QString dateLiteral(Engine engine, const QDate& date) {
    const QString iso = QLatin1Char('\'') + date.toString(Qt::ISODate) + QLatin1Char('\'');
    // The PostgreSQL form puts the date keyword in front so the quoted ISO text is typed as a
    // date. SQLite keeps the plain quoted text.
    return engine == Engine::Postgres ? QStringLiteral("date ") + iso : iso;
}

void syncAutonumbers(const QSqlDatabase& db, const TableDef& table) {
    if (engineOf(db) != Engine::Postgres)
        return; // SQLite continues after the largest key by itself
    // For each INTEGER PRIMARY KEY column, the sequence is set one past the largest key, and false
    // makes that value the next one returned. For example, a largest key of 41 gives 42 to the
    // next insert, and an empty table starts at 1. Names are lower-cased to match how PostgreSQL
    // folds unquoted identifiers.
    for (const ColumnDef& c : table.columns) {
        if (c.type.compare(QLatin1String("INTEGER PRIMARY KEY"), Qt::CaseInsensitive) != 0)
            continue;
        // Identifiers come from the schema table, never from a user.
        runQuery(
            db,
            QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce(max(%2), 0) + 1, false) "
                           "from %1")
                .arg(table.name.toLower(), c.name.toLower()),
            {table.name.toLower(), c.name.toLower()});
    }
}

bool isWriteConflict(const DbError& e) {
    const QString code = e.code();
    return code == QLatin1String("40001") || code == QLatin1String("40P01") // serialization, deadlock
           || code == QLatin1String("5") || code == QLatin1String("6");     // SQLITE_BUSY, SQLITE_LOCKED
}

// Only one retry is made. A second failure of any kind, and any first failure that is not a write
// conflict, reaches the caller.
void retryOnce(const std::function<void()>& work) {
    try {
        work();
    } catch (const DbError& e) {
        if (!isWriteConflict(e))
            throw;
        work(); // the loser's transactions were rolled back on the way out
    }
}

void withRetry(const QSqlDatabase& db, const std::function<void()>& work) {
    // Each attempt opens its own Transaction, so the retry starts over in a fresh one rather than
    // continuing the failed one.
    retryOnce([&] {
        Transaction t(db);
        work();
        t.commit();
    });
}

// The lock is held until the surrounding transaction ends, so it belongs inside one, for example
// in withRetry's work. SQLite connections are skipped.
void lockForWrite(const QSqlDatabase& db, const QString& key) {
    if (engineOf(db) != Engine::Postgres)
        return;
    // A stable 64-bit number for the name, the same in every process.
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    // The first eight bytes of the digest are read big-endian, so every machine derives the same
    // id from the same key.
    const qint64 id = qFromBigEndian<qint64>(digest.constData());
    runQuery(db, QStringLiteral("select pg_advisory_xact_lock(?)"), {QVariant::fromValue(id)});
}

} // namespace quorva
