#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace quorva::server {

// One row of `quorva_audit`: who changed which table's row, and how.
struct AuditEntry {
    QString at; // ISO date-time in UTC with milliseconds ("2026-12-13T05:40:12.345Z")
    QString user;
    QString table;
    QString action; // insert, update or delete
    QString key;    // the row's first column as text; empty when null
    bool keyIsNull = false;
};

struct AuditFilter {
    QDate since; // rows from this day on (local midnight); invalid: all
    QString user;
    QString table;
};

// Whether `db` holds the audit trail (setupRoles made it).
bool hasAuditTrail(const QSqlDatabase& db);

// The rows of the audit trails of `dbs` (the main and the reports database) that pass `filter`,
// newest first across both, handed to `row` one at a time as they are read. A database without an
// audit trail is passed over; when none has one, DbError says how to set it up. Throws DbError.
void readAudit(const QList<QSqlDatabase>& dbs, const AuditFilter& filter,
               const std::function<void(const AuditEntry&)>& row);

// The logins and the tables the audit trails name, sorted, for the filters of the window.
QStringList auditUsers(const QList<QSqlDatabase>& dbs);
QStringList auditTables(const QList<QSqlDatabase>& dbs);

} // namespace quorva::server
