#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <stdexcept>

namespace quorva {

// A database statement failed; what() carries the database's own text for the user.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, QString code = {})
        : std::runtime_error(message.toStdString()), code_(std::move(code)) {}
    QString text() const { return QString::fromStdString(what()); }
    // The engine's own error code (SQLSTATE on PostgreSQL, the result code on SQLite); may be empty.
    QString code() const { return code_; }

private:
    QString code_;
};

// The DbError of a failed statement, keeping the engine's code. A write the user's server role may not
// make becomes permissionMessage() (the statement `sql` says what was tried), never the server's text.
DbError dbError(const QSqlError& error, const QString& sql = {});

// SQLSTATE of "insufficient privilege" on PostgreSQL.
inline const QString kPermissionDenied = QStringLiteral("42501");

// "You do not have the right to delete holidays; ask an administrator." from what was tried and the
// server's refusal: no statement text, no connection detail.
QString permissionMessage(const QString& sql, const QString& serverText);

// Prepares `sql`, binds `values` positionally and runs it; throws DbError on failure.
QSqlQuery runQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

// Rolls back on scope exit unless commit() was reached, so a user action writes all or nothing.
// `Immediate` takes SQLite's write lock at the start (BEGIN IMMEDIATE), so a check made inside the
// transaction still holds when it writes; on PostgreSQL it is an ordinary transaction (take a lock
// with lockForWrite).
class Transaction {
public:
    enum class Mode { Deferred, Immediate };
    explicit Transaction(QSqlDatabase db, Mode mode = Mode::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    QSqlDatabase db_;
    bool done_ = false;
};

// A text column as the program shows it: null reads as the empty text.
inline QString textOf(const QVariant& v) {
    return v.isNull() ? QString() : v.toString();
}

// A number column as the program reads it: null and non-numbers read as 0.
double numberOf(const QVariant& v);

} // namespace quorva
