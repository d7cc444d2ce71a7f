/*
 * Implements `migrate --to-ini FILE`. It reads the database pair that another settings file names
 * and refuses when that pair is the current one. It then copies the current databases into that
 * pair through migrateDatabases, with the baseline table added by a callback. The copy counts are
 * printed even when the copy fails, before the error.
 */
#include "data/migrate.h"
#include "cliutil.h"
#include "history/baselinestore.h"

#include <QFileInfo>

namespace quorva::cli {

// Moving to a team server: the current pair (normally the SQLite files) into the pair another
// settings file names.
int migrateCommand(Invocation& inv) {
    bool missing = false;
    const std::optional<QString> ini = takeOption(inv.args, QStringLiteral("--to-ini"), &missing);
    // A missing value, no --to-ini at all, or any leftover word is a usage error.
    if (missing || !ini || !inv.args.isEmpty())
        return usageError(inv, QStringLiteral("migrate: give --to-ini FILE"));
    const QFileInfo file(*ini);
    if (!file.isFile()) {
        inv.err << "quorva-cli migrate: " << *ini << " does not exist" << Qt::endl;
        return 1;
    }
    const DatabaseSettings from = databaseSettings(inv.ctx);
    const DatabaseSettings to = readDatabaseSettings(file.absoluteFilePath(), file.absolutePath());
    // Comparing the main database descriptions stops a copy of the databases onto themselves.
    if (from.describe(DatabaseFile::Main) == to.describe(DatabaseFile::Main)) {
        inv.err << "quorva-cli migrate: " << *ini << " names the current databases" << Qt::endl;
        return 1;
    }
    const MigrateResult result =
        migrateDatabases(from, to, [](const QSqlDatabase& source, const QSqlDatabase& target) {
            return QStringList{
                QStringLiteral("quorva_baselines: %1 rows").arg(BaselineStore::copyAll(source, target))};
        });
    for (const QString& line : result.counts)
        inv.out << line << Qt::endl;
    if (!result.ok) {
        inv.err << "quorva-cli migrate: " << result.message << Qt::endl;
        return 1;
    }
    inv.out << "copied into " << to.describe(DatabaseFile::Main) << " and "
            << to.describe(DatabaseFile::Reports) << Qt::endl;
    return 0;
}

} // namespace quorva::cli
