/*
 * Turns eight phase efforts into working-day durations and, when a start date is given, into dated
 * phases, then spreads the Requirements Analysis duration over the 54 activities and dates them
 * the same way. layItem is the one place an item meets the calendar: it finds the first working
 * day and then the end, and throws ScheduleRangeError when either falls past the last schedulable
 * day. after() turns each laid item into the day its successor may start, so items are laid in
 * dependency order. compute_detailed_schedule needs a phase schedule whose phases 0 to 2 are
 * already dated, else it returns the activities undated.
 */
#include "phaseschedule.h"

#include "core/numbers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace quorva {

const std::array<PhaseDef, kPhaseCount>& phaseDefs() {
    static const std::array<PhaseDef, kPhaseCount> defs{{
        {"Project Kick Off", "frq_vn_kickoff"},
        {"Requirements Analysis", "frq_vn_reqs"},
        {"System Design", "frq_vn_design"},
        {"Construction", "frq_vn_const"},
        {"Integration & System Testing", "frq_vn_test"},
        {"Documentation", "frq_vn_docs"},
        {"User Training", "frq_vn_trg"},
        {"Project Close Out", "frq_vn_close"},
    }};
    return defs;
}

int phaseIndex(const QString& name) {
    for (int i = 0; i < kPhaseCount; ++i)
        if (name == QLatin1String(phaseDefs()[i].name))
            return i;
    return -1;
}

// Kick-off 3, training 5 and close-out 5 days are fixed. The five middle phases take 15, 25, 35,
// 20 and 5 percent of p, rounded half-even. With p = 10 that is 1.5→2, 2.5→2, 3.5→4, 2→2 and
// 0.5→0, so Documentation becomes a milestone.
PhaseEfforts default_phase_efforts(double p) {
    auto share = [p](double fraction) { return float(roundHalfEven(p * fraction, 0)); };
    return {3.0f, share(0.15), share(0.25), share(0.35), share(0.20), share(0.05), 5.0f, 5.0f};
}

namespace {

// A divisor of 0 keeps the effort as it is, fractions included; layItem later rounds such a part
// of a day up to a whole day. Otherwise the quotient is rounded half-even, so an effort of 25 with
// 2 analysts gives 12.5→12.
float durationOf(float effort, double divisor) {
    if (divisor == 0)
        return effort;
    const float quotient = effort / float(divisor);
    return float(roundHalfEven(quotient, 0));
}

const char* const kPastLastDay = "The schedule would run past 31 December 9999, the last day the calendar "
                                 "holds. Lower the phase efforts or add analysts or programmers.";

struct Span {
    QDate start;
    QDate end;
};

// An item that may start on day `from`: a milestone when it takes no days, else `days` working days
// (a part of a day takes the whole day).
Span layItem(const QDate& from, double days, const HolidayCalendar& holidays) {
    const QDate start = firstWorkingDayOnOrAfter(from, holidays);
    if (!start.isValid())
        throw ScheduleRangeError(QString::fromLatin1(kPastLastDay));
    // The negated test also turns a NaN duration into a milestone, not only 0 or less.
    if (!(days > 0))
        return {start, start};
    // Beyond the days left before the last day the item cannot fit, whatever its calendar.
    const double whole = std::ceil(days);
    // The count is inclusive of both ends: a start 5 days before the last day leaves 6 calendar
    // days, so 7 or more working days are refused without walking the calendar.
    const QDate end = whole > double(start.daysTo(lastSchedulableDay())) + 1
                          ? QDate()
                          : addWorkingDays(start, qint64(whole), holidays);
    if (!end.isValid())
        throw ScheduleRangeError(QString::fromLatin1(kPastLastDay));
    return {start, end};
}

// The first day a successor may start on: the day after the item, or the milestone's own day.
template <typename Row>
QDate after(const Row& row) {
    // A milestone lets its successor start on the same day; any other item frees the day after its
    // end.
    return row.milestone() ? row.start : row.end.addDays(1);
}

} // namespace

