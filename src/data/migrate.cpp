/*
 * Copies the main and reports databases from one set of connection settings to another.
 * migrateDatabases first opens both connections of each database as a Pair and asks refusal
 * whether the target may take the copy, so nothing is written until both targets pass. It then
 * copies each database in its own transaction: it creates missing tables, reads source rows, lets
 * converted fit each text value to its column's type, binds every value, and compares row counts
 * before committing. The main database is committed before the reports one starts, so a later
 * failure leaves main copied.
 */
#include "migrate.h"

#include "sql.h"

#include <QAtomicInt>
#include <QSqlRecord>

namespace quorva {

namespace {

// Gives each call its own number, so the connection names of one run differ from those of any
// other run in the same process.
QAtomicInt migrateCounter;

// Both connections of one database, released on every way out.
struct Pair {
    QString sourceName, targetName;
    QSqlDatabase source, target;
    // The handles are closed and emptied before removeDatabase, since Qt treats a connection as
    // still in use while a QSqlDatabase refers to it. As a destructor this runs on every early
    // return of migrateDatabases.
    ~Pair() {
        source.close();
        target.close();
        source = QSqlDatabase();
        target = QSqlDatabase();
        QSqlDatabase::removeDatabase(sourceName);
        QSqlDatabase::removeDatabase(targetName);
    }
};

// Used both in connection names and in the count lines.
QString label(DatabaseFile file) {
    return file == DatabaseFile::Main ? QStringLiteral("main") : QStringLiteral("reports");
}

// The query yields no rows but still carries the column names; they are lowered so the caller can
// match schema names in any case.
QStringList columnsOf(const QSqlDatabase& db, const QString& table) {
    QSqlQuery q = runQuery(db, QStringLiteral("select * from %1 where 1 = 0").arg(table));
    QStringList names;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i).toLower();
    return names;
}

// Zero when the count query gives no row.
qint64 countOf(const QSqlDatabase& db, const QString& table) {
    QSqlQuery q = runQuery(db, QStringLiteral("select count(*) from %1").arg(table));
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Why the target cannot take the copy, or the empty text.
QString refusal(const QSqlDatabase& target, DatabaseFile file, const DatabaseSettings& to) {
    const QStringList present = existingTables(target, file);
    QStringList filled;
    // Every table that holds rows is listed with its count, and any one of them refuses the whole
    // copy.
    for (const QString& t : present)
        if (const qint64 n = countOf(target, t); n > 0)
            filled << QStringLiteral("%1 has %2 rows").arg(t).arg(n);
    if (!filled.isEmpty())
        return QStringLiteral("%1 is not empty (%2); nothing was copied")
            .arg(to.describe(file), filled.join(QStringLiteral(", ")));
    // An empty target is accepted either with no tables at all (they are created later) or with
    // every schema table; with, say, 3 of 10 present the copy is refused.
    if (!present.isEmpty() && present.size() != int(schemaTables(file).size()))
        return QStringLiteral("%1 holds only some of the tables (%2); nothing was copied")
            .arg(to.describe(file), present.join(QStringLiteral(", ")));
    return {};
}

// SQLite keeps whatever text it was given in a typed column; a server takes only values of the type.
QVariant converted(const QVariant& value, const ColumnDef& column, const QString& table) {
    // Only text values are changed; nulls and values already of another type go through as they
    // are.
    if (value.isNull() || value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    const QString type = column.type.toUpper();
    auto refuse = [&](const char* kind) {
        return DbError(QStringLiteral("%1.%2 holds \"%3\", which is not %4")
                           .arg(table, column.name, text, QString::fromLatin1(kind)));
    };
    if (type == QLatin1String("DATE")) {
        // An empty text becomes a null date.
        if (text.isEmpty())
            return QVariant(QMetaType(QMetaType::QDate));
        // Only the first ten characters are read, so a date followed by a time still parses; a
        // text that does not parse stops the copy with a DbError naming table and column.
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (!d.isValid())
            throw refuse("a date");
        return d;
    }
    // Integer columns are given a double too.
    if (type.startsWith(QLatin1String("DOUBLE")) || type == QLatin1String("REAL") ||
        type.startsWith(QLatin1String("INTEGER")) || type == QLatin1String("SMALLINT")) {
        // A blank or all-space text becomes a null number, " 12.5 " becomes 12.5, and "abc"
        // throws.
        if (text.trimmed().isEmpty())
            return QVariant(QMetaType(QMetaType::Double));
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok)
            throw refuse("a number");
        return d;
    }
    // Any other column type keeps the text unchanged.
    return value;
}

} // namespace

MigrateResult migrateDatabases(const DatabaseSettings& from, const DatabaseSettings& to) {
    MigrateResult result;
    const int id = migrateCounter.fetchAndAddRelaxed(1);
    std::vector<std::unique_ptr<Pair>> pairs;
    // The copy loop indexes this array and pairs alike, so files[i] names the database of
    // pairs[i].
    const DatabaseFile files[] = {DatabaseFile::Main, DatabaseFile::Reports};
    // Open everything and check both targets before anything is written.
    for (DatabaseFile file : files) {
        auto pair = std::make_unique<Pair>();
        pair->sourceName = QStringLiteral("migrate_from_%1_%2").arg(id).arg(label(file));
        pair->targetName = QStringLiteral("migrate_to_%1_%2").arg(id).arg(label(file));
        pair->source = addConnection(from, file, pair->sourceName);
        pair->target = addConnection(to, file, pair->targetName);
        // An open failure returns at once; the Pair destructors close and remove whatever was
        // added.
        if (QString e = openChecked(pair->source, from, file); !e.isEmpty()) {
            result.message = from.describe(file) + QStringLiteral(": ") + e;
            return result;
        }
        if (QString e = openChecked(pair->target, to, file); !e.isEmpty()) {
            result.message = to.describe(file) + QStringLiteral(": ") + e;
            return result;
        }
        // refusal runs queries, so a DbError from them is reported against the target.
        try {
            if (QString why = refusal(pair->target, file, to); !why.isEmpty()) {
                result.message = why;
                return result;
            }
        } catch (const DbError& e) {
            result.message = to.describe(file) + QStringLiteral(": ") + e.text();
            return result;
        }
        pairs.push_back(std::move(pair));
    }
    for (size_t i = 0; i < pairs.size(); ++i) {
        const DatabaseFile file = files[i];
        QSqlDatabase& source = pairs[i]->source;
        QSqlDatabase& target = pairs[i]->target;
        QStringList counts;
        try {
            // One transaction per database on the target; a DbError skips the commit, so that
            // database's copy is not committed.
            Transaction tx(target);
            // A target without tables gets the schema's tables; refusal has already made sure it
            // holds either none or all of them.
            if (existingTables(target, file).isEmpty()) {
                const QString error = createTables(target, file, false);
                if (!error.isEmpty())
                    throw DbError(error);
            }
            // The shared tables, then our own ones where the source has them (an older file may not).
            std::vector<TableDef> tables = schemaTables(file);
            const QStringList sourceTables = source.tables(QSql::Tables);
            for (const TableDef& own : ownTables(file))
                if (sourceTables.contains(own.name, Qt::CaseInsensitive))
                    tables.push_back(own);
            for (const TableDef& table : tables) {
                const QStringList have = columnsOf(source, table.name);
                const QStringList take = columnsOf(target, table.name);
                std::vector<const ColumnDef*> cols;
                QStringList names;
                for (const ColumnDef& c : table.columns) {
                    // Only columns present in both source and target are taken, compared in lower
                    // case; the statements use the schema's spelling.
                    if (have.contains(c.name.toLower()) && take.contains(c.name.toLower())) {
                        cols.push_back(&c);
                        names << c.name;
                    }
                }
                // With no column in common nothing is read or inserted; otherwise rows are read in
                // the table's own order where it has one.
                if (!cols.empty()) {
                    // Identifiers come from the schema table; every value is bound.
                    QSqlQuery rows = runQuery(source, QStringLiteral("select %1 from %2%3")
                                                          .arg(names.join(QStringLiteral(", ")), table.name,
                                                               tableOrder(source, table.name)));
                    QSqlQuery insert(target);
                    // Prepared once per table and run for each source row with freshly bound
                    // values.
                    if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                            .arg(table.name, names.join(QStringLiteral(", ")),
                                                 QStringList(names.size(), QStringLiteral("?"))
                                                     .join(QStringLiteral(", ")))))
                        throw dbError(insert.lastError());
                    while (rows.next()) {
                        for (size_t c = 0; c < cols.size(); ++c)
                            insert.addBindValue(converted(rows.value(int(c)), *cols[c], table.name));
                        // The driver's native error code travels with the text.
                        if (!insert.exec())
                            throw DbError(table.name + QStringLiteral(": ") + insert.lastError().text(),
                                          insert.lastError().nativeErrorCode());
                    }
                }
                // Runs for every table, since rows were written with explicit autonumber values.
                syncAutonumbers(target, table);
                const qint64 was = countOf(source, table.name);
                const qint64 now = countOf(target, table.name);
                // As the target table started empty, equal counts mean every source row arrived; a
                // table with no column in common still fails here if the source has rows.
                if (was != now)
                    throw DbError(
                        QStringLiteral("%1: %2 rows read but %3 written").arg(table.name).arg(was).arg(now));
                counts << QStringLiteral("%1 %2: %3 rows").arg(label(file), table.name).arg(now);
            }
            tx.commit();
        } catch (const DbError& e) {
            result.message = to.describe(file) + QStringLiteral(": ") + e.text();
            // Only when the reports database fails (i is 1) has main already been committed.
            if (i > 0)
                result.message += QStringLiteral(" (the main database was copied and committed)");
            // The count lines of tables copied before the failure are still returned, although
            // that transaction was not committed.
            result.counts << counts;
            return result;
        }
        result.counts << counts;
    }
    result.ok = true;
    return result;
}

} // namespace quorva
