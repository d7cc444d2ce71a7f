#include "rows.h"

#include "data/engine.h"

#include <QSqlDriver>
#include <QSqlRecord>

#include <sqlite3.h>

namespace quorva {

SqliteRows::SqliteRows(sqlite3* handle, const QString& sql, const QVariantList& values) : handle_(handle) {
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(handle_, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) !=
        SQLITE_OK)
        throw error();
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        const int at = i + 1;
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt_, at);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt_, at, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, at, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = v.toByteArray();
                rc = sqlite3_bind_blob64(stmt_, at, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray text = v.toString().toUtf8();
                rc = sqlite3_bind_text64(stmt_, at, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK) {
            const DbError e = error();
            sqlite3_finalize(stmt_);
            throw e;
        }
    }
}

SqliteRows::~SqliteRows() {
    sqlite3_finalize(stmt_);
}

bool SqliteRows::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw error();
}

Rows::Kind SqliteRows::kind(int column) {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        return Kind::Null;
    case SQLITE_INTEGER:
        return Kind::Integer;
    case SQLITE_FLOAT:
        return Kind::Real;
    case SQLITE_TEXT:
        return Kind::Text;
    default:
        return Kind::Other;
    }
}

QVariant SqliteRows::value(int column) {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                          sqlite3_column_bytes(stmt_, column));
    default:
        return utf8Text(column);
    }
}

QString SqliteRows::text(int column) {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_TEXT:
        return utf8Text(column);
    default:
        return value(column).toString();
    }
}

double SqliteRows::number(int column) {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        return 0.0;
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, column);
    default:
        return numberOf(value(column));
    }
}

std::optional<QByteArrayView> SqliteRows::utf8(int column) {
    if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(stmt_, column));
}

int Rows::columnIndex(QStringView name) {
    for (int i = 0, n = columnCount(); i < n; ++i) {
        if (name.compare(columnName(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int QueryRows::columnCount() {
    return q_->record().count();
}

QString QueryRows::columnName(int column) {
    return q_->record().fieldName(column);
}

int SqliteRows::columnCount() {
    return sqlite3_column_count(stmt_);
}

QString SqliteRows::columnName(int column) {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QString SqliteRows::utf8Text(int column) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
}

DbError SqliteRows::error() const {
    return DbError(QString::fromUtf8(sqlite3_errmsg(handle_)), QString::number(sqlite3_errcode(handle_)));
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    if (engineOf(db) != Engine::Sqlite || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

std::unique_ptr<Rows> readRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    if (!db.isOpen())
        throw DbError(QStringLiteral("The database is not open."));
    if (sqlite3* handle = sqliteHandle(db))
        return std::make_unique<SqliteRows>(handle, sql, values);
    return std::make_unique<QueryRows>(runQuery(db, sql, values));
}

} // namespace quorva
