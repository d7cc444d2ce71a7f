#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace quorva {

struct CompanyDetails {
    QString name;
    QString address;
};

// The one-row company table; readers everywhere take its first row. Throws DbError.
namespace CompanyStore {
std::optional<CompanyDetails> load(const QSqlDatabase& db);
// Replaces the first row (adds one to an empty table); any further rows stay as they are.
void save(const QSqlDatabase& db, const CompanyDetails& details);
} // namespace CompanyStore

} // namespace quorva
