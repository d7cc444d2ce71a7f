/*
 * Reads and writes the project register's rows, and checks what the register's frame holds before
 * a save. Each ProjectStore read runs SQL through runQuery on the given database and turns every
 * row into a ProjectHeader with headerFrom, which reads dates through dateOf whatever type the
 * driver returns. Adding and saving both go through write, which counts the rows with the id and
 * then updates or inserts inside one Transaction. remove deletes by id across the schema's tables,
 * then deletes rows keyed by name only when no project still has that name. checkProjectEntry runs
 * the save checks in a fixed order, and headerOf turns an entry that passed them into the header
 * to store.
 */
#include "projectstore.h"

#include "history/baselinestore.h"

#include "core/numbers.h"
#include "core/prompter.h"
#include "data/engine.h"
#include "data/schema.h"
#include "data/sql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <limits>

namespace quorva {

// A null value gives an invalid QDate, and a date or datetime variant converts directly. Any other
// value is read as text: only its first ten trimmed characters are parsed as ISO, so "yyyy-MM-dd
// hh:mm:ss" text still gives the date. Text that does not parse gives an invalid date.
QDate dateOf(const QVariant& value) {
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate();
    const QString text = value.toString().trimmed();
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date;
}

namespace {

// Reads columns by name from the current row, so q must already stand on a row (after next()) of a
// select that returns those columns. The estimate stays a raw QVariant, so a null column stays
// null instead of becoming 0.
ProjectHeader headerFrom(const QSqlQuery& q) {
    const QSqlRecord r = q.record();
    ProjectHeader h;
    h.id = textOf(r.value(QStringLiteral("frq_vn_project_id")));
    h.name = textOf(r.value(QStringLiteral("frq_vn_project_name")));
    h.type = textOf(r.value(QStringLiteral("frq_vn_project_type")));
    h.incharge = textOf(r.value(QStringLiteral("frq_vn_project_incharge")));
    h.start = dateOf(r.value(QStringLiteral("frq_vn_project_start_date")));
    h.end = dateOf(r.value(QStringLiteral("frq_vn_project_end_date")));
    h.groupLeader = textOf(r.value(QStringLiteral("frq_et_gl")));
    h.manager = textOf(r.value(QStringLiteral("frq_et_pm")));
    h.technique = textOf(r.value(QStringLiteral("frq_et_est_tech")));
    h.estimate = r.value(QStringLiteral("frq_vn_estime"));
    return h;
}

// An invalid date is stored as null, and any other date as ISO text, the form dateOf reads back.
QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

} // namespace

namespace ProjectStore {

// Sorts case-insensitively first, then by the exact name, so names that differ only in case keep a
// fixed order. Projects with the same name fall back to the table's order column.
QList<ProjectHeader> listByName(const QSqlDatabase& db) {
    QSqlQuery q = runQuery(
        db,
        QStringLiteral("select * from project order by lower(frq_vn_project_name), frq_vn_project_name, ") +
            tableOrderColumn(db, QStringLiteral("project")));
    QList<ProjectHeader> list;
    while (q.next())
        list.append(headerFrom(q));
    return list;
}

QStringList distinctNames(const QSqlDatabase& db) {
    // Each name once, in the order its first project was added: what SQLite's distinct returns, and
    // the same on a server, whose distinct has no order of its own.
    QSqlQuery q =
        runQuery(db, QStringLiteral("select frq_vn_project_name from project group by frq_vn_project_name "
                                    "order by min(%1)")
                         .arg(tableOrderColumn(db, QStringLiteral("project"))));
    QStringList names;
    while (q.next())
        names << textOf(q.value(0));
    return names;
}

// The table's order clause is appended, so the ids come in that order rather than whatever the
// engine picks.
QStringList ids(const QSqlDatabase& db) {
    QSqlQuery q = runQuery(db, QStringLiteral("select frq_vn_project_id from project") +
                                   tableOrder(db, QStringLiteral("project")));
    QStringList list;
    while (q.next())
        list << textOf(q.value(0));
    return list;
}

// Only the first matching row is used if several share the id.
std::optional<ProjectHeader> findById(const QSqlDatabase& db, const QString& id) {
    QSqlQuery q = runQuery(db,
                           QStringLiteral("select * from project where frq_vn_project_id = ?") +
                               tableOrder(db, QStringLiteral("project")),
                           {id});
    if (!q.next())
        return std::nullopt;
    return headerFrom(q);
}

std::optional<ProjectHeader> findByName(const QSqlDatabase& db, const QString& name) {
    QSqlQuery q = runQuery(db,
                           QStringLiteral("select * from project where frq_vn_project_name = ?") +
                               tableOrder(db, QStringLiteral("project")),
                           {name});
    if (!q.next())
        return std::nullopt;
    return headerFrom(q);
}

// Only project leaders are filtered by status. Because of SQL's null rules, a leader whose status
// is null is also left out. The other two roles list everyone in the group, whatever their status.
QStringList employees(const QSqlDatabase& db, EmployeeRole role) {
    QString sql;
    switch (role) {
    case EmployeeRole::ProjectLeader:
        sql =
            QStringLiteral("select ename from emptable where empgroup = 'Project Leader' and status <> 'D'");
        break;
    case EmployeeRole::ProjectManager:
        sql = QStringLiteral("select ename from emptable where empgroup = 'Project Manager'");
        break;
    case EmployeeRole::GroupLeader:
        sql = QStringLiteral("select ename from emptable where empgroup = 'Group Leader'");
        break;
    }
    QSqlQuery q = runQuery(db, sql);
    QStringList names;
    while (q.next())
        names << textOf(q.value(0));
    return names;
}

namespace {

// Replace overwrites an existing row with the id; Keep leaves that row untouched and writes
// nothing.
enum class Existing { Replace, Keep };

// Returns true when the project was added.
bool write(const QSqlDatabase& db, const ProjectHeader& h, Existing existing) {
    // The lambda opens its own Transaction each time it runs, so the existence count and the write
    // it decides on happen in one transaction.
    return retried([&]() -> bool {
        Transaction tx(db);
        QSqlQuery found =
            runQuery(db, QStringLiteral("select count(*) from project where frq_vn_project_id = ?"), {h.id});
        // exists is true only when the count query returned a row whose count is above zero.
        const bool exists = found.next() && found.value(0).toInt() > 0;
        if (exists && existing == Existing::Keep)
            return false;
        // The id comes last, where the update needs it for its where parameter and the insert
        // lists it as its final column, so one list serves both statements.
        const QVariantList values{h.name,        h.type,    h.incharge,  dateValue(h.start), dateValue(h.end),
                                  h.groupLeader, h.manager, h.technique, h.estimate,         h.id};
        if (exists) {
            runQuery(db,
                     QStringLiteral(
                         "update project set frq_vn_project_name = ?, frq_vn_project_type = ?, "
                         "frq_vn_project_incharge = ?, frq_vn_project_start_date = ?, "
                         "frq_vn_project_end_date = ?, frq_et_gl = ?, frq_et_pm = ?, frq_et_est_tech = ?, "
                         "frq_vn_estime = ? where frq_vn_project_id = ?"),
                     values);
        } else {
            runQuery(
                db,
                QStringLiteral("insert into project (frq_vn_project_name, frq_vn_project_type, "
                               "frq_vn_project_incharge, frq_vn_project_start_date, frq_vn_project_end_date, "
                               "frq_et_gl, frq_et_pm, frq_et_est_tech, frq_vn_estime, frq_vn_project_id) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                values);
        }
        tx.commit();
        // True only when the row was inserted; overwriting an existing row returns false even
        // though the commit succeeded.
        return !exists;
    });
}

} // namespace

bool save(const QSqlDatabase& db, const ProjectHeader& h) {
    return write(db, h, Existing::Replace);
}

bool add(const QSqlDatabase& db, const ProjectHeader& h) {
    return write(db, h, Existing::Keep);
}

// More than one row may carry the id, so every name found is gathered; null names are skipped.
bool remove(const QSqlDatabase& db, const QString& id) {
    return retried([&]() -> bool {
        Transaction tx(db);
        QSqlQuery found = runQuery(
            db, QStringLiteral("select frq_vn_project_name from project where frq_vn_project_id = ?"), {id});
        bool exists = false;
        QStringList names;
        while (found.next()) {
            exists = true;
            if (!found.value(0).isNull())
                names << found.value(0).toString();
        }
        // Finishing the select releases it before the deletes run on the same connection.
        found.finish();
        // With no row for the id, nothing is deleted and the result is false.
        if (!exists)
            return false;
        // Table and column names come from the schema, never from the user.
        for (const auto& [table, column] : projectIdColumns())
            runQuery(db, QStringLiteral("delete from %1 where %2 = ?").arg(table, column), {id});
        // A project's frozen versions go with it.
        BaselineStore::removeAllOf(db, id);
        // The SSU estimate belongs to the name: it stays while another project is still called so.
        names.removeDuplicates();
        // The count runs after the deletes by id. Rows keyed by a name are deleted only when the
        // count finds no project row with that name left. For example, if two projects are both
        // called X and one is removed, the count is 1, so X's rows stay.
        for (const QString& name : names) {
            QSqlQuery others = runQuery(
                db, QStringLiteral("select count(*) from project where frq_vn_project_name = ?"), {name});
            const bool kept = others.next() && others.value(0).toInt() > 0;
            // The count query is finished before the deletes that may follow.
            others.finish();
            if (kept)
                continue;
            for (const auto& [table, column] : projectNameColumns())
                runQuery(db, QStringLiteral("delete from %1 where %2 = ?").arg(table, column), {name});
        }
        tx.commit();
        return true;
    });
}

} // namespace ProjectStore

std::optional<double> parseEstimatedHours(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0) // "nan" and "inf" are words, not numbers of hours
        return std::nullopt;
    // Rounding serves only the range test, and the value returned keeps its fraction. For example,
    // "12.5" returns 12.5, and "32767.4" rounds to 32767 and passes, while "32767.6" rounds to
    // 32768 and is refused.
    const double whole = roundHalfEven(value, 0);
    if (whole < std::numeric_limits<qint16>::min() || whole > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return value;
}

// The length is QString::size, counted on the untrimmed text. Any field other than Id or Name gets
// the "Project Type" title.
std::optional<ProjectRefusal> checkProjectLength(ProjectField field, const QString& text) {
    if (text.size() <= kProjectTextMax)
        return std::nullopt;
    const QString title = field == ProjectField::Id     ? QStringLiteral("Project ID")
                          : field == ProjectField::Name ? QStringLiteral("Project Name")
                                                        : QStringLiteral("Project Type");
    return ProjectRefusal{QStringLiteral("Maximum You can Enter 50 Characters only...!"), title, field};
}

// The first failing check wins, in this order: id, name, type and technique present; id, name and
// type lengths; dates; estimate. The id is tested only for trimmed emptiness, and the other fields
// through isBlank.
std::optional<ProjectRefusal> checkProjectEntry(const ProjectEntry& e, const QDate& today) {
    const QString information = QStringLiteral("Information");
    if (e.id.trimmed().isEmpty())
        return ProjectRefusal{QStringLiteral("Enter the Project ID"), information, ProjectField::Id};
    if (isBlank(e.name))
        return ProjectRefusal{QStringLiteral("Enter the Project Name"), programTitle(), ProjectField::Name};
    if (isBlank(e.type))
        return ProjectRefusal{QStringLiteral("Select the Project Type"), programTitle(), ProjectField::Type};
    if (isBlank(e.technique))
        return ProjectRefusal{QStringLiteral("Select the Estimation Technique"), programTitle(),
                              ProjectField::Technique};
    // Fields the window cannot overfill, but a script can.
    for (const auto& [field, text] :
         {std::pair{ProjectField::Id, e.id}, std::pair{ProjectField::Name, e.name},
          std::pair{ProjectField::Type, e.type}})
        if (std::optional<ProjectRefusal> refusal = checkProjectLength(field, text))
            return refusal;
    if (e.start > e.end)
        return ProjectRefusal{QStringLiteral("Start date should be less than the end date"), information,
                              ProjectField::Start};
    // An end date equal to today passes; only an earlier one is refused.
    if (e.end < today)
        return ProjectRefusal{QStringLiteral("End date should be greater than or equal to system date"),
                              information, ProjectField::End};
    // Any text parseEstimatedHours rejects fails here, including non-numbers and negatives, not
    // only values that are too large.
    if (!parseEstimatedHours(e.estimate))
        return ProjectRefusal{QStringLiteral("Estimated Hours must be a whole number no larger than 32767"),
                              QStringLiteral("Estimated Hours"), ProjectField::Estimate};
    return std::nullopt;
}

// Every text field except the type is trimmed. The estimate is stored as a double, so blank text
// becomes 0; the 0.0 fallback is also used for text that fails to parse.
ProjectHeader headerOf(const ProjectEntry& e) {
    ProjectHeader h;
    h.id = e.id.trimmed();
    h.name = e.name.trimmed();
    h.type = e.type; // stored as entered
    h.incharge = e.leader.trimmed();
    h.start = e.start;
    h.end = e.end;
    h.groupLeader = e.groupLeader.trimmed();
    h.manager = e.manager.trimmed();
    h.technique = e.technique.trimmed();
    h.estimate = parseEstimatedHours(e.estimate).value_or(0.0);
    return h;
}

} // namespace quorva
