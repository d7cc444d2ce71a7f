#pragma once

#include "calendar.h"
#include "core/effortunits.h"
#include "mspdi.h"
#include "phaseschedule.h"
#include "xlsxexport.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quorva {

// Reads and writes of `trqvn_holidays`. Throws DbError.
namespace HolidayStore {

// Every holiday in table order.
QList<QDate> list(const QSqlDatabase& db);
// Every holiday, sorted once for the calendar rules.
HolidayCalendar calendar(const QSqlDatabase& db);
// Adds the day; false (and nothing written) when it is already a holiday.
bool add(const QSqlDatabase& db, const QDate& day);
// Adds each day that is not yet a holiday, all or nothing; returns how many were added.
int addAll(const QSqlDatabase& db, const QList<QDate>& days);
// Deletes every holiday whose text in `format` equals `text`; returns how many rows went.
int removeByText(const QSqlDatabase& db, const QString& text,
                 const std::function<QString(const QDate&)>& format);

} // namespace HolidayStore

// A project's row of `schedule`.
struct ScheduleRecord {
    PhaseEfforts efforts{};
    std::array<bool, kPhaseCount> effortSet{}; // false where the column is empty
    QString analysts;                          // empty when the column is empty
    QString programmers;
    QDate start; // null when the column is empty
};

namespace ScheduleStore {

// Project names for the chooser, distinct, in the order the database returns them.
QStringList projectNames(const QSqlDatabase& db);
std::optional<ScheduleRecord> load(const QSqlDatabase& db, const QString& projectId);
// Writes the eight efforts, adding the project's row when it has none.
void saveEfforts(const QSqlDatabase& db, const QString& projectId, const PhaseEfforts& efforts);
// Writes the schedule's inputs into an existing row; false when the project has no row.
bool saveSchedule(const QSqlDatabase& db, const QString& projectId, const QDate& start,
                  const PhaseEfforts& efforts, double analysts, double programmers, const QString& total);
// The activity table in table order.
std::vector<MasterActivity> master(const QSqlDatabase& db);

} // namespace ScheduleStore

// The schedule of one project as the schedule window holds it: the chosen project, the resource
// texts, the start date and the working efforts, with the phase schedule recomputed from them.
// The window, the command line and the tests drive the same steps through it. Throws DbError.
class ScheduleSession {
public:
    // `hoursPerDay` converts an estimate kept in person hours into the person days the schedule spreads.
    explicit ScheduleSession(QSqlDatabase db, double hoursPerDay = kDefaultHoursPerDay)
        : db_(std::move(db)), hoursPerDay_(hoursPerDay) {}

    // Choosing a project by name: false when no project has that name. A project without a schedule
    // row gets one with the default efforts; one with a row takes its resources and start (else `today`).
    bool choose(const QString& name, const QDate& today);
    bool hasProject() const { return !projectId_.isEmpty(); }

    // Leaving Analysts, Programmers or the start date: the value is taken and the schedule recomputed.
    void setAnalysts(const QString& text);
    void setProgrammers(const QString& text);
    void setStart(const QDate& day);
    // The edit button: the effort text is read as a number (0 when none), stored at once, recomputed.
    // False when no phase has that name.
    bool editPhase(const QString& phase, const QString& effortText);
    // Re-Schedule answered OK: default efforts stored and recomputed; start and resources stay.
    void reschedule();
    // "Save Schedule": false when the project has no schedule row.
    bool save();
    // Recomputes the phase schedule with the holidays read once.
    void recompute();
    // The 54 activities from the current phase schedule (reads the activity table and the holidays).
    std::vector<ActivityRow> detailed() const;
    // The schedule as a plan for Project XML, with the company name and the holidays.
    ProjectPlan plan(const std::vector<ActivityRow>& activities) const;
    // The project as the exported workbook names it above its table.
    WorkbookHeader workbookHeader() const;

    QString projectName() const { return projectName_; }
    QString projectId() const { return projectId_; }
    QString estimateText() const { return estimateText_; }
    QString analysts() const { return analysts_; }
    QString programmers() const { return programmers_; }
    QDate start() const { return start_; }
    const PhaseEfforts& efforts() const { return efforts_; }
    const PhaseSchedule& phases() const { return phases_; }
    QString totalText() const;
    const HolidayCalendar& holidays() const { return holidays_; }

private:
    void defaultEfforts();
    // Takes the efforts and stores them only when their schedule can be laid.
    void storeEfforts(const PhaseEfforts& efforts);
    // A value whose schedule cannot be laid is put back as it was.
    void recomputeOrRestore(const std::function<void()>& restore);

    QSqlDatabase db_;
    double hoursPerDay_;
    QString projectName_;
    QString projectId_;
    QString estimateText_;
    QString analysts_;
    QString programmers_;
    QDate start_;
    PhaseEfforts efforts_{};
    PhaseSchedule phases_;
    HolidayCalendar holidays_;
};

} // namespace quorva
