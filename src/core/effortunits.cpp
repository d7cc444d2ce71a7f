/*
 * Reads the configured length of a working day and converts efforts stored in person hours to
 * person days; efforts in other units pass through unchanged.
 */
#include "effortunits.h"

#include "appcontext.h"

#include <cmath>

namespace quorva {

double hoursPerDay(const AppContext& ctx) {
    bool ok = false;
    const double h = ctx.setting(QStringLiteral("estimation/hours_per_day"), kDefaultHoursPerDay).toDouble(&ok);
    // Values above 24 are refused as well, so a setting of 25 falls back to the default of 8.
    return ok && std::isfinite(h) && h > 0 && h <= 24 ? h : kDefaultHoursPerDay;
}

bool isPersonHoursUnit(const QString& timeUnit) {
    return timeUnit.trimmed().compare(QLatin1String("PH per SSU"), Qt::CaseInsensitive) == 0;
}

double toPersonDays(double effort, const QString& timeUnit, double hoursPerDay) {
    return isPersonHoursUnit(timeUnit) ? effort / hoursPerDay : effort;
}

} // namespace quorva
