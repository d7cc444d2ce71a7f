/*
 * Reads the audit trail rows of several databases, merges them into one newest-first stream, and
 * lists the distinct users and tables they name. AuditCursor runs one filtered, descending query
 * per database and holds its current row. readAudit keeps one cursor for each database that has a
 * trail, hands the caller the row of the cursor with the latest time, and then advances that
 * cursor. withTrail decides which databases take part and throws when none does, using
 * hasAuditTrail as its test.
 */
#include "audit.h"

#include "data/engine.h"
#include "data/sql.h"

#include <QDateTime>
#include <QSet>
#include <memory>
#include <vector>

namespace quorva::server {

namespace {

// One database's rows, read forward only, newest first.
class AuditCursor {
public:
    // The constructor runs the query and reads the first row at once, so current() is valid right
    // after construction unless atEnd(). An invalid since date is bound as '-infinity', which
    // every timestamp passes. A valid date is taken as local midnight and converted to UTC, so in
    // a zone one hour ahead of UTC it is bound as 23:00 UTC of the day before.
    AuditCursor(const QSqlDatabase& db, const AuditFilter& filter) {
        const QString since = filter.since.isValid()
                                  ? QDateTime(filter.since, QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs)
                                  : QStringLiteral("-infinity");
        // Fixed-width UTC text: rows of the two databases merge by comparing it. An unset filter is
        // bound as null.
        query_ =
            runQuery(db,
                     QStringLiteral("select to_char(at at time zone 'UTC', "
                                    "'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), \"user\", \"table\", action, key "
                                    "from quorva_audit where at >= cast(? as timestamptz) "
                                    "and (coalesce(cast(? as text), '') = '' or \"user\" = cast(? as text)) "
                                    "and (coalesce(cast(? as text), '') = '' or \"table\" = cast(? as text)) "
                                    "order by at desc, id desc"),
                     {since, filter.user, filter.user, filter.table, filter.table});
        advance();
    }
    bool atEnd() const { return atEnd_; }
    const AuditEntry& current() const { return current_; }
    // Loads the next row into current_ or sets atEnd_; once at the end, current_ still holds the
    // last row read.
    void advance() {
        atEnd_ = !query_.next();
        if (atEnd_)
            return;
        current_.at = query_.value(0).toString();
        current_.user = query_.value(1).toString();
        current_.table = query_.value(2).toString();
        current_.action = query_.value(3).toString();
        // The null flag is read from the raw value before it is turned into text, so a null key
        // and an empty one stay apart.
        current_.keyIsNull = query_.value(4).isNull();
        current_.key = textOf(query_.value(4));
    }

private:
    QSqlQuery query_;
    AuditEntry current_;
    bool atEnd_ = true;
};

// Keeps the databases that have a trail in their given order, and that order decides ties in
// readAudit.
QList<QSqlDatabase> withTrail(const QList<QSqlDatabase>& dbs) {
    QList<QSqlDatabase> found;
    for (const QSqlDatabase& db : dbs)
        if (hasAuditTrail(db))
            found << db;
    if (found.isEmpty())
        throw DbError(QStringLiteral("There is no audit trail on this server yet; the databases' owner "
                                     "sets it up with: quorva-cli server setup-roles"));
    return found;
}

// Takes the union of one column's values over every database with a trail, so a name found in both
// appears once, then sorts it without regard to case.
QStringList distinctValues(const QList<QSqlDatabase>& dbs, const QString& column) {
    QSet<QString> values;
    for (const QSqlDatabase& db : withTrail(dbs)) {
        // The column is one of two fixed names of ours.
        QSqlQuery q = runQuery(db, QStringLiteral("select distinct %1 from quorva_audit").arg(column));
        while (q.next())
            values.insert(q.value(0).toString());
    }
    QStringList sorted(values.begin(), values.end());
    sorted.sort(Qt::CaseInsensitive);
    return sorted;
}

} // namespace

bool hasAuditTrail(const QSqlDatabase& db) {
    // No other engine has a trail.
    if (engineOf(db) != Engine::Postgres)
        return false;
    // to_regclass yields null instead of an error when the table is missing, so the query succeeds
    // either way; the name is resolved through the connection's search path.
    QSqlQuery q = runQuery(db, QStringLiteral("select to_regclass('quorva_audit') is not null"));
    return q.next() && q.value(0).toBool();
}

void readAudit(const QList<QSqlDatabase>& dbs, const AuditFilter& filter,
               const std::function<void(const AuditEntry&)>& row) {
    std::vector<std::unique_ptr<AuditCursor>> cursors;
    for (const QSqlDatabase& db : withTrail(dbs))
        cursors.push_back(std::make_unique<AuditCursor>(db, filter));
    for (;;) {
        AuditCursor* newest = nullptr;
        for (const auto& c : cursors)
            if (!c->atEnd() && (!newest || c->current().at > newest->current().at))
                newest = c.get();
        // No cursor has a row left, so every database is exhausted.
        if (!newest)
            return;
        // The entry is passed as a reference to the cursor's own row, which advance overwrites
        // next, so row must copy whatever it keeps.
        row(newest->current());
        newest->advance();
    }
}

QStringList auditUsers(const QList<QSqlDatabase>& dbs) {
    return distinctValues(dbs, QStringLiteral("\"user\""));
}

QStringList auditTables(const QList<QSqlDatabase>& dbs) {
    return distinctValues(dbs, QStringLiteral("\"table\""));
}

} // namespace quorva::server
