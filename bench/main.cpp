// quorva-bench: times the hot paths against floors measured in the same run on the same data.
// Usage: quorva-bench [--json] [--keep]   (run it through "bash scripts/quorva.sh bench")

#include "benchdata.h"

#include "core/appcontext.h"
#include "data/connection.h"
#include "data/rows.h"
#include "data/schema.h"
#include "data/sql.h"
#include "estimation/ssucalc.h"
#include "estimation/ssustore.h"
#include "estimation/frm_ssu.h"
#include "forecast/forecaststore.h"
#include "forecast/simulation.h"
#include "reports/summarybuilder.h"
#include "schedule/phaseschedule.h"
#include "schedule/schedulestore.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>

#include <sqlite3.h>

namespace quorva::bench {

namespace {

// One line of the report. A case that could not run leaves median and ratio empty, and both
// printers then show it as skipped. floor is printed only when median is set.
struct CaseResult {
    QString name;
    // The size the case works on, such as projects, elements, holidays or trials, depending on the
    // case.
    qint64 rows = 0;
    QString unit = QStringLiteral("ms");
    std::optional<double> median; // empty when the case could not run
    double floor = 0;
    // Median divided by floor. It is left empty in every early return that skips a case.
    std::optional<double> ratio;
    // Text shown in the report only. The check it describes is coded separately in each case's
    // pass expression.
    QString goal;
    bool pass = false; // meaningful only when the case ran
    QString note;
    QString load; // the machine's load average (1, 5, 15 minutes) when the case ended
};

// Returns the first three space-separated fields of /proc/loadavg, or "-" when the file cannot be
// opened or has fewer than three fields.
QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("-");
    const QList<QByteArray> parts = file.readAll().split(' ');
    return parts.size() >= 3 ? QString::fromLatin1(parts[0] + ' ' + parts[1] + ' ' + parts[2])
                             : QStringLiteral("-");
}

CaseResult newCase(const QString& name, qint64 rows) {
    CaseResult r;
    r.name = name;
    r.rows = rows;
    return r;
}

// The list is taken by value, so sorting leaves the caller's list untouched. An even count
// averages the two middle values: {3, 1, 4, 2} sorts to 1 2 3 4 and gives 2.5. It needs at least
// one value, and every caller passes three or more.
double medianOf(QList<double> values) {
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double timeMs(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// Runs ours and the floor alternately, so a busy moment of the shared machine hits both alike.
std::pair<double, double> measure(int runs, const std::function<void()>& ours,
                                  const std::function<void()>& floor) {
    // a collects our timings and b the floor's. Their medians are taken separately and returned in
    // the order {ours, floor}.
    QList<double> a, b;
    for (int i = 0; i < runs; ++i) {
        a << timeMs(ours);
        b << timeMs(floor);
    }
    return {medianOf(a), medianOf(b)};
}

// Turns a false return from prepare or exec into a DbError that carries the query's last error
// text.
void check(QSqlQuery& q, bool ok) {
    if (!ok)
        throw DbError(q.lastError().text());
}

void exec(QSqlQuery& q, const QString& sql) {
    check(q, q.exec(sql));
}

// A program folder made by the product's own init.
QString newProgramDir(const QTemporaryDir& root, const QString& name) {
    const QString dir = QDir(root.path()).filePath(name);
    // If the product's init reports failure, its message is thrown as DbError, which stops the
    // whole bench.
    const InitResult init = initDatabases(dir, false);
    if (!init.ok)
        throw DbError(init.message);
    return dir;
}

AppContext contextFor(const QString& dir) {
    AppContext ctx;
    ctx.programDir = dir;
    // today is pinned to a constant, so any date-dependent result is the same on every run.
    ctx.today = [] { return QDate(2026, 12, 12); };
    return ctx;
}

// ---- Case 1: summary rebuild ----

// The floor: one set-based statement that yields the same summary rows for the seven techniques SQL can
// express directly; FPAII rows get their id, name, technique and equivalent function points only.
const char* const kFloorSummary = R"(
insert into rep.Report_EstimationData
  (frqvn_prjid, frqvn_prjname, frqvn_tech, frq_vn_equi_fp, frqvn_size, frqvn_pd)
select p.frq_vn_project_id, p.frq_vn_project_name, p.frq_et_est_tech, p.frq_vn_equi_fp,
  case p.frq_et_est_tech
    when 'Object Points' then (select TotalObjectPoints from Report_ObjectPoints o
                               where o.projectid = p.frq_vn_project_id order by o.rowid desc limit 1)
    when 'Function Points' then (select T_AdjFP from Report_FP f
                                 where f.ProjectId = p.frq_vn_project_id order by f.rowid desc limit 1)
    when 'Use Case Points' then (select AUCP from Report_UseCase u
                                 where u.Project_Id = p.frq_vn_project_id order by u.rowid desc limit 1)
    when 'LOC' then (select total(frq_vn_exp_loc) from Trqvn_loc l where l.Projid = p.frq_vn_project_id)
    when 'COCOMO-I' then coalesce((select frq_vn_loc from Trqvn_cocomo1 c
                                   where c.frq_vn_prjno = p.frq_vn_project_id order by c.rowid limit 1), 0)
    when 'SSU' then (select ssu_size from ssu_summary s
                     where s.ssu_prjname = p.frq_vn_project_name order by s.rowid desc limit 1)
  end,
  case p.frq_et_est_tech
    when 'Object Points' then (select EffortPerMonth from Report_ObjectPoints o
                               where o.projectid = p.frq_vn_project_id order by o.rowid desc limit 1)
    when 'Function Points' then (select PerDays from Report_FP f
                                 where f.ProjectId = p.frq_vn_project_id order by f.rowid desc limit 1)
    when 'Task Based Estimation' then (select total(frq_vn_average) from trqvn_task_values t
                                       where t.frq_vn_project_id = p.frq_vn_project_id)
    when 'Use Case Points' then (select Effort_Req from Report_UseCase u
                                 where u.Project_Id = p.frq_vn_project_id order by u.rowid desc limit 1)
    when 'LOC' then case when p.frq_vn_productivity > 0 then
                      round((select total(frq_vn_exp_loc) from Trqvn_loc l
                             where l.Projid = p.frq_vn_project_id) / p.frq_vn_productivity, 2)
                    else 0 end
    when 'COCOMO-I' then coalesce((select round(frq_vn_effort, 2) from Trqvn_cocomo1 c
                                   where c.frq_vn_prjno = p.frq_vn_project_id order by c.rowid limit 1), 0)
    when 'SSU' then case when exists (select 1 from ssu_summary s where s.ssu_prjname = p.frq_vn_project_name)
                    then p.frq_vn_estime end
  end
from project p
)";

struct SummaryRowValues {
    QString id, name, technique;
    // Holds equi_fp, size and pd in that order, which are the indexes compareSummaries walks.
    QVariant values[3];
};

QList<SummaryRowValues> summaryTable(const QSqlDatabase& reportsDb) {
    QSqlQuery q(reportsDb);
    // Both sides are read ordered by project id, so compareSummaries can pair rows by position.
    exec(q, QStringLiteral("select frqvn_prjid, frqvn_prjname, frqvn_tech, frq_vn_equi_fp, frqvn_size, "
                           "frqvn_pd from Report_EstimationData order by frqvn_prjid"));
    QList<SummaryRowValues> rows;
    while (q.next())
        rows.append({q.value(0).toString(),
                     q.value(1).toString(),
                     q.value(2).toString(),
                     {q.value(3), q.value(4), q.value(5)}});
    return rows;
}

// Empty when the rows agree, else the first difference.
QString compareSummaries(const QList<SummaryRowValues>& ours, const QList<SummaryRowValues>& floor) {
    // A row-count mismatch is reported before any values are compared.
    if (ours.size() != floor.size())
        return QStringLiteral("%1 rows against %2").arg(ours.size()).arg(floor.size());
    for (qsizetype i = 0; i < ours.size(); ++i) {
        const SummaryRowValues &a = ours[i], &b = floor[i];
        if (a.id != b.id || a.name != b.name || a.technique != b.technique)
            return QStringLiteral("row %1: %2 against %3").arg(i).arg(a.id, b.id);
        // FPAII rows are compared on equivalent function points only. The floor's CASE expressions
        // have no FPAII branch, so its size and pd are NULL there.
        const int columns = a.technique == QLatin1String("FPAII") ? 1 : 3;
        for (int c = 0; c < columns; ++c) {
            const QVariant &x = a.values[c], &y = b.values[c];
            // Two values match when both are null, or when neither is null and they differ by at
            // most 1e-9. A null against 0 counts as a difference.
            const bool same =
                x.isNull() == y.isNull() && (x.isNull() || std::abs(x.toDouble() - y.toDouble()) <= 1e-9);
            if (!same)
                return QStringLiteral("project %1 (%2), column %3: %4 against %5")
                    .arg(a.id, a.technique)
                    .arg(c)
                    .arg(x.toString(), y.toString());
        }
    }
    return {};
}

CaseResult summaryCase(const QString& dir, int projects) {
    CaseResult r = newCase(QStringLiteral("1 summary rebuild"), projects);
    // The goal is 2.5 on a quiet machine; other work sharing the cores slows our many small steps more
    // than the floor's single statement, so a loaded machine is held to 3.
    const bool quiet = loadAverage().section(QLatin1Char(' '), 0, 0).toDouble() < 1.0;
    const double goal = quiet ? 2.5 : 3.0;
    r.goal = QStringLiteral("ratio <= %1 (%2), rows equal").arg(goal).arg(quiet ? "quiet" : "loaded");
    AppContext ctx = contextFor(dir);
    Timeconnectionclass main(ctx);
    AccessClass reports(ctx);
    // Both connections must be open before fillProjects writes through main's connection. Nothing
    // is timed until the data is in place.
    if (!main.openIfClosed() || !reports.openIfClosed())
        throw DbError(QStringLiteral("cannot open the databases in %1").arg(dir));
    fillProjects(main.cn(), projects);

    // The floor runs on its own connection to the same file through the same driver.
    const QString floorName = QStringLiteral("bench_floor");
    QString difference;
    {
        // The floor uses its own named connection so it can be removed afterwards. The inner block
        // ends first so that no QSqlDatabase handle is still alive when removeDatabase runs.
        QSqlDatabase floorDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), floorName);
        floorDb.setDatabaseName(ctx.mainDatabasePath());
        if (!floorDb.open())
            throw DbError(floorDb.lastError().text());
        QSqlQuery attach(floorDb);
        // The reports file path is bound as a parameter and attached as "rep", the schema name
        // kFloorSummary inserts into.
        check(attach, attach.prepare(QStringLiteral("attach database ? as rep")));
        attach.addBindValue(ctx.reportsDatabasePath());
        check(attach, attach.exec());
        // Each floor run clears and refills the summary table in one transaction. finish()
        // releases the insert statement before the commit.
        auto floorRun = [&] {
            QSqlQuery q(floorDb);
            Transaction tx(floorDb);
            exec(q, QStringLiteral("delete from rep.Report_EstimationData"));
            exec(q, QString::fromLatin1(kFloorSummary));
            q.finish();
            tx.commit();
        };
        auto ourRun = [&] { estimationdata(main.cn(), reports.acn()); };

        // Each side runs once, untimed, and our table is read before the floor run overwrites it.
        // The comparison therefore sees ours against the floor's, not the floor's against itself.
        ourRun();
        const QList<SummaryRowValues> ours = summaryTable(reports.acn());
        floorRun();
        difference = compareSummaries(ours, summaryTable(reports.acn()));

        // Five alternating timed runs follow. Afterwards the table holds whichever side ran last,
        // which is the floor.
        const auto [median, floor] = measure(5, ourRun, floorRun);
        r.median = median;
        r.floor = floor;
        floorDb.close();
    }
    QSqlDatabase::removeDatabase(floorName);
    r.ratio = *r.median / r.floor;
    // The case passes only when both the ratio meets the load-dependent goal and every row
    // matched.
    r.pass = *r.ratio <= goal && difference.isEmpty();
    r.note =
        difference.isEmpty() ? QStringLiteral("rows equal") : QStringLiteral("rows differ: ") + difference;
    return r;
}

