#pragma once

#include "core/effortunits.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace quorva {

class Timeconnectionclass;
class AccessClass;
class Prompter;

// Rebuilds the cross-project summary `Report_EstimationData` (reports database) from every project of the
// main database, and writes each project's effort back into `frq_vn_estime` where its technique says so.
// Both databases are written in one transaction each and committed only when the whole rebuild succeeded,
// so a failure leaves the previous summary and every project's effort as they were. The effort column
// is person days: an SSU estimate kept in person hours is divided by `hoursPerDay`. Throws DbError.
void estimationdata(const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb,
                    double hoursPerDay = kDefaultHoursPerDay);

// The Mark II sizing of one FPAII project, as `fpa2data` writes it into `Report_fpa2`.
struct Fpa2Figures {
    int entityReferences = 0;
    int inputTotal = 0;
    int outputTotal = 0;
    QVariant productivity; // the project's productivity as stored
    float factor = 0.65f;
    float index = 0;
    float effort = 0;
};

// Sizes one FPAII project and replaces the one row of `Report_fpa2` with it. Runs inside the caller's
// transaction. Throws DbError, also when a total does not fit 16 bits.
Fpa2Figures fpa2data(const QSqlDatabase& mainDb, const QString& projectId);

// The way every window and command runs the rebuild: opens both connections where closed, rebuilds,
// reports a database error through `prompter` and closes the reports connection again.
// Returns false when the rebuild did not happen.
bool rebuildSummary(Timeconnectionclass& main, AccessClass& reports, Prompter* prompter);

// A single-precision figure as a double holding its shortest decimal form (12.631f -> 12.631),
// so stored figures read as they were computed.
double singleToDouble(float value);

} // namespace quorva
