/*
 * Turns failed statements into DbError values and rewords PostgreSQL privilege refusals into a
 * sentence saying what the user tried on which data. runQuery prepares and binds only when there
 * are values to bind. Transaction wraps a unit of writes that rolls back unless commit() succeeds;
 * its immediate mode takes SQLite's write lock at BEGIN. numberOf reads a column as a double, with
 * null as 0.
 */
#include "sql.h"

#include "core/numbers.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

namespace quorva {

namespace {

// What the tables hold, in the words of the windows that change them.
QString tableWords(const QString& table) {
    // Keys are lower case because the lookup lowercases the table name taken from the server text;
    // a table not listed reads as "the data in " followed by its name as the server gave it.
    static const QHash<QString, QString> words{
        {QStringLiteral("trqvn_holidays"), QStringLiteral("holidays")},
        {QStringLiteral("trqvn_cost_items"), QStringLiteral("cost items")},
        {QStringLiteral("project"), QStringLiteral("projects")},
        {QStringLiteral("ssu_dtls"), QStringLiteral("SSU estimates")},
        {QStringLiteral("ssu_summary"), QStringLiteral("SSU estimates")},
        {QStringLiteral("report_costing"), QStringLiteral("project costings")},
        {QStringLiteral("schedule"), QStringLiteral("schedules")},
        {QStringLiteral("trqvn_companydetails"), QStringLiteral("the company details")},
        {QStringLiteral("kvt_labels"), QStringLiteral("the labels")},
        {QStringLiteral("report_estimationdata"), QStringLiteral("the estimation summary")},
        {QStringLiteral("quorva_audit"), QStringLiteral("the audit trail")},
    };
    const auto it = words.constFind(table.toLower());
    return it != words.constEnd() ? *it : QStringLiteral("the data in ") + table;
}

} // namespace

QString permissionMessage(const QString& sql, const QString& serverText) {
    // The statement's first word picks the verb: "INSERT ..." gives "add", delete or truncate give
    // "delete", select or with give "read", and anything else, such as update, stays "change".
    const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    QString action = QStringLiteral("change");
    if (verb == QLatin1String("insert"))
        action = QStringLiteral("add");
    else if (verb == QLatin1String("delete") || verb == QLatin1String("truncate"))
        action = QStringLiteral("delete");
    else if (verb == QLatin1String("select") || verb == QLatin1String("with"))
        action = QStringLiteral("read");
    // "permission denied for table x" (older servers: "relation x").
    static const QRegularExpression denied(QStringLiteral("permission denied for (?:table|relation) (\\S+)"));
    // For "DELETE FROM trqvn_holidays ..." refused with "permission denied for table
    // trqvn_holidays", the capture is trqvn_holidays and the result is "You do not have the right
    // to delete holidays; ask an administrator."
    const QRegularExpressionMatch m = denied.match(serverText);
    if (!m.hasMatch())
        return QStringLiteral("You do not have the right to make this change; ask an administrator.");
    return QStringLiteral("You do not have the right to %1 %2; ask an administrator.")
        .arg(action, tableWords(m.captured(1)));
}

DbError dbError(const QSqlError& error, const QString& sql) {
    // Only code 42501 is reworded; every other failure keeps the driver's full text.
    if (error.nativeErrorCode() == kPermissionDenied)
        return DbError(permissionMessage(sql, error.databaseText()), error.nativeErrorCode());
    return DbError(error.text(), error.nativeErrorCode());
}

QSqlQuery runQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    if (!db.isOpen())
        throw DbError(QStringLiteral("The database is not open."));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // PostgreSQL cannot prepare every statement (DDL); with nothing to bind there is nothing to prepare.
    if (values.isEmpty()) {
        if (!query.exec(sql))
            throw dbError(query.lastError(), sql);
        return query;
    }
    if (!query.prepare(sql))
        throw dbError(query.lastError(), sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw dbError(query.lastError(), sql);
    return query;
}

Transaction::Transaction(QSqlDatabase db, Mode mode) : db_(std::move(db)) {
    if (mode == Mode::Immediate && db_.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery begin(db_);
        // The lock is taken by an explicit BEGIN IMMEDIATE through a plain query rather than
        // db_.transaction(); commit() and the destructor still end it through the connection.
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw dbError(begin.lastError());
        return;
    }
    if (!db_.transaction())
        throw dbError(db_.lastError());
}

Transaction::~Transaction() {
    // This also runs after a failed commit(), because done_ is set only once the commit succeeds.
    if (!done_)
        db_.rollback();
}

void Transaction::commit() {
    if (!db_.commit())
        throw dbError(db_.lastError());
    done_ = true;
}

double numberOf(const QVariant& v) {
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    // Text that does not convert as a whole falls back to leadingNumber on its text.
    return ok ? d : leadingNumber(v.toString());
}

} // namespace quorva
