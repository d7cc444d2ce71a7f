#include "summarybuilder.h"

#include "core/numbers.h"
#include "core/prompter.h"
#include "data/connection.h"
#include "data/schema.h"
#include "data/sql.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace quorva {

namespace {

// The figures one project contributes: a summary cell left null stays empty in the report.
struct SummaryCells {
    QVariant size;
    QVariant effort;
    std::optional<double> storedEffort; // the new frq_vn_estime, when the branch writes one
};

// A source cell: null stays null (an empty cell), anything else reads as a number.
QVariant cell(const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(numberOf(v));
}

QVariant rounded2(const QVariant& v) {
    return v.isNull() ? QVariant() : QVariant(roundHalfEven(numberOf(v), 2));
}

// Branches that read several rows keep the last one; an empty effort cell leaves the stored effort alone.
SummaryCells lastRow(const QSqlDatabase& db, const QString& sql, const QString& key) {
    SummaryCells cells;
    QSqlQuery q = runQuery(db, sql, {key});
    bool any = false;
    while (q.next()) {
        any = true;
        cells.size = cell(q.value(0));
        cells.effort = cell(q.value(1));
    }
    if (any && !cells.effort.isNull())
        cells.storedEffort = roundHalfEven(cells.effort.toDouble(), 2);
    return cells;
}

SummaryCells taskBased(const QSqlDatabase& db, const QString& id) {
    QSqlQuery q = runQuery(
        db, QStringLiteral("select frq_vn_average from trqvn_task_values where frq_vn_project_id = ?"), {id});
    double sum = 0;
    while (q.next())
        sum += numberOf(q.value(0));
    return {QVariant(), sum, sum};
}

QVariant projectProductivity(const QSqlDatabase& db, const QString& id) {
    QSqlQuery q = runQuery(
        db, QStringLiteral("select frq_vn_productivity from project where frq_vn_project_id = ?"), {id});
    return q.next() ? q.value(0) : QVariant();
}

SummaryCells linesOfCode(const QSqlDatabase& db, const QString& id) {
    const double productivity = numberOf(projectProductivity(db, id));
    float size = 0;
    QSqlQuery q = runQuery(db, QStringLiteral("select frq_vn_exp_loc from Trqvn_loc where Projid = ?"), {id});
    while (q.next())
        size = static_cast<float>(size + numberOf(q.value(0)));
    SummaryCells cells{singleToDouble(size), 0.0, std::nullopt};
    if (productivity > 0) {
        const double effort = roundHalfEven(static_cast<float>(size / static_cast<float>(productivity)), 2);
        cells.effort = effort;
        cells.storedEffort = effort;
    }
    return cells;
}

SummaryCells cocomo(const QSqlDatabase& db, const QString& id) {
    QSqlQuery q = runQuery(
        db, QStringLiteral("select frq_vn_effort,frq_vn_loc from Trqvn_cocomo1 where frq_vn_prjno = ?"),
        {id});
    if (!q.next())
        return {0.0, 0.0, std::nullopt};
    SummaryCells cells{cell(q.value(1)), rounded2(q.value(0)), std::nullopt};
    if (!cells.effort.isNull())
        cells.storedEffort = cells.effort.toDouble();
    return cells;
}

SummaryCells markTwo(const QSqlDatabase& db, const QString& id) {
    fpa2data(db, id);
    QSqlQuery q = runQuery(
        db, QStringLiteral("select frq_vn_fpi, frq_vn_pd from Report_fpa2 where frq_vn_projid = ?"), {id});
    SummaryCells cells;
    while (q.next()) {
        cells.size = singleToDouble(static_cast<float>(numberOf(q.value(0))));
        cells.effort = roundHalfEven(numberOf(q.value(1)), 2);
    }
    if (!cells.effort.isNull())
        cells.storedEffort = cells.effort.toDouble();
    return cells;
}

SummaryCells ssu(const QSqlDatabase& db, const QString& name, const QVariant& storedEffort) {
    QSqlQuery q =
        runQuery(db, QStringLiteral("select ssu_size from ssu_summary where ssu_prjname = ?"), {name});
    SummaryCells cells;
    while (q.next()) {
        cells.size = cell(q.value(0));
        cells.effort = cell(storedEffort);
    }
    return cells;
}

SummaryCells cellsFor(const QSqlDatabase& db, const QString& technique, const QString& id,
                      const QString& name, const QVariant& storedEffort) {
    if (technique == QLatin1String("Object Points"))
        return lastRow(db,
                       QStringLiteral("select TotalObjectPoints,EffortPerMonth from Report_ObjectPoints "
                                      "where projectid = ?"),
                       id);
    if (technique == QLatin1String("Function Points"))
        return lastRow(db, QStringLiteral("select T_AdjFP,PerDays from Report_FP where ProjectId = ?"), id);
    if (technique == QLatin1String("Task Based Estimation"))
        return taskBased(db, id);
    if (technique == QLatin1String("Use Case Points"))
        return lastRow(db, QStringLiteral("select AUCP,Effort_Req from Report_UseCase where Project_Id = ?"),
                       id);
    if (technique == QLatin1String("LOC"))
        return linesOfCode(db, id);
    if (technique == QLatin1String("COCOMO-I"))
        return cocomo(db, id);
    if (technique == QLatin1String("FPAII"))
        return markTwo(db, id);
    if (technique == QLatin1String("SSU"))
        return ssu(db, name, storedEffort);
    return {};
}

// Whether an entity-reference column names an entity: null, blank and zero do not.
bool holdsValue(const QVariant& v) {
    if (v.isNull())
        return false;
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return false;
    bool isNumber = false;
    const double d = text.toDouble(&isNumber);
    return !(isNumber && d == 0);
}

// The totals are 16-bit figures in the shared table; a larger one is refused rather than wrapped.
qint16 checked16(double total, const QString& what, const QString& id) {
    if (total > std::numeric_limits<qint16>::max() || total < std::numeric_limits<qint16>::min())
        throw DbError(QStringLiteral("The %1 of FPAII project \"%2\" (%3) is too large to store.")
                          .arg(what, id, generalText(total)));
    return static_cast<qint16>(total);
}

} // namespace

