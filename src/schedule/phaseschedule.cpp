#include "phaseschedule.h"

#include "core/numbers.h"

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

PhaseEfforts default_phase_efforts(double p) {
    auto share = [p](double fraction) { return float(roundHalfEven(p * fraction, 0)); };
    return {3.0f, share(0.15), share(0.25), share(0.35), share(0.20), share(0.05), 5.0f, 5.0f};
}

namespace {

float durationOf(float effort, double divisor) {
    if (divisor == 0)
        return effort;
    const float quotient = effort / float(divisor);
    return float(roundHalfEven(quotient, 0));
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
        if (i == 1 || i == 2)
            row.duration = durationOf(efforts[i], analysts);
        else if (i >= 3 && i <= 5)
            row.duration = durationOf(efforts[i], programmers);
        else
            row.duration = efforts[i];
    }
    s.total = roundHalfEven(sum, 0);
    if (!startDate.isValid())
        return s;

    // A phase started from day X begins on the first working day at or after X that is not a holiday.
    auto lay = [&](int i, const QDate& from) {
        PhaseRow& row = s.rows[i];
        row.start = skip_holidays(next_workday(from), holidays);
        row.end = layFrom(row.start, row.duration, holidays);
    };
    lay(0, startDate.addDays(1));
    lay(1, s.rows[0].end.addDays(1));
    lay(2, s.rows[1].end.addDays(1));
    lay(3, s.rows[2].end.addDays(1));
    lay(4, s.rows[3].end.addDays(1));
    lay(5, s.rows[3].end.addDays(1)); // Documentation runs alongside Integration & System Testing
    lay(6, s.rows[4].end.addDays(1));
    lay(7, s.rows[6].end.addDays(1));
    return s;
}

std::vector<ActivityRow> compute_detailed_schedule(const PhaseSchedule& phases,
                                                   const std::vector<MasterActivity>& master,
                                                   const QString& analysts, const QString& programmers,
                                                   const HolidayCalendar& holidays) {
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
        rows[k - 1].duration = roundHalfEven(d2 * master[k - 1].percentage / 100.0, 0);
    }
    const QString analystsText = QStringLiteral("Analysts -") + analysts.trimmed();
    const QString programmersText = QStringLiteral("Programmers -") + programmers.trimmed();

    ActivityRow& first = rows[0];
    first.duration = phases.rows[0].duration;
    first.start = phases.rows[0].start;
    first.end = phases.rows[0].end;
    if (!first.start.isValid())
        return rows;

    // A chain of activities, each starting on the first weekday after the previous one ends.
    auto chain = [&](int from, int to, QDate day, const QString& resources) {
        for (int k = from; k <= to; ++k) {
            ActivityRow& a = rows[k - 1];
            a.start = next_workday(day);
            a.end = layFrom(a.start, a.duration, holidays);
            a.predecessor = QString::number(k - 1);
            a.resources = resources;
            day = a.end.addDays(1);
        }
        return day;
    };
    chain(2, 28, phases.rows[1].start, analystsText);
    const QDate base = chain(29, 50, phases.rows[2].start, programmersText);

    for (int k = 51; k <= 53; ++k) {
        ActivityRow& a = rows[k - 1];
        a.start = next_workday(base);
        a.end = layFrom(base, a.duration, holidays);
        a.predecessor = QString::number(k - 5);
        a.resources = analystsText;
    }

    ActivityRow& close = rows[kActivityCount - 1];
    close.duration = phases.rows[7].duration;
    const QDate last = rows[52].end;
    const double d8 = close.duration;
    if (base > last) {
        close.start = next_workday(base);
        close.end = extend_for_holidays(
            close.start, extend_for_weekends(close.start, addWholeDays(close.start, d8)), holidays);
        close.predecessor = QStringLiteral("50, 53");
    } else {
        close.start = next_workday(last);
        close.end =
            extend_for_holidays(base, extend_for_weekends(base, addWholeDays(close.start, d8)), holidays);
        // The close-out waits for activity 53 here: its start is taken from that activity's end.
        close.predecessor = QStringLiteral("53");
    }
    return rows;
}

} // namespace quorva
