#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace quorva {

// How one technique table is duplicated under the new project.
enum class CopyKind {
    RowSet,   // every row of the existing project, in the order returned
    SingleRow // one row per project: the existing project's first row, when it has one
};

// Which of the project's keys ties the table's rows to it.
enum class CopyKey { ProjectId, ProjectName };

struct CopyTable {
    QString table;
    CopyKind kind = CopyKind::RowSet;
    QString keyColumn;
    CopyKey keyBy = CopyKey::ProjectId;
    // Columns copied by name...
    QStringList columns;
    // ...or, for the tables other tools lay out, the columns at positions first..last of the table's
    // column order (counted from 0). The key column lies outside them.
    int firstPosition = -1;
    int lastPosition = -1;
    // Task rows get their PERT average recomputed rather than copied.
    bool recomputeAverage = false;
};

// The copy routine of one technique: its tables, in the order they are copied.
struct CopyRoutine {
    QString technique;
    QString name;
    QList<CopyTable> tables;
};

// The one description of every technique's detail tables.
const QList<CopyRoutine>& copyRoutines();
// The routine of a technique text (compared exactly), or null when it has none.
const CopyRoutine* copyRoutineFor(const QString& technique);

// The estimate columns of `project` that a copy gives the new project.
const QStringList& estimateColumns();

// The two projects of a copy.
struct CopyParties {
    QString existingId;
    QString existingName;
    QString newId;
    QString newName;
};

// The PERT mean (optimistic + 4 x most likely + pessimistic) / 6, each read as the number at the start
// of its text (null is 0), rounded half-even to a whole number. Throws DbError when the result does not
// fit the 16-bit column the suite stores it in.
qint16 pertAverage(const QVariant& optimistic, const QVariant& mostLikely, const QVariant& pessimistic);

// Duplicates the existing project's rows of every table of `routine` under the new project.
// Runs inside the caller's transaction; throws DbError.
void runCopyRoutine(const QSqlDatabase& db, const CopyRoutine& routine, const CopyParties& parties);

// The copy window's reads and its "Save". Throws DbError.
namespace EstimateCopy {

// Projects without an estimate (null or 0), in the order the database returns them.
QStringList candidates(const QSqlDatabase& db);
// Names of the projects of `technique` other than `newName`, sorted without regard to letter case.
QStringList existingChoices(const QSqlDatabase& db, const QString& technique, const QString& newName);
// Names of the employees of a group who have not left.
QStringList people(const QSqlDatabase& db, const QString& group);

enum class Outcome { Saved, ProjectMissing, AlreadyEstimated };

// Checks, under a lock held to the end, that the new project still has no estimate (else
// AlreadyEstimated and nothing written: another copy got there first). Then adds the effort-comparison
// row, then, when both project rows exist, copies the estimate columns and
// runs the routine of `technique`. All in one transaction: a failure part-way writes nothing. When a
// project row is missing only the effort-comparison row is kept.
Outcome copy(const QSqlDatabase& db, const CopyParties& parties, const QString& technique);

QString notCopiedMessage();
QString alreadyEstimatedMessage(const QString& newName);

} // namespace EstimateCopy

} // namespace quorva
