#pragma once

#include <QDate>
#include <QList>
#include <vector>

namespace quorva {

// The holidays of one recompute, sorted once so every day test is a binary search instead of a query.
class HolidayCalendar {
public:
    HolidayCalendar() = default;
    explicit HolidayCalendar(const QList<QDate>& days);

    // How many holiday rows hold this day (the table refuses duplicates, so 0 or 1 in practice).
    int count(const QDate& day) const;
    bool isHoliday(const QDate& day) const { return count(day) > 0; }
    const std::vector<QDate>& days() const { return days_; }
    // How many distinct holidays fall on a Monday to Friday in [from, to] (Julian day numbers).
    qint64 weekdayHolidaysBetween(qint64 from, qint64 to) const;

private:
    std::vector<QDate> days_;
    // The distinct holidays that fall on a weekday, as sorted Julian day numbers: the only ones that
    // take a working day away.
    std::vector<qint64> weekdayDays_;
};

bool isWeekend(const QDate& day);

// The last day any schedule may reach; a result past it is refused, never produced.
QDate lastSchedulableDay();

// A working day is neither Saturday, Sunday nor a holiday.
bool isWorkingDay(const QDate& day, const HolidayCalendar& holidays);
// The working-day arithmetic below never walks day by day: whole weeks are counted at once and the
// holidays in a span are found by binary search, so a call costs O(holidays in the span).
// The first working day on or after `day`; invalid when there is none before lastSchedulableDay().
QDate firstWorkingDayOnOrAfter(const QDate& day, const HolidayCalendar& holidays);
// The `n`-th working day counting `start` as the first when it is one (n >= 1); for n = 0 the first
// working day on or after `start`. Invalid when it would fall after lastSchedulableDay().
QDate addWorkingDays(const QDate& start, qint64 n, const HolidayCalendar& holidays);
// The working days in [from, to], both counted; 0 when `to` is before `from`.
qint64 workingDaysBetween(const QDate& from, const QDate& to, const HolidayCalendar& holidays);

} // namespace quorva
