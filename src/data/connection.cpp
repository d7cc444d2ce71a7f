/*
 * Manages the program's two database connections and what the user is told when one cannot be
 * opened. ConnectionHolder gives each holder one uniquely named Qt SQL connection, registered on
 * first use and removed on release; reopen opens it through openChecked and returns the failure
 * text. Timeconnectionclass, for the main database, adds missing own tables and then indexes after
 * a good open. On failure it reports either a problem with an existing local file or a server and
 * setup problem with a hint, then calls endProgram. AccessClass reports the same way but lets the
 * program go on, and the list fills copy a one-column query into a ListTarget.
 */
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
// Shared by every holder in the process, because Qt tells connections apart only by name.
QAtomicInt connectionCounter;
}

QString databaseFileProblem(const QString& path) {
    // The checks run in order: the path exists, it is a regular file, it can be read, and it
    // starts with the SQLite header. Opening read-only means a missing path is never created, and
    // a short or empty file fails the header comparison.
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("%1 does not exist").arg(path);
    if (!info.isFile())
        return QStringLiteral("%1 is not a file").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
    const QByteArray header = file.read(16);
    // The length 16 keeps the header's final zero byte in the comparison.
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
        // Made once and kept until release. The suffix counts across both prefixes: the first
        // holder in the process gets kvtmain_0 or kvtreps_0, the next gets 1, and so on. The
        // settings are read from quorva.ini at this moment.
        name_ = QStringLiteral("%1_%2").arg(prefix_).arg(connectionCounter.fetchAndAddRelaxed(1));
        settings_ = databaseSettings(ctx_);
        db_ = addConnection(settings_, file_, name_);
    }
    return db_;
}

bool ConnectionHolder::isOpen() const {
    // A holder that was never used, or has been released, counts as closed without asking Qt.
    return !name_.isEmpty() && db_.isOpen();
}

bool ConnectionHolder::openIfClosed() {
    // Conopen runs only when the connection is closed. For the main database a failed Conopen may
    // also end the program.
    return isOpen() || Conopen();
}

void ConnectionHolder::release() {
    if (name_.isEmpty())
        return;
    db_.close();
    // The handle is emptied before removeDatabase, because Qt warns when it removes a connection
    // that a QSqlDatabase still refers to.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
}

QString ConnectionHolder::reopen() {
    // Creates the connection on first use. The settings openChecked applies are the ones read when
    // the connection was created.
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
    // For SQLite the hint is a command to paste. A program folder whose path contains a blank is
    // put in double quotes so it stays one argument.
    QString dir = QDir::toNativeSeparators(ctx.programDir);
    if (dir.contains(QLatin1Char(' ')))
        dir = QLatin1Char('"') + dir + QLatin1Char('"');
    return QStringLiteral("To create new databases here, run: quorva-cli --data-dir ") + dir +
           QStringLiteral(" init");
}

enum class FileFailure { None, Locked, Damaged, Unreadable };

// What went wrong with a local file that exists: the user's remedy differs (wait, restore, fix the
// permissions), and none of them is to run init or to look for a server.
FileFailure fileFailure(const DatabaseSettings& s, DatabaseFile file, const QString& problem) {
    // A server or a missing file gives None, so those cases fall through to the message suggesting
    // init or a server check. The reason is matched by words in lower case, which covers both
    // databaseFileProblem's texts and driver messages. For example, "is not a database" counts as
    // damaged, and a "cannot be read" text falls to unreadable.
    if (s.isPostgres() || !QFileInfo::exists(s.target(file)))
        return FileFailure::None;
    const QString p = problem.toLower();
    if (p.contains(QLatin1String("locked")) || p.contains(QLatin1String("busy")))
        return FileFailure::Locked;
    if (p.contains(QLatin1String("not a database")) || p.contains(QLatin1String("malformed")) ||
        p.contains(QLatin1String("corrupt")) || p.contains(QLatin1String("is not a file")))
        return FileFailure::Damaged;
    return FileFailure::Unreadable;
}

