/*
 * Turns iCalendar text into a list of holiday dates, and a list of dates back into iCalendar text,
 * using libical for parsing and writing. calendarDays parses the text, walks its VEVENTs and
 * expands recurrence rules with libical's iterator. It feeds every covered day to a DayCollector,
 * which clips days to the chosen years and drops repeats. importHolidayCalendar guards and reads
 * the file, passes the bytes to calendarDays and hands the days to HolidayStore::addAll.
 * exportHolidayCalendar reads HolidayStore::list and writes holidayCalendar's text through
 * writeWholeFile. Ends are treated as exclusive on both sides, so within the chosen years an
 * exported file reads back as the same days.
 */
#include "icalendar.h"

#include "core/files.h"
#include "core/limits.h"
#include "schedule/schedulestore.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <libical/ical.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quorva {

namespace {

// A runaway rule (say, every minute for ever) must not hang the import.
constexpr int kMaxOccurrences = 50000;

// Frees a libical component when its owning pointer goes out of scope, so every early return
// releases the tree. Events added with icalcomponent_add_component belong to their parent and are
// freed with it.
struct ComponentDeleter {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentDeleter>;

// Takes the date fields as written, with no time-zone conversion. The zero fields of a null time
// give an invalid QDate.
QDate dateOf(const icaltimetype& t) {
    return QDate(t.year, t.month, t.day);
}

// The last day an event starting at `start` covers, given its end (exclusive for dates and for midnight).
QDate lastDay(const icaltimetype& start, const icaltimetype& end) {
    const QDate first = dateOf(start);
    // An event with no end covers only its first day.
    if (icaltime_is_null_time(end))
        return first;
    QDate last = dateOf(end);
    // An all-day end, or a timed end at exactly midnight, is the first day not covered. DTEND
    // 2024-01-03 as a date after DTSTART 2024-01-01 gives 2024-01-02, while a timed end at
    // 2024-01-02 10:00 keeps 2024-01-02.
    if (end.is_date || (end.hour == 0 && end.minute == 0 && end.second == 0))
        last = last.addDays(-1);
    // An end before the start is clamped, so the span is never negative.
    return last < first ? first : last;
}

// The days of the import: only those inside the chosen years, each once, in the order the file names
// them. An event running for centuries costs the years chosen, not its length.
class DayCollector {
public:
    // The range runs from 1 January of fromYear to 31 December of toYear.
    DayCollector(int fromYear, int toYear) : first_(fromYear, 1, 1), last_(toYear, 12, 31) {}

