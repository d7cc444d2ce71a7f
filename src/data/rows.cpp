/*
 * Gives a forward-only, cell-by-cell view of query results and a reusable write statement, going
 * straight to SQLite's C interface when the Qt connection is SQLite. readRows picks the path:
 * sqliteHandle pulls the sqlite3 pointer out of Qt's driver, and without one a QueryRows wraps a
 * Qt query from runQuery. SqliteRows and SqliteStatement share bindSqliteValue, which has SQLite
 * copy values for reads but lends kept bytes for repeated writes. The text and number readers
 * answer from SQLite's storage type and build a QVariant only where needed.
 */
#include "rows.h"

#include "data/engine.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlRecord>

#include <sqlite3.h>

#include <charconv>
#include <vector>

namespace quorva {

namespace {

// A text that is just a plain decimal ("12", "-3", "2.50"): both Qt's reading of it and std::from_chars give
// the nearest double, so it is read from the bytes without making a QString. Anything else (blanks, signs
// other than a leading minus, exponents, a bare point, words) goes the long way.
std::optional<double> plainDecimal(const char* bytes, int size) {
    // A null or empty input gives nullopt, since no digit follows. "12", "-3" and "2.50" pass;
    // "2.", ".5", "+1" and "1e3" give nullopt.
    int i = bytes && size > 0 && bytes[0] == '-' ? 1 : 0;
    const int firstDigit = i;
    while (i < size && bytes[i] >= '0' && bytes[i] <= '9')
        ++i;
    if (i == firstDigit)
        return std::nullopt;
    if (i < size && bytes[i] == '.') {
        const int afterPoint = ++i;
        while (i < size && bytes[i] >= '0' && bytes[i] <= '9')
            ++i;
        if (i == afterPoint)
            return std::nullopt;
    }
    // Trailing text after the digits, such as the "e3" of "1e3", sends the value the long way.
    if (i != size)
        return std::nullopt;
    double value = 0;
    // The shape check has passed; from_chars must still consume every byte.
    const auto result = std::from_chars(bytes, bytes + size, value);
    if (result.ec != std::errc() || result.ptr != bytes + size)
        return std::nullopt;
    return value;
}

// Whether Qt's driver would bind the value as null: a null variant, or a null text, bytes or date.
bool boundAsNull(const QVariant& v) {
    // Besides a null variant, a variant holding a null QString, QByteArray, date, time or datetime
    // binds as null, so each is checked by its content.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime*>(v.constData())->isNull();
    default:
        return false;
    }
}

// Binds as Qt's driver does: null, integers, reals, bytes, and anything else as its text. With `keep`, the
// bytes of texts and blobs are kept there, and SQLite reads them in place until the statement is reset
// instead of copying each one.
int bindSqliteValue(sqlite3_stmt* stmt, int at, const QVariant& v, std::vector<QByteArray>* keep = nullptr) {
    // Moves the bytes into keep and hands back the stored array, whose data SQLite may then point
    // at.
    const auto bound = [keep](QByteArray bytes) -> const QByteArray& {
        keep->push_back(std::move(bytes));
        return keep->back();
    };
    if (boundAsNull(v))
        return sqlite3_bind_null(stmt, at);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        // Whole numbers and booleans go in as 64-bit integers, true as 1.
        return sqlite3_bind_int64(stmt, at, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(stmt, at, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = keep ? bound(v.toByteArray()) : v.toByteArray();
        // With keep, SQLITE_STATIC lets SQLite point at the kept bytes; without it,
        // SQLITE_TRANSIENT has SQLite copy them before the call returns, since the local array
        // dies with the function.
        return sqlite3_bind_blob64(stmt, at, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                                   keep ? SQLITE_STATIC : SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = keep ? bound(v.toString().toUtf8()) : v.toString().toUtf8();
        return sqlite3_bind_text64(stmt, at, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                   keep ? SQLITE_STATIC : SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

DbError sqliteError(sqlite3* handle) {
    // The message and numeric code of the latest failure on that connection.
    return DbError(QString::fromUtf8(sqlite3_errmsg(handle)), QString::number(sqlite3_errcode(handle)));
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3* handle, const QString& sql) : handle_(handle) {
    const QByteArray utf8 = sql.toUtf8();
    // On failure SQLite leaves stmt_ null and a throwing constructor never reaches the destructor,
    // so there is nothing to finalize.
    if (sqlite3_prepare_v2(handle_, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) !=
        SQLITE_OK)
        throw sqliteError(handle_);
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

void SqliteStatement::run(const QVariantList& values) {
    // Declared before the guard, so at scope end the guard runs first and SQLite drops its
    // pointers before the vector frees the bytes.
    std::vector<QByteArray> texts;
    texts.reserve(static_cast<std::size_t>(values.size())); // no reallocation: the bound bytes stay put
    // Whatever happens, the statement lets go of the texts before they are freed.
    const auto release = qScopeGuard([this] {
        sqlite3_reset(stmt_);
        // Clearing leaves every parameter null for the next run.
        sqlite3_clear_bindings(stmt_);
    });
    for (int i = 0; i < values.size(); ++i) {
        if (bindSqliteValue(stmt_, i + 1, values.at(i), &texts) != SQLITE_OK)
            throw sqliteError(handle_);
    }
    // Anything but SQLITE_DONE throws, including a statement that returns a row.
    if (sqlite3_step(stmt_) != SQLITE_DONE)
        throw sqliteError(handle_);
}

SqliteRows::SqliteRows(sqlite3* handle, const QString& sql, const QVariantList& values) : handle_(handle) {
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(handle_, utf8.constData(), static_cast<int>(utf8.size()), &stmt_, nullptr) !=
        SQLITE_OK)
        throw error();
    for (int i = 0; i < values.size(); ++i) {
        // Bound without keep: SQLite copies each value, as the list need not outlive these rows.
        if (bindSqliteValue(stmt_, i + 1, values.at(i)) != SQLITE_OK) {
            // The error is taken before finalize, which could change the connection's message; the
            // statement is finalized here because a throwing constructor never reaches the
            // destructor.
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
    // Any other code, such as a busy or locked database, throws.
    throw error();
}

Rows::Kind SqliteRows::kind(int column) {
    // The storage type of the cell in the current row, read without converting it; blobs come out
    // as Other.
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
        // A null cell is a null variant of type QString, the null text the class promises.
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
        // Integers, reals and bytes go through value(), so 42 becomes "42".
        return value(column).toString();
    }
}

double SqliteRows::number(int column) {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        // A null cell counts as zero.
        return 0.0;
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_column_int64(stmt_, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt_, column);
    case SQLITE_TEXT: {
        const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        // The text is fetched before its size, the order SQLite asks for; "2.50" gives 2.5 without
        // a QString, while " 7" goes through numberOf.
        if (const std::optional<double> plain = plainDecimal(bytes, sqlite3_column_bytes(stmt_, column)))
            return *plain;
        return numberOf(value(column));
    }
    default:
        return numberOf(value(column));
    }
}

std::optional<QByteArrayView> SqliteRows::utf8(int column) {
    // Only stored text has a view; the bytes stay valid until the next step or another conversion
    // of the same cell.
    if (sqlite3_column_type(stmt_, column) != SQLITE_TEXT)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(stmt_, column));
}

// Linear search; the first column whose name matches, ignoring case, wins.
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
    // Text before bytes, so the size describes the UTF-8 form.
    return QString::fromUtf8(bytes, sqlite3_column_bytes(stmt_, column));
}

DbError SqliteRows::error() const {
    return sqliteError(handle_);
}

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    // Null for another engine or a connection without a driver.
    if (engineOf(db) != Engine::Sqlite || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The driver's handle is cast only after its type name confirms it holds a sqlite3 pointer.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

std::unique_ptr<Rows> readRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values) {
    // Checked first, so a closed connection gets one plain error on both paths.
    if (!db.isOpen())
        throw DbError(QStringLiteral("The database is not open."));
    if (sqlite3* handle = sqliteHandle(db))
        return std::make_unique<SqliteRows>(handle, sql, values);
    // The QueryRows owns the query runQuery returns.
    return std::make_unique<QueryRows>(runQuery(db, sql, values));
}

} // namespace quorva
