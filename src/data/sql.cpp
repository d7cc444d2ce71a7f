#include "sql.h"

#include "core/numbers.h"

#include <QSqlError>

namespace quorva {

QSqlQuery runQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    if (!db.isOpen())
        throw DbError(QStringLiteral("The database is not open."));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DbError(query.lastError().text());
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DbError(query.lastError().text());
    return query;
}

Transaction::Transaction(QSqlDatabase db) : db_(std::move(db)) {
    if (!db_.transaction())
        throw DbError(db_.lastError().text());
}

Transaction::~Transaction() {
    if (!done_)
        db_.rollback();
}

void Transaction::commit() {
    if (!db_.commit())
        throw DbError(db_.lastError().text());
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
