#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace quorva {

// The days an iCalendar text marks: all-day and timed events give each day they cover; recurring
// events give their occurrences within the years [fromYear, toYear]. Nothing when the text is not an
// iCalendar (then `error` says why).
std::optional<QList<QDate>> calendarDays(const QByteArray& text, int fromYear, int toYear, QString* error);

// The holidays as an iCalendar text: one all-day event per day.
QByteArray holidayCalendar(const QList<QDate>& days);

struct CalendarImport {
    bool ok = false;
    QString message; // why it failed, or what it did
    int added = 0;
    int duplicates = 0; // days already holidays, or named twice in the file
};

// Adds the days of an .ics file as holidays, all or nothing. Throws DbError.
CalendarImport importHolidayCalendar(const QSqlDatabase& db, const QString& path, int fromYear, int toYear);
// Writes every holiday to an .ics file (replacing it only once completely written); empty text on success,
// else why it failed. Throws DbError.
QString exportHolidayCalendar(const QSqlDatabase& db, const QString& path);

} // namespace quorva
