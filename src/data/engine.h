#pragma once

#include "schema.h"
#include "sql.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <type_traits>

namespace quorva {

struct AppContext;

// Where the two databases live, from the [database] section of quorva.ini. The password is never
// kept here: libpq finds it in ~/.pgpass, PGPASSFILE or PGPASSWORD.
struct DatabaseSettings {
    QString driver = QStringLiteral("QSQLITE");
    QString host;
    int port = 5432;
    QString mainName;
    QString reportsName;
    QString user;
    QString sslmode;     // one of sslModes(); anything else is refused at open
    QString sslrootcert; // the certificate authority file verify-ca and verify-full check the server with
    QString programDir;  // where the SQLite files lie

    bool isPostgres() const { return driver == QLatin1String("QPSQL"); }
    // The SQLite file path or the PostgreSQL database name of one database.
    QString target(DatabaseFile file) const;
    // How the database is named in messages: a file path, or host:port/name.
    QString describe(DatabaseFile file) const;
};

// The six sslmode words libpq knows, weakest first.
const QStringList& sslModes();

// Why the connection settings cannot be handed to the driver (an unknown sslmode, a certificate path
// the connection string cannot carry), else the empty text.
QString connectionSettingsProblem(const DatabaseSettings& s);

DatabaseSettings readDatabaseSettings(const QString& iniPath, const QString& programDir);
DatabaseSettings databaseSettings(const AppContext& ctx);

// Adds a connection named `connectionName` set up for one database; not yet opened.
QSqlDatabase addConnection(const DatabaseSettings& s, DatabaseFile file, const QString& connectionName);

// Opens `db` (made by addConnection) and checks it answers. Empty text on success, else the reason,
// with the server's own words for PostgreSQL. A missing SQLite file is never created.
QString openChecked(QSqlDatabase& db, const DatabaseSettings& s, DatabaseFile file);

// The few places where the engines differ, so the stores keep one SQL text for both.
enum class Engine { Sqlite, Postgres };
Engine engineOf(const QSqlDatabase& db);

// The column type of the schema's portable type on one engine (autonumber keys differ).
QString ddlType(Engine engine, const QString& portableType);

// " order by <column>" for a table whose rows have an order of their own ("table order"), else
// the empty text. The order rests on an explicit column, so it is the same on every engine.
QString tableOrder(const QSqlDatabase& db, const QString& table);
// The ordering column alone (to follow another sort key), else the empty text.
QString tableOrderColumn(const QSqlDatabase& db, const QString& table);

// A date as a literal in statement text, for the rare statement that is fixed text (seed data);
// values the user gives are bound instead.
QString dateLiteral(Engine engine, const QDate& date);

// After rows were written with explicit autonumber values, the next generated value follows them.
void syncAutonumbers(const QSqlDatabase& db, const TableDef& table);

// Whether a statement lost a race with another writer (serialization failure, deadlock, busy file),
// so the whole transaction may be tried again.
bool isWriteConflict(const DbError& e);

// Runs `work` (which opens and commits its own transactions); when it loses a write race it runs once
// more, and a second failure is thrown with the database's text.
void retryOnce(const std::function<void()>& work);

// retryOnce for work that gives a result: the stores wrap each user-asked write (which opens and
// commits its own transaction) in it.
template <class Fn> auto retried(Fn&& work) -> decltype(work()) {
    if constexpr (std::is_void_v<decltype(work())>) {
        retryOnce([&] { work(); });
    } else {
        std::optional<decltype(work())> result;
        retryOnce([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

// Runs `work` in one transaction and commits; when it loses a write race it is rolled back and tried
// once more, and a second failure is thrown with the database's text.
void withRetry(const QSqlDatabase& db, const std::function<void()>& work);

// Inside a transaction: waits until no other session holds the lock named `key`, and holds it until
// the transaction ends. SQLite serialises writers by itself, so there it does nothing.
void lockForWrite(const QSqlDatabase& db, const QString& key);

} // namespace quorva
