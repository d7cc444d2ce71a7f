#pragma once

#include "engine.h"

#include <QStringList>
#include <functional>

namespace quorva {

struct MigrateResult {
    bool ok = false;
    QString message;    // why it stopped, with the database's text
    QStringList counts; // "database table: N rows" for every table copied
};

// Copies every table of the `from` pair into the `to` pair, one transaction per database, and
// compares the row counts of every table before committing. The target must be empty: tables that
// hold rows (or only some of the tables) are refused before anything is written; missing tables
// are created. `alsoMain` copies tables beyond the schema's (our own) inside the main database's
// transaction, returning a count line per table and throwing DbError to roll the copy back.
using ExtraCopy = std::function<QStringList(const QSqlDatabase& source, const QSqlDatabase& target)>;
MigrateResult migrateDatabases(const DatabaseSettings& from, const DatabaseSettings& to,
                               const ExtraCopy& alsoMain = {});

} // namespace quorva