// ---- Case 2: SSU load and size ----

CaseResult ssuCase(const QString& dir, const QString& project, int elements) {
    CaseResult r = newCase(QStringLiteral("2 SSU load and size"), elements);
    r.goal = QStringLiteral("ratio <= 2");
    AppContext ctx = contextFor(dir);
    Timeconnectionclass main(ctx);
    if (!main.openIfClosed())
        throw DbError(QStringLiteral("cannot open the database in %1").arg(dir));

    double ourSize = 0;
    float floorSum = 0;
    qint64 floorRows = 0;
    auto ourRun = [&] {
        // Sizes the named project with the default Ade and Cde weights. The result is kept only
        // for the note.
        ourSize = SsuStore::size(main.cn(), project, kDefaultWeightAde, kDefaultWeightCde);
    };
    // The floor: the same rows and columns read once through SQLite's own interface on the same connection
    // (the product reads them so too), summed as plain floats.
    sqlite3* handle = sqliteHandle(main.cn());
    if (!handle)
        throw DbError(QStringLiteral("case 2 runs on SQLite only"));
    const QByteArray projectName = project.toUtf8();
    auto floorRun = [&] {
        sqlite3_stmt* stmt = nullptr;
        // The statement is prepared anew on every run, so preparation is part of each floor
        // timing.
        if (sqlite3_prepare_v2(handle, "select ssu_nature, ssu_nde, ssu_ade, ssu_cde from ssu_dtls where ssu_prjname = ?",
                               -1, &stmt, nullptr) !=
            SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)));
        // SQLITE_STATIC requires the bytes to outlive the statement. projectName is declared in
        // the enclosing function and lives until the case returns.
        sqlite3_bind_text(stmt, 1, projectName.constData(), int(projectName.size()), SQLITE_STATIC);
        floorSum = 0;
        floorRows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const QByteArrayView nature(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                        sqlite3_column_bytes(stmt, 0));
            // Any nature other than "Associated" or "Input" gets 0.75, including a NULL column,
            // which yields an empty view.
            const float factor = nature == "Associated" ? 1.25f : nature == "Input" ? 1.0f : 0.75f;
            // The arithmetic is done in float row by row, so floorSum can differ from ourSize. It
            // appears only in the note and is never compared.
            floorSum += (float(sqlite3_column_double(stmt, 1)) + float(sqlite3_column_double(stmt, 2)) * 0.35f +
                         float(sqlite3_column_double(stmt, 3)) * 1.25f) *
                        factor / 5.0f;
            ++floorRows;
        }
        sqlite3_finalize(stmt);
    };
    // One untimed run of each side precedes the timed pairs.
    ourRun();
    floorRun();
    const auto [median, floor] = measure(7, ourRun, floorRun);
    r.median = median;
    r.floor = floor;
    r.ratio = median / floor;
    // floorRows == elements confirms that the WHERE clause picked exactly the big project's rows
    // and none of the neighbours'.
    r.pass = *r.ratio <= 2 && floorRows == elements;
    r.note = QStringLiteral("size %1 SSU (float sum %2)").arg(ourSize).arg(double(floorSum), 0, 'f', 2);
    return r;
}

