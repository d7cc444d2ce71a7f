/*
 * Keeps frozen estimates as JSON documents in the quorva_baselines table and reads them back.
 * captureCurrent assembles a document from the live project in a fixed order: size and effort
 * first, then the costing priced on that effort, then the schedule laid out from its stored
 * inputs. save checks the label, stamps the document with it and a UTC time, and inserts it with
 * the next sequence number inside a retried transaction. Every public function calls ensureTable
 * first, so a database without the table gets it on first use. side and compare turn a stored
 * label, or "current" through captureCurrent, into BaselineFigures.
 */
#include "baselinestore.h"

#include "core/appcontext.h"
#include "core/effortunits.h"
#include "core/numbers.h"
#include "cost/costcalc.h"
#include "cost/coststore.h"
#include "data/engine.h"
#include "data/sql.h"
#include "estimation/ssucalc.h"
#include "estimation/ssustore.h"
#include "schedule/schedulestore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace quorva::BaselineStore {

namespace {

const QString kTable = QStringLiteral("quorva_baselines");

// Invalid dates become JSON null; valid ones become ISO yyyy-MM-dd text.
QJsonValue dateJson(const QDate& d) {
    return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue();
}

// A null variant, such as an empty column, becomes JSON null instead of 0.
QJsonValue numberJson(const QVariant& v) {
    return v.isNull() ? QJsonValue() : QJsonValue(numberOf(v));
}

// Blank text becomes null; otherwise the value is what leadingNumber reads from the start of the
// text.
QJsonValue numberOrNull(const QString& text) {
    return isBlank(text) ? QJsonValue() : QJsonValue(leadingNumber(text));
}

// The SSU sheet as the SSU window shows it on opening, with its elements.
QJsonObject ssuPart(const QSqlDatabase& db, const QString& name, SsuSheet* sheetOut) {
    // Filled by storedSheet with the ADE and CDE weights, stored under "weights" below.
    std::pair<double, double> weights;
    const SsuSheet sheet = SsuStore::storedSheet(db, name, &weights);
    *sheetOut = sheet;
    QJsonArray phases;
    // The sheet's four phase rows, each with its label, productivity and effort, the effort null
    // when blank.
    for (int i = 0; i < 4; ++i)
        phases.append(QJsonObject{{QStringLiteral("label"), sheet.labels[i]},
                                  {QStringLiteral("productivity"), sheet.productivities[i]},
                                  {QStringLiteral("effort"), numberOrNull(sheet.efforts[i])}});
    QJsonArray elements;
    for (const SsuElement& e : SsuStore::listElements(db, name))
        elements.append(QJsonObject{{QStringLiteral("module"), e.module},
                                    {QStringLiteral("name"), e.name},
                                    {QStringLiteral("nature"), e.nature},
                                    {QStringLiteral("nde"), numberJson(e.nde)},
                                    {QStringLiteral("ade"), numberJson(e.ade)},
                                    {QStringLiteral("cde"), numberJson(e.cde)}});
    // The sheet's figures are stored as numbers; only a blank equivalent FP stays null.
    return {{QStringLiteral("time_unit"), sheet.timeUnit},
            {QStringLiteral("weights"),
             QJsonObject{{QStringLiteral("ade"), weights.first}, {QStringLiteral("cde"), weights.second}}},
            {QStringLiteral("size"), leadingNumber(sheet.size)},
            {QStringLiteral("phases"), phases},
            {QStringLiteral("total_effort"), leadingNumber(sheet.total)},
            {QStringLiteral("per_fp"), leadingNumber(sheet.perFp)},
            {QStringLiteral("equivalent_fp"), numberOrNull(sheet.equivalentFp)},
            {QStringLiteral("elements"), elements}};
}

// The costing as the cost window prices it, on the baseline's effort in person days.
QJsonObject costPart(const QSqlDatabase& db, const QString& name, double effortPd) {
    CostingSheet sheet;
    // The effort is set before the costing is loaded, so the amounts are priced on the baseline's
    // own effort.
    sheet.effortPd = effortText(effortPd);
    // A project with no stored costing is priced from an empty StoredCosting, so the cost part is
    // always present.
    if (const std::optional<StoredCosting> stored = CostingStore::load(db, name))
        loadCosting(sheet, *stored);
    else
        loadCosting(sheet, StoredCosting{});
    QJsonArray lines;
    for (int i = 0; i < kCostLineCount; ++i) {
        const CostLine& line = sheet.lines[i];
        // Lines without a description are left out; each kept line takes its amount from the same
        // index i.
        if (line.description.isEmpty())
            continue;
        lines.append(QJsonObject{{QStringLiteral("description"), line.description},
                                 {QStringLiteral("quantity"), numberOrNull(line.quantity)},
                                 {QStringLiteral("unit_rate"), numberOrNull(line.unitRate)},
                                 {QStringLiteral("amount"), leadingNumber(sheet.amounts[i])}});
    }
    return {{QStringLiteral("effort_pd"), leadingNumber(sheet.effortPd)},
            {QStringLiteral("cost_per_pd"), leadingNumber(sheet.costPerPd)},
            {QStringLiteral("cost_of_effort"), leadingNumber(sheet.costOfEffort)},
            {QStringLiteral("lines"), lines},
            {QStringLiteral("total"), leadingNumber(sheet.projectCost)}};
}

// The schedule from its stored inputs through the schedule computation itself; nothing is written, so a
// project without a schedule row is laid out from the default efforts of its effort, starting today.
QJsonObject schedulePart(const AppContext& ctx, const QSqlDatabase& db, const QString& projectId,
                         double effortPd) {
    PhaseEfforts efforts{};
    QString analysts;
    QString programmers;
    // ctx.today, when set, stands in for the system date as the default start.
    QDate start = ctx.today ? ctx.today() : QDate::currentDate();
    if (const std::optional<ScheduleRecord> row = ScheduleStore::load(db, projectId)) {
        // Only phases marked as set take the stored effort; the others stay 0 from the
        // zero-initialised efforts.
        for (int i = 0; i < kPhaseCount; ++i)
            if (row->effortSet[i])
                efforts[i] = row->efforts[i];
        analysts = row->analysts;
        programmers = row->programmers;
        // An invalid stored start keeps the default of today.
        if (row->start.isValid())
            start = row->start;
    } else {
        // Without a schedule row the phase efforts are split from the baseline's effort by
        // default_phase_efforts.
        efforts = default_phase_efforts(effortPd);
    }
    const HolidayCalendar holidays = HolidayStore::calendar(db);
    const PhaseSchedule phases =
        compute_phase_schedule(efforts, leadingNumber(analysts), leadingNumber(programmers), start, holidays);
    QJsonArray phaseRows;
    QDate finish;
    for (const PhaseRow& r : phases.rows) {
        phaseRows.append(QJsonObject{{QStringLiteral("phase"), r.phase},
                                     {QStringLiteral("effort"), double(r.effort)},
                                     {QStringLiteral("duration"), double(r.duration)},
                                     {QStringLiteral("start"), dateJson(r.start)},
                                     {QStringLiteral("end"), dateJson(r.end)}});
        // finish is the latest valid phase end, whatever the row order; invalid ends are skipped,
        // and finish stays invalid (null in the JSON) when no phase has a date.
        if (r.end.isValid() && (!finish.isValid() || r.end > finish))
            finish = r.end;
    }
    QJsonArray activityRows;
    // Only std::invalid_argument from the detailed schedule is caught; the activities then stay an
    // empty array while the phase rows are kept.
    try {
        for (const ActivityRow& a :
             compute_detailed_schedule(phases, ScheduleStore::master(db), analysts, programmers, holidays))
            activityRows.append(QJsonObject{{QStringLiteral("activity"), a.activity},
                                            {QStringLiteral("duration"), a.duration},
                                            {QStringLiteral("start"), dateJson(a.start)},
                                            {QStringLiteral("end"), dateJson(a.end)},
                                            {QStringLiteral("predecessor"), a.predecessor},
                                            {QStringLiteral("resources"), a.resources}});
    } catch (const std::invalid_argument&) {
        // An activity table that is not the 54 rows it should be: the phases still stand on their own.
    }
    return {{QStringLiteral("start"), dateJson(start)},   {QStringLiteral("analysts"), analysts},
            {QStringLiteral("programmers"), programmers}, {QStringLiteral("total"), phases.total},
            {QStringLiteral("finish"), dateJson(finish)}, {QStringLiteral("phases"), phaseRows},
            {QStringLiteral("activities"), activityRows}};
}

bool hasTable(const QSqlDatabase& db) {
    // Names are matched without letter case, so the table counts as present in whatever case the
    // driver lists it.
    for (const QString& t : db.tables())
        if (t.compare(kTable, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

qint64 rowCount(const QSqlDatabase& db) {
    QSqlQuery q = runQuery(db, QStringLiteral("select count(*) from quorva_baselines"));
    // No result row reads as 0.
    return q.next() ? q.value(0).toLongLong() : 0;
}

QJsonObject parse(const QVariant& text) {
    // Text that does not parse to a JSON object yields an empty object rather than an error.
    return QJsonDocument::fromJson(textOf(text).toUtf8()).object();
}

bool exists(const QSqlDatabase& db, const QString& projectId, const QString& label) {
    QSqlQuery q = runQuery(
        db, QStringLiteral("select count(*) from quorva_baselines where project_id = ? and label = ?"),
        {projectId, label});
    // True when at least one row has this project id and exactly this label.
    return q.next() && q.value(0).toInt() > 0;
}

} // namespace

void ensureTable(const QSqlDatabase& db) {
    // Asked first, so a database whose owner alone may create tables is only read by everyone else.
    if (hasTable(db))
        return;
    // The primary key (project_id, label) lets each label appear once per project; seq gives the
    // order in which baselines were saved.
    runQuery(db, QStringLiteral("create table if not exists quorva_baselines ("
                                "project_id varchar(50) not null, "
                                "label varchar(100) not null, "
                                "seq integer not null, "
                                "saved_at varchar(40) not null, "
                                "document text not null, "
                                "primary key (project_id, label))"));
}

QJsonObject captureCurrent(const AppContext& ctx, const QSqlDatabase& db, const ProjectHeader& project) {
    // Starts labelled "Current" with format 1; save overwrites the label and adds saved_at.
    QJsonObject doc{
        {QStringLiteral("format"), 1},
        {QStringLiteral("label"), currentLabel()},
        {QStringLiteral("project"), QJsonObject{{QStringLiteral("id"), project.id},
                                                {QStringLiteral("name"), project.name},
                                                {QStringLiteral("technique"), project.technique}}}};
    double size = 0;
    double effortPd = 0;
    // Only SSU projects carry an SSU part: size comes from the sheet, and the sheet's total is
    // converted from its time unit to person days at the context's hours per day.
    if (project.technique == QLatin1String("SSU")) {
        SsuSheet sheet;
        doc.insert(QStringLiteral("ssu"), ssuPart(db, project.name, &sheet));
        size = leadingNumber(sheet.size);
        effortPd = toPersonDays(leadingNumber(sheet.total), sheet.timeUnit, hoursPerDay(ctx));
    } else {
        // The other tools keep their size in the project row and their effort in person days.
        QSqlQuery q =
            runQuery(db, QStringLiteral("select frq_vn_est_size from project where frq_vn_project_id = ?"),
                     {project.id});
        // A project with no row in the project table gets size 0.
        size = q.next() ? numberOf(q.value(0)) : 0;
        effortPd = numberOf(project.estimate);
    }
    // Rounded before it prices the cost and lays out the schedule, so the stored effort is the one
    // both parts used; e.g. 10.125 becomes 10.12 (half to even).
    effortPd = roundHalfEven(effortPd, 2);
    doc.insert(QStringLiteral("size"), size);
    doc.insert(QStringLiteral("effort_pd"), effortPd);
    doc.insert(QStringLiteral("cost"), costPart(db, project.name, effortPd));
    doc.insert(QStringLiteral("schedule"), schedulePart(ctx, db, project.id, effortPd));
    return doc;
}

QString checkLabel(const QSqlDatabase& db, const QString& projectId, const QString& label) {
    // Checks run in order blank, length, reserved, duplicate; only the duplicate check reads the
    // database, so the table is ensured just before it.
    if (isBlank(label))
        return QStringLiteral("Give the baseline a label");
    if (label.size() > kMaxLabelLength)
        return QStringLiteral("A baseline label has at most %1 characters").arg(kMaxLabelLength);
    // The reserved check trims the label, so " CURRENT " is refused too; the length and duplicate
    // checks use the label as given.
    if (isCurrentSide(label.trimmed()))
        return QStringLiteral("\"%1\" stands for the estimate as it is now; choose another label")
            .arg(currentLabel());
    ensureTable(db);
    if (exists(db, projectId, label))
        return QStringLiteral("The project already has a baseline labelled \"%1\"").arg(label);
    return {};
}

QString save(const AppContext& ctx, const QSqlDatabase& db, const ProjectHeader& project,
             const QString& label) {
    ensureTable(db);
    // The check, capture and insert run in one Transaction inside retried; a refusal returns
    // before commit, so no row is written.
    return retried([&]() -> QString {
        Transaction tx(db);
        if (QString refusal = checkLabel(db, project.id, label); !refusal.isEmpty())
            return refusal;
        QJsonObject doc = captureCurrent(ctx, db, project);
        // UTC with milliseconds, written both into the row and into the document; reports convert
        // it to local time.
        const QString savedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
        doc.insert(QStringLiteral("label"), label);
        doc.insert(QStringLiteral("saved_at"), savedAt);
        QSqlQuery q = runQuery(
            db, QStringLiteral("select max(seq) from quorva_baselines where project_id = ?"), {project.id});
        // seq is one more than the project's highest; with no rows max() gives null, which reads
        // as 0, so the first baseline gets 1.
        const int seq = q.next() ? q.value(0).toInt() + 1 : 1;
        runQuery(db,
                 QStringLiteral("insert into quorva_baselines (project_id, label, seq, saved_at, document) "
                                "values (?, ?, ?, ?, ?)"),
                 {project.id, label, seq, savedAt,
                  QString::fromUtf8(QJsonDocument(doc).toJson(QJsonDocument::Compact))});
        tx.commit();
        return QString();
    });
}

QList<QJsonObject> list(const QSqlDatabase& db, const QString& projectId) {
    ensureTable(db);
    // Ordered by seq, then saved time, to list baselines oldest first.
    QSqlQuery q = runQuery(
        db,
        QStringLiteral("select document from quorva_baselines where project_id = ? order by seq, saved_at"),
        {projectId});
    QList<QJsonObject> docs;
    while (q.next())
        docs.append(parse(q.value(0)));
    return docs;
}

std::optional<QJsonObject> load(const QSqlDatabase& db, const QString& projectId, const QString& label) {
    ensureTable(db);
    QSqlQuery q = runQuery(
        db, QStringLiteral("select document from quorva_baselines where project_id = ? and label = ?"),
        {projectId, label});
    if (!q.next())
        return std::nullopt;
    return parse(q.value(0));
}

bool remove(const QSqlDatabase& db, const QString& projectId, const QString& label) {
    ensureTable(db);
    return retried([&]() -> bool {
        Transaction tx(db);
        QSqlQuery q =
            runQuery(db, QStringLiteral("delete from quorva_baselines where project_id = ? and label = ?"),
                     {projectId, label});
        // True only when a row with that project and label existed.
        const bool removed = q.numRowsAffected() > 0;
        tx.commit();
        return removed;
    });
}

int removeAllOf(const QSqlDatabase& db, const QString& projectId) {
    ensureTable(db);
    // Runs without a transaction or retry of its own, inside the caller's.
    QSqlQuery q =
        runQuery(db, QStringLiteral("delete from quorva_baselines where project_id = ?"), {projectId});
    return q.numRowsAffected();
}

qint64 copyAll(const QSqlDatabase& source, const QSqlDatabase& target) {
    ensureTable(target);
    // A target that already holds rows is refused before the source is read, so copies are never
    // mixed with existing baselines.
    if (const qint64 there = rowCount(target); there > 0)
        throw DbError(QStringLiteral("quorva_baselines has %1 rows; nothing was copied").arg(there));
    // A file from before baselines has none to copy, and is only read.
    if (!hasTable(source))
        return 0;
    QSqlQuery rows = runQuery(
        source, QStringLiteral("select project_id, label, seq, saved_at, document from quorva_baselines "
                               "order by project_id, seq"));
    while (rows.next())
        runQuery(target,
                 QStringLiteral("insert into quorva_baselines (project_id, label, seq, saved_at, document) "
                                "values (?, ?, ?, ?, ?)"),
                 {rows.value(0), rows.value(1), rows.value(2), rows.value(3), rows.value(4)});
    // The counts are compared after copying, and a difference throws.
    const qint64 was = rowCount(source);
    const qint64 now = rowCount(target);
    if (was != now)
        throw DbError(QStringLiteral("quorva_baselines: %1 rows read but %2 written").arg(was).arg(now));
    return now;
}

std::optional<BaselineFigures> side(const AppContext& ctx, const QSqlDatabase& db,
                                    const ProjectHeader& project, const QString& labelOrCurrent) {
    // "current" in any letter case is built live from the estimate, never read from a stored row;
    // checkLabel keeps that label from being stored.
    if (isCurrentSide(labelOrCurrent))
        return figuresOf(captureCurrent(ctx, db, project));
    const std::optional<QJsonObject> doc = load(db, project.id, labelOrCurrent);
    if (!doc)
        return std::nullopt;
    return figuresOf(*doc);
}

std::optional<BaselineComparison> compare(const AppContext& ctx, const QSqlDatabase& db,
                                          const ProjectHeader& project, const QString& a, const QString& b,
                                          QString* unknown) {
    const std::optional<BaselineFigures> sideA = side(ctx, db, project, a);
    const std::optional<BaselineFigures> sideB = sideA ? side(ctx, db, project, b) : std::nullopt;
    if (!sideA || !sideB) {
        if (unknown)
            *unknown = sideA ? b : a;
        return std::nullopt;
    }
    // The calendar is read at comparison time, so the slip counts today's holidays, not those of
    // the save.
    BaselineComparison c = compareBaselines(*sideA, *sideB, HolidayStore::calendar(db));
    // The sides as asked for, so "current" reads back as given.
    c.a = a;
    c.b = b;
    return c;
}

} // namespace quorva::BaselineStore
