#pragma once

#include "data/schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace quorva {

struct DatabaseSettings;

namespace server {

// The group roles of a team server (NOLOGIN); a login gets its rights by membership.
inline const QString kRoleAdmin = QStringLiteral("quorva_admin");
inline const QString kRoleEstimator = QStringLiteral("quorva_estimator");
inline const QString kRoleViewer = QStringLiteral("quorva_viewer");
const QStringList& groupRoles();

// What every quorva-cli server command says on the local files.
inline const QString kOnlyOnServer = QStringLiteral("only on a server");

// The tables an estimator may add to and change but not delete from.
bool isDeleteGuarded(const QString& table);

// The tables of `db` (its current schema) the program writes: the schema's tables of `file` and every
// other `quorva_` table present, the audit trail itself left out. Lower-case names as the server keeps them.
QStringList writtenTables(const QSqlDatabase& db, DatabaseFile file);

// Creates the group roles (once per server), grants each its rights on every written table, and
// installs the audit trail and its triggers, all in one transaction; running it again changes nothing
// and picks up tables added since. Needs the right to create roles and to own the tables (the
// databases' owner). Throws DbError.
void setupRoles(const QSqlDatabase& db, DatabaseFile file);

// Adds `login` to the group role `role` (one of groupRoles()), or takes it out; doing it twice is
// harmless. Throws DbError with a message for the user (unknown login or role, roles not set up).
void grantRole(const QSqlDatabase& db, const QString& login, const QString& role);
void revokeRole(const QSqlDatabase& db, const QString& login, const QString& role);

// The connected login's group, as the windows use it: "Administrator" for members of quorva_admin and
// for the database's owner (and on a server whose roles were never set up, where whoever connects owns
// the data), else "Estimator" for members of quorva_estimator, else "Viewer". Throws DbError.
QString userGroupOf(const QSqlDatabase& db);

// The same over a short connection of its own to the main database `s` names; "Viewer" when the
// server cannot be asked, so a failure never grants more.
QString userGroupOf(const DatabaseSettings& s);

} // namespace server
} // namespace quorva
