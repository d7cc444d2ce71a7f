#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace quorva {

// The replacement for a designed text from kvt_labels, or nothing when no row has a usable new label.
// The designed text is compared exactly, access-key ampersand and letter case included.
std::optional<QString> lookupLabel(const QSqlDatabase& db, const QString& designed);

} // namespace quorva
