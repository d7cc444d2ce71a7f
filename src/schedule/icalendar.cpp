#include "icalendar.h"

#include "core/files.h"
#include "schedule/schedulestore.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <libical/ical.h>
#include <memory>

namespace quorva {

namespace {

// A runaway rule (say, every minute for ever) must not hang the import.
constexpr int kMaxOccurrences = 50000;

struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

QDate dateOf(const icaltimetype& t) {
    return QDate(t.year, t.month, t.day);
}

// The last day an event starting at `start` covers, given its end (exclusive for dates and for midnight).
QDate lastDay(const icaltimetype& start, const icaltimetype& end) {
    const QDate first = dateOf(start);
    if (icaltime_is_null_time(end))
        return first;
    QDate last = dateOf(end);
    if (end.is_date || (end.hour == 0 && end.minute == 0 && end.second == 0))
        last = last.addDays(-1);
    return last < first ? first : last;
}

void addSpan(QList<QDate>& days, const QDate& first, const QDate& last) {
    for (QDate d = first; d.isValid() && d <= last; d = d.addDays(1))
        days << d;
}

} // namespace

std::optional<QList<QDate>> calendarDays(const QByteArray& text, int fromYear, int toYear, QString* error) {
    auto fail = [&](const QString& why) -> std::optional<QList<QDate>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!text.trimmed().startsWith("BEGIN:VCALENDAR"))
        return fail(QStringLiteral("The file is not an iCalendar file."));
    icalerror_clear_errno();
    Component root(icalparser_parse_string(text.constData()));
    if (!root)
        return fail(QStringLiteral("The file is not an iCalendar file."));
    icalcomponent* cal = root.get();
    if (icalcomponent_isa(cal) != ICAL_VCALENDAR_COMPONENT) {
        cal = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
        if (!cal)
            return fail(QStringLiteral("The file is not an iCalendar file."));
    }
    QList<QDate> days;
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        const icaltimetype start = icalcomponent_get_dtstart(ev);
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
            continue;
        const icaltimetype end = icalcomponent_get_dtend(ev);
        const QDate first = dateOf(start);
        const qint64 span = first.daysTo(lastDay(start, end));
        icalproperty* rule = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
        if (!rule) {
            addSpan(days, first, first.addDays(span));
            continue;
        }
        QSet<QDate> excluded;
        for (icalproperty* ex = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); ex;
             ex = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY))
            excluded.insert(dateOf(icalproperty_get_exdate(ex)));
        icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
        if (!it)
            continue;
        int count = 0;
        for (icaltimetype t = icalrecur_iterator_next(it);
             !icaltime_is_null_time(t) && count < kMaxOccurrences; t = icalrecur_iterator_next(it), ++count) {
            if (t.year > toYear)
                break;
            const QDate day = dateOf(t);
            if (t.year >= fromYear && !excluded.contains(day))
                addSpan(days, day, day.addDays(span));
        }
        icalrecur_iterator_free(it);
    }
    return days;
}

QByteArray holidayCalendar(const QList<QDate>& days) {
    Component cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Quorva//Holidays//EN"));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    const icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    for (const QDate& d : days) {
        if (!d.isValid())
            continue;
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        const QByteArray uid = "holiday-" + d.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "@quorva";
        icalcomponent_add_property(ev, icalproperty_new_uid(uid.constData()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(stamp));
        icaltimetype day = icaltime_null_date();
        day.year = d.year();
        day.month = d.month();
        day.day = d.day();
        icaltimetype next = day;
        next.day += 1;
        next = icaltime_normalize(next);
        icalcomponent_add_property(ev, icalproperty_new_dtstart(day));
        icalcomponent_add_property(ev, icalproperty_new_dtend(next));
        icalcomponent_add_property(ev, icalproperty_new_summary("Holiday"));
        icalcomponent_add_property(ev, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_component(cal.get(), ev);
    }
    char* text = icalcomponent_as_ical_string_r(cal.get());
    const QByteArray out(text);
    free(text);
    return out;
}

CalendarImport importHolidayCalendar(const QSqlDatabase& db, const QString& path, int fromYear, int toYear) {
    CalendarImport result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.message =
            QStringLiteral("%1 cannot be read: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return result;
    }
    QString error;
    const std::optional<QList<QDate>> days = calendarDays(file.readAll(), fromYear, toYear, &error);
    if (!days) {
        result.message = QDir::toNativeSeparators(path) + QStringLiteral(": ") + error;
        return result;
    }
    result.added = HolidayStore::addAll(db, *days);
    result.duplicates = int(days->size()) - result.added;
    result.ok = true;
    result.message =
        QStringLiteral("%1 holidays added, %2 duplicates skipped").arg(result.added).arg(result.duplicates);
    return result;
}

QString exportHolidayCalendar(const QSqlDatabase& db, const QString& path) {
    return writeWholeFile(path, holidayCalendar(HolidayStore::list(db)));
}

} // namespace quorva