    // Clips the span to the range first. With years 2024 to 2025, a span from 2023-12-30 to
    // 2024-01-02 adds only 1 and 2 January, and a span wholly outside the range adds nothing
    // because a falls after b.
    void addSpan(const QDate& from, const QDate& to) {
        const QDate a = std::max(from, first_);
        const QDate b = std::min(to, last_);
        for (QDate d = a; d.isValid() && d <= b; d = d.addDays(1)) {
            // A day already collected is counted as a repeat and not added again, so days keep the
            // order in which they were first named.
            if (seen_.contains(d)) {
                ++repeats_;
                continue;
            }
            seen_.insert(d);
            days_ << d;
        }
    }
    QDate first() const { return first_; }
    QDate last() const { return last_; }
    QList<QDate> days() const { return days_; }
    int repeats() const { return repeats_; }

private:
    QDate first_;
    QDate last_;
    QSet<QDate> seen_;
    QList<QDate> days_;
    int repeats_ = 0;
};

constexpr qint64 kMaxCalendarBytes = 10 * 1024 * 1024;

} // namespace

std::optional<QList<QDate>> calendarDays(const QByteArray& input, int fromYear, int toYear, QString* error,
                                         int* repeats) {
    auto fail = [&](const QString& why) -> std::optional<QList<QDate>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The years are checked before any parsing, so a bad range fails even for a valid file.
    if (fromYear > toYear || fromYear < limits::kFirstCalendarYear || toYear > limits::kLastCalendarYear ||
        toYear - fromYear + 1 > limits::kMaxCalendarYears)
        return fail(QStringLiteral("The years must lie between %1 and %2, at most %3 of them.")
                        .arg(limits::kFirstCalendarYear)
                        .arg(limits::kLastCalendarYear)
                        .arg(limits::kMaxCalendarYears));
    QByteArray text = input;
    // Drops the three-byte mark the header allows, so the prefix test below sees the text itself.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    // The prefix test keeps text that is not a calendar away from the parser altogether.
    if (!text.trimmed().startsWith("BEGIN:VCALENDAR"))
        return fail(QStringLiteral("The file is not an iCalendar file."));
    // Clears libical's global error state, so nothing left from an earlier call affects this
    // parse.
    icalerror_clear_errno();
    Component root(icalparser_parse_string(text.constData()));
    if (!root)
        return fail(QStringLiteral("The file is not an iCalendar file."));
    icalcomponent* cal = root.get();
    // When the root is not a calendar, only the first VCALENDAR inside it is read.
    if (icalcomponent_isa(cal) != ICAL_VCALENDAR_COMPONENT) {
        cal = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
        if (!cal)
            return fail(QStringLiteral("The file is not an iCalendar file."));
    }
    DayCollector days(fromYear, toYear);
    for (icalcomponent* ev = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT)) {
        const icaltimetype start = icalcomponent_get_dtstart(ev);
        // Events without a usable start are skipped rather than failing the import.
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start))
            continue;
        const icaltimetype end = icalcomponent_get_dtend(ev);
        const QDate first = dateOf(start);
        // span is the number of extra days each occurrence covers: 0 for a one-day holiday, 2 for
        // one running three days.
        const qint64 span = first.daysTo(lastDay(start, end));
        icalproperty* rule = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
        if (!rule) {
            days.addSpan(first, first.addDays(span));
            continue;
        }
        // Exceptions are compared by date only, and an excluded occurrence drops its whole span.
        QSet<QDate> excluded;
        for (icalproperty* ex = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); ex;
             ex = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY))
            excluded.insert(dateOf(icalproperty_get_exdate(ex)));
        icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(rule), start);
        // An event whose rule libical cannot iterate is skipped.
        if (!it)
            continue;
        // Jump to the chosen years where the rule allows it (not with COUNT); else the cap below holds.
        if (first < days.first().addDays(-span)) {
            icaltimetype jump = icaltime_null_date();
            const QDate from = days.first().addDays(-span);
            jump.year = from.year();
            jump.month = from.month();
            jump.day = from.day();
            // A timed start keeps its time and zone in the jump, so the occurrences stay at the
            // event's own time of day.
            if (!start.is_date) {
                jump.is_date = 0;
                jump.hour = start.hour;
                jump.minute = start.minute;
                jump.second = start.second;
                jump.zone = start.zone;
            }
            icalrecur_iterator_set_start(it, jump);
        }
        int count = 0;
        // The loop ends at the rule's last occurrence, after kMaxOccurrences steps, or at the
        // first occurrence after the range. That last exit relies on occurrences coming in date
        // order.
        for (icaltimetype t = icalrecur_iterator_next(it);
             !icaltime_is_null_time(t) && count < kMaxOccurrences; t = icalrecur_iterator_next(it), ++count) {
            const QDate day = dateOf(t);
            if (day > days.last())
                break;
            if (!excluded.contains(day))
                days.addSpan(day, day.addDays(span));
        }
        icalrecur_iterator_free(it);
    }
    // repeats counts only days named again inside the range, since days outside it never reach the
    // collector's check.
    if (repeats)
        *repeats = days.repeats();
    return days.days();
}

