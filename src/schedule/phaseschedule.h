#pragma once

#include "calendar.h"
#include "data/sql.h"

#include <QDate>
#include <QString>
#include <array>
#include <vector>

namespace quorva {

constexpr int kPhaseCount = 8;
constexpr int kActivityCount = 54;

// The eight fixed phases in schedule order, with the `schedule` column that holds each one's effort.
struct PhaseDef {
    const char* name;
    const char* column;
};
const std::array<PhaseDef, kPhaseCount>& phaseDefs();
// The phase's index (0-7) by its exact name, or -1.
int phaseIndex(const QString& name);

using PhaseEfforts = std::array<float, kPhaseCount>;

// A schedule that would run past lastSchedulableDay() is refused with this message, never produced.
// It is a DbError so every caller that reports a failed read reports it the same way.
class ScheduleRangeError : public DbError {
public:
    using DbError::DbError;
};

// The efforts a new schedule starts with, from the project's estimated effort in person days.
PhaseEfforts default_phase_efforts(double estimatedEffort);

struct PhaseRow {
    QString phase;
    float effort = 0;
    float duration = 0;
    QDate start;
    QDate end;
    bool milestone() const { return !(duration > 0); }
};

struct PhaseSchedule {
    std::array<PhaseRow, kPhaseCount> rows;
    // The sum of the efforts, rounded to a whole number.
    double total = 0;
};

// Durations from the efforts and the numbers of analysts and programmers (0 means "not divided"),
// and the phases laid on the calendar from the day after `startDate`. An item of d >= 1 days (a part
// of a day takes the whole day) starts on the first working day on or after the day it may start and
// ends on its d-th working day; an item of 0 days is a milestone on that first working day, and what
// follows it may start the same day. Throws ScheduleRangeError past lastSchedulableDay().
PhaseSchedule compute_phase_schedule(const PhaseEfforts& efforts, double analysts, double programmers,
                                     const QDate& startDate, const HolidayCalendar& holidays);

// One row of the activity table: its name and its share of the Requirements Analysis duration.
struct MasterActivity {
    QString task;
    double percentage = 0;
};

struct ActivityRow {
    QString activity;
    double duration = 0;
    QDate start;
    QDate end;
    QString predecessor;
    QString resources;
    bool milestone() const { return !(duration > 0); }
};

// The 54 activities of the detailed schedule, from the phase schedule and the activity table
// (which must hold exactly 54 rows). `analysts` and `programmers` are the texts of the resource boxes.
// Dates follow the rules of compute_phase_schedule. Throws ScheduleRangeError past lastSchedulableDay().
std::vector<ActivityRow> compute_detailed_schedule(const PhaseSchedule& phases,
                                                   const std::vector<MasterActivity>& master,
                                                   const QString& analysts, const QString& programmers,
                                                   const HolidayCalendar& holidays);

} // namespace quorva
