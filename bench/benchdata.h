#pragma once

#include <QSqlDatabase>
#include <QString>

namespace quorva::bench {

// Fills freshly initialised databases with generated but repeatable data (fixed seed).

// `projects` projects spread evenly over the eight techniques, each with its technique's detail rows.
// Figures are multiples of 0.25 and productivities divide them evenly, so no rounding ever meets a tie
// and a set-based query can reproduce every figure exactly.
void fillProjects(const QSqlDatabase& db, int projects);

// One SSU project named `name` with `elements` process elements, plus a few small projects around it.
void fillSsuProject(const QSqlDatabase& db, const QString& name, int elements);

} // namespace quorva::bench
