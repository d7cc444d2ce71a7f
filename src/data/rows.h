#pragma once

#include "data/sql.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace quorva {

// The rows of one read, walked forward once, cell by cell. The cell readers give what the program makes of
// the cell's value, so an engine can answer them without building the value when it knows better.
class Rows {
public:
    enum class Kind { Null, Integer, Real, Text, Other };

    virtual ~Rows() = default;
    virtual bool next() = 0;
    virtual bool isNull(int column) = 0;
    // The cell as the Qt driver gives it.
    virtual QVariant value(int column) = 0;
    virtual QString text(int column) { return textOf(value(column)); }
    virtual double number(int column) { return numberOf(value(column)); }
    // What the engine stores in the cell, where it can tell without building the value; Other otherwise.
    virtual Kind kind(int /*column*/) { return Kind::Other; }
    // A text cell's UTF-8 bytes, valid until the next call on these rows, where the engine holds them so.
    virtual std::optional<QByteArrayView> utf8(int /*column*/) { return std::nullopt; }
    // The result's columns, known before the first row.
    virtual int columnCount() = 0;
    virtual QString columnName(int column) = 0;
    // The position of the column named `name` (in any case), or -1.
    int columnIndex(QStringView name);
};

// Rows of a Qt query: the one given (left positioned where the walk ends) or one of their own.
class QueryRows final : public Rows {
public:
    explicit QueryRows(QSqlQuery& q) : q_(&q) {}
    explicit QueryRows(QSqlQuery&& q) : owned_(std::move(q)), q_(&*owned_) {}
    bool next() override { return q_->next(); }
    bool isNull(int column) override { return q_->isNull(column); }
    QVariant value(int column) override { return q_->value(column); }
    int columnCount() override;
    QString columnName(int column) override;

private:
    std::optional<QSqlQuery> owned_;
    QSqlQuery* q_;
};

// Rows read through SQLite's own interface on the connection Qt holds, inside its transaction: Qt's driver
// makes a QVariant (and a QString converted to UTF-16) of every cell, which costs more than the read itself
// on large reads. Cells come out typed as the driver types them: integer, real, text, bytes, and null as a
// null text.
class SqliteRows final : public Rows {
public:
    // Binds `values` positionally: null, integers, reals, bytes, and anything else as its text.
    SqliteRows(sqlite3* handle, const QString& sql, const QVariantList& values = {});
    ~SqliteRows() override;
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    bool next() override;
    bool isNull(int column) override { return kind(column) == Kind::Null; }
    QVariant value(int column) override;
    QString text(int column) override;
    double number(int column) override;
    Kind kind(int column) override;
    std::optional<QByteArrayView> utf8(int column) override;
    int columnCount() override;
    QString columnName(int column) override;

private:
    QString utf8Text(int column);
    DbError error() const;

    sqlite3* handle_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A statement run again and again with new values through SQLite's own interface on the connection Qt
// holds: for writes of many rows, where Qt's binding of each value costs more than SQLite's insert.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* handle, const QString& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    // Binds `values` positionally (as SqliteRows does) and runs the statement to its end; throws DbError.
    void run(const QVariantList& values);

private:
    sqlite3* handle_;
    sqlite3_stmt* stmt_ = nullptr;
};

// The SQLite connection under a Qt database, or null on any other engine.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// Runs `sql` with `values` and walks its rows: through SQLite's interface on that engine, through a
// forward-only Qt query elsewhere. Throws DbError.
std::unique_ptr<Rows> readRows(const QSqlDatabase& db, const QString& sql, const QVariantList& values = {});

} // namespace quorva
