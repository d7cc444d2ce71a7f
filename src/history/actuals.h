#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

namespace quorva {

// The four SSU phases whose actual effort is recorded, in this order everywhere.
inline constexpr int kHistoryPhaseCount = 4;
// "req", "design", "construction", "testing": the keys of the command line and its JSON.
const std::array<QString, kHistoryPhaseCount>& historyPhaseKeys();
// "Requirements Analysis", "Design", "Construction", "Testing".
const std::array<QString, kHistoryPhaseCount>& historyPhaseLabels();
// The index of a key, or -1.
int historyPhaseIndex(const QString& key);

// What a finished (or running) project really took. The estimate is never overwritten by it.
struct Actuals {
    QString projectId;
    std::array<std::optional<double>, kHistoryPhaseCount> phasePd; // person days; empty: not recorded
    QDate start;                                                   // invalid: not recorded
    QDate finish;                                                  // invalid: not recorded
    std::optional<double> cost;
    bool complete = false;

    // The sum of the phases recorded; empty when none is.
    std::optional<double> totalPd() const;
    bool operator==(const Actuals&) const = default;
};

// Empty when every figure keeps the limits (person days, money) and the finish is not before the start;
// else the message for the user.
QString checkActuals(const Actuals& actuals);

// Reads and writes of `quorva_actuals`, one row per project id. Throws DbError.
namespace ActualsStore {

std::optional<Actuals> load(const QSqlDatabase& db, const QString& projectId);
// Every recorded project, in project id order.
QList<Actuals> all(const QSqlDatabase& db);
// Replaces the project's row, or adds it: all or nothing.
void save(const QSqlDatabase& db, const Actuals& actuals);

} // namespace ActualsStore

} // namespace quorva
