#pragma once

#include <QString>

namespace quorva {

struct AppContext;

inline const QString kGroupAdministrator = QStringLiteral("Administrator");
inline const QString kGroupEstimator = QStringLiteral("Estimator");
inline const QString kGroupViewer = QStringLiteral("Viewer");

// The group of the person using the program, which decides what the windows let them change.
// On the local SQLite files the user owns the data and is "Administrator".
QString currentUserGroup(const AppContext& ctx);

} // namespace quorva
