/*
 * Holds the phase keys and labels used for recorded actual effort, checks an Actuals record, and
 * stores one in `quorva_actuals` as a single row per project. Loading reads the columns through
 * small helpers that map SQL NULL to an empty optional or an invalid date. Saving maps them back
 * to typed nulls. checkActuals stops at the first failing figure and returns its message. save
 * replaces the whole row inside one transaction.
 */
#include "actuals.h"

#include "core/limits.h"
#include "data/engine.h"
#include "data/sql.h"

#include <QSqlRecord>

namespace quorva {

// Built once on first call and returned by reference. The order is the same as the label list and
// the phase columns.
const std::array<QString, kHistoryPhaseCount>& historyPhaseKeys() {
    static const std::array<QString, kHistoryPhaseCount> keys{QStringLiteral("req"), QStringLiteral("design"),
                                                              QStringLiteral("construction"),
                                                              QStringLiteral("testing")};
    return keys;
}

const std::array<QString, kHistoryPhaseCount>& historyPhaseLabels() {
    static const std::array<QString, kHistoryPhaseCount> labels{
        QStringLiteral("Requirements Analysis"), QStringLiteral("Design"), QStringLiteral("Construction"),
        QStringLiteral("Testing")};
    return labels;
}

// Unknown keys, including an empty one, give -1.
int historyPhaseIndex(const QString& key) {
    for (int i = 0; i < kHistoryPhaseCount; ++i)
        if (historyPhaseKeys()[i] == key)
            return i;
    return -1;
}

// A phase left unrecorded is skipped, so {10, none, 5, none} totals 15. All four unrecorded leave
// the total empty rather than 0.
std::optional<double> Actuals::totalPd() const {
    std::optional<double> total;
    for (const std::optional<double>& pd : phasePd)
        if (pd)
            total = total.value_or(0) + *pd;
    return total;
}

// Checks run in a fixed order: each phase, then the total, then the cost, then the dates. The
// first message found is returned.
QString checkActuals(const Actuals& a) {
    for (int i = 0; i < kHistoryPhaseCount; ++i)
        if (a.phasePd[i])
            if (QString m = checkNumber(*a.phasePd[i], NumberKind::Days,
                                        QStringLiteral("Actual %1 effort").arg(historyPhaseLabels()[i]));
                !m.isEmpty())
                return m;
    // The total is checked as well as its parts, since a sum can fail where each part passes.
    if (const std::optional<double> total = a.totalPd())
        if (QString m = checkNumber(*total, NumberKind::Days, QStringLiteral("Actual total effort"));
            !m.isEmpty())
            return m;
    if (a.cost)
        if (QString m = checkNumber(*a.cost, NumberKind::Money, QStringLiteral("Actual cost")); !m.isEmpty())
            return m;
    // The order is checked only when both dates are recorded.
    if (a.start.isValid() && a.finish.isValid() && a.finish < a.start)
        return QStringLiteral("The actual finish cannot be before the actual start.");
    return {};
}

namespace ActualsStore {

namespace {

// In phase order, matching historyPhaseKeys.
const char* const kPhaseColumns[kHistoryPhaseCount] = {"req_pd", "design_pd", "construction_pd",
                                                       "testing_pd"};

// A null tagged with a type, so the bound parameter is NULL and not an untyped value.
QVariant orNull(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double));
}

QVariant dateOrNull(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

std::optional<double> optionalNumber(const QVariant& v) {
    if (v.isNull())
        return std::nullopt;
    return numberOf(v);
}

// Either a stored date, or text whose first ten characters are an ISO date, so a time part after
// them is ignored. Text that fails to parse gives an invalid date, that is, not recorded.
QDate dateOf(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

Actuals fromRecord(const QSqlRecord& r) {
    Actuals a;
    a.projectId = textOf(r.value(QStringLiteral("project_id")));
    for (int i = 0; i < kHistoryPhaseCount; ++i)
        a.phasePd[i] = optionalNumber(r.value(QLatin1String(kPhaseColumns[i])));
    a.start = dateOf(r.value(QStringLiteral("actual_start")));
    a.finish = dateOf(r.value(QStringLiteral("actual_finish")));
    a.cost = optionalNumber(r.value(QStringLiteral("actual_cost")));
    // Any nonzero stored value counts as complete.
    a.complete = numberOf(r.value(QStringLiteral("completed"))) != 0;
    return a;
}

} // namespace

// Reads only the first matching row. No row gives an empty result.
std::optional<Actuals> load(const QSqlDatabase& db, const QString& projectId) {
    QSqlQuery q =
        runQuery(db, QStringLiteral("select * from quorva_actuals where project_id = ?"), {projectId});
    if (!q.next())
        return std::nullopt;
    return fromRecord(q.record());
}

QList<Actuals> all(const QSqlDatabase& db) {
    QList<Actuals> list;
    QSqlQuery q = runQuery(db, QStringLiteral("select * from quorva_actuals order by project_id"));
    while (q.next())
        list.append(fromRecord(q.record()));
    return list;
}

void save(const QSqlDatabase& db, const Actuals& a) {
    // The order matches the column list of the insert below, with project_id last for the key.
    const QVariantList values{orNull(a.phasePd[0]), orNull(a.phasePd[1]), orNull(a.phasePd[2]),
                              orNull(a.phasePd[3]), dateOrNull(a.start),  dateOrNull(a.finish),
                              orNull(a.cost),       a.complete ? 1 : 0,   a.projectId};
    // The whole transaction, delete and insert together, is the unit handed to retried.
    retried([&] {
        Transaction tx(db);
        // The lock is taken inside the transaction before anything is deleted.
        lockForWrite(db, QStringLiteral("quorva_actuals"));
        // Delete and insert rather than look up and branch: one row per project, whatever was there.
        runQuery(db, QStringLiteral("delete from quorva_actuals where project_id = ?"), {a.projectId});
        runQuery(db,
                 QStringLiteral("insert into quorva_actuals (req_pd, design_pd, construction_pd, testing_pd, "
                                "actual_start, actual_finish, actual_cost, completed, project_id) "
                                "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 values);
        tx.commit();
    });
}

} // namespace ActualsStore

} // namespace quorva
