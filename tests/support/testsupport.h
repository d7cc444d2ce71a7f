#pragma once

#include "core/appcontext.h"
#include "pgcluster.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>

namespace quorva::test {

// Records every message and answers questions from a queue (No when the queue is empty).
class ScriptedPrompter : public Prompter {
public:
    struct Message {
        QString text;
        QString title;
        Icon icon;
        bool question;
        QString details;
    };
    QList<Message> messages;
    std::deque<Answer> answers;

    void inform(const QString& text, const QString& title, Icon icon, const QString& details = {}) override;
    Answer ask(const QString& text, const QString& title, Buttons buttons, Icon icon) override;

    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
    QStringList texts() const;
    void clear() { messages.clear(); }
};

// A temporary program folder with fresh databases made by the product's own init, and a context
// with a pinned date, scripted answers and a recorded program end. With QUORVA_TEST_ENGINE=psql the
// two databases are new, empty databases on a throwaway PostgreSQL cluster, named by a quorva.ini in
// the folder (so the CLI run on the folder uses them too); `withDatabases` false leaves them without
// tables there, and without files on SQLite.
class Fixture {
public:
    explicit Fixture(bool withDatabases = true, QDate today = QDate(2026, 12, 12));
    ~Fixture();

    AppContext ctx;
    ScriptedPrompter prompter;
    QList<int> endCodes; // what "end the program" was asked with

    QString dir() const { return dir_.path(); }
    // A direct connection for arranging and checking rows (the main database, or the reports one).
    QSqlDatabase db();
    QSqlDatabase reportsDb();
    // The column names of a table as the engine reports them, lower-cased (PostgreSQL folds them).
    QStringList columns(const QString& table, bool reports = false);
    // Runs a statement with bound values; fails the test on error.
    void exec(const QString& sql, const QVariantList& values = {});
    QVariant scalar(const QString& sql, const QVariantList& values = {});
    int count(const QString& table);

private:
    QSqlDatabase connect(const QString& name, bool reports);

    QTemporaryDir dir_;
    QString connectionName_;
    QString reportsConnectionName_;
};

// One run of the build's quorva-cli (QUORVA_CLI): exit code -1 when it did not finish in time.
struct CliRun {
    int code;
    QByteArray out;
    QByteArray err;
};
CliRun runCli(const QStringList& args, int timeoutMs = 120000);

} // namespace quorva::test
