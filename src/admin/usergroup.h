#pragma once

#include <QString>

namespace quorva {

struct AppContext;

inline const QString kGroupAdministrator = QStringLiteral("Administrator");
inline const QString kGroupEstimator = QStringLiteral("Estimator");
inline const QString kGroupViewer = QStringLiteral("Viewer");

// The group of the person using the program, which decides what the windows let them change.
// On the local SQLite files the user owns the data and is "Administrator"; on a team server the
// server says, from the login's group role (asked once per server and login, then remembered).
QString currentUserGroup(const AppContext& ctx);

// Asks the server again (the main window does so when it connects).
void refreshUserGroup(const AppContext& ctx);

// Whether the user may save at all: a viewer reads only.
inline bool userMaySave(const AppContext& ctx) {
    return currentUserGroup(ctx) != kGroupViewer;
}

} // namespace quorva
