/*
 * Describes which detail tables each estimation technique's copy duplicates, and copies one
 * project's estimate into another. buildRoutines declares each technique's tables through the
 * small CopyTable builders. copyTable reads the existing project's rows of one table, resolves the
 * columns to write and inserts them under the new project's key. EstimateCopy::copy runs the whole
 * save in one immediate transaction: it checks that the new project has no estimate, adds the
 * effort-comparison row, copies the estimate columns of project, then copies the technique's
 * tables in list order. The remaining functions feed the copy window's lists.
 */
#include "estimatecopy.h"

#include "core/numbers.h"
#include "data/engine.h"
#include "data/sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <limits>

namespace quorva {

namespace {

QStringList names(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* n : list)
        out << QString::fromLatin1(n);
    return out;
}

// Defaults to a RowSet keyed by project id with no positional range (both positions -1); the other
// builders adjust its result.
CopyTable rowSet(const char* table, const char* key, std::initializer_list<const char*> columns) {
    CopyTable t;
    t.table = QString::fromLatin1(table);
    t.keyColumn = QString::fromLatin1(key);
    t.columns = names(columns);
    return t;
}

CopyTable singleRow(const char* table, const char* key, std::initializer_list<const char*> columns) {
    CopyTable t = rowSet(table, key, columns);
    t.kind = CopyKind::SingleRow;
    return t;
}

// Columns come from the table's own layout at the inclusive positions first..last, so the name
// list stays empty; byPosition("report_fp", "projectid", 2, 26) copies 25 columns.
CopyTable byPosition(const char* table, const char* key, int first, int last) {
    CopyTable t = rowSet(table, key, {});
    t.firstPosition = first;
    t.lastPosition = last;
    return t;
}

CopyTable byName(CopyTable t) {
    t.keyBy = CopyKey::ProjectName;
    return t;
}

CopyTable withAverage(CopyTable t) {
    t.recomputeAverage = true;
    return t;
}

// Technique strings must equal the project's technique text exactly, because copyRoutineFor
// compares them as they are; each routine's tables are copied in the order listed here.
QList<CopyRoutine> buildRoutines() {
    return {
        {QStringLiteral("Object Points"),
         QStringLiteral("copy_objectpoints"),
         {rowSet("Trqvn_Obj", "frq_vn_Prj_id",
                 {"frq_vn_obj_module", "frq_vn_obj_Name", "frq_vn_obj_type", "frq_vn_complexity",
                  "frq_vn_reuse"})}},
        {QStringLiteral("Task Based Estimation"),
         QStringLiteral("copy_taskbased"),
         {withAverage(rowSet("trqvn_task_values", "frq_vn_project_id",
                             {"frq_vn_task_module", "frq_vn_task_name", "frq_vn_phase_name",
                              "frq_vn_optimistic", "frq_vn_mostlikely", "frq_vn_pessimistic"}))}},
        {QStringLiteral("Use Case Points"),
         QStringLiteral("copy_usecasepoints"),
         {rowSet("trqvn_usecase_list", "frq_vn_project_id",
                 {"frq_vn_use_module", "frq_vn_Usecase_Desc", "frq_vn_Usecase_Type", "frq_vn_complexity",
                  "frq_vn_actors_simple", "frq_vn_actors_average", "frq_vn_actors_complex",
                  "frq_vn_productivity"}),
          singleRow("trqvn_tf", "frq_vn_project_id",
                    {"frq_vn_distri_sys", "frq_vn_resp_adj", "frq_vn_eue", "frq_vn_compl_proc",
                     "frq_vn_reuse_code", "frq_vn_easy_install", "frq_vn_easy_use", "frq_vn_portable",
                     "frq_vn_easy_change", "frq_vn_concurrent", "frq_vn_secuirity", "frq_vn_third_parties",
                     "frq_vn_spl_training"}),
          singleRow("trqvn_ef", "frq_vn_project_id",
                    {"frq_vn_rup", "frq_vn_app_exp", "frq_vn_ooe", "frq_vn_lac", "frq_vn_motivation",
                     "frq_vn_stable_req", "frq_vn_ptw", "frq_vn_dpl"}),
          byPosition("report_usecase", "Project_Id", 1, 14)}},
        {QStringLiteral("Function Points"),
         QStringLiteral("copy_functionpoints"),
         {rowSet("trqvn_component", "frq_vn_projectid",
                 {"frq_vn_comp_module", "frq_vn_comp_desc", "frq_vn_comp_type", "frq_vn_comp_complexity"}),
          singleRow("trqvn_VAF", "frq_vn_projectid",
                    {"frq_vn_data_comm", "frq_vn_distri_data_proc", "frq_vn_performance", "frq_vn_trans_rate",
                     "frq_vn_config", "frq_vn_old", "frq_vn_eue", "frq_vn_ou", "frq_vn_complex_proc",
                     "frq_vn_reuse", "frq_vn_inst_ease", "frq_vn_ops_ease", "frq_vn_multi_sites",
                     "frq_vn_facil_chng"}),
          byPosition("report_fp", "projectid", 2, 26)}},
        {QStringLiteral("LOC"),
         QStringLiteral("copy_loc"),
         {rowSet("Trqvn_loc", "Projid",
                 {"frq_vn_mod_name", "frq_vn_cmp_name", "frq_vn_cmp_type", "frq_min_loc", "frq_vn_lk_loc",
                  "frq_vn_max_loc", "frq_vn_exp_loc"})}},
        {QStringLiteral("COCOMO-I"),
         QStringLiteral("copy_cocomo1"),
         {rowSet("Trqvn_cocomo1", "frq_vn_prjno",
                 {"frq_vn_loc", "frq_vn_prj_type", "frq_vn_rsr", "frq_vn_ds", "frq_vn_pc", "frq_vn_etc",
                  "frq_vn_msc", "frq_vn_vmv", "frq_vn_ctt", "frq_vn_ac", "frq_vn_ae", "frq_vn_prc",
                  "frq_vn_vmc", "frq_vn_le", "frq_vn_mpp", "frq_vn_st", "frq_vn_dc", "frq_vn_effort"})}},
        {QStringLiteral("FPAII"),
         QStringLiteral("copy_fpamk2"),
         {byPosition("trqvn_fpamk2", "frq_vn_proj_id", 2, 31),
          byPosition("report_fpa2", "frq_vn_projid", 1, 7),
          byPosition("trqvn_tcaf", "frq_vn_projectid", 1, 20)}},
        {QStringLiteral("SSU"),
         QStringLiteral("copy_ssu"),
         {byName(rowSet("ssu_dtls", "ssu_prjname",
                        {"ssu_module", "ssu_pe", "ssu_nature", "ssu_nde", "ssu_ade", "ssu_cde"})),
          byName(rowSet("ssu_summary", "ssu_prjname",
                        {"ssu_size", "ssu_req_name", "ssu_req_prod", "ssu_des_name", "ssu_des_prod",
                         "ssu_const_name", "ssu_const_prod", "ssu_tst_name", "ssu_tst_prod", "ssu_time_unit",
                         "ssu_tot_effort", "ssu_wtade", "ssu_wtcde"}))}},
    };
}

// The columns a table's copy writes besides its key, resolved against the table's real layout so a
// missing column is an error with the database's name for it rather than a silent gap.
QStringList copiedColumns(const CopyTable& t, const QSqlRecord& layout) {
    // A table copied by name returns its list unchecked; copyTable then checks each name against
    // every row it writes.
    if (t.firstPosition < 0)
        return t.columns;
    QStringList cols;
    // Positions count from 0 and include both ends, so trqvn_tcaf at 1..20 yields 20 columns and
    // leaves out the table's first column.
    for (int i = t.firstPosition; i <= t.lastPosition; ++i) {
        if (i >= layout.count())
            throw DbError(QStringLiteral("The table %1 has no column at position %2.").arg(t.table).arg(i));
        const QString name = layout.fieldName(i);
        // The key is bound separately with the new project's value, so a range that reached it
        // would name that column twice in the insert.
        if (name.compare(t.keyColumn, Qt::CaseInsensitive) == 0)
            throw DbError(QStringLiteral("The table %1 holds its key at position %2.").arg(t.table).arg(i));
        cols << name;
    }
    return cols;
}

void copyTable(const QSqlDatabase& db, const CopyTable& t, const CopyParties& parties) {
    const bool byProjectName = t.keyBy == CopyKey::ProjectName;
    // SSU tables tie rows to the project name and all others to its id; from and to take the
    // matching pair of CopyParties fields.
    const QString from = byProjectName ? parties.existingName : parties.existingId;
    const QString to = byProjectName ? parties.newName : parties.newId;

    // Read the existing rows completely before adding any, so the new rows never show up in the read.
    QSqlQuery source = runQuery(db,
                                QStringLiteral("select * from %1 where %2 = ?").arg(t.table, t.keyColumn) +
                                    tableOrder(db, t.table),
                                {from});
    const QSqlRecord layout = source.record();
    QList<QSqlRecord> rows;
    while (source.next()) {
        // A single-row table keeps only the first row returned, in the order tableOrder gives.
        rows.append(source.record());
        if (t.kind == CopyKind::SingleRow)
            break;
    }
    // finish() releases the read's result set before the insert is prepared on the same
    // connection.
    source.finish();
    // A project with no rows in this table copies nothing, and this is not an error.
    if (rows.isEmpty())
        return;

    const QStringList cols = copiedColumns(t, layout);
    QStringList target{t.keyColumn};
    target << cols;
    if (t.recomputeAverage)
        target << QStringLiteral("frq_vn_average");
    // There is one placeholder per target column; for the task table that is the key, six named
    // columns and frq_vn_average, eight in all.
    const QString placeholders = QStringList(target.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    QSqlQuery insert(db);
    if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(t.table, target.join(QStringLiteral(", ")), placeholders)))
        throw dbError(insert.lastError(), QStringLiteral("insert"));
    // The insert is prepared once and executed per row, with values bound in target order and the
    // new key first.
    for (const QSqlRecord& row : rows) {
        insert.addBindValue(to);
        for (const QString& c : cols) {
            // A named column the table lacks throws here, leaving any rows already inserted to the
            // caller's transaction.
            if (row.indexOf(c) < 0)
                throw DbError(QStringLiteral("The table %1 has no column %2.").arg(t.table, c));
            insert.addBindValue(row.value(c));
        }
        if (t.recomputeAverage)
            insert.addBindValue(int(pertAverage(row.value(QStringLiteral("frq_vn_optimistic")),
                                                row.value(QStringLiteral("frq_vn_mostlikely")),
                                                row.value(QStringLiteral("frq_vn_pessimistic")))));
        if (!insert.exec())
            throw dbError(insert.lastError(), QStringLiteral("insert"));
    }
}

} // namespace

