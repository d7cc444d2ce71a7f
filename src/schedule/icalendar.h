#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace quorva {

// The days an iCalendar text marks within the years [fromYear, toYear], each once: all-day and timed
// events give each day they cover, recurring events their occurrences. A leading UTF-8 byte order mark
// is accepted. Nothing when the text is not an iCalendar or the years are out of bounds (then `error`
// says why). `repeats` counts the days the text names more than once.
std::optional<QList<QDate>> calendarDays(const QByteArray& text, int fromYear, int toYear, QString* error,
                                         int* repeats = nullptr);

// The holidays as an iCalendar text: one all-day event per day.
QByteArray holidayCalendar(const QList<QDate>& days);

struct CalendarImport {
    bool ok = false;
    QString message; // why it failed, or what it did
    int added = 0;
    int duplicates = 0; // days already holidays, or named twice in the file
};

// Adds the days of an .ics file as holidays, all or nothing. A file that is not a regular file or is
// larger than 10 MB is refused unread. Throws DbError.
CalendarImport importHolidayCalendar(const QSqlDatabase& db, const QString& path, int fromYear, int toYear);
// Writes every holiday to an .ics file (replacing it only once completely written); empty text on success,
// else why it failed. Throws DbError.
QString exportHolidayCalendar(const QSqlDatabase& db, const QString& path);

} // namespace quorva
