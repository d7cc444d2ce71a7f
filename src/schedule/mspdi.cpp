/*
 * Writes a ProjectPlan as project-exchange XML with QXmlStreamWriter. projectXml first turns the
 * plan into Task records: a project root, a summary over the phases with one task per phase, and a
 * summary over the activities with one task per activity. Each summary's dates are widened with
 * span as its rows are added. It then writes, in order, the project header, a calendar with
 * weekends and the plan's holidays off, the tasks, two resources and the assignments of phases to
 * them. Effort sits only on the phases and on the summaries above them, while activities carry
 * dates, links and notes. writeProjectXml writes the bytes to a file and returns what
 * writeWholeFile returns.
 */
#include "mspdi.h"

#include "core/files.h"
#include "core/numbers.h"

#include <QXmlStreamWriter>
#include <cmath>

namespace quorva {

namespace {

// Task UIDs run as follows: the project is 0, the phase summary 1, the phases follow from 2, then
// comes the activity summary, then the activities. writeTask also uses each UID as the ID.
// Resource UIDs are a separate series that starts again at 1.
constexpr int kPhaseSummaryUid = 1;
constexpr int kFirstPhaseUid = 2;
constexpr int kActivitySummaryUid = kFirstPhaseUid + kPhaseCount;
constexpr int kFirstActivityUid = kActivitySummaryUid + 1;
constexpr int kAnalystsUid = 1;
constexpr int kProgrammersUid = 2;

// Joins an ISO date and a time, so 2024-03-05 with "08:00:00" gives 2024-03-05T08:00:00.
QString at(const QDate& day, const char* time) {
    return day.toString(Qt::ISODate) + QLatin1Char('T') + QLatin1String(time);
}

// Working time as PT{h}H{m}M0S, eight hours a day.
QString hours(double days) {
    // Rounded to whole minutes: 1.5 days is 720 minutes, written PT12H0M0S, and 0.3 days is 144
    // minutes, written PT2H24M0S.
    const qint64 minutes = qint64(std::llround(days * 8 * 60));
    return QStringLiteral("PT%1H%2M0S").arg(minutes / 60).arg(minutes % 60);
}

// One task as written. days is its duration in working days, and summary marks rows that only
// group others.
struct Task {
    int uid;
    QString name;
    QString outline;
    int level;
    QDate start;
    QDate end;
    double days;
    double effort; // work in days
    bool summary;
    QList<int> predecessors;
    QString notes;
};

void writeTask(QXmlStreamWriter& w, const Task& t) {
    w.writeStartElement(QStringLiteral("Task"));
    w.writeTextElement(QStringLiteral("UID"), QString::number(t.uid));
    w.writeTextElement(QStringLiteral("ID"), QString::number(t.uid));
    w.writeTextElement(QStringLiteral("Name"), t.name);
    w.writeTextElement(QStringLiteral("Type"), QStringLiteral("1")); // fixed duration
    w.writeTextElement(QStringLiteral("OutlineNumber"), t.outline);
    w.writeTextElement(QStringLiteral("OutlineLevel"), QString::number(t.level));
    w.writeTextElement(QStringLiteral("Priority"), QStringLiteral("500"));
    // A non-summary task with no positive duration is written as a milestone: it finishes when it
    // starts and its Duration is zero. Summaries never become milestones, even with no days.
    const bool milestone = !t.summary && !(t.days > 0);
    // Without a valid start, neither Start nor Finish is written, and the constraint below is left
    // out too.
    if (t.start.isValid()) {
        w.writeTextElement(QStringLiteral("Start"), at(t.start, "08:00:00"));
        w.writeTextElement(QStringLiteral("Finish"),
                           milestone ? at(t.start, "08:00:00") : at(t.end, "17:00:00"));
    }
    w.writeTextElement(QStringLiteral("Duration"), hours(milestone ? 0 : t.days));
    w.writeTextElement(QStringLiteral("DurationFormat"), QStringLiteral("7")); // days
    w.writeTextElement(QStringLiteral("Work"), hours(t.effort));
    w.writeTextElement(QStringLiteral("Milestone"), milestone ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeTextElement(QStringLiteral("Summary"), t.summary ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeTextElement(QStringLiteral("PercentComplete"), QStringLiteral("0"));
    if (!t.summary && t.start.isValid()) {
        // "Start no earlier than": the links may push a task later in a reader, never contradict it.
        w.writeTextElement(QStringLiteral("ConstraintType"), QStringLiteral("4"));
        w.writeTextElement(QStringLiteral("ConstraintDate"), at(t.start, "08:00:00"));
    }
    if (!t.notes.isEmpty())
        w.writeTextElement(QStringLiteral("Notes"), t.notes);
    // Each predecessor becomes a finish-to-start link with no lag, naming a task by its UID in the
    // same file.
    for (int uid : t.predecessors) {
        w.writeStartElement(QStringLiteral("PredecessorLink"));
        w.writeTextElement(QStringLiteral("PredecessorUID"), QString::number(uid));
        w.writeTextElement(QStringLiteral("Type"), QStringLiteral("1")); // finish-to-start
        w.writeTextElement(QStringLiteral("CrossProject"), QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("LinkLag"), QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("LagFormat"), QStringLiteral("7"));
        w.writeEndElement();
    }
    w.writeEndElement();
}

// Widens a summary to cover one row by taking the earliest valid start and the latest end. An end
// before its start counts as the start, so a milestone on 2024-05-10 with an earlier end still
// extends the summary to 10 May.
void span(Task& summary, const QDate& start, const QDate& end) {
    if (start.isValid() && (!summary.start.isValid() || start < summary.start))
        summary.start = start;
    const QDate last = end < start ? start : end; // a milestone
    if (last.isValid() && (!summary.end.isValid() || last > summary.end))
        summary.end = last;
}

// Writes a single base calendar, UID 1, which the project and both resources refer to.
void writeCalendar(QXmlStreamWriter& w, const QList<QDate>& holidays) {
    w.writeStartElement(QStringLiteral("Calendars"));
    w.writeStartElement(QStringLiteral("Calendar"));
    w.writeTextElement(QStringLiteral("UID"), QStringLiteral("1"));
    w.writeTextElement(QStringLiteral("Name"), QStringLiteral("Standard"));
    w.writeTextElement(QStringLiteral("IsBaseCalendar"), QStringLiteral("1"));
    w.writeTextElement(QStringLiteral("BaseCalendarUID"), QStringLiteral("-1"));
    w.writeStartElement(QStringLiteral("WeekDays"));
    for (int day = 1; day <= 7; ++day) { // 1 is Sunday
        // Days 1 and 7 are off. The other five work from 08:00 to 12:00 and from 13:00 to 17:00,
        // eight hours, which matches MinutesPerDay 480 and MinutesPerWeek 2400 (5 × 480) in the
        // header.
        const bool working = day != 1 && day != 7;
        w.writeStartElement(QStringLiteral("WeekDay"));
        w.writeTextElement(QStringLiteral("DayType"), QString::number(day));
        w.writeTextElement(QStringLiteral("DayWorking"), working ? QStringLiteral("1") : QStringLiteral("0"));
        if (working) {
            w.writeStartElement(QStringLiteral("WorkingTimes"));
            for (const auto& [from, to] :
                 {std::pair{"08:00:00", "12:00:00"}, std::pair{"13:00:00", "17:00:00"}}) {
                w.writeStartElement(QStringLiteral("WorkingTime"));
                w.writeTextElement(QStringLiteral("FromTime"), QLatin1String(from));
                w.writeTextElement(QStringLiteral("ToTime"), QLatin1String(to));
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    // Each holiday as a non-working exception day.
    for (const QDate& d : holidays) {
        if (!d.isValid())
            continue;
        w.writeStartElement(QStringLiteral("WeekDay"));
        // DayType 0 marks an exception rather than a weekday, and its time period covers the
        // single date from 00:00 to 23:59.
        w.writeTextElement(QStringLiteral("DayType"), QStringLiteral("0"));
        w.writeTextElement(QStringLiteral("DayWorking"), QStringLiteral("0"));
        w.writeStartElement(QStringLiteral("TimePeriod"));
        w.writeTextElement(QStringLiteral("FromDate"), at(d, "00:00:00"));
        w.writeTextElement(QStringLiteral("ToDate"), at(d, "23:59:00"));
        w.writeEndElement();
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndElement();
}

// A finish-to-start link the dates keep: the successor starts after the predecessor ends, or on a
// milestone's own day. The programmer chain starts with System Design, not after the last analyst
// activity its predecessor cell names, so that link would move it in a reader and is left out.
bool linkHolds(const ActivityRow& predecessor, const ActivityRow& successor) {
    // A link with an undated end is kept, since the dates cannot contradict it.
    if (!predecessor.start.isValid() || !successor.start.isValid())
        return true;
    // The test is strict for a task with a duration. A successor starting 2024-05-10 after a
    // predecessor ending 2024-05-10 fails, so that link is dropped, while a milestone on
    // 2024-05-10 may be followed the same day.
    return predecessor.milestone() ? predecessor.start <= successor.start : predecessor.end < successor.start;
}

// The working days an item of `duration` days takes (a part of a day takes the whole day).
double workingDays(double duration) {
    // 2.25 days takes 3 working days. A zero or negative duration gives 0, which writeTask turns
    // into a milestone.
    return duration > 0 ? std::ceil(duration) : 0;
}

} // namespace

QByteArray projectXml(const ProjectPlan& plan) {
    // The phases carry the effort (their summary totals the schedule); the activities are the same
    // time broken down, so they carry dates and links but no work of their own, or a reader would
    // count the effort twice.
    std::vector<Task> phases;
    Task phaseSummary{kPhaseSummaryUid, QStringLiteral("High Level Schedule"), QStringLiteral("1"), 1, {}, {}, 0,
                      0, true, {}, {}};
    // Each phase waits for the phase it starts after (Documentation beside Integration & System Testing).
    const int follows[kPhaseCount] = {-1, 0, 1, 2, 3, 3, 4, 6};
    for (int i = 0; i < kPhaseCount; ++i) {
        const PhaseRow& r = plan.phases.rows[i];
        QList<int> links;
        if (follows[i] >= 0)
            links << kFirstPhaseUid + follows[i];
        phases.push_back({kFirstPhaseUid + i, r.phase, QStringLiteral("1.%1").arg(i + 1), 2, r.start, r.end,
                          workingDays(r.duration), r.effort, false, links, {}});
        span(phaseSummary, r.start, r.end);
        // The summary's effort is the sum of the phase efforts, and the project root takes that
        // sum unchanged.
        phaseSummary.effort += r.effort;
    }
    std::vector<Task> activities;
    Task activitySummary{kActivitySummaryUid, QStringLiteral("Detailed Schedule"), QStringLiteral("2"), 1, {}, {},
                         0, 0, true, {}, {}};
    for (size_t k = 0; k < plan.activities.size(); ++k) {
        const ActivityRow& a = plan.activities[k];
        QList<int> links;
        // The predecessor cell is a comma list of 1-based activity numbers, so "1, 3,x" gives
        // activities 1 and 3 because x does not parse. Numbers out of range, and links the dates
        // would break, are dropped.
        for (const QString& part : a.predecessor.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = part.trimmed().toInt(&ok);
            if (ok && n >= 1 && size_t(n) <= plan.activities.size() &&
                linkHolds(plan.activities[size_t(n) - 1], a))
                links << kFirstActivityUid + n - 1;
        }
        // Activities get no work of their own, and their resources text goes into the notes.
        activities.push_back({kFirstActivityUid + int(k), a.activity, QStringLiteral("2.%1").arg(k + 1), 2,
                              a.start, a.end, workingDays(a.duration), 0, false, links, a.resources});
        span(activitySummary, a.start, a.end);
    }
    // The project root sits at level 0 with outline 0 and covers the dates of both summaries.
    Task project{0, plan.project, QStringLiteral("0"), 0, {}, {}, 0, phaseSummary.effort, true, {}, {}};
    span(project, phaseSummary.start, phaseSummary.end);
    span(project, activitySummary.start, activitySummary.end);
    for (Task* s : {&phaseSummary, &activitySummary, &project})
        s->days = s->start.isValid() ? double(workingDaysBetween(s->start, s->end, plan.calendar())) : 0;

    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeDefaultNamespace(QStringLiteral("http://schemas.microsoft.com/project"));
    w.writeStartElement(QStringLiteral("Project"));
    w.writeTextElement(QStringLiteral("SaveVersion"), QStringLiteral("14"));
    w.writeTextElement(QStringLiteral("Name"), plan.project);
    w.writeTextElement(QStringLiteral("Title"), plan.project);
    w.writeTextElement(QStringLiteral("Company"), plan.company);
    w.writeTextElement(QStringLiteral("ScheduleFromStart"), QStringLiteral("1"));
    // The project start comes from the first phase row, while its finish is the latest end across
    // both schedules.
    const QDate first = plan.phases.rows[0].start;
    if (first.isValid())
        w.writeTextElement(QStringLiteral("StartDate"), at(first, "08:00:00"));
    if (project.end.isValid())
        w.writeTextElement(QStringLiteral("FinishDate"), at(project.end, "17:00:00"));
    w.writeTextElement(QStringLiteral("CalendarUID"), QStringLiteral("1"));
    w.writeTextElement(QStringLiteral("DefaultStartTime"), QStringLiteral("08:00:00"));
    w.writeTextElement(QStringLiteral("DefaultFinishTime"), QStringLiteral("17:00:00"));
    w.writeTextElement(QStringLiteral("MinutesPerDay"), QStringLiteral("480"));
    w.writeTextElement(QStringLiteral("MinutesPerWeek"), QStringLiteral("2400"));
    w.writeTextElement(QStringLiteral("DaysPerMonth"), QStringLiteral("20"));
    writeCalendar(w, plan.holidays);

    w.writeStartElement(QStringLiteral("Tasks"));
    // The tasks are written in outline order: the root, the phase summary and its phases, then the
    // activity summary and its activities.
    writeTask(w, project);
    writeTask(w, phaseSummary);
    for (const Task& t : phases)
        writeTask(w, t);
    writeTask(w, activitySummary);
    for (const Task& t : activities)
        writeTask(w, t);
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Resources"));
    const std::pair<int, std::pair<QString, double>> resources[] = {
        {kAnalystsUid, {QStringLiteral("Analysts"), plan.analysts}},
        {kProgrammersUid, {QStringLiteral("Programmers"), plan.programmers}}};
    for (const auto& [uid, resource] : resources) {
        w.writeStartElement(QStringLiteral("Resource"));
        w.writeTextElement(QStringLiteral("UID"), QString::number(uid));
        w.writeTextElement(QStringLiteral("ID"), QString::number(uid));
        w.writeTextElement(QStringLiteral("Name"), resource.first);
        w.writeTextElement(QStringLiteral("Type"), QStringLiteral("1")); // work
        w.writeTextElement(QStringLiteral("Initials"), resource.first.left(1));
        // MaxUnits is the crew size with two decimals, so 3 analysts give 3.00. A zero or negative
        // count falls back to 1.
        w.writeTextElement(QStringLiteral("MaxUnits"),
                           QString::number(resource.second > 0 ? resource.second : 1, 'f', 2));
        w.writeTextElement(QStringLiteral("CalendarUID"), QStringLiteral("1"));
        w.writeEndElement();
    }
    w.writeEndElement();

    // The crew of a divided phase works it together: its units are the number of analysts or
    // programmers (one when none is given, as the durations are then not divided either).
    w.writeStartElement(QStringLiteral("Assignments"));
    int assignment = 1;
    for (int i = 0; i < kPhaseCount; ++i) {
        // Only phases 1 and 2 go to the analysts and phases 3 to 5 to the programmers. The other
        // phases get no assignment and so no resource.
        const bool analysts = i == 1 || i == 2;
        const bool programmers = i >= 3 && i <= 5;
        if (!analysts && !programmers)
            continue;
        const double crew = analysts ? plan.analysts : plan.programmers;
        w.writeStartElement(QStringLiteral("Assignment"));
        w.writeTextElement(QStringLiteral("UID"), QString::number(assignment++));
        w.writeTextElement(QStringLiteral("TaskUID"), QString::number(kFirstPhaseUid + i));
        w.writeTextElement(QStringLiteral("ResourceUID"),
                           QString::number(analysts ? kAnalystsUid : kProgrammersUid));
        // Units is the crew size in generalText form, again 1 when none is given. Each assignment
        // carries the phase's full effort as its work.
        w.writeTextElement(QStringLiteral("Units"), generalText(crew > 0 ? crew : 1));
        w.writeTextElement(QStringLiteral("Work"), hours(plan.phases.rows[i].effort));
        w.writeEndElement();
    }
    w.writeEndElement();

    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QString writeProjectXml(const QString& path, const ProjectPlan& plan) {
    return writeWholeFile(path, projectXml(plan));
}

} // namespace quorva