QString fileFailureMessage(FileFailure failure, const QString& path, const QString& problem) {
    const QString shown = QDir::toNativeSeparators(path);
    switch (failure) {
    case FileFailure::Locked:
        return QStringLiteral("The database file %1 is locked by another program. Try again when that "
                              "program has finished with it.")
            .arg(shown);
    case FileFailure::Damaged:
        return QStringLiteral("The database file %1 is damaged or is not a Quorva database (%2). Restore it "
                              "from a backup; it has been left as it is.")
            .arg(shown, problem);
    case FileFailure::Unreadable:
        return QStringLiteral("The database file %1 cannot be opened: %2").arg(shown, problem);
    case FileFailure::None:
        break;
    }
    return {};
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
        addOwnTables(); // first: the lookup indexes include those of the own tables
        addMissingIndexes();
        return true;
    }
    // A known file problem gets only its own message, without the init hint, and the program still
    // ends.
    if (const FileFailure failure = fileFailure(settings(), file(), problem); failure != FileFailure::None) {
        if (AppContext& ctx = context(); ctx.prompter)
            ctx.prompter->inform(fileFailureMessage(failure, settings().target(file()), problem),
                                 programTitle(), Prompter::Icon::Critical);
        // endProgram is optional in the context; without it the failure is only returned to the
        // caller.
        if (context().endProgram)
            context().endProgram(1);
        return false;
    }
    const QString message = failedOpenMessage();
    const QString hint = createHint(context(), settings());
    // The reason and the hint also go to standard error and are flushed at once, so a run without
    // a prompter or a window still shows why it stopped.
    std::fprintf(stderr, "%s (%s)\n%s\n", qPrintable(message), qPrintable(problem), qPrintable(hint));
    std::fflush(stderr);
    // The dialog gets the short message. The described target, the driver's reason and the hint go
    // together as one further text.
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
    // Keyed by file path and shared by every holder in the process, so later opens of the same
    // file skip the work. A failed attempt is not recorded and is tried again on the next open.
    static QSet<QString> done;
    const QString path = context().mainDatabasePath();
    if (done.contains(path))
        return;
    QSqlDatabase& db = cn();
    // All indexes go in one transaction: either everything commits and the path is recorded, or
    // the rollback leaves the file unchanged.
    if (!db.transaction())
        return;
    if (createIndexes(db, DatabaseFile::Main).isEmpty() && db.commit())
        done.insert(path);
    else
        db.rollback();
}

void Timeconnectionclass::addOwnTables() {
    // Once per database and run: a database made before our own tables were added gets them the first
    // time it is opened. A database that cannot be written still opens; the first use of a missing
    // table then reports the database's reason.
    static QSet<QString> done;
    // Keyed by the described target rather than a file path, so a server database is covered too.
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
        // The query runs before the target is cleared, so a query that fails leaves the target's
        // old items in place.
        rs_ = runQuery(cn(), sql);
        cbo.clear();
        if (addNewFirst)
            cbo.addItem(QStringLiteral("Add New"));
        while (rs_.next()) {
            const QVariant value = rs_.value(0);
            // skipEmpty drops null and empty values; otherwise an empty row becomes an empty
            // entry.
            if (skipEmpty && (value.isNull() || value.toString().isEmpty()))
                continue;
            cbo.addItem(value.toString());
        }
    } catch (const DbError& e) {
        if (context().prompter)
            context().prompter->inform(e.text(), programTitle(), Prompter::Icon::None);
        ok = false;
    }
    // Emptied whether or not the fill succeeded, so rs_ holds a query only while a fill runs.
    rs_ = QSqlQuery();
    return ok;
}

bool Timeconnectionclass::projectnames_list(ListTarget& cbo, const QString& want) {
    return fill(cbo,
                QStringLiteral("select frq_vn_project_name from project") +
                    tableOrder(cn(), QStringLiteral("project")),
                want.isEmpty(), false);
}

// The want argument is ignored here; the ids come in the table's order column with no extra entry.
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

// Unlike the main database, no tables or indexes are added on success, and a failure never calls
// endProgram.
bool AccessClass::Conopen() {
    const QString problem = reopen();
    if (problem.isEmpty())
        return true;
    if (const FileFailure failure = fileFailure(settings(), file(), problem); failure != FileFailure::None) {
        if (context().prompter)
            context().prompter->inform(fileFailureMessage(failure, settings().target(file()), problem),
                                       programTitle(), Prompter::Icon::Critical);
        return false;
    }
    std::fprintf(stderr, "%s (%s)\n", qPrintable(failedOpenMessage()), qPrintable(problem));
    if (context().prompter)
        context().prompter->inform(failedOpenMessage(), QStringLiteral("Information"),
                                   Prompter::Icon::Information);
    return false;
}

} // namespace quorva
