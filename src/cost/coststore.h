#pragma once

#include "core/effortunits.h"
#include "cost/costcalc.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <optional>

namespace quorva {

struct CostItem {
    QString description;
    double unitCost = 0;
};

// The catalogue of cost items, in table order. Throws DbError.
namespace CostItemStore {

QList<CostItem> list(const QSqlDatabase& db);
QStringList descriptions(const QSqlDatabase& db);
// The unit cost of the first item of that description, as the cost window shows it.
std::optional<QString> unitCostText(const QSqlDatabase& db, const QString& description);
// Changes the unit cost of the item of that description (exactly as typed), or adds the item.
// Returns true when it was added. Call after checkCostItem.
bool save(const QSqlDatabase& db, const QString& description, const QString& unitCost);
// Removes the first item of that description; false when there was none.
bool remove(const QSqlDatabase& db, const QString& description);

} // namespace CostItemStore

// A project's costing in its `project` row, and its row of the cost report. Throws DbError.
namespace CostingStore {

// The names the cost window offers, in the order the database returns them.
QStringList projectNames(const QSqlDatabase& db);
// The project's effort in the estimation summary: nothing when the summary does not list the name,
// a null value when it lists it without an effort.
std::optional<QVariant> summaryEffort(const QSqlDatabase& reportsDb, const QString& name);
// The first project of that name.
std::optional<StoredCosting> load(const QSqlDatabase& db, const QString& name);
// "Save Project Costing": the cost per PD and the ten lines into the first project of that name.
// False when there is no such project.
bool save(const QSqlDatabase& db, const QString& name, const QString& costPerPd, const CostLines& lines);
// Brings the project's `Report_costing` row up to date from its stored costing (one row per project id).
// Its effort is in person days. Returns the project id, or nothing when no project has that name.
std::optional<QString> writeReportRow(const QSqlDatabase& db, const QString& name,
                                      double hoursPerDay = kDefaultHoursPerDay);

} // namespace CostingStore

} // namespace quorva
