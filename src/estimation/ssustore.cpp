#include "ssustore.h"

#include "core/numbers.h"
#include "data/engine.h"
#include "data/sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <numeric>

namespace quorva::SsuStore {

namespace {

void visitElements(const QSqlDatabase& db, const QString& sql, const QString& project,
                   const std::function<void(const SsuElement&)>& visit) {
    QSqlQuery q = runQuery(db, sql, {project});
    // Columns are found by name once, not on every row: a project may hold a hundred thousand elements.
    const QSqlRecord r = q.record();
    const int module = r.indexOf(QStringLiteral("ssu_module")), name = r.indexOf(QStringLiteral("ssu_pe")),
              nature = r.indexOf(QStringLiteral("ssu_nature")), nde = r.indexOf(QStringLiteral("ssu_nde")),
              ade = r.indexOf(QStringLiteral("ssu_ade")), cde = r.indexOf(QStringLiteral("ssu_cde"));
    SsuElement e;
    while (q.next()) {
        e.module = textOf(q.value(module));
        e.name = textOf(q.value(name));
        e.nature = textOf(q.value(nature));
        e.nde = q.value(nde);
        e.ade = q.value(ade);
        e.cde = q.value(cde);
        visit(e);
    }
}

QList<SsuElement> elements(const QSqlDatabase& db, const QString& sql, const QString& project) {
    QList<SsuElement> list;
    visitElements(db, sql, project, [&](const SsuElement& e) { list.append(e); });
    return list;
}

QString listSql(const QSqlDatabase& db) {
    return QStringLiteral(
               "select * from ssu_dtls where ssu_prjname = ? order by lower(ssu_module), ssu_module, ") +
           tableOrderColumn(db, QStringLiteral("ssu_dtls"));
}

QString sizeSql(const QSqlDatabase& db) {
    return QStringLiteral("select * from ssu_dtls where ssu_prjname = ?") +
           tableOrder(db, QStringLiteral("ssu_dtls"));
}

const char* const kKeyCondition =
    "(ssu_prjname = ?) and (ssu_module = ?) and (ssu_pe = ?) and (ssu_nature = ?)";

} // namespace

QStringList modules(const QSqlDatabase& db, const QString& project) {
    QSqlQuery q = runQuery(
        db, // Each module once, in the order its first element was added, the same on every engine.
        QStringLiteral(
            "select ssu_module from ssu_dtls where ssu_prjname = ? group by ssu_module order by min(%1)")
            .arg(tableOrderColumn(db, QStringLiteral("ssu_dtls"))),
        {project});
    QStringList list;
    while (q.next())
        list << textOf(q.value(0));
    return list;
}

QList<SsuElement> listElements(const QSqlDatabase& db, const QString& project) {
    return elements(db, listSql(db), project);
}

QList<SsuElement> sizeElements(const QSqlDatabase& db, const QString& project) {
    return elements(db, sizeSql(db), project);
}

void visitListElements(const QSqlDatabase& db, const QString& project,
                       const std::function<void(const SsuElement&)>& visit) {
    visitElements(db, listSql(db), project, visit);
}

ListedElements listElementsBothOrders(const QSqlDatabase& db, const QString& project) {
    // The table-order column is selected once more at the end, so it is found by position on every engine.
    const QString order = tableOrderColumn(db, QStringLiteral("ssu_dtls"));
    QSqlQuery q = runQuery(db,
                           QStringLiteral("select *, %1 from ssu_dtls where ssu_prjname = ? "
                                          "order by lower(ssu_module), ssu_module, %1")
                               .arg(order),
                           {project});
    const QSqlRecord r = q.record();
    const int module = r.indexOf(QStringLiteral("ssu_module")), name = r.indexOf(QStringLiteral("ssu_pe")),
              nature = r.indexOf(QStringLiteral("ssu_nature")), nde = r.indexOf(QStringLiteral("ssu_nde")),
              ade = r.indexOf(QStringLiteral("ssu_ade")), cde = r.indexOf(QStringLiteral("ssu_cde")),
              position = r.count() - 1;
    ListedElements listed;
    QList<qint64> keys;
    while (q.next()) {
        listed.elements.append({textOf(q.value(module)), textOf(q.value(name)), textOf(q.value(nature)),
                                q.value(nde), q.value(ade), q.value(cde)});
        keys.append(q.value(position).toLongLong());
    }
    listed.sizeOrder.resize(keys.size());
    std::iota(listed.sizeOrder.begin(), listed.sizeOrder.end(), qsizetype(0));
    std::sort(listed.sizeOrder.begin(), listed.sizeOrder.end(),
              [&keys](qsizetype a, qsizetype b) { return keys[a] < keys[b]; });
    return listed;
}

void saveElements(const QSqlDatabase& db, const QString& project, const QList<SsuElement>& list) {
    retried([&]() -> void {
        Transaction tx(db);
        for (const SsuElement& e : list) {
            const QVariantList key{project, e.module, e.name, e.nature};
            QSqlQuery found = runQuery(
                db, QStringLiteral("select count(*) from ssu_dtls where ") + QLatin1String(kKeyCondition),
                key);
            const bool exists = found.next() && found.value(0).toInt() > 0;
            const QVariantList counts{leadingNumber(e.nde.toString()), leadingNumber(e.ade.toString()),
                                      leadingNumber(e.cde.toString())};
            if (exists) {
                runQuery(db,
                         QStringLiteral("update ssu_dtls set ssu_nde = ?, ssu_ade = ?, ssu_cde = ? where ") +
                             QLatin1String(kKeyCondition),
                         counts + key);
            } else {
                runQuery(
                    db,
                    QStringLiteral(
                        "insert into ssu_dtls (ssu_nde, ssu_ade, ssu_cde, ssu_prjname, ssu_module, ssu_pe, "
                        "ssu_nature) values (?, ?, ?, ?, ?, ?, ?)"),
                    counts + key);
            }
        }
        tx.commit();
    });
}

void saveElement(const QSqlDatabase& db, const QString& project, const SsuElement& e) {
    saveElements(db, project, {e});
}

int deleteElement(const QSqlDatabase& db, const QString& project, const QString& module, const QString& name,
                  const QString& nature) {
    QSqlQuery q = runQuery(db, QStringLiteral("delete from ssu_dtls where ") + QLatin1String(kKeyCondition),
                           {project, module, name, nature});
    return q.numRowsAffected();
}

std::optional<SsuSummary> loadSummary(const QSqlDatabase& db, const QString& project) {
    QSqlQuery q = runQuery(db, QStringLiteral("select * from ssu_summary where ssu_prjname = ?"), {project});
    if (!q.next())
        return std::nullopt;
    const QSqlRecord r = q.record();
    SsuSummary s;
    s.size = numberOf(r.value(QStringLiteral("ssu_size")));
    const char* labels[] = {"ssu_req_name", "ssu_des_name", "ssu_const_name", "ssu_tst_name"};
    const char* prods[] = {"ssu_req_prod", "ssu_des_prod", "ssu_const_prod", "ssu_tst_prod"};
    for (int i = 0; i < 4; ++i) {
        s.labels[i] = textOf(r.value(QString::fromLatin1(labels[i])));
        s.productivities[i] = textOf(r.value(QString::fromLatin1(prods[i])));
    }
    s.timeUnit = textOf(r.value(QStringLiteral("ssu_time_unit")));
    s.totalEffort = textOf(r.value(QStringLiteral("ssu_tot_effort")));
    s.weightAde = r.value(QStringLiteral("ssu_wtade"));
    s.weightCde = r.value(QStringLiteral("ssu_wtcde"));
    return s;
}

SsuProjectFigures figuresOf(const SsuSheet& sheet) {
    SsuProjectFigures f;
    f.perFp = leadingNumber(sheet.perFp);
    f.equivalentFp = isBlank(sheet.equivalentFp) ? QVariant() : QVariant(leadingNumber(sheet.equivalentFp));
    f.size = leadingNumber(sheet.size);
    f.totalEffort = leadingNumber(sheet.total);
    return f;
}

void saveProject(const QSqlDatabase& db, const QString& project, const SsuSheet& sheet,
                 const SsuProjectFigures& figures) {
    retried([&]() -> void {
        Transaction tx(db);
        QSqlQuery found =
            runQuery(db, QStringLiteral("select count(*) from ssu_summary where ssu_prjname = ?"), {project});
        const bool exists = found.next() && found.value(0).toInt() > 0;
        const QVariantList values{figures.size,
                                  sheet.labels[0],
                                  sheet.labels[1],
                                  sheet.labels[2],
                                  sheet.labels[3],
                                  sheet.productivities[0],
                                  sheet.productivities[1],
                                  sheet.productivities[2],
                                  sheet.productivities[3],
                                  sheet.timeUnit,
                                  sheet.total,
                                  leadingNumber(sheet.weightAde),
                                  leadingNumber(sheet.weightCde),
                                  project};
        if (exists) {
            runQuery(
                db,
                QStringLiteral("update ssu_summary set ssu_size = ?, ssu_req_name = ?, ssu_des_name = ?, "
                               "ssu_const_name = ?, ssu_tst_name = ?, ssu_req_prod = ?, ssu_des_prod = ?, "
                               "ssu_const_prod = ?, ssu_tst_prod = ?, ssu_time_unit = ?, ssu_tot_effort = ?, "
                               "ssu_wtade = ?, ssu_wtcde = ? where ssu_prjname = ?"),
                values);
        } else {
            runQuery(db,
                     QStringLiteral(
                         "insert into ssu_summary (ssu_size, ssu_req_name, ssu_des_name, ssu_const_name, "
                         "ssu_tst_name, ssu_req_prod, ssu_des_prod, ssu_const_prod, ssu_tst_prod, "
                         "ssu_time_unit, ssu_tot_effort, ssu_wtade, ssu_wtcde, ssu_prjname) "
                         "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     values);
        }
        // The first project of that name takes the estimate, as every lookup by name finds that one.
        QSqlQuery first =
            runQuery(db,
                     QStringLiteral("select frq_vn_project_id from project where frq_vn_project_name = ?") +
                         tableOrder(db, QStringLiteral("project")),
                     {project});
        if (first.next()) {
            const QVariant id = first.value(0);
            first.finish();
            QVariantList values{figures.perFp, figures.equivalentFp, figures.size, figures.totalEffort,
                                project};
            QString sql =
                QStringLiteral("update project set frq_vn_perdays_fp = ?, frq_vn_equi_fp = ?, "
                               "frq_vn_est_size = ?, frq_vn_estime = ? where frq_vn_project_name = ? and ");
            if (id.isNull()) {
                sql += QStringLiteral("frq_vn_project_id is null");
            } else {
                sql += QStringLiteral("frq_vn_project_id = ?");
                values << id;
            }
            runQuery(db, sql, values);
        }
        tx.commit();
    });
}

} // namespace quorva::SsuStore
