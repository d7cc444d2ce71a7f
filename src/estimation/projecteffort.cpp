/*
 * Works out which unit a project's stored estimate is in and converts it to person days. Only an
 * SSU project can hold person hours, and its unit comes from the last ssu_summary row under the
 * project's name. So a lookup of the project row by id can be followed by a lookup of the summary
 * by name. storedEffortUnit and estimatedEffortPersonDays both go through readStoredEffort, so
 * they read the same first project row and agree on the unit.
 */
#include "projecteffort.h"

#include "core/effortunits.h"
#include "core/numbers.h"
#include "data/engine.h"
#include "data/sql.h"

namespace quorva {

EffortUnit storedEffortUnit(const QString& technique, const QString& ssuTimeUnit) {
    // Both conditions are needed: a technique other than SSU stays in person days whatever time
    // unit is passed.
    return technique == QLatin1String("SSU") && isPersonHoursUnit(ssuTimeUnit) ? EffortUnit::PersonHours
                                                                               : EffortUnit::PersonDays;
}

double personDaysOf(double storedEffort, EffortUnit unit, double hoursPerDay) {
    if (unit == EffortUnit::PersonDays)
        return storedEffort;
    // For example, 100 person hours at 8 hours per day become 12.5 person days; a person-day
    // figure is returned as stored.
    return roundHalfEven(toPersonDays(storedEffort, QStringLiteral("PH per SSU"), hoursPerDay), 2);
}

QString lastSsuTimeUnit(const QSqlDatabase& mainDb, const QString& projectName) {
    QSqlQuery q = runQuery(mainDb,
                           QStringLiteral("select ssu_time_unit from ssu_summary where ssu_prjname = ?") +
                               tableOrder(mainDb, QStringLiteral("ssu_summary")),
                           {projectName});
    QString unit;
    // Each row overwrites the one before, so the last row in the order tableOrder adds decides;
    // with no rows the unit stays empty.
    while (q.next())
        unit = textOf(q.value(0));
    return unit;
}

QHash<QString, QString> lastSsuTimeUnits(const QSqlDatabase& mainDb) {
    QSqlQuery q = runQuery(mainDb, QStringLiteral("select ssu_prjname, ssu_time_unit from ssu_summary") +
                                       tableOrder(mainDb, QStringLiteral("ssu_summary")));
    QHash<QString, QString> units;
    // Rows without a project name are skipped; a later row for a name replaces an earlier one.
    while (q.next())
        if (!q.value(0).isNull())
            units.insert(q.value(0).toString(), textOf(q.value(1)));
    return units;
}

namespace {

struct StoredEffort {
    QVariant effort;
    EffortUnit unit = EffortUnit::PersonDays;
};

std::optional<StoredEffort> readStoredEffort(const QSqlDatabase& mainDb, const QString& projectId) {
    QSqlQuery q = runQuery(mainDb,
                           QStringLiteral("select frq_vn_estime, frq_et_est_tech, frq_vn_project_name from "
                                          "project where frq_vn_project_id = ?") +
                               tableOrder(mainDb, QStringLiteral("project")),
                           {projectId});
    // Only the first row counts when an id occurs more than once.
    if (!q.next())
        return std::nullopt;
    StoredEffort s{q.value(0)};
    const QString technique = textOf(q.value(1));
    const QString name = textOf(q.value(2));
    // The result set is finished before lastSsuTimeUnit runs its own query on the same database.
    q.finish();
    if (technique == QLatin1String("SSU"))
        s.unit = storedEffortUnit(technique, lastSsuTimeUnit(mainDb, name));
    return s;
}

} // namespace

EffortUnit storedEffortUnit(const QSqlDatabase& mainDb, const QString& projectId) {
    const std::optional<StoredEffort> s = readStoredEffort(mainDb, projectId);
    return s ? s->unit : EffortUnit::PersonDays;
}

std::optional<double> estimatedEffortPersonDays(const QSqlDatabase& mainDb, const QString& projectId,
                                                double hoursPerDay) {
    const std::optional<StoredEffort> s = readStoredEffort(mainDb, projectId);
    if (!s || s->effort.isNull())
        return std::nullopt;
    return personDaysOf(numberOf(s->effort), s->unit, hoursPerDay);
}

QString effortUnitText(EffortUnit unit) {
    return unit == EffortUnit::PersonHours ? QStringLiteral("PH") : QStringLiteral("PD");
}

} // namespace quorva