PhaseSchedule compute_phase_schedule(const PhaseEfforts& efforts, double analysts, double programmers,
                                     const QDate& startDate, const HolidayCalendar& holidays) {
    PhaseSchedule s;
    float sum = 0;
    for (int i = 0; i < kPhaseCount; ++i) {
        PhaseRow& row = s.rows[i];
        row.phase = QString::fromLatin1(phaseDefs()[i].name);
        row.effort = efforts[i];
        sum += efforts[i];
        // Requirements Analysis and System Design are divided by the analysts; Construction,
        // Integration & System Testing and Documentation by the programmers. The other three
        // phases take their effort as days.
        if (i == 1 || i == 2)
            row.duration = durationOf(efforts[i], analysts);
        else if (i >= 3 && i <= 5)
            row.duration = durationOf(efforts[i], programmers);
        else
            row.duration = efforts[i];
    }
    // The total sums the efforts, not the durations.
    s.total = roundHalfEven(sum, 0);
    // Without a valid start the durations stand and every date stays null.
    if (!startDate.isValid())
        return s;

    auto lay = [&](int i, const QDate& from) {
        PhaseRow& row = s.rows[i];
        const Span span = layItem(from, row.duration, holidays);
        row.start = span.start;
        row.end = span.end;
    };
    // The kick-off never begins on the chosen start date itself.
    lay(0, startDate.addDays(1));
    lay(1, after(s.rows[0]));
    lay(2, after(s.rows[1]));
    lay(3, after(s.rows[2]));
    lay(4, after(s.rows[3]));
    lay(5, after(s.rows[3])); // Documentation runs alongside Integration & System Testing
    // User Training waits only for testing, not for Documentation; the close-out follows training.
    lay(6, after(s.rows[4]));
    lay(7, after(s.rows[6]));
    return s;
}

std::vector<ActivityRow> compute_detailed_schedule(const PhaseSchedule& phases,
                                                   const std::vector<MasterActivity>& master,
                                                   const QString& analysts, const QString& programmers,
                                                   const HolidayCalendar& holidays) {
    // Checked before any row is indexed.
    if (master.size() != size_t(kActivityCount))
        throw std::invalid_argument(
            QStringLiteral(
                "The activity table trqvn_sched_master holds %1 rows; the detailed schedule needs %2.")
                .arg(master.size())
                .arg(kActivityCount)
                .toStdString());
    const double d2 = phases.rows[1].duration;
    std::vector<ActivityRow> rows(kActivityCount);
    for (int k = 1; k <= kActivityCount; ++k) {
        rows[k - 1].activity = master[k - 1].task;
        // Each share is taken of the Requirements Analysis duration: with 12 days and 12.5
        // percent, 1.5 rounds half-even to 2.
        rows[k - 1].duration = roundHalfEven(d2 * master[k - 1].percentage / 100.0, 0);
    }
    const QString analystsText = QStringLiteral("Analysts -") + analysts.trimmed();
    const QString programmersText = QStringLiteral("Programmers -") + programmers.trimmed();

    // Activity 1 mirrors the kick-off phase and takes its dates as they are.
    ActivityRow& first = rows[0];
    first.duration = phases.rows[0].duration;
    first.start = phases.rows[0].start;
    first.end = phases.rows[0].end;
    if (!first.start.isValid())
        return rows;

    auto lay = [&](ActivityRow& a, const QDate& from) {
        const Span span = layItem(from, a.duration, holidays);
        a.start = span.start;
        a.end = span.end;
    };
    // A chain of activities, each free to start once the one before it is done.
    auto chain = [&](int from, int to, QDate day, const QString& resources) {
        for (int k = from; k <= to; ++k) {
            ActivityRow& a = rows[k - 1];
            lay(a, day);
            // The predecessor is the previous activity's number, so activity 29 names 28 even
            // though it starts at System Design's start.
            a.predecessor = QString::number(k - 1);
            a.resources = resources;
            day = after(a);
        }
        return day;
    };
    // The analyst chain 2–28 starts with Requirements Analysis; the programmer chain 29–50 starts
    // with System Design, and base is the day after activity 50.
    chain(2, 28, phases.rows[1].start, analystsText);
    const QDate base = chain(29, 50, phases.rows[2].start, programmersText);

    // Activities 51–53 each start on base, side by side, naming 46, 47 and 48 as predecessors.
    for (int k = 51; k <= 53; ++k) {
        ActivityRow& a = rows[k - 1];
        lay(a, base);
        a.predecessor = QString::number(k - 5);
        a.resources = analystsText;
    }

    // The close-out follows both the programmer chain (the base day) and activity 53.
    ActivityRow& close = rows[kActivityCount - 1];
    close.duration = phases.rows[7].duration;
    const QDate end53 = rows[52].end;
    const QDate dayBeforeBase = base.addDays(-1);
    // Starts on base when base is later than activity 53's end, else the day after that end: with
    // base 10 March and 53 ending 12 March, the close-out may start 13 March.
    lay(close, std::max(dayBeforeBase, end53).addDays(1));
    // Activity 50 is named only when base is strictly later than 53's end.
    close.predecessor = base > end53 ? QStringLiteral("50, 53") : QStringLiteral("53");
    return rows;
}

} // namespace quorva
