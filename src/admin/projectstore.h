#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace quorva {

// A project's header as the register shows and writes it.
struct ProjectHeader {
    QString id;
    QString name;
    QString type;
    QString incharge;
    QDate start; // null when the row holds no date
    QDate end;
    QString groupLeader;
    QString manager;
    QString technique;
    QVariant estimate; // null when the row holds none
};

enum class EmployeeRole { ProjectLeader, ProjectManager, GroupLeader };

// The project register's reads and writes of `project` and `emptable`. Throws DbError.
namespace ProjectStore {

// Every project, sorted by name.
QList<ProjectHeader> listByName(const QSqlDatabase& db);
// Every project id, in the order the database returns them.
QStringList ids(const QSqlDatabase& db);
// Each project name once, in the order the database returns them (the windows that choose by name).
QStringList distinctNames(const QSqlDatabase& db);
std::optional<ProjectHeader> findById(const QSqlDatabase& db, const QString& id);
// The first project of that name, as the estimate chooser finds it.
std::optional<ProjectHeader> findByName(const QSqlDatabase& db, const QString& name);
// Names of employees who may fill a role (project leaders only while not marked as left).
QStringList employees(const QSqlDatabase& db, EmployeeRole role);
// Adds the project when no row has its id, else overwrites that row's header. Returns true when added.
bool save(const QSqlDatabase& db, const ProjectHeader& header);
// Deletes the project with that id and every row tied to it, in one transaction: by id in every table,
// and by name in the SSU tables unless another project keeps the name. False (nothing changed) when no
// project has that id.
bool remove(const QSqlDatabase& db, const QString& id);

} // namespace ProjectStore

// Reads the Estimated Hours box: blank is 0; otherwise the trimmed text must be a number whose
// nearest whole number fits 16 bits. Returns nothing when it does not.
std::optional<double> parseEstimatedHours(const QString& text);

// Reads a date column whichever way it was stored.
QDate dateOf(const QVariant& value);

} // namespace quorva
