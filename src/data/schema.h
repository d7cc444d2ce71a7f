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

// Our own tables (named quorva_...), beside the shared file's: the other tools ignore them. init creates
// them, and so does the first open of a file made before them; they never change a shared table.
const std::vector<TableDef>& ownTables(DatabaseFile file);

// Creates the own tables that `db` lacks ("create table if not exists"), touching no row.
// Empty text on success, else the database's reason.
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

// The tables of the main database tied to a project by its id, with the column holding it; `project`
// itself first. Deleting a project removes its rows from each.
const std::vector<std::pair<QString, QString>>& projectIdColumns();
// The tables tied to a project by its name (the SSU estimate), with the column holding it.
const std::vector<std::pair<QString, QString>>& projectNameColumns();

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
