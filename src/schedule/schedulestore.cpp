/*
 * Three layers over the database: HolidayStore reads and edits the holiday table, ScheduleStore
 * reads and writes a project's schedule row and the activity table, and ScheduleSession keeps one
 * project's inputs in memory and recomputes its phase schedule from them. Each write runs inside
 * retried() with a Transaction whose commit is its last step. Session changes follow one order:
 * check the value, take it, recompute, and put the old value back when recomputing throws a
 * DbError. Efforts reach the database only after their schedule has been laid. recompute rereads
 * the holidays each time, and detailed() uses the calendar that the last recompute read.
 */
#include "schedulestore.h"

#include "admin/companystore.h"
#include "admin/projectstore.h"
#include "core/limits.h"
#include "core/numbers.h"
#include "data/engine.h"
#include "data/sql.h"
#include "estimation/projecteffort.h"

#include <QSet>
#include <QSqlRecord>
#include <stdexcept>

namespace quorva {

namespace {

// An invalid date is bound as a null QVariant, not as empty text.
QVariant isoDate(const QDate& d) {
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant();
}

} // namespace

namespace HolidayStore {

QList<QDate> list(const QSqlDatabase& db) {
    QSqlQuery q = runQuery(db, QStringLiteral("select frq_vn_holiday from trqvn_holidays") +
                                   tableOrder(db, QStringLiteral("trqvn_holidays")));
    QList<QDate> days;
    while (q.next())
        days << dateOf(q.value(0));
    return days;
}

HolidayCalendar calendar(const QSqlDatabase& db) {
    return HolidayCalendar(list(db));
}

namespace {

// Reads every holiday and compares each as a QDate, so a day stored in another text form still
// matches.
bool isHoliday(const QSqlDatabase& db, const QDate& day) {
    // Compared as dates, whichever way a row was stored.
    for (const QDate& d : list(db))
        if (d == day)
            return true;
    return false;
}

void insert(const QSqlDatabase& db, const QDate& day) {
    runQuery(db, QStringLiteral("insert into trqvn_holidays (frq_vn_holiday) values (?)"), {isoDate(day)});
}

} // namespace

// The check and the insert share one transaction; for a day already present it returns false
// before commit.
bool add(const QSqlDatabase& db, const QDate& day) {
    return retried([&]() -> bool {
        Transaction tx(db);
        if (isHoliday(db, day))
            return false;
        insert(db, day);
        tx.commit();
        return true;
    });
}

// known grows with each insert, so a day repeated in the list is added once and invalid days are
// skipped: with {1 Jan} stored and {1 Jan, 2 Jan, 2 Jan, invalid} given, the count is 1.
int addAll(const QSqlDatabase& db, const QList<QDate>& days) {
    return retried([&]() -> int {
        Transaction tx(db);
        const QList<QDate> stored = list(db);
        QSet<QDate> known(stored.begin(), stored.end());
        int added = 0;
        for (const QDate& d : days) {
            if (!d.isValid() || known.contains(d))
                continue;
            insert(db, d);
            known.insert(d);
            ++added;
        }
        tx.commit();
        return added;
    });
}

// Rows are matched by their formatted text, but the raw stored values are kept so each delete
// compares the column exactly as it was stored; every row with matching text goes.
int removeByText(const QSqlDatabase& db, const QString& text,
                 const std::function<QString(const QDate&)>& format) {
    return retried([&]() -> int {
        Transaction tx(db);
        QSqlQuery q = runQuery(db, QStringLiteral("select frq_vn_holiday from trqvn_holidays"));
        QVariantList matching;
        while (q.next())
            if (format(dateOf(q.value(0))) == text)
                matching << q.value(0);
        // Ends the select before the deletes run on the same connection.
        q.finish();
        int removed = 0;
        for (const QVariant& stored : matching) {
            QSqlQuery del =
                runQuery(db, QStringLiteral("delete from trqvn_holidays where frq_vn_holiday = ?"), {stored});
            removed += del.numRowsAffected();
        }
        tx.commit();
        return removed;
    });
}

} // namespace HolidayStore

namespace ScheduleStore {

QStringList projectNames(const QSqlDatabase& db) {
    return ProjectStore::distinctNames(db);
}

// Only the first row for the project id is read.
std::optional<ScheduleRecord> load(const QSqlDatabase& db, const QString& projectId) {
    QSqlQuery q =
        runQuery(db, QStringLiteral("select * from schedule where frq_vn_project_id = ?"), {projectId});
    if (!q.next())
        return std::nullopt;
    const QSqlRecord r = q.record();
    ScheduleRecord s;
    for (int i = 0; i < kPhaseCount; ++i) {
        const QVariant v = r.value(QString::fromLatin1(phaseDefs()[i].column));
        // A NULL or blank column counts as unset, and its effort is read as 0.
        s.effortSet[i] = !v.isNull() && !isBlank(v.toString());
        s.efforts[i] = s.effortSet[i] ? float(numberOf(v)) : 0.0f;
    }
    const QVariant anals = r.value(QStringLiteral("frq_vn_anals"));
    const QVariant pgmrs = r.value(QStringLiteral("frq_vn_pgmrs"));
    // Kept as text through generalText; a NULL column leaves the text empty.
    if (!anals.isNull())
        s.analysts = generalText(numberOf(anals));
    if (!pgmrs.isNull())
        s.programmers = generalText(numberOf(pgmrs));
    s.start = dateOf(r.value(QStringLiteral("frq_vn_prj_stdt")));
    return s;
}

namespace {

// Builds "col = ?" pairs in phase order, the same order in which effortValues binds the efforts.
QString effortColumns() {
    QStringList cols;
    for (const PhaseDef& p : phaseDefs())
        cols << QString::fromLatin1(p.column) + QStringLiteral(" = ?");
    return cols.join(QStringLiteral(", "));
}

QVariantList effortValues(const PhaseEfforts& efforts) {
    QVariantList values;
    for (float e : efforts)
        values << double(e);
    return values;
}

bool hasRow(const QSqlDatabase& db, const QString& projectId) {
    QSqlQuery q = runQuery(db, QStringLiteral("select count(*) from schedule where frq_vn_project_id = ?"),
                           {projectId});
    return q.next() && q.value(0).toInt() > 0;
}

} // namespace

void saveEfforts(const QSqlDatabase& db, const QString& projectId, const PhaseEfforts& efforts) {
    retried([&]() -> void {
        Transaction tx(db);
        // A bare row is inserted first, so the update below always has a row to change, all in one
        // transaction.
        if (!hasRow(db, projectId))
            runQuery(db, QStringLiteral("insert into schedule (frq_vn_project_id) values (?)"), {projectId});
        QVariantList values = effortValues(efforts);
        values << projectId;
        runQuery(db,
                 QStringLiteral("update schedule set %1 where frq_vn_project_id = ?").arg(effortColumns()),
                 values);
        tx.commit();
    });
}

bool saveSchedule(const QSqlDatabase& db, const QString& projectId, const QDate& start,
                  const PhaseEfforts& efforts, double analysts, double programmers, const QString& total) {
    return retried([&]() -> bool {
        Transaction tx(db);
        if (!hasRow(db, projectId))
            return false;
        // Bound in placeholder order: start, the eight efforts, analysts, programmers, total, then
        // the project id.
        QVariantList values{isoDate(start)};
        values << effortValues(efforts) << analysts << programmers << total << projectId;
        runQuery(
            db,
            QStringLiteral("update schedule set frq_vn_prj_stdt = ?, %1, frq_vn_anals = ?, frq_vn_pgmrs = ?, "
                           "frq_vn_eff_pd = ? where frq_vn_project_id = ?")
                .arg(effortColumns()),
            values);
        tx.commit();
        return true;
    });
}

std::vector<MasterActivity> master(const QSqlDatabase& db) {
    QSqlQuery q = runQuery(
        db,
        QStringLiteral("select frq_vn_task, frq_vn_percentage from trqvn_sched_master order by frq_vn_sno"));
    std::vector<MasterActivity> rows;
    while (q.next())
        rows.push_back({textOf(q.value(0)), leadingNumber(textOf(q.value(1)))});
    return rows;
}

} // namespace ScheduleStore

namespace {

// A value another tool stored past its bound would make the calendar run for ever: refused on reading.
void requireStored(double value, NumberKind kind, const QString& what, const QString& project) {
    // An empty problem text means the value passed the check.
    const QString problem = checkNumber(value, kind, what);
    if (!problem.isEmpty())
        throw NumberRefused(
            QStringLiteral("The project \"%1\" cannot be scheduled: its stored %2").arg(project, problem));
}

} // namespace

bool ScheduleSession::choose(const QString& name, const QDate& today) {
    const std::optional<ProjectHeader> project = ProjectStore::findByName(db_, name);
    if (!project)
        return false;
    // The estimate in person days, whatever time unit the estimate was saved in.
    const std::optional<double> estimate = estimatedEffortPersonDays(db_, project->id, hoursPerDay_);
    const std::optional<ScheduleRecord> row = ScheduleStore::load(db_, project->id);
    // Everything read is checked before the session takes any of it.
    if (estimate && *estimate >= 0)
        requireStored(*estimate, NumberKind::Days, QStringLiteral("estimated effort"), name);
    if (row) {
        for (int i = 0; i < kPhaseCount; ++i)
            if (row->effortSet[i])
                requireStored(row->efforts[i], NumberKind::Days,
                              QString::fromLatin1(phaseDefs()[i].name) + QStringLiteral(" effort"), name);
        requireStored(leadingNumber(row->analysts), NumberKind::Staff, QStringLiteral("number of analysts"),
                      name);
        requireStored(leadingNumber(row->programmers), NumberKind::Staff,
                      QStringLiteral("number of programmers"), name);
    }
    // The session takes the project only after every check has passed, so a refusal leaves the
    // previous project in place.
    projectName_ = name;
    projectId_ = project->id;
    estimateText_ = estimate && *estimate >= 0 ? generalText(*estimate) : QStringLiteral("0");
    if (!row) {
        // With no row, the default efforts are stored, and saveEfforts inserts the project's row.
        defaultEfforts();
        return true;
    }
    // An empty column keeps the text the session already holds.
    if (!row->analysts.isEmpty())
        analysts_ = row->analysts;
    if (!row->programmers.isEmpty())
        programmers_ = row->programmers;
    // Unset efforts keep the values already in the session.
    for (int i = 0; i < kPhaseCount; ++i)
        if (row->effortSet[i])
            efforts_[i] = row->efforts[i];
    // Without a stored start, the schedule starts from today.
    start_ = row->start.isValid() ? row->start : today;
    recompute();
    return true;
}

void ScheduleSession::setAnalysts(const QString& text) {
    // The check runs before anything is taken, so a refused number changes nothing.
    requireNumber(leadingNumber(text), NumberKind::Staff, QStringLiteral("Analysts"));
    const QString previous = analysts_;
    analysts_ = text;
    recomputeOrRestore([&] { analysts_ = previous; });
}

void ScheduleSession::setProgrammers(const QString& text) {
    requireNumber(leadingNumber(text), NumberKind::Staff, QStringLiteral("Programmers"));
    const QString previous = programmers_;
    programmers_ = text;
    recomputeOrRestore([&] { programmers_ = previous; });
}

void ScheduleSession::setStart(const QDate& day) {
    const QDate previous = start_;
    start_ = day;
    recomputeOrRestore([&] { start_ = previous; });
}

// Only a DbError, ScheduleRangeError included, restores the old value; the error is then thrown
// again for the caller.
void ScheduleSession::recomputeOrRestore(const std::function<void()>& restore) {
    try {
        recompute();
    } catch (const DbError&) {
        restore();
        throw;
    }
}

bool ScheduleSession::editPhase(const QString& phase, const QString& effortText) {
    // The phase must match one of the eight names exactly once trimmed.
    const int i = phaseIndex(phase.trimmed());
    if (i < 0)
        return false;
    const double effort = leadingNumber(effortText);
    // Checked before it is stored: a refused effort leaves the stored ones as they were.
    requireNumber(effort, NumberKind::Days,
                  QString::fromLatin1(phaseDefs()[i].name) + QStringLiteral(" effort"));
    // A copy, so efforts_ changes only through storeEfforts and its restore.
    PhaseEfforts efforts = efforts_;
    efforts[i] = float(effort);
    storeEfforts(efforts);
    return true;
}

void ScheduleSession::defaultEfforts() {
    // The estimate is read back from its text; with "0" the kick-off gets 3 days, the middle
    // phases become milestones, and training and close-out get 5 days each.
    storeEfforts(default_phase_efforts(leadingNumber(estimateText_)));
}

void ScheduleSession::storeEfforts(const PhaseEfforts& efforts) {
    // Laid on the calendar before anything is stored: efforts whose schedule cannot be laid are refused.
    const PhaseEfforts previous = efforts_;
    efforts_ = efforts;
    try {
        recompute();
    } catch (const DbError&) {
        efforts_ = previous;
        throw;
    }
    // Reached only when the schedule was laid.
    ScheduleStore::saveEfforts(db_, projectId_, efforts_);
}

void ScheduleSession::reschedule() {
    if (!hasProject())
        return;
    defaultEfforts();
    recompute();
}

bool ScheduleSession::save() {
    if (!hasProject())
        return false;
    return ScheduleStore::saveSchedule(db_, projectId_, start_, efforts_, leadingNumber(analysts_),
                                       leadingNumber(programmers_), totalText());
}

void ScheduleSession::recompute() {
    // Without a project, nothing is recomputed and the held schedule stays as it is.
    if (!hasProject())
        return;
    holidays_ = HolidayStore::calendar(db_);
    try {
        phases_ = compute_phase_schedule(efforts_, leadingNumber(analysts_), leadingNumber(programmers_),
                                         start_, holidays_);
    } catch (const ScheduleRangeError& e) {
        // The range message is prefixed with the project name.
        throw ScheduleRangeError(QStringLiteral("Project \"%1\": %2").arg(projectName_, e.text()));
    }
}

std::vector<ActivityRow> ScheduleSession::detailed() const {
    // The activity table is reread on every call.
    const std::vector<MasterActivity> rows = ScheduleStore::master(db_);
    try {
        return compute_detailed_schedule(phases_, rows, analysts_, programmers_, holidays_);
    } catch (const std::invalid_argument& e) {
        // A table of the wrong size is reported as a DbError, like any other failed read.
        throw DbError(QString::fromStdString(e.what()));
    }
}

ProjectPlan ScheduleSession::plan(const std::vector<ActivityRow>& activities) const {
    ProjectPlan p;
    p.project = projectName_;
    if (const std::optional<CompanyDetails> company = CompanyStore::load(db_))
        p.company = company->name;
    p.analysts = leadingNumber(analysts_);
    p.programmers = leadingNumber(programmers_);
    p.phases = phases_;
    p.activities = activities;
    // The holidays come from the calendar that the last recompute read, not from a new read.
    p.holidays = QList<QDate>(holidays_.days().begin(), holidays_.days().end());
    return p;
}

WorkbookHeader ScheduleSession::workbookHeader() const {
    return {projectName_, projectId_, start_, leadingNumber(analysts_), leadingNumber(programmers_)};
}

QString ScheduleSession::totalText() const {
    return generalText(phases_.total);
}

} // namespace quorva
