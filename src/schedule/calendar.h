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

private:
    std::vector<QDate> days_;
};

bool isWeekend(const QDate& day);

// The calendar rules of the schedule. Days are calendar days; Saturday and Sunday are the weekend.
// A Saturday or Sunday becomes the following Monday; holidays are not looked at.
QDate next_workday(const QDate& day);
// Moves the day past a run of consecutive holidays starting at it; weekends are not looked at afterwards.
QDate skip_holidays(const QDate& day, const HolidayCalendar& holidays);
// Every Saturday or Sunday from start to end moves the end one day later; days added are scanned too.
QDate extend_for_weekends(const QDate& start, const QDate& end);
// Every holiday from start to end moves the end one day later; weekends reached are not counted again.
QDate extend_for_holidays(const QDate& start, const QDate& end, const HolidayCalendar& holidays);

// A task of `days` working days laid from `start`: end = start + days - 1, then both extensions.
// A task of 0 days ends the day before it starts; a fraction of a day reaches into the day it starts.
QDate layFrom(const QDate& start, double days, const HolidayCalendar& holidays);
// The day `days` (possibly fractional) after `day`, as date arithmetic with a time of day gives it.
QDate addWholeDays(const QDate& day, double days);

// The last day any schedule may reach; a result past it is refused, never produced.
QDate lastSchedulableDay();

// A working day is neither Saturday, Sunday nor a holiday.
bool isWorkingDay(const QDate& day, const HolidayCalendar& holidays);
// The first working day on or after `day`; invalid when there is none before lastSchedulableDay().
QDate firstWorkingDayOnOrAfter(const QDate& day, const HolidayCalendar& holidays);
// The `n`-th working day counting `start` as the first when it is one (n >= 1); for n = 0 the first
// working day on or after `start`. Invalid when it would fall after lastSchedulableDay().
QDate addWorkingDays(const QDate& start, qint64 n, const HolidayCalendar& holidays);
// The working days in [from, to], both counted; 0 when `to` is before `from`.
qint64 workingDaysBetween(const QDate& from, const QDate& to, const HolidayCalendar& holidays);

} // namespace quorva
