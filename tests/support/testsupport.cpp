#include "testsupport.h"

#include "data/schema.h"
#include "data/sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace quorva::test {

void ScriptedPrompter::inform(const QString& text, const QString& title, Icon icon, const QString& details) {
    messages.append({text, title, icon, false, details});
}

Prompter::Answer ScriptedPrompter::ask(const QString& text, const QString& title, Buttons, Icon icon) {
    messages.append({text, title, icon, true, {}});
    if (answers.empty())
        return Answer::No;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

QStringList ScriptedPrompter::texts() const {
    QStringList list;
    for (const Message& m : messages)
        list << m.text;
    return list;
}

namespace {
int fixtureCounter = 0;
}

Fixture::Fixture(bool withDatabases, QDate today) {
    if (withDatabases) {
        const InitResult r = initDatabases(dir_.path(), false);
        if (!r.ok)
            qFatal("cannot create test databases: %s", qPrintable(r.message));
    }
    ctx.programDir = dir_.path();
    ctx.today = [today] { return today; };
    ctx.prompter = &prompter;
    ctx.endProgram = [this](int code) { endCodes.append(code); };
    ctx.openUrl = [](const QUrl&) { return true; };
    connectionName_ = QStringLiteral("fixture_%1").arg(++fixtureCounter);
}

Fixture::~Fixture() {
    if (QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase::database(connectionName_, false).close();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

QSqlDatabase Fixture::db() {
    if (!QSqlDatabase::contains(connectionName_)) {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
        d.setDatabaseName(ctx.mainDatabasePath());
        if (!d.open())
            qFatal("cannot open the test database");
    }
    return QSqlDatabase::database(connectionName_);
}

void Fixture::exec(const QString& sql, const QVariantList& values) {
    try {
        runQuery(db(), sql, values);
    } catch (const DbError& e) {
        QFAIL(qPrintable(e.text()));
    }
}

QVariant Fixture::scalar(const QString& sql, const QVariantList& values) {
    try {
        QSqlQuery q = runQuery(db(), sql, values);
        return q.next() ? q.value(0) : QVariant();
    } catch (const DbError& e) {
        qWarning("%s", qPrintable(e.text()));
        return {};
    }
}

int Fixture::count(const QString& table) {
    return scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

} // namespace quorva::test