// Each valid date becomes one all-day event whose DTEND is the next day, the exclusive end that
// lastDay expects. Invalid dates are skipped.
QByteArray holidayCalendar(const QList<QDate>& days) {
    Component cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Quorva//Holidays//EN"));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    const icaltimetype stamp = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    for (const QDate& d : days) {
        if (!d.isValid())
            continue;
        icalcomponent* ev = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        // The UID is built from the date, so 2024-01-01 always gets holiday-20240101@quorva and
        // the same day keeps its identity across exports.
        const QByteArray uid = "holiday-" + d.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "@quorva";
        icalcomponent_add_property(ev, icalproperty_new_uid(uid.constData()));
        icalcomponent_add_property(ev, icalproperty_new_dtstamp(stamp));
        icaltimetype day = icaltime_null_date();
        day.year = d.year();
        day.month = d.month();
        day.day = d.day();
        icaltimetype next = day;
        next.day += 1;
        // Normalizing carries an overflowing day into the next month or year, so 31 December plus
        // one becomes 1 January.
        next = icaltime_normalize(next);
        icalcomponent_add_property(ev, icalproperty_new_dtstart(day));
        icalcomponent_add_property(ev, icalproperty_new_dtend(next));
        icalcomponent_add_property(ev, icalproperty_new_summary("Holiday"));
        icalcomponent_add_property(ev, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
        icalcomponent_add_component(cal.get(), ev);
    }
    // The _r form hands the buffer to the caller, so it is copied into a QByteArray and then
    // freed.
    char* text = icalcomponent_as_ical_string_r(cal.get());
    const QByteArray out(text);
    free(text);
    return out;
}

// Guards the file before reading it: it must open, be a regular file and be no larger than
// kMaxCalendarBytes, which is 10 MiB. The checks use the same descriptor that is read, so the file
// examined is the file parsed.
CalendarImport importHolidayCalendar(const QSqlDatabase& db, const QString& path, int fromYear, int toYear) {
    CalendarImport result;
    const QString shown = QDir::toNativeSeparators(path);
    // Opened without blocking, so a FIFO cannot hang the import, and checked before a byte is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.message =
            QStringLiteral("%1 cannot be read: %2").arg(shown, QString::fromLocal8Bit(std::strerror(errno)));
        return result;
    }
    QFile file;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.message = QStringLiteral("%1 is not a regular file.").arg(shown);
        return result;
    }
    if (st.st_size > kMaxCalendarBytes) {
        ::close(fd);
        result.message = QStringLiteral("%1 is too large (more than 10 MB).").arg(shown);
        return result;
    }
    // With AutoCloseHandle, the QFile closes the descriptor when it is destroyed.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        result.message = QStringLiteral("%1 cannot be read: %2").arg(shown, file.errorString());
        return result;
    }
    // Reads one byte past the limit, so a file that grew after fstat is still caught.
    const QByteArray text = file.read(kMaxCalendarBytes + 1);
    if (text.size() > kMaxCalendarBytes) {
        result.message = QStringLiteral("%1 is too large (more than 10 MB).").arg(shown);
        return result;
    }
    QString error;
    int repeats = 0;
    const std::optional<QList<QDate>> days = calendarDays(text, fromYear, toYear, &error, &repeats);
    if (!days) {
        result.message = shown + QStringLiteral(": ") + error;
        return result;
    }
    // duplicates adds the days already stored, which addAll did not add, to the days the file
    // named more than once. Five distinct days with one named twice, two of them already holidays,
    // give 3 added and 5 - 3 + 1 = 3 duplicates.
    result.added = HolidayStore::addAll(db, *days);
    result.duplicates = int(days->size()) - result.added + repeats;
    result.ok = true;
    result.message =
        QStringLiteral("%1 holidays added, %2 duplicates skipped").arg(result.added).arg(result.duplicates);
    return result;
}

// Reads every stored holiday and writes them as one calendar, returning writeWholeFile's error
// text.
QString exportHolidayCalendar(const QSqlDatabase& db, const QString& path) {
    return writeWholeFile(path, holidayCalendar(HolidayStore::list(db)));
}

} // namespace quorva
