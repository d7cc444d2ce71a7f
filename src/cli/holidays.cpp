/*
 * Runs the holidays command. With no action it lists the stored holiday dates; add, delete, import
 * and export change them or move them to and from calendar files. holidaysCommand first takes
 * --json and the action word, rejects unknown actions before the database is opened, and then
 * hands over to one helper. Each helper checks the arguments that remain. A DbError ends the
 * command with status 1.
 */
#include "cliutil.h"
#include "core/limits.h"
#include "data/connection.h"
#include "data/sql.h"
#include "schedule/icalendar.h"
#include "schedule/schedulestore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quorva::cli {

namespace {

// Rows are numbered from 1 in the order the store returns them, either as a JSON array of sno and
// date or as tab-separated text lines.
int listHolidays(Invocation& inv, const QSqlDatabase& db, bool json) {
    const QList<QDate> days = HolidayStore::list(db);
    if (json) {
        QJsonArray rows;
        int sno = 1;
        for (const QDate& d : days)
            rows.append(QJsonObject{{QStringLiteral("sno"), sno++}, {QStringLiteral("date"), jsonDate(d)}});
        printJson(inv.out, rows);
        return 0;
    }
    int sno = 1;
    for (const QDate& d : days)
        inv.out << sno++ << '\t' << d.toString(Qt::ISODate) << '\n';
    return 0;
}

int addHoliday(Invocation& inv, const QSqlDatabase& db) {
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("holidays add: give one date"));
    const std::optional<QDate> day = parseIsoDate(inv.args.first());
    if (!day)
        return usageError(inv, QStringLiteral("holidays add: the date must be YYYY-MM-DD"));
    // add reports false when the date is already stored, and that is treated as an error.
    if (!HolidayStore::add(db, *day)) {
        inv.err << "Already a holiday" << Qt::endl;
        return 1;
    }
    return 0;
}

int deleteHoliday(Invocation& inv, const QSqlDatabase& db) {
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("holidays delete: give one date"));
    const std::optional<QDate> day = parseIsoDate(inv.args.first());
    if (!day)
        return usageError(inv, QStringLiteral("holidays delete: the date must be YYYY-MM-DD"));
    // The formatter lets the store compare stored dates as ISO text; a count of 0 removed means no
    // such holiday existed.
    const auto iso = [](const QDate& d) { return d.toString(Qt::ISODate); };
    if (HolidayStore::removeByText(db, iso(*day), iso) == 0) {
        inv.err << "Non-existent Holiday!!" << Qt::endl;
        return 1;
    }
    return 0;
}

int importCalendar(Invocation& inv, const QSqlDatabase& db) {
    bool missing = false;
    const std::optional<QString> from = takeOption(inv.args, QStringLiteral("--from"), &missing);
    const std::optional<QString> to = takeOption(inv.args, QStringLiteral("--to"), &missing);
    if (missing || inv.args.size() != 1)
        return usageError(inv,
                          QStringLiteral("holidays import: give one file, and years after --from and --to"));
    bool okFrom = true;
    bool okTo = true;
    // With today's year Y and no options, the range is Y to Y+1.
    const int thisYear = inv.ctx.today().year();
    const int fromYear = from ? from->toInt(&okFrom) : thisYear;
    const int toYear = to ? to->toInt(&okTo) : thisYear + 1;
    // A non-numeric year makes toInt clear its ok flag; a start year after the end year is also
    // rejected.
    if (!okFrom || !okTo || fromYear > toYear)
        return usageError(
            inv,
            QStringLiteral("holidays import: --from and --to take years, the first not after the second"));
    // The span is counted inclusively, so --from and --to set to the same year count as one year.
    if (fromYear < limits::kFirstCalendarYear || toYear > limits::kLastCalendarYear ||
        toYear - fromYear + 1 > limits::kMaxCalendarYears)
        return usageError(inv,
                          QStringLiteral("holidays import: the years must lie between %1 and %2, at most "
                                         "%3 of them")
                              .arg(limits::kFirstCalendarYear)
                              .arg(limits::kLastCalendarYear)
                              .arg(limits::kMaxCalendarYears));
    const CalendarImport result = importHolidayCalendar(db, inv.args.first(), fromYear, toYear);
    if (!result.ok) {
        inv.err << result.message << Qt::endl;
        return 1;
    }
    inv.out << result.message << Qt::endl;
    return 0;
}

int exportCalendar(Invocation& inv, const QSqlDatabase& db) {
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("holidays export: give one file"));
    // For the standard-output name, the calendar text is written there directly instead of going
    // through exportHolidayCalendar.
    if (isStandardOutput(inv.args.first())) {
        if (writeStandardOutput(inv, holidayCalendar(HolidayStore::list(db))))
            return 0;
        inv.err << "quorva-cli holidays export: standard output cannot be written" << Qt::endl;
        return 1;
    }
    const QString error = exportHolidayCalendar(db, inv.args.first());
    if (!error.isEmpty()) {
        inv.err << error << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int holidaysCommand(Invocation& inv) {
    const bool json = takeFlag(inv.args, QStringLiteral("--json"));
    // takeFirst removes the action word, so each helper sees only its own arguments.
    const QString sub = inv.args.isEmpty() ? QString() : inv.args.takeFirst();
    const QStringList actions{QStringLiteral("add"), QStringLiteral("delete"), QStringLiteral("import"),
                              QStringLiteral("export")};
    if (!sub.isEmpty() && !actions.contains(sub))
        return usageError(inv, QStringLiteral("holidays: unknown action ") + sub);
    Timeconnectionclass connection(inv.ctx);
    if (!connection.openIfClosed())
        return 1;
    try {
        // Listing accepts no further arguments.
        if (sub.isEmpty())
            return inv.args.isEmpty()
                       ? listHolidays(inv, connection.cn(), json)
                       : usageError(inv, QStringLiteral("holidays: unexpected ") + inv.args.first());
        if (sub == QLatin1String("import"))
            return importCalendar(inv, connection.cn());
        if (sub == QLatin1String("export"))
            return exportCalendar(inv, connection.cn());
        if (sub == QLatin1String("delete"))
            return deleteHoliday(inv, connection.cn());
        // Only "add" can reach this point, since unknown actions were rejected earlier.
        return addHoliday(inv, connection.cn());
    } catch (const DbError& e) {
        inv.err << "quorva-cli holidays: " << e.text() << Qt::endl;
        return 1;
    }
}

} // namespace quorva::cli
