#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace quorva {

struct ColumnDef {
    QString name;
    QString type; // portable SQL type
    // Only on a server: SQLite keeps the order rows were added in by itself (rowid), and leaving the
    // column out there keeps statements that list no columns working as they always did.
    bool serverOnly = false;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    // The column that gives the rows their "table order", where the program reads them in it.
    QString orderColumn = {};
};

enum class DatabaseFile { Main, Reports };

// Every table of one database file, columns in their stored order.
const std::vector<TableDef>& schemaTables(DatabaseFile file);

// Tables of Quorva's own (prefixed quorva_) beside the shared ones: other tools sharing the file ignore
// them, and nothing here changes a shared table.
const std::vector<TableDef>& ownTables(DatabaseFile file);

// Creates each own table that `db` lacks ("create table if not exists"), touching no row. init makes
// them with the rest; opening a file made by an older version adds them. Empty text, or the reason.
QString createOwnTables(QSqlDatabase& db, DatabaseFile file);

// The twenty adjustment factors of an FPAII estimate (table trqvn_tcaf), in their stored order.
const std::vector<const char*>& fpa2InfluenceColumns();

// The 54 activities of the detailed schedule, in order, with their share in percent.
struct ScheduleActivity {
    const char* task;
    double percentage;
};
const std::vector<ScheduleActivity>& scheduleActivities();

// Creates one database file with its tables and seed rows. Refuses (and writes nothing) when the file
// exists. Returns an empty text on success, else the reason.
QString createDatabaseFile(const QString& path, DatabaseFile file);

struct AppContext;

// Creates the tables of one database (and the seed rows of the main one) on an open connection of
// either engine. Returns an empty text on success, else the database's reason.
QString createTables(QSqlDatabase& db, DatabaseFile file, bool withSeed = true);

// The schema's tables that already exist in `db`, by their schema names.
QStringList existingTables(const QSqlDatabase& db, DatabaseFile file);

// Adds the lookup indexes a database file lacks, touching no row. Empty text on success, else the reason.
QString createIndexes(QSqlDatabase& db, DatabaseFile file);

struct InitResult {
    bool ok = false;
    QStringList created;
    QString message;
};

// Creates kvtmain.db and kvtreps.db in `dir`. With `missingOnly` false, nothing is written when either
// file already exists; with it true, only the missing files are created (what a build does).
InitResult initDatabases(const QString& dir, bool missingOnly);

// Creates the databases the program folder's settings name: the SQLite files as initDatabases does,
// or the tables in the two PostgreSQL databases, refusing (writing nothing) where tables exist.
InitResult initConfiguredDatabases(const AppContext& ctx, bool missingOnly);

} // namespace quorva
