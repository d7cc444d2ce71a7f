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
};

// The plan as Project XML: a standard calendar with the holidays as exceptions, the project summary,
// "High Level Schedule" with the eight phases and "Detailed Schedule" with the activities, their
// finish-to-start links, the resources "Analysts" and "Programmers" and the assignments.
// Every task is pinned to its start ("must start on") so importers keep these dates.
QByteArray projectXml(const ProjectPlan& plan);

// Writes the file beside its place and renames it there once complete; empty text on success, else why not.
QString writeProjectXml(const QString& path, const ProjectPlan& plan);

} // namespace quorva
