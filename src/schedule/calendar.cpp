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

} // namespace quorva