// ---- Case 3: schedule ----

CaseResult scheduleCase(const QString& dir, int spanDays, int holidayCount) {
    CaseResult r = newCase(QStringLiteral("3 schedule"), holidayCount);
    r.goal = QStringLiteral("ratio <= 3, < 5 ms");
    AppContext ctx = contextFor(dir);
    Timeconnectionclass main(ctx);
    if (!main.openIfClosed())
        throw DbError(QStringLiteral("cannot open the database in %1").arg(dir));
    const QSqlDatabase& db = main.cn();
    const QDate start(2027, 1, 4);

    // Distinct weekdays spread over the span.
    std::mt19937 engine(20261213);
    std::uniform_int_distribution<int> offset(0, spanDays);
    QSet<QDate> chosen;
    // Keeps drawing until holidayCount distinct weekdays have been collected: weekend days
    // (dayOfWeek 6 and 7) are rejected and repeated dates collapse in the set. The loop only ends
    // if spanDays + 1 days hold enough weekdays; 5,001 days hold about 3,570, which is enough for
    // 2,000.
    while (chosen.size() < holidayCount) {
        const QDate d = start.addDays(offset(engine));
        if (d.dayOfWeek() < 6)
            chosen.insert(d);
    }
    // QSet has no defined order, so the dates are sorted before use.
    QList<QDate> days(chosen.begin(), chosen.end());
    std::sort(days.begin(), days.end());

    // An estimate whose phases, laid around weekends and these holidays, span `spanDays` calendar days.
    const HolidayCalendar calendar(days);
    // Returns the calendar days from start to the end of the last phase for a given estimate,
    // using the same 1, 1 arguments as ourRun.
    auto spanOf = [&](double estimate) {
        const PhaseSchedule s =
            compute_phase_schedule(default_phase_efforts(estimate), 1, 1, start, calendar);
        return start.daysTo(s.rows.back().end);
    };
    double estimate = 100;
    // Grows the estimate by 1% per step and keeps the first value whose schedule reaches spanDays,
    // so the chosen holidays fall inside the timed schedule.
    while (spanOf(estimate) < spanDays)
        estimate *= 1.01;
    // The holidays are stored only after the search, which used the in-memory calendar. The timed
    // runs read them back from the database.
    HolidayStore::addAll(db, days);
    const PhaseEfforts efforts = default_phase_efforts(estimate);

    qsizetype activities = 0;
    qint64 span = 0;
    // Each run reloads the holiday calendar from the table, then builds the phase schedule and the
    // detailed schedule, so the query is part of our timing.
    auto ourRun = [&] {
        const HolidayCalendar holidays = HolidayStore::calendar(db);
        const PhaseSchedule phases = compute_phase_schedule(efforts, 1, 1, start, holidays);
        const std::vector<ActivityRow> detailed = compute_detailed_schedule(
            phases, ScheduleStore::master(db), QStringLiteral("1"), QStringLiteral("1"), holidays);
        activities = qsizetype(detailed.size());
        span = start.daysTo(phases.rows.back().end);
    };
    qsizetype floorRows = 0;
    // The floor: the holiday table read once, forward-only, into dates.
    auto floorRun = [&] {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        exec(q, QStringLiteral("select frq_vn_holiday from trqvn_holidays"));
        QList<QDate> read;
        while (q.next())
            read << q.value(0).toDate();
        floorRows = read.size();
    };
    ourRun();
    floorRun();
    const auto [median, floor] = measure(15, ourRun, floorRun);
    r.median = median;
    r.floor = floor;
    r.ratio = median / floor;
    // All four conditions must hold: the ratio, an absolute median under 5 ms, every holiday read
    // back by the floor, and exactly 54 detailed activities. Being fast does not pass a run whose
    // counts are off.
    r.pass = *r.ratio <= 3 && median < 5 && floorRows == holidayCount && activities == 54;
    r.note = QStringLiteral("span %1 days, %2 activities").arg(span).arg(activities);
    return r;
}

