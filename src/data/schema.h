#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace quorva {

struct ColumnDef {
    QString name;
    QString type; // portable SQL type
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
};

enum class DatabaseFile { Main, Reports };

// Every table of one database file, columns in their stored order.
const std::vector<TableDef>& schemaTables(DatabaseFile file);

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

} // namespace quorva
