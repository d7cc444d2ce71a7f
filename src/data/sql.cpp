#include "sql.h"

#include "core/numbers.h"

#include <QSqlError>

namespace quorva {

DbError dbError(const QSqlError& error) {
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
            throw dbError(query.lastError());
        return query;
    }
    if (!query.prepare(sql))
        throw dbError(query.lastError());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw dbError(query.lastError());
    return query;
}

Transaction::Transaction(QSqlDatabase db, Mode mode) : db_(std::move(db)) {
    if (mode == Mode::Immediate && db_.driverName() == QLatin1String("QSQLITE")) {
        QSqlQuery begin(db_);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw dbError(begin.lastError());
        return;
    }
    if (!db_.transaction())
        throw dbError(db_.lastError());
}

Transaction::~Transaction() {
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
    return ok ? d : leadingNumber(v.toString());
}

} // namespace quorva