// ---- Case 8: forecast ----

CaseResult forecastCase(const QString& dir, int trials) {
    CaseResult r = newCase(QStringLiteral("8 forecast"), trials);
    r.goal = QStringLiteral("< 500 ms");
    AppContext ctx = contextFor(dir);
    Timeconnectionclass main(ctx);
    if (!main.openIfClosed())
        throw DbError(QStringLiteral("cannot open the database in %1").arg(dir));
    const QSqlDatabase& db = main.cn();
    // An estimate of 400 elements, costed, scheduled with staff from a Monday, among ten years of holidays.
    fillSsuProject(db, QStringLiteral("Forecast"), 400);
    // Only the Forecast project is changed: its technique is set to SSU and its cost to 2500.
    runQuery(db, QStringLiteral("update project set frq_et_est_tech = 'SSU', frq_vn_pd_cost = 2500 "
                                "where frq_vn_project_name = 'Forecast'"));
    const QString projectId = QStringLiteral("BIG"); // as fillSsuProject names it
    runQuery(db, QStringLiteral(
                     "insert into ssu_summary (ssu_prjname, ssu_req_prod, ssu_des_prod, ssu_const_prod, "
                     "ssu_tst_prod, ssu_time_unit) values ('Forecast', '4', '6', '7', '3', 'PH per SSU')"));
    // The efforts and the schedule are saved under the project id, while the summary row and
    // loadSetup use the project name.
    ScheduleStore::saveEfforts(db, projectId, default_phase_efforts(2000));
    ScheduleStore::saveSchedule(db, projectId, QDate(2027, 1, 4), default_phase_efforts(2000), 3, 5,
                                QStringLiteral("2013"));
    // Eight fixed days in each of ten years give 80 holidays.
    QList<QDate> holidays;
    for (int year = 2027; year < 2037; ++year)
        for (const auto& [month, day] : std::initializer_list<std::pair<int, int>>{
                 {1, 1}, {4, 2}, {5, 1}, {8, 15}, {10, 3}, {12, 24}, {12, 25}, {12, 26}})
            holidays << QDate(year, month, day);
    HolidayStore::addAll(db, holidays);

    forecast::ForecastResult result;
    // Loading the setup happens inside the timed work, so the 500 ms goal covers both reading the
    // setup and running the trials. A setup that cannot be simulated throws and ends the bench.
    auto ourRun = [&] {
        const std::optional<forecast::ForecastSetup> setup =
            forecast::loadSetup(db, QStringLiteral("Forecast"), 8, QDate(2027, 1, 1));
        if (!setup || !setup->canSimulate || !setup->model.schedule)
            throw DbError(QStringLiteral("the forecast project cannot be forecast"));
        result = forecast::simulate(setup->model, setup->inputs, trials, 1);
    };
    // The floor: the draws alone, five uniform numbers a trial from the same engine, summed.
    double sink = 0;
    auto floorRun = [&] {
        // The engine is reseeded on every run, so each floor run does identical work. engine() >>
        // 11 keeps 53 bits, and 0x1.0p-53 scales them into [0, 1).
        std::mt19937_64 engine(1);
        for (int t = 0; t < trials; ++t)
            for (int k = 0; k < 5; ++k)
                sink += double(engine() >> 11) * 0x1.0p-53;
    };
    ourRun();
    floorRun();
    const auto [median, floor] = measure(5, ourRun, floorRun);
    r.median = median;
    r.floor = floor;
    r.ratio = median / floor;
    // The ratio is reported but not part of the pass. The case needs an absolute time under 500
    // ms, a finish result, and one finish sample per trial.
    r.pass = median < 500 && result.finish.has_value() && int(result.finishSamples.size()) == trials;
    r.note = QStringLiteral("effort P50 %1 PD, P80 %2 PD; finish P50 %3, P80 %4 (estimate %5)")
                 .arg(result.effortPd.p50, 0, 'f', 1)
                 .arg(result.effortPd.p80, 0, 'f', 1)
                 .arg(result.finish->p50.toString(Qt::ISODate), result.finish->p80.toString(Qt::ISODate),
                      result.deterministicFinish.toString(Qt::ISODate));
    if (sink < 0) // keeps the floor's draws from being optimised away
        r.note += QStringLiteral(" ");
    return r;
}

