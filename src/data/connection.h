#pragma once

#include "core/appcontext.h"
#include "engine.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace quorva {

// Whatever a list fill writes into: a combo box, a list box, or a plain list in the headless tools.
class ListTarget {
public:
    virtual ~ListTarget() = default;
    virtual void clear() = 0;
    virtual void addItem(const QString& text) = 0;
};

// Checks that `path` is an existing, readable SQLite database without ever creating one.
// Returns an empty text when it is, else why not.
QString databaseFileProblem(const QString& path);

// Shared behaviour of the two connection holders: one Qt SQL connection per holder, created on first
// reference, closed and released when the owning window closes.
class ConnectionHolder {
public:
    // The database is the one quorva.ini's [database] section names: a SQLite file in the program
    // folder by default, or a database on a PostgreSQL server.
    ConnectionHolder(AppContext& ctx, DatabaseFile file, QString prefix);
    virtual ~ConnectionHolder();
    ConnectionHolder(const ConnectionHolder&) = delete;
    ConnectionHolder& operator=(const ConnectionHolder&) = delete;

    bool isOpen() const;
    // Opens only when closed; true when the connection is open afterwards.
    bool openIfClosed();
    // Closes the connection if open and releases it; the next reference starts from a fresh one.
    void release();
    AppContext& context() const { return ctx_; }
    // The settings of the last open.
    const DatabaseSettings& settings() const { return settings_; }
    DatabaseFile file() const { return file_; }

protected:
    QSqlDatabase& connection();
    // Closes and reopens; empty text on success, else the reason it failed.
    QString reopen();
    virtual bool Conopen() = 0;

private:
    AppContext& ctx_;
    DatabaseFile file_;
    DatabaseSettings settings_;
    QString prefix_;
    QString name_;
    QSqlDatabase db_;
};

// The main database kvtmain.db. A failed open ends the program.
class Timeconnectionclass : public ConnectionHolder {
public:
    explicit Timeconnectionclass(AppContext& ctx);

    QSqlDatabase& cn() { return connection(); }
    // The record set of the list fills: open only while one runs.
    QSqlQuery& rs() { return rs_; }
    bool Conopen() override;

    // List fills; each reports a database error through the prompter and keeps the items added so far.
    bool projectnames_list(ListTarget& cbo, const QString& want);
    bool projectid(ListTarget& cbo, const QString& want);
    bool Phasenames(ListTarget& cbo, const QString& want);
    bool Tasknames(ListTarget& cbo, const QString& want);

    static QString failedOpenMessage();

private:
    void addMissingIndexes();
    void addMissingOwnTables();
    bool fill(ListTarget& cbo, const QString& sql, bool addNewFirst, bool skipEmpty);

    QSqlQuery rs_;
};

// The reports database kvtreps.db. A failed open is reported and the program goes on.
class AccessClass : public ConnectionHolder {
public:
    explicit AccessClass(AppContext& ctx);

    QSqlDatabase& acn() { return connection(); }
    bool Conopen() override;

    static QString failedOpenMessage();
};

// A list target that collects into a plain list.
class StringListTarget : public ListTarget {
public:
    QStringList items;
    void clear() override { items.clear(); }
    void addItem(const QString& text) override { items.append(text); }
};

} // namespace quorva
