#pragma once

#include "estimation/ssucalc.h"

#include <QSqlDatabase>
#include <QStringList>

#include <functional>

namespace quorva {

// What "Save Project" writes into the project's row.
struct SsuProjectFigures {
    double perFp = 0;
    QVariant equivalentFp; // null when none could be computed
    double size = 0;
    double totalEffort = 0;
};

// Reads and writes of the SSU tables, keyed by project name. Throws DbError.
namespace SsuStore {

QStringList modules(const QSqlDatabase& db, const QString& project);
// The elements in the element list's order (by module).
QList<SsuElement> listElements(const QSqlDatabase& db, const QString& project);
// The size of the project's elements for these weights, summed in the order the database returns them;
// the elements are read as a stream and never held.
double size(const QSqlDatabase& db, const QString& project, double weightAde, double weightCde);
// Puts that size into `sheet` and recomputes its efforts.
void putSize(const QSqlDatabase& db, const QString& project, SsuSheet& sheet, std::pair<double, double> weights);
// The sheet of a stored estimate as the SSU window opens it: its saved summary and its elements' size.
SsuSheet storedSheet(const QSqlDatabase& db, const QString& project, std::pair<double, double>* weights = nullptr);
// The elements in the list's order, each read once forward-only, with the size's order beside them: the
// `sizeOrder[i]`-th element read is the i-th the size sums. One read serves both orders.
struct ListedElements {
    QList<SsuElement> elements;
    QList<qsizetype> sizeOrder;
};
ListedElements listElementsBothOrders(const QSqlDatabase& db, const QString& project);
// The elements in the list's order read forward-only, each handed to `visit` as it is read and then dropped.
void visitListElements(const QSqlDatabase& db, const QString& project,
                       const std::function<void(const SsuElement&)>& visit);
// Replaces the counts of the element with this module, name and nature, or adds it.
void saveElement(const QSqlDatabase& db, const QString& project, const SsuElement& element);
// Saves each element as saveElement does, all of them or, on a failure, none.
void saveElements(const QSqlDatabase& db, const QString& project, const QList<SsuElement>& elements);
// Removes the element with this module, name and nature; returns how many rows went.
int deleteElement(const QSqlDatabase& db, const QString& project, const QString& module, const QString& name,
                  const QString& nature);
std::optional<SsuSummary> loadSummary(const QSqlDatabase& db, const QString& project);
// Writes the summary row and, when a project of that name exists, its estimate columns: all or nothing.
void saveProject(const QSqlDatabase& db, const QString& project, const SsuSheet& sheet,
                 const SsuProjectFigures& figures);
// The figures "Save Project" takes from the sheet's boxes.
SsuProjectFigures figuresOf(const SsuSheet& sheet);

} // namespace SsuStore

} // namespace quorva