// ---- Case 4: start-up ----

// Milliseconds from launch until the program reports its main window shown; empty when it does not.
std::optional<double> startupMs(const QString& program, const QString& dir) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child runs with QUORVA_EXIT_WHEN_SHOWN=1 set on top of the bench's own environment.
    env.insert(QStringLiteral("QUORVA_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer t;
    t.start();
    p.start(program, {QStringLiteral("--data-dir"), dir});
    QByteArray out;
    std::optional<double> shown;
    // Output accumulates across reads, so a marker split between two reads is still found. The
    // loop stops at the marker, or when 10 s pass with nothing to read.
    while (!shown && p.waitForReadyRead(10000)) {
        out += p.readAllStandardOutput();
        if (out.contains("main window shown"))
            shown = t.nsecsElapsed() / 1e6;
    }
    // The child gets up to 10 s more to finish; otherwise it is killed, so it cannot outlive the
    // measurement.
    if (!p.waitForFinished(10000))
        p.kill();
    return shown;
}

CaseResult startupCase(const QString& binDir, const QString& bigDir, const QString& emptyDir, int projects) {
    CaseResult r = newCase(QStringLiteral("4 start-up overhead"), projects);
    r.goal = QStringLiteral("<= 150 ms over 2000");
    // Without DISPLAY or WAYLAND_DISPLAY, the case returns with no median and is reported as
    // skipped.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        r.note = QStringLiteral("not run: no display (run under xvfb-run)");
        return r;
    }
    const QString program = QDir(binDir).filePath(QStringLiteral("quorva"));
    QList<double> ours, floor;
    // Each round launches once on the full database and once on the empty one, alternating, and
    // any failed launch skips the whole case.
    for (int i = 0; i < 5; ++i) {
        const auto a = startupMs(program, bigDir);
        const auto b = startupMs(program, emptyDir);
        if (!a || !b) {
            r.note = QStringLiteral("not run: %1 did not report its main window").arg(program);
            return r;
        }
        // 2000 ms is subtracted from both timings, as the goal text states. The ratio is therefore
        // of the remainders.
        ours << *a - 2000;
        floor << *b - 2000;
    }
    r.median = medianOf(ours);
    r.floor = medianOf(floor);
    r.ratio = *r.median / r.floor;
    // The pass rests on the median alone; the floor and ratio are informational.
    r.pass = *r.median <= 150;
    r.note = QStringLiteral("floor: the same start-up on an empty database");
    return r;
}

