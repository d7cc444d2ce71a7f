#pragma once

#include "admin/projectstore.h"
#include "history/baseline.h"

#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <optional>

namespace quorva {

struct AppContext;

// The baselines of every project in `quorva_baselines`, one JSON document per row keyed by project id and
// label. The table is ours alone: made on first use when an older file lacks it, never joined to the
// estimate's tables, so copying an estimate leaves it alone. Throws DbError.
namespace BaselineStore {

inline constexpr int kMaxLabelLength = 100;

// Creates the table where it is missing; touches no row.
void ensureTable(const QSqlDatabase& db);

// The live estimate of `project` as a baseline document would hold it, labelled "Current" and not
// dated. Reads only: a project without a schedule row is laid out from its default efforts.
QJsonObject captureCurrent(const AppContext& ctx, const QSqlDatabase& db, const ProjectHeader& project);

// Why `label` cannot name a new baseline of the project (blank, too long, reserved, already used);
// empty when it can. Reads the table.
QString checkLabel(const QSqlDatabase& db, const QString& projectId, const QString& label);

// Freezes the live estimate under `label`, all or nothing. Returns the refusal (checkLabel's message)
// and writes nothing when the label cannot be used; empty on success.
QString save(const AppContext& ctx, const QSqlDatabase& db, const ProjectHeader& project,
             const QString& label);

// The project's baselines, oldest first.
QList<QJsonObject> list(const QSqlDatabase& db, const QString& projectId);
std::optional<QJsonObject> load(const QSqlDatabase& db, const QString& projectId, const QString& label);
// Removes one baseline; false when the project has none of that label.
bool remove(const QSqlDatabase& db, const QString& projectId, const QString& label);
// Removes every baseline of a project, inside the caller's transaction (for deleting the project);
// returns how many went.
int removeAllOf(const QSqlDatabase& db, const QString& projectId);

// Copies every baseline of `source` into `target` (moving to a team server), inside the caller's
// transaction; the table is made in `target` when missing and must be empty there. Returns the rows
// copied; throws DbError when the target holds baselines or the counts differ.
qint64 copyAll(const QSqlDatabase& source, const QSqlDatabase& target);

// One side of a comparison: a stored label, or the live estimate for "current" (any case).
// Nothing when the project has no baseline of that label.
std::optional<BaselineFigures> side(const AppContext& ctx, const QSqlDatabase& db,
                                    const ProjectHeader& project, const QString& labelOrCurrent);

// Compares two sides, counting the slip on the holiday calendar as it stands. Nothing when a side is
// unknown; `unknown` then names it.
std::optional<BaselineComparison> compare(const AppContext& ctx, const QSqlDatabase& db,
                                          const ProjectHeader& project, const QString& a, const QString& b,
                                          QString* unknown = nullptr);

} // namespace BaselineStore

} // namespace quorva