const QList<CopyRoutine>& copyRoutines() {
    // The list is built once, on first use, and never changes afterwards, so the pointers
    // copyRoutineFor returns stay valid.
    static const QList<CopyRoutine> routines = buildRoutines();
    return routines;
}

const CopyRoutine* copyRoutineFor(const QString& technique) {
    for (const CopyRoutine& r : copyRoutines())
        if (r.technique == technique)
            return &r;
    // A technique without a routine, or one spelled differently, gets null, and copy() then copies
    // only the estimate columns.
    return nullptr;
}

const QStringList& estimateColumns() {
    // Six named columns, then cost1..cost10, utrt1..utrt10 and qt1..qt10, then the product type:
    // 37 in all, in the order copy() assigns them.
    static const QStringList columns = [] {
        QStringList c = names({"frq_vn_productivity", "frq_vn_perdays_fp", "frq_vn_equi_fp",
                               "frq_vn_est_size", "frq_vn_pd_cost", "frq_vn_estime"});
        for (const char* prefix : {"frq_vn_cost", "frq_vn_utrt", "frq_vn_qt"})
            for (int i = 1; i <= 10; ++i)
                c << QString::fromLatin1(prefix) + QString::number(i);
        c << QStringLiteral("frq_vn_prod_type");
        return c;
    }();
    return columns;
}