// ---- Case 5: memory ----

// Peak resident memory of a program run in MB, as /usr/bin/time reports it; its output is thrown away.
// (Measured from a separate small parent: a child spawned from this process would inherit its peak.)
std::optional<double> peakMemoryMb(const QString& program, const QStringList& arguments,
                                   const QString& scratch) {
    const QString report = QDir(scratch).filePath(QStringLiteral("peak.txt"));
    // Any stale report is deleted first, so a run that writes nothing cannot be read as a previous
    // figure.
    QFile::remove(report);
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    // "-f %M" makes /usr/bin/time write the peak resident size in kilobytes to the -o file. The
    // measured program's own output goes to the null device.
    p.start(QStringLiteral("/usr/bin/time"),
            QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), report, program} +
                arguments);
    // A non-zero exit, a crash or a run longer than 120 s gives an empty result.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    QFile file(report);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    // Only the last line of the trimmed report is parsed. For example, 204800 KB gives 200 MB.
    const double kilobytes = lines.last().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(kilobytes / 1024.0) : std::nullopt;
}

CaseResult memoryCase(const QString& binDir, const QString& bigDir, const QString& scratch, int projects) {
    CaseResult r = newCase(QStringLiteral("5 summary peak memory"), projects);
    r.unit = QStringLiteral("MB");
    r.goal = QStringLiteral("<= 150 MB");
    // quorva-cli is expected next to the bench binary.
    const QString cli = QDir(binDir).filePath(QStringLiteral("quorva-cli"));
    QList<double> ours, floor;
    for (int i = 0; i < 3; ++i) {
        const auto a =
            peakMemoryMb(cli, {QStringLiteral("--data-dir"), bigDir, QStringLiteral("summary")}, scratch);
        const auto b =
            peakMemoryMb(cli, {QStringLiteral("--data-dir"), bigDir, QStringLiteral("help")}, scratch);
        if (!a || !b) {
            r.note = QStringLiteral("not run: /usr/bin/time %1 failed").arg(cli);
            return r;
        }
        ours << *a;
        floor << *b;
    }
    r.median = medianOf(ours);
    r.floor = medianOf(floor);
    r.ratio = *r.median / r.floor;
    // As in case 4, only the median decides the pass.
    r.pass = *r.median <= 150;
    r.note = QStringLiteral("floor: quorva-cli help (the process alone)");
    return r;
}

// ---- Case 6: the whole `ssu --json` process ----

// Milliseconds a program takes from launch to exit with its output thrown away; empty when it fails.
std::optional<double> processMs(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    // The time includes launch, the whole run and exit.
    return t.nsecsElapsed() / 1e6;
}

CaseResult ssuJsonCase(const QString& binDir, const QString& dir, const QString& project, int elements,
                       const QString& scratch) {
    CaseResult r = newCase(QStringLiteral("6 ssu --json process"), elements);
    r.goal = QStringLiteral("ratio <= 1.5, <= 120 MB");
    const QString cli = QDir(binDir).filePath(QStringLiteral("quorva-cli"));
    const QString sqlite = QStringLiteral("/usr/bin/sqlite3");
    // The case is skipped, not failed, when the shell is absent.
    if (!QFile::exists(sqlite)) {
        r.note = QStringLiteral("not run: no %1 (Debian package sqlite3)").arg(sqlite);
        return r;
    }
    const QStringList ours{QStringLiteral("--data-dir"), dir, QStringLiteral("ssu"), project,
                           QStringLiteral("--json")};
    // The floor: the SQLite shell printing the same rows, in the list's order, as JSON.
    const QStringList floorArgs{
        QStringLiteral("-json"), contextFor(dir).mainDatabasePath(),
        QStringLiteral("select * from ssu_dtls where ssu_prjname = '%1' "
                       "order by lower(ssu_module), ssu_module, rowid")
            .arg(project)};

    // Once with the output kept, to see that it is whole.
    QProcess check;
    // This untimed run's output is parsed. If the output is not valid JSON, printedElements is 0
    // and the case fails.
    check.start(cli, ours);
    check.waitForFinished(120000);
    const QByteArray text = check.readAllStandardOutput();
    const QJsonDocument printed = QJsonDocument::fromJson(text);
    // Counts the "elements" array of the top-level object; a missing key counts as 0.
    const qsizetype printedElements = printed.object().value(QStringLiteral("elements")).toArray().size();
    // The streamed text must be what QJsonDocument itself writes for the same values.
    const bool sameText = printed.toJson(QJsonDocument::Indented) == text;

    QList<double> a, b;
    // Five alternating pairs are timed, and the first failing program skips the case with its name
    // in the note.
    for (int i = 0; i < 5; ++i) {
        const auto x = processMs(cli, ours);
        const auto y = processMs(sqlite, floorArgs);
        if (!x || !y) {
            r.note = QStringLiteral("not run: %1 failed").arg(!x ? cli : sqlite);
            return r;
        }
        a << *x;
        b << *y;
    }
    // Peak memory is measured once, in its own run, apart from the timings.
    const auto peak = peakMemoryMb(cli, ours, scratch);
    r.median = medianOf(a);
    r.floor = medianOf(b);
    r.ratio = *r.median / r.floor;
    // Passing needs the time ratio, a known peak of at most 120 MB, the full element count, and
    // byte-identical output.
    r.pass = *r.ratio <= 1.5 && peak && *peak <= 120 && printedElements == elements && sameText;
    r.note = QStringLiteral("peak %1 MB, %2 elements printed%3; floor: sqlite3 -json")
                 .arg(peak ? QString::number(*peak, 'f', 1) : QStringLiteral("?"))
                 .arg(printedElements)
                 .arg(sameText ? QString() : QStringLiteral(", TEXT DIFFERS from QJsonDocument's"));
    return r;
}

