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
// Adds the project unless a row has its id already (checked in the same transaction). Returns true when
// added.
bool add(const QSqlDatabase& db, const ProjectHeader& header);
// Deletes the project with that id and every row tied to it, in one transaction: by id in every table,
// and by name in the SSU tables unless another project keeps the name. False (nothing changed) when no
// project has that id.
bool remove(const QSqlDatabase& db, const QString& id);

} // namespace ProjectStore

// Reads the Estimated Hours box: blank is 0; otherwise the trimmed text must be a number, not negative,
// whose nearest whole number fits 16 bits. Returns nothing when it does not.
std::optional<double> parseEstimatedHours(const QString& text);

// What the register's frame holds when "Save" is pressed, as typed.
struct ProjectEntry {
    QString id;
    QString name;
    QString type;
    QString technique;
    QString leader;
    QString groupLeader;
    QString manager;
    QDate start;
    QDate end;
    QString estimate; // the Estimated Hours text
};

enum class ProjectField { None, Id, Name, Type, Technique, Start, End, Estimate };

// Why a save is refused: the message, its title and the field it concerns.
struct ProjectRefusal {
    QString message;
    QString title;
    ProjectField field = ProjectField::None;
};

// The longest id, name and type the register takes.
inline constexpr int kProjectTextMax = 50;

// The length rule of the id, name and type fields (counted on the untrimmed text); nothing when it fits.
std::optional<ProjectRefusal> checkProjectLength(ProjectField field, const QString& text);
// The register's save checks, in their order; nothing when the entry may be saved.
std::optional<ProjectRefusal> checkProjectEntry(const ProjectEntry& entry, const QDate& today);
// The header a save writes from an entry that passed the checks.
ProjectHeader headerOf(const ProjectEntry& entry);

// Reads a date column whichever way it was stored.
QDate dateOf(const QVariant& value);

} // namespace quorva
