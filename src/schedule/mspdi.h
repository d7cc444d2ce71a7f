#pragma once

#include "phaseschedule.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace quorva {

// What a Project XML (MSPDI) file of a schedule holds.
struct ProjectPlan {
    QString project;
    QString company;
    double analysts = 0;
    double programmers = 0;
    PhaseSchedule phases;
    std::vector<ActivityRow> activities;
    QList<QDate> holidays;
    HolidayCalendar calendar() const { return HolidayCalendar(holidays); }
};

// The plan as Project XML: a standard calendar (Monday to Friday, the holidays as exceptions), the
// project summary, "High Level Schedule" with the eight phases, which carry the work (each phase's
// effort; the divided phases assigned to "Analysts" or "Programmers" with the crew as units), and
// "Detailed Schedule" with the activities as dated, linked tasks without work (their resources in the
// notes), so a reader's total work is the schedule's total. Every task is held to "start no earlier
// than" its start, and only the finish-to-start links the dates keep are written, so a reader keeps
// the dates.
QByteArray projectXml(const ProjectPlan& plan);

// Writes the file beside its place and renames it there once complete; empty text on success, else why not.
QString writeProjectXml(const QString& path, const ProjectPlan& plan);

} // namespace quorva