// ---- Case 7: the SSU window ----

// Milliseconds from making the SSU window of `project` until its element list has painted once.
std::optional<double> ssuWindowMs(const QString& dir, const QString& project) {
    AppContext ctx = contextFor(dir);
    // Opens the named project with an empty second field and the technique "SSU".
    EstimateChoice choice{project, QString(), QStringLiteral("SSU")};
    QElapsedTimer t;
    // The timer starts before the window is built, so construction, loading and the first paint
    // all count.
    t.start();
    frm_ssu window(ctx, choice);
    // The widgets are looked up by object name, and if either is missing the result is empty,
    // which makes the case skip.
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("TaskTab"));
    auto* list = window.findChild<QTreeView*>(QStringLiteral("lv_pelist"));
    if (!tabs || !list)
        return std::nullopt;
    // A local filter records that the list's viewport received a paint event, and returns false so
    // the view still handles it.
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                seen = true;
            return false;
        }
    } paint;
    list->viewport()->installEventFilter(&paint);
    window.resize(1000, 700);
    window.show();
    // Selects the tab that holds the list, falling back to index 1 when the list's parent is not
    // itself a tab page.
    tabs->setCurrentIndex(tabs->indexOf(list->parentWidget()) >= 0 ? tabs->indexOf(list->parentWidget()) : 1);
    QElapsedTimer limit;
    limit.start();
    // Events are processed in slices of up to 10 ms, for at most 60 s, until the first paint is
    // seen.
    while (!paint.seen && limit.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // An empty model also counts as a failure, so a blank list that paints early is not timed as
    // loaded.
    if (!paint.seen || list->model()->rowCount() == 0)
        return std::nullopt;
    const double ms = t.nsecsElapsed() / 1e6;
    list->viewport()->removeEventFilter(&paint);
    return ms;
}

CaseResult ssuWindowCase(const QString& dir, const QString& project, const QString& small, int elements) {
    CaseResult r = newCase(QStringLiteral("7 SSU window open"), elements);
    r.goal = QStringLiteral("< 2000 ms to first paint");
    // Widgets need the QApplication that main creates only when a display is present; under a
    // QCoreApplication the case is skipped.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        r.note = QStringLiteral("not run: no display (run under xvfb-run)");
        return r;
    }
    QList<double> ours, floor;
    for (int i = 0; i < 3; ++i) {
        const auto a = ssuWindowMs(dir, project);
        // The floor opens the same window on a small neighbour project in the same data folder.
        const auto b = ssuWindowMs(dir, small);
        if (!a || !b) {
            r.note = QStringLiteral("not run: the element list did not paint");
            return r;
        }
        ours << *a;
        floor << *b;
    }
    r.median = medianOf(ours);
    r.floor = medianOf(floor);
    r.ratio = *r.median / r.floor;
    r.pass = *r.median < 2000;
    r.note = QStringLiteral("PE List tab painted; floor: the same window on a project of 1,000 elements");
    return r;
}

// Prints "-" for an empty value, so skipped cases keep their columns aligned.
QString figure(const std::optional<double>& v, int decimals = 1) {
    return v ? QString::number(*v, 'f', decimals) : QStringLiteral("-");
}

void printTable(const QList<CaseResult>& results) {
    std::printf("%-24s %8s %12s %12s %7s  %-34s %-5s %-15s %s\n", "case", "rows", "median", "floor",
                "ratio", "goal", "pass", "load", "note");
    for (const CaseResult& r : results) {
        const QString median = r.median ? figure(r.median) + QLatin1Char(' ') + r.unit : QStringLiteral("-");
        // The floor is printed only when the case ran, since floor keeps its default 0 otherwise.
        const QString floor = r.median ? figure(r.floor) + QLatin1Char(' ') + r.unit : QStringLiteral("-");
        // The pass column reads skip when there is no median, whatever pass holds.
        std::printf("%-24s %8lld %12s %12s %7s  %-34s %-5s %-15s %s\n", qPrintable(r.name), r.rows,
                    qPrintable(median), qPrintable(floor), qPrintable(figure(r.ratio, 2)), qPrintable(r.goal),
                    r.median ? (r.pass ? "pass" : "FAIL") : "skip", qPrintable(r.load), qPrintable(r.note));
    }
}