double singleToDouble(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, static_cast<int>(result.ptr - buffer)).toDouble();
}

Fpa2Figures fpa2data(const QSqlDatabase& db, const QString& id) {
    Fpa2Figures f;
    double references = 0, inputs = 0, outputs = 0;
    {
        QString columns;
        for (int i = 1; i <= 10; ++i)
            columns += QStringLiteral("frq_vn_etr%1, ").arg(i);
        QSqlQuery q = runQuery(
            db,
            QStringLiteral("select %1frq_vn_idets, frq_vn_odets from trqvn_fpamk2 where frq_vn_proj_id = ?")
                .arg(columns),
            {id});
        while (q.next()) {
            for (int i = 0; i < 10; ++i)
                if (holdsValue(q.value(i)))
                    references = checked16(references + 1, QStringLiteral("entity reference count"), id);
            inputs =
                checked16(roundHalfEven(inputs + numberOf(q.value(10))), QStringLiteral("input total"), id);
            outputs =
                checked16(roundHalfEven(outputs + numberOf(q.value(11))), QStringLiteral("output total"), id);
        }
    }
    f.entityReferences = static_cast<int>(references);
    f.inputTotal = static_cast<int>(inputs);
    f.outputTotal = static_cast<int>(outputs);

    f.productivity = projectProductivity(db, id);
    double productivity = numberOf(f.productivity);
    if (productivity == 0)
        productivity = 0.65;

    QString columns;
    for (const char* c : fpa2InfluenceColumns())
        columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(c);
    QSqlQuery adjustment = runQuery(
        db, QStringLiteral("select %1 from trqvn_tcaf where frq_vn_projectid = ?").arg(columns), {id});
    if (adjustment.next()) {
        double influence = 0;
        for (int i = 0; i < 20; ++i)
            influence += numberOf(adjustment.value(i));
        f.factor = static_cast<float>(roundHalfEven(0.65 + 0.005 * influence, 3));
    }
    adjustment.finish();

    f.index = static_cast<float>(singleToDouble(f.factor) *
                                 (1.66 * f.entityReferences + 0.58 * f.inputTotal + 0.26 * f.outputTotal));
    f.effort = static_cast<float>(roundHalfEven(static_cast<float>(f.index / productivity), 2));

    runQuery(db, QStringLiteral("delete from Report_fpa2"));
    runQuery(
        db,
        QStringLiteral("insert into Report_fpa2 (frq_vn_etrs, frq_vn_idets, frq_vn_odets, frq_vn_prod, "
                       "frq_vn_tcaf, frq_vn_fpi, frq_vn_pd, frq_vn_projid) values (?, ?, ?, ?, ?, ?, ?, ?)"),
        {f.entityReferences, f.inputTotal, f.outputTotal, f.productivity, singleToDouble(f.factor),
         singleToDouble(f.index), singleToDouble(f.effort), id});
    return f;
}

void estimationdata(const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb) {
    struct ProjectRow {
        QString id, name, technique;
        QVariant equivalentFp, storedEffort;
    };
    // A rebuild that loses a write race to another user's is run once more.
    retryOnce([&] {
        Transaction mainTx(mainDb);
        Transaction reportsTx(reportsDb);
        // Two users rebuilding at once take turns, so the table ends with one row per project.
        lockForWrite(reportsDb, QStringLiteral("Report_EstimationData"));
        runQuery(reportsDb, QStringLiteral("delete from Report_EstimationData"));

        // Read whole first: the walk writes into the same table.
        QList<ProjectRow> projects;
        {
            QSqlQuery q = runQuery(
                mainDb, QStringLiteral("select frq_vn_project_id, frq_vn_project_name, "
                                       "frq_et_est_tech, frq_vn_equi_fp, frq_vn_estime from project") +
                            tableOrder(mainDb, QStringLiteral("project")));
            while (q.next())
                projects.append(
                    {textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2)), q.value(3), q.value(4)});
        }
        for (const ProjectRow& p : projects) {
            const SummaryCells cells = cellsFor(mainDb, p.technique, p.id, p.name, p.storedEffort);
            runQuery(
                reportsDb,
                QStringLiteral("insert into Report_EstimationData (frqvn_prjid, frqvn_prjname, frqvn_tech, "
                               "frq_vn_equi_fp, frqvn_size, frqvn_pd) values (?, ?, ?, ?, ?, ?)"),
                {p.id, p.name, p.technique, cell(p.equivalentFp), cells.size, cells.effort});
            if (cells.storedEffort)
                runQuery(mainDb,
                         QStringLiteral("update project set frq_vn_estime = ? where frq_vn_project_id = ?"),
                         {*cells.storedEffort, p.id});
        }
        // The summary is derived and rebuilt on every call, so it commits first: should the second commit
        // fail, the project efforts stay as they were and the next rebuild puts the summary back in step.
        reportsTx.commit();
        mainTx.commit();
    });
}

bool rebuildSummary(Timeconnectionclass& main, AccessClass& reports, Prompter* prompter) {
    if (!reports.openIfClosed() || !main.openIfClosed()) {
        reports.release();
        return false;
    }
    bool ok = true;
    try {
        estimationdata(main.cn(), reports.acn());
    } catch (const DbError& e) {
        reportDatabaseError(prompter, e.text());
        ok = false;
    }
    reports.release();
    return ok;
}

} // namespace quorva