qint16 pertAverage(const QVariant& optimistic, const QVariant& mostLikely, const QVariant& pessimistic) {
    // For optimistic 2, most likely 5 and pessimistic 14, the mean is (2 + 14 + 20) / 6 = 6.
    const double mean = (numberOf(optimistic) + numberOf(pessimistic) + 4 * numberOf(mostLikely)) / 6;
    const double rounded = roundHalfEven(mean, 0);
    // Stored as a 16-bit whole number by the suite: refuse rather than wrap an average that does not fit.
    if (!(rounded >= std::numeric_limits<qint16>::min() && rounded <= std::numeric_limits<qint16>::max()))
        throw DbError(QStringLiteral("The task average %1 does not fit between %2 and %3.")
                          .arg(generalText(mean))
                          .arg(std::numeric_limits<qint16>::min())
                          .arg(std::numeric_limits<qint16>::max()));
    return qint16(rounded);
}

void runCopyRoutine(const QSqlDatabase& db, const CopyRoutine& routine, const CopyParties& parties) {
    for (const CopyTable& t : routine.tables)
        copyTable(db, t, parties);
}

namespace EstimateCopy {

QStringList candidates(const QSqlDatabase& db) {
    // A project qualifies when it has a name and its estimate is null or reads as 0; rows keep the
    // order that tableOrder appends.
    QSqlQuery q = runQuery(db, QStringLiteral("select frq_vn_project_name, frq_vn_estime from project") +
                                   tableOrder(db, QStringLiteral("project")));
    QStringList list;
    while (q.next()) {
        const QVariant estimate = q.value(1);
        if (!q.value(0).isNull() && (estimate.isNull() || numberOf(estimate) == 0))
            list << q.value(0).toString();
    }
    return list;
}

QStringList existingChoices(const QSqlDatabase& db, const QString& technique, const QString& newName) {
    // group by returns each name once, however many rows of the technique carry it, and orders
    // names by their earliest row.
    QSqlQuery q = runQuery(
        db,
        QStringLiteral(
            "select frq_vn_project_name from project where frq_et_est_tech = ? group by frq_vn_project_name "
            "order by min(%1)")
            .arg(tableOrderColumn(db, QStringLiteral("project"))),
        {technique});
    QStringList list;
    while (q.next()) {
        // Null names are skipped, and the new project itself is left out by exact comparison.
        if (q.value(0).isNull())
            continue;
        const QString name = q.value(0).toString();
        if (name != newName)
            list << name;
    }
    // Names are ordered case-insensitively with a case-sensitive tie-break: "Alpha" and "alpha"
    // first compare equal, then 'A' (65) sorts before 'a' (97). Since group by already removed
    // equal names, no two entries tie, and the result does not depend on the order the query
    // returned.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return list;
}

QStringList people(const QSqlDatabase& db, const QString& group) {
    // An employee whose status is null is not returned either, because null <> 'D' is not true in
    // SQL.
    QSqlQuery q =
        runQuery(db, QStringLiteral("select ename from emptable where empgroup = ? and status <> ?"),
                 {group, QStringLiteral("D")});
    QStringList list;
    while (q.next())
        list << textOf(q.value(0));
    return list;
}

Outcome copy(const QSqlDatabase& db, const CopyParties& parties, const QString& technique) {
    // The whole attempt, including its transaction, is built inside the lambda given to retried.
    return retried([&]() -> Outcome {
        // Two copies into one project take turns, and the second sees the first one's estimate.
        Transaction tx(db, Transaction::Mode::Immediate);
        // The lock key is the trimmed new id, so copies into the same project contend for the same
        // lock.
        lockForWrite(db, QStringLiteral("estimate copy ") + parties.newId.trimmed());
        QSqlQuery current =
            runQuery(db, QStringLiteral("select frq_vn_estime from project where frq_vn_project_id = ?"),
                     {parties.newId});
        // Any row of the new id with a nonzero estimate ends the attempt; returning destroys tx,
        // which rolls back, so nothing is written.
        while (current.next())
            if (!current.value(0).isNull() && numberOf(current.value(0)) != 0)
                return Outcome::AlreadyEstimated;
        current.finish();
        // This row is added before the project checks below and is committed even when they fail.
        runQuery(db, QStringLiteral("insert into trqet_rp_effcmp (frqet_prjid) values (?)"),
                 {parties.newId.trimmed()});

        QSqlQuery existing = runQuery(db,
                                      QStringLiteral("select * from project where frq_vn_project_id = ?") +
                                          tableOrder(db, QStringLiteral("project")),
                                      {parties.existingId});
        // Only the first project row of the existing id is used as the source.
        const bool haveExisting = existing.next();
        const QSqlRecord source = haveExisting ? existing.record() : QSqlRecord();
        existing.finish();
        QSqlQuery target = runQuery(
            db, QStringLiteral("select count(*) from project where frq_vn_project_id = ?"), {parties.newId});
        // The new project is checked by count, so it passes as long as at least one row has its
        // id.
        const bool haveNew = target.next() && target.value(0).toInt() > 0;
        target.finish();
        if (!haveExisting || !haveNew) {
            // The effort-comparison row is written before the checks and stays, as the suite expects.
            tx.commit();
            return Outcome::ProjectMissing;
        }

        QStringList assignments;
        QVariantList values;
        // Every column of estimateColumns is assigned, which gives 37 bound values plus the id for
        // the where clause, 38 in all.
        for (const QString& c : estimateColumns()) {
            assignments << c + QStringLiteral(" = ?");
            values << source.value(c);
        }
        values << parties.newId;
        runQuery(db,
                 QStringLiteral("update project set %1 where frq_vn_project_id = ?")
                     .arg(assignments.join(QStringLiteral(", "))),
                 values);

        // Detail tables are copied after project is updated, in the same transaction, so a failure
        // in any table undoes the update too.
        if (const CopyRoutine* routine = copyRoutineFor(technique))
            runCopyRoutine(db, *routine, parties);
        tx.commit();
        return Outcome::Saved;
    });
}

QString alreadyEstimatedMessage(const QString& newName) {
    return QStringLiteral("The project \"%1\" already has an estimate; nothing was copied.").arg(newName);
}

QString notCopiedMessage() {
    return QStringLiteral(
        "Project not copied - either the selected existing project is empty or not existing");
}

} // namespace EstimateCopy

} // namespace quorva
