#include "calendar.h"

#include <algorithm>

namespace quorva {

namespace {

// Julian day 0 is a Monday, so a day's position in its week (Monday 0 ... Sunday 6) is its number mod 7.
qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

qint64 weekPosition(qint64 jd) {
    return jd - 7 * floorDiv(jd, 7);
}

// How many Mondays to Fridays come before Julian day `jd` (counted from Julian day 0).
qint64 weekdaysBefore(qint64 jd) {
    return 5 * floorDiv(jd, 7) + std::min<qint64>(weekPosition(jd), 5);
}

// The Julian day of the weekday that has `count` weekdays before it.
qint64 weekdayWithIndex(qint64 count) {
    return 7 * floorDiv(count, 5) + (count - 5 * floorDiv(count, 5));
}

// The day itself when it is a Monday to Friday, else the Monday after.
qint64 weekdayOnOrAfter(qint64 jd) {
    const qint64 pos = weekPosition(jd);
    return pos < 5 ? jd : jd + (7 - pos);
}

qint64 lastJulianDay() {
    return QDate(9999, 12, 31).toJulianDay();
}

} // namespace

HolidayCalendar::HolidayCalendar(const QList<QDate>& days) {
    days_.reserve(days.size());
    for (const QDate& d : days)
        if (d.isValid())
            days_.push_back(d);
    std::sort(days_.begin(), days_.end());
    for (const QDate& d : days_)
        if (weekPosition(d.toJulianDay()) < 5 &&
            (weekdayDays_.empty() || weekdayDays_.back() != d.toJulianDay()))
            weekdayDays_.push_back(d.toJulianDay());
}

int HolidayCalendar::count(const QDate& day) const {
    const auto [from, to] = std::equal_range(days_.begin(), days_.end(), day);
    return int(to - from);
}

qint64 HolidayCalendar::weekdayHolidaysBetween(qint64 from, qint64 to) const {
    if (to < from)
        return 0;
    const auto first = std::lower_bound(weekdayDays_.begin(), weekdayDays_.end(), from);
    const auto last = std::upper_bound(first, weekdayDays_.end(), to);
    return qint64(last - first);
}

bool isWeekend(const QDate& day) {
    const int dow = day.dayOfWeek();
    return dow == Qt::Saturday || dow == Qt::Sunday;
}

QDate lastSchedulableDay() {
    return QDate(9999, 12, 31);
}

bool isWorkingDay(const QDate& day, const HolidayCalendar& holidays) {
    return !isWeekend(day) && !holidays.isHoliday(day);
}

QDate firstWorkingDayOnOrAfter(const QDate& day, const HolidayCalendar& holidays) {
    return addWorkingDays(day, 1, holidays);
}

QDate addWorkingDays(const QDate& start, qint64 n, const HolidayCalendar& holidays) {
    if (!start.isValid())
        return {};
    const qint64 last = lastJulianDay();
    qint64 from = start.toJulianDay();
    if (from > last)
        return {};
    // More working days than there are days left can never fit; this also keeps the sums below small.
    qint64 needed = std::max<qint64>(n, 1);
    if (needed > last - from + 1)
        return {};
    // Count `needed` weekdays at once; every holiday among them asks for one more weekday past the span.
    // Each round consumes the holidays of its span, so the rounds are at most the holidays met plus one.
    for (;;) {
        from = weekdayOnOrAfter(from);
        const qint64 to = weekdayWithIndex(weekdaysBefore(from) + needed - 1);
        if (to > last)
            return {};
        const qint64 lost = holidays.weekdayHolidaysBetween(from, to);
        if (lost == 0)
            return QDate::fromJulianDay(to);
        from = to + 1;
        needed = lost;
    }
}

qint64 workingDaysBetween(const QDate& from, const QDate& to, const HolidayCalendar& holidays) {
    if (!from.isValid() || !to.isValid() || to < from)
        return 0;
    const qint64 a = from.toJulianDay();
    const qint64 b = to.toJulianDay();
    return weekdaysBefore(b + 1) - weekdaysBefore(a) - holidays.weekdayHolidaysBetween(a, b);
}

} // namespace quorva