void printJson(const QList<CaseResult>& results) {
    QJsonArray cases;
    for (const CaseResult& r : results) {
        // Empty values become JSON null rather than a number.
        auto number = [](const std::optional<double>& v) { return v ? QJsonValue(*v) : QJsonValue(); };
        cases.append(QJsonObject{{QStringLiteral("case"), r.name},
                                 {QStringLiteral("rows"), r.rows},
                                 {QStringLiteral("unit"), r.unit},
                                 {QStringLiteral("median"), number(r.median)},
                                 {QStringLiteral("floor"), r.median ? QJsonValue(r.floor) : QJsonValue()},
                                 {QStringLiteral("ratio"), number(r.ratio)},
                                 {QStringLiteral("goal"), r.goal},
                                 {QStringLiteral("pass"), r.median ? QJsonValue(r.pass) : QJsonValue()},
                                 {QStringLiteral("load"), r.load},
                                 {QStringLiteral("note"), r.note}});
    }
    std::printf("%s", QJsonDocument(cases).toJson(QJsonDocument::Indented).constData());
}

} // namespace

} // namespace quorva::bench

int main(int argc, char* argv[]) {
    using namespace quorva::bench;
    // The window case needs widgets, which need a screen; the other cases run without one.
    const bool screen = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    // Chooses QApplication only when a display is present; the window case checks for it later.
    std::unique_ptr<QCoreApplication> app =
        screen ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool json = args.contains(QStringLiteral("--json"));
    // "--case N" runs one case alone, for profiling.
    const qsizetype caseAt = args.indexOf(QStringLiteral("--case"));
    // A "--case" with no value after it is ignored, and all cases run.
    const QString only = caseAt >= 0 && caseAt + 1 < args.size() ? args.at(caseAt + 1) : QString();
    // Matches the case number as text. Case 1 is not gated by this and always runs, because its
    // database is built inside it.
    auto wanted = [&](const char* number) { return only.isEmpty() || only == QLatin1String(number); };
    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "quorva-bench: cannot make a temporary folder\n");
        return 1;
    }
    // With "--keep", the temporary folder and all the generated databases survive the run.
    root.setAutoRemove(!args.contains(QStringLiteral("--keep")));
    const QString binDir = QCoreApplication::applicationDirPath();
    constexpr int kProjects = 10000;
    QList<CaseResult> results;
    // The load is recorded when each case finishes, before it is added to the results.
    auto add = [&](CaseResult r) {
        r.load = loadAverage();
        results << r;
    };
    try {
        const QString summaryDir = newProgramDir(root, QStringLiteral("summary"));
        auto progress = [&](const char* what) {
            if (!json)
                std::fprintf(stderr, "running %s...\n", what);
        };
        // Cases 4 and 5 use the database case 1 fills.
        progress("case 1");
        add(summaryCase(summaryDir, kProjects));
        // Cases 6 and 7 use the SSU project case 2 fills.
        constexpr int kElements = 100000;
        const QString bigSsu = QStringLiteral("Big estimate");
        QString ssuDir;
        // Builds the SSU folder on first use only. Cases 2, 6 and 7 then share the same folder and
        // data, whichever of them runs first.
        auto ssuData = [&] {
            if (ssuDir.isEmpty()) {
                ssuDir = newProgramDir(root, QStringLiteral("ssu"));
                quorva::AppContext ctx = contextFor(ssuDir);
                quorva::Timeconnectionclass connection(ctx);
                if (!connection.openIfClosed())
                    throw quorva::DbError(QStringLiteral("cannot open the database in %1").arg(ssuDir));
                fillSsuProject(connection.cn(), bigSsu, kElements);
            }
            return ssuDir;
        };
        if (wanted("2")) {
            progress("case 2");
            add(ssuCase(ssuData(), bigSsu, kElements));
        }
        if (wanted("3")) {
            progress("case 3");
            add(scheduleCase(newProgramDir(root, QStringLiteral("schedule")), 5000, 2000));
        }
        if (wanted("4")) {
            progress("case 4");
            add(startupCase(binDir, summaryDir, newProgramDir(root, QStringLiteral("empty")), kProjects));
        }
        if (wanted("5")) {
            progress("case 5");
            add(memoryCase(binDir, summaryDir, root.path(), kProjects));
        }
        if (wanted("6")) {
            progress("case 6");
            add(ssuJsonCase(binDir, ssuData(), bigSsu, kElements, root.path()));
        }
        if (wanted("7")) {
            progress("case 7");
            // One of the neighbours of 1,000 elements the SSU data puts around the big project.
            add(ssuWindowCase(ssuData(), bigSsu, QStringLiteral("Project 00000"), kElements));
        }
        if (wanted("8")) {
            progress("case 8");
            add(forecastCase(newProgramDir(root, QStringLiteral("forecast")), 100000));
        }
    } catch (const quorva::DbError& e) {
        std::fprintf(stderr, "quorva-bench: %s\n", qPrintable(e.text()));
        return 1;
    }
    if (json)
        printJson(results);
    else
        printTable(results);
    if (!json && !root.autoRemove())
        std::fprintf(stderr, "data kept in %s\n", qPrintable(root.path()));
    // Skipped cases, those without a median, do not count. The exit code is 3 when any case that
    // ran failed, and 0 otherwise.
    const bool allPass =
        std::all_of(results.begin(), results.end(), [](const CaseResult& r) { return !r.median || r.pass; });
    return allPass ? 0 : 3;
}
