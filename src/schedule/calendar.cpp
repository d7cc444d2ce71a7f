#include "calendar.h"

#include <algorithm>
#include <cmath>

namespace quorva {

HolidayCalendar::HolidayCalendar(const QList<QDate>& days) {
    days_.reserve(days.size());
    for (const QDate& d : days)
        if (d.isValid())
            days_.push_back(d);
    std::sort(days_.begin(), days_.end());
}

int HolidayCalendar::count(const QDate& day) const {
    const auto [from, to] = std::equal_range(days_.begin(), days_.end(), day);
    return int(to - from);
}

bool isWeekend(const QDate& day) {
    const int dow = day.dayOfWeek();
    return dow == Qt::Saturday || dow == Qt::Sunday;
}

QDate next_workday(const QDate& day) {
    switch (day.dayOfWeek()) {
    case Qt::Saturday:
        return day.addDays(2);
    case Qt::Sunday:
        return day.addDays(1);
    default:
        return day;
    }
}

QDate skip_holidays(const QDate& day, const HolidayCalendar& holidays) {
    QDate d = day;
    for (QDate x = day; x <= d; x = x.addDays(1))
        d = d.addDays(holidays.count(x));
    return d;
}

QDate extend_for_weekends(const QDate& start, const QDate& end) {
    QDate e = end;
    for (QDate x = start; x <= e; x = x.addDays(1))
        if (isWeekend(x))
            e = e.addDays(1);
    return e;
}

QDate extend_for_holidays(const QDate& start, const QDate& end, const HolidayCalendar& holidays) {
    QDate e = end;
    if (holidays.days().empty())
        return e;
    for (QDate x = start; x <= e; x = x.addDays(1))
        e = e.addDays(holidays.count(x));
    return e;
}

QDate addWholeDays(const QDate& day, double days) {
    return day.addDays(qint64(std::floor(days)));
}

QDate layFrom(const QDate& start, double days, const HolidayCalendar& holidays) {
    const QDate end = extend_for_weekends(start, addWholeDays(start, days - 1));
    return extend_for_holidays(start, end, holidays);
}

QDate lastSchedulableDay() {
    return QDate(9999, 12, 31);
}

bool isWorkingDay(const QDate& day, const HolidayCalendar& holidays) {
    return !isWeekend(day) && !holidays.isHoliday(day);
}

// Plain day-by-day forms of the working-day arithmetic; bounded by lastSchedulableDay().
QDate firstWorkingDayOnOrAfter(const QDate& day, const HolidayCalendar& holidays) {
    for (QDate d = day; d.isValid() && d <= lastSchedulableDay(); d = d.addDays(1))
        if (isWorkingDay(d, holidays))
            return d;
    return {};
}

QDate addWorkingDays(const QDate& start, qint64 n, const HolidayCalendar& holidays) {
    QDate d = firstWorkingDayOnOrAfter(start, holidays);
    for (qint64 k = 1; k < n && d.isValid(); ++k)
        d = firstWorkingDayOnOrAfter(d.addDays(1), holidays);
    return d;
}

qint64 workingDaysBetween(const QDate& from, const QDate& to, const HolidayCalendar& holidays) {
    qint64 n = 0;
    for (QDate d = from; d <= to; d = d.addDays(1))
        n += isWorkingDay(d, holidays) ? 1 : 0;
    return n;
}

} // namespace quorva
