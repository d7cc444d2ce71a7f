#include "connection.h"

#include "schema.h"
#include "sql.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <cstdio>

namespace quorva {

namespace {
QAtomicInt connectionCounter;
}

QString databaseFileProblem(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("%1 does not exist").arg(path);
    if (!info.isFile())
        return QStringLiteral("%1 is not a file").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
    const QByteArray header = file.read(16);
    if (header != QByteArray("SQLite format 3\0", 16))
        return QStringLiteral("%1 is not a database").arg(path);
    return {};
}

ConnectionHolder::ConnectionHolder(AppContext& ctx, DatabaseFile file, QString prefix)
    : ctx_(ctx), file_(file), prefix_(std::move(prefix)) {}

ConnectionHolder::~ConnectionHolder() {
    release();
}

QSqlDatabase& ConnectionHolder::connection() {
    if (name_.isEmpty()) {
        name_ = QStringLiteral("%1_%2").arg(prefix_).arg(connectionCounter.fetchAndAddRelaxed(1));
        settings_ = databaseSettings(ctx_);
        db_ = addConnection(settings_, file_, name_);
    }
    return db_;
}

bool ConnectionHolder::isOpen() const {
    return !name_.isEmpty() && db_.isOpen();
}

bool ConnectionHolder::openIfClosed() {
    return isOpen() || Conopen();
}

void ConnectionHolder::release() {
    if (name_.isEmpty())
        return;
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
}

QString ConnectionHolder::reopen() {
    QSqlDatabase& db = connection();
    if (db.isOpen())
        db.close();
    return openChecked(db, settings_, file_);
}

namespace {

// What a new user with an empty folder needs to know.
QString createHint(const AppContext& ctx, const DatabaseSettings& s) {
    if (s.isPostgres())
        return QStringLiteral("Check the [database] section of %1 and that the server is running.")
            .arg(QDir::toNativeSeparators(ctx.path(QStringLiteral("quorva.ini"))));
    QString dir = QDir::toNativeSeparators(ctx.programDir);
    if (dir.contains(QLatin1Char(' ')))
        dir = QLatin1Char('"') + dir + QLatin1Char('"');
    return QStringLiteral("To create new databases here, run: quorva-cli --data-dir ") + dir +
           QStringLiteral(" init");
}

} // namespace

Timeconnectionclass::Timeconnectionclass(AppContext& ctx)
    : ConnectionHolder(ctx, DatabaseFile::Main, QStringLiteral("kvtmain")) {}

QString Timeconnectionclass::failedOpenMessage() {
    return QStringLiteral(
        "Database Server may not be Running or Wrong Parameters for UserId,PassWord or Service");
}

bool Timeconnectionclass::Conopen() {
    const QString problem = reopen();
    if (problem.isEmpty()) {
        addMissingOwnTables(); // first: the lookup indexes include those of the own tables
        addMissingIndexes();
        return true;
    }
    const QString message = failedOpenMessage();
    const QString hint = createHint(context(), settings());
    std::fprintf(stderr, "%s (%s)\n%s\n", qPrintable(message), qPrintable(problem), qPrintable(hint));
    std::fflush(stderr);
    if (AppContext& ctx = context(); ctx.prompter)
        ctx.prompter->inform(message, QStringLiteral("Information"), Prompter::Icon::Information,
                             settings().describe(DatabaseFile::Main) + QStringLiteral(": ") + problem +
                                 QStringLiteral("\n\n") + hint);
    if (context().endProgram)
        context().endProgram(1);
    return false;
}

void Timeconnectionclass::addMissingIndexes() {
    // Once per file and run: a database made by an older version gets its lookup indexes the first time it
    // is opened. They only speed reads up, so a file that cannot be written still opens as before.
    // A server's tables are made by init with their indexes, and belong to its owner role.
    if (settings().isPostgres())
        return;
    static QSet<QString> done;
    const QString path = context().mainDatabasePath();
    if (done.contains(path))
        return;
    QSqlDatabase& db = cn();
    if (!db.transaction())
        return;
    if (createIndexes(db, DatabaseFile::Main).isEmpty() && db.commit())
        done.insert(path);
    else
        db.rollback();
}

void Timeconnectionclass::addMissingOwnTables() {
    // Once per database and run, on both engines: a file or server made by an older version gets the
    // tables of the newer features. A database that cannot take them still opens; the feature that needs
    // a missing table reports the database's own reason when it is used.
    static QSet<QString> done;
    const QString key = settings().describe(DatabaseFile::Main);
    if (done.contains(key))
        return;
    QSqlDatabase& db = cn();
    if (!db.transaction())
        return;
    if (createOwnTables(db, DatabaseFile::Main).isEmpty() && db.commit())
        done.insert(key);
    else
        db.rollback();
}

bool Timeconnectionclass::fill(ListTarget& cbo, const QString& sql, bool addNewFirst, bool skipEmpty) {
    bool ok = true;
    try {
        rs_ = runQuery(cn(), sql);
        cbo.clear();
        if (addNewFirst)
            cbo.addItem(QStringLiteral("Add New"));
        while (rs_.next()) {
            const QVariant value = rs_.value(0);
            if (skipEmpty && (value.isNull() || value.toString().isEmpty()))
                continue;
            cbo.addItem(value.toString());
        }
    } catch (const DbError& e) {
        if (context().prompter)
            context().prompter->inform(e.text(), programTitle(), Prompter::Icon::None);
        ok = false;
    }
    rs_ = QSqlQuery();
    return ok;
}

bool Timeconnectionclass::projectnames_list(ListTarget& cbo, const QString& want) {
    return fill(cbo,
                QStringLiteral("select frq_vn_project_name from project") +
                    tableOrder(cn(), QStringLiteral("project")),
                want.isEmpty(), false);
}

bool Timeconnectionclass::projectid(ListTarget& cbo, const QString&) {
    return fill(cbo,
                QStringLiteral("select frq_vn_project_id from project") +
                    tableOrder(cn(), QStringLiteral("project")),
                false, false);
}

bool Timeconnectionclass::Phasenames(ListTarget& cbo, const QString&) {
    return fill(
        cbo,
        QStringLiteral("select distinct(frq_vn_Phase) from Trqvn_Task_master where frq_vn_prjtype = 'SDP'"),
        false, true);
}

bool Timeconnectionclass::Tasknames(ListTarget& cbo, const QString& want) {
    return fill(cbo, QStringLiteral("select frq_vn_Task from Trqvn_Task_master "), want.isEmpty(), true);
}

AccessClass::AccessClass(AppContext& ctx)
    : ConnectionHolder(ctx, DatabaseFile::Reports, QStringLiteral("kvtreps")) {}

QString AccessClass::failedOpenMessage() {
    return QStringLiteral(
        "Data base server may be not running or wrong parameters for user id,password or service");
}

bool AccessClass::Conopen() {
    const QString problem = reopen();
    if (problem.isEmpty())
        return true;
    std::fprintf(stderr, "%s (%s)\n", qPrintable(failedOpenMessage()), qPrintable(problem));
    if (context().prompter)
        context().prompter->inform(failedOpenMessage(), QStringLiteral("Information"),
                                   Prompter::Icon::Information);
    return false;
}

} // namespace quorva
