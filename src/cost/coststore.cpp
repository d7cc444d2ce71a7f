/*
 * Keeps the cost item catalogue in `trqvn_cost_items`, a project's costing in the cost columns of
 * its `project` row, and the derived `Report_costing` row. Each write runs inside retried() with a
 * Transaction that is committed only on the path that changed something. Catalogue items are
 * matched by description, and only the one with the lowest id is read, changed or removed.
 * Projects are matched by name, taking the first row the database returns. writeReportRow re-reads
 * the costing through load within its own transaction, so the report row reflects what save last
 * stored, not what a window shows.
 */
#include "coststore.h"

#include "admin/projectstore.h"
#include "core/numbers.h"
#include "data/engine.h"
#include "data/sql.h"
#include "estimation/projecteffort.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quorva {

namespace {

// Builds a numbered column name, e.g. numbered("frq_vn_qt", 3) gives "frq_vn_qt3"; the loops pass
// i + 1, so the columns run from 1 to kCostLineCount.
QString numbered(const char* prefix, int i) {
    return QString::fromLatin1(prefix) + QString::number(i);
}

} // namespace

namespace CostItemStore {

// Rows come back in id order, the same order firstItemId uses, so the first item of a repeated
// description here is the one that save and remove act on.
QList<CostItem> list(const QSqlDatabase& db) {
    QSqlQuery q = runQuery(db, QStringLiteral("select frq_vn_cst_itm_desc, frq_vn_cst_itm_utrt from "
                                              "trqvn_cost_items order by frq_vn_cst_itm_id"));
    QList<CostItem> items;
    while (q.next())
        items.append({textOf(q.value(0)), numberOf(q.value(1))});
    return items;
}

// Keeps list's order and any repeated descriptions, one entry per catalogue row.
QStringList descriptions(const QSqlDatabase& db) {
    QStringList names;
    for (const CostItem& item : list(db))
        names << item.description;
    return names;
}

// Three outcomes: nothing when no item has that description, an empty string when its rate is
// null, otherwise the rate formatted by generalText.
std::optional<QString> unitCostText(const QSqlDatabase& db, const QString& description) {
    QSqlQuery q = runQuery(db,
                           QStringLiteral("select frq_vn_cst_itm_utrt from trqvn_cost_items where "
                                          "frq_vn_cst_itm_desc = ? order by frq_vn_cst_itm_id"),
                           {description});
    if (!q.next())
        return std::nullopt;
    return q.value(0).isNull() ? QString() : generalText(numberOf(q.value(0)));
}

namespace {

// The first catalogue row of that description: the one a save changes and a delete removes.
std::optional<QVariant> firstItemId(const QSqlDatabase& db, const QString& description) {
    QSqlQuery found = runQuery(db,
                               QStringLiteral("select frq_vn_cst_itm_id from trqvn_cost_items where "
                                              "frq_vn_cst_itm_desc = ? order by frq_vn_cst_itm_id"),
                               {description});
    if (!found.next())
        return std::nullopt;
    return found.value(0);
}

} // namespace

bool save(const QSqlDatabase& db, const QString& description, const QString& unitCost) {
    return retried([&]() -> bool {
        Transaction tx(db);
        const double value = unitCost.trimmed().toDouble();
        bool added = false;
        if (const std::optional<QVariant> id = firstItemId(db, description)) {
            runQuery(db,
                     QStringLiteral(
                         "update trqvn_cost_items set frq_vn_cst_itm_utrt = ? where frq_vn_cst_itm_id = ?"),
                     {value, *id});
        } else {
            runQuery(db,
                     QStringLiteral("insert into trqvn_cost_items (frq_vn_cst_itm_desc, frq_vn_cst_itm_utrt) "
                                    "values (?, ?)"),
                     {description, value});
            added = true;
        }
        tx.commit();
        return added;
    });
}

// Deletes one row only, so a description listed twice still appears once after the first call.
bool remove(const QSqlDatabase& db, const QString& description) {
    return retried([&]() -> bool {
        Transaction tx(db);
        const std::optional<QVariant> id = firstItemId(db, description);
        if (!id)
            return false;
        runQuery(db, QStringLiteral("delete from trqvn_cost_items where frq_vn_cst_itm_id = ?"), {*id});
        tx.commit();
        return true;
    });
}

} // namespace CostItemStore

namespace CostingStore {

QStringList projectNames(const QSqlDatabase& db) {
    return ProjectStore::distinctNames(db);
}

// Returns the first matching summary row's value, which may be null; only a missing row gives
// nothing.
std::optional<QVariant> summaryEffort(const QSqlDatabase& reportsDb, const QString& name) {
    QSqlQuery q = runQuery(
        reportsDb, QStringLiteral("select frqvn_pd from Report_EstimationData where frqvn_prjname = ?"),
        {name});
    if (!q.next())
        return std::nullopt;
    return q.value(0);
}

// The query has no order, so the first row the database returns wins. Quantities, rates, effort
// and cost per PD stay QVariants, so nulls reach writeReportRow's products unchanged.
std::optional<StoredCosting> load(const QSqlDatabase& db, const QString& name) {
    QSqlQuery q = runQuery(db, QStringLiteral("select * from project where frq_vn_project_name = ?"), {name});
    if (!q.next())
        return std::nullopt;
    const QSqlRecord r = q.record();
    StoredCosting c;
    c.projectId = textOf(r.value(QStringLiteral("frq_vn_project_id")));
    c.estimatedEffort = r.value(QStringLiteral("frq_vn_estime"));
    c.costPerPd = r.value(QStringLiteral("frq_vn_pd_cost"));
    for (int i = 0; i < kCostLineCount; ++i) {
        c.descriptions[i] = textOf(r.value(numbered("frq_vn_cost", i + 1)));
        c.quantities[i] = r.value(numbered("frq_vn_qt", i + 1));
        c.unitRates[i] = r.value(numbered("frq_vn_utrt", i + 1));
    }
    return c;
}

// The id is fetched first and then required in the update, so when several projects share the name
// only one row is changed.
bool save(const QSqlDatabase& db, const QString& name, const QString& costPerPd, const CostLines& lines) {
    return retried([&]() -> bool {
        Transaction tx(db);
        QSqlQuery found = runQuery(
            db, QStringLiteral("select frq_vn_project_id from project where frq_vn_project_name = ?"),
            {name});
        if (!found.next())
            return false;
        const QVariant id = found.value(0);
        // Releases the select before the update runs on the same connection.
        found.finish();
        // The placeholders and `values` are appended in step: pd cost, then description, quantity
        // and rate for each line, then name and id, so both lists must keep this order.
        QString sql = QStringLiteral("update project set frq_vn_pd_cost = ?");
        QVariantList values{leadingNumber(costPerPd)};
        for (int i = 0; i < kCostLineCount; ++i) {
            sql += QStringLiteral(", %1 = ?, %2 = ?, %3 = ?")
                       .arg(numbered("frq_vn_cost", i + 1), numbered("frq_vn_qt", i + 1),
                            numbered("frq_vn_utrt", i + 1));
            // An empty line's description is the empty text, not null: the other tools read it as text.
            const QString description = lines[i].description.isNull() ? QString("") : lines[i].description;
            values << description << leadingNumber(lines[i].quantity) << leadingNumber(lines[i].unitRate);
        }
        // Names need not be unique: the first row found is the one that is costed.
        sql += QStringLiteral(" where frq_vn_project_name = ? and frq_vn_project_id = ?");
        values << name << id;
        runQuery(db, sql, values);
        tx.commit();
        return true;
    });
}

// Runs load, the unit conversion, the row insert and the update in one transaction; a missing
// project returns before commit, and nothing is written.
std::optional<QString> writeReportRow(const QSqlDatabase& db, const QString& name, double hoursPerDay) {
    return retried([&]() -> std::optional<QString> {
        Transaction tx(db);
        std::optional<StoredCosting> c = load(db, name);
        if (!c)
            return std::nullopt;
        // The report prices person days, whatever unit the estimate was saved in.
        if (!c->estimatedEffort.isNull())
            c->estimatedEffort =
                personDaysOf(numberOf(c->estimatedEffort), storedEffortUnit(db, c->projectId), hoursPerDay);
        QSqlQuery found =
            runQuery(db, QStringLiteral("select count(*) from Report_costing where frq_vn_project_id = ?"),
                     {c->projectId});
        // Inserts a bare row only when none exists for the id, so there is one row per project id
        // and the update below always has a row to fill.
        const bool exists = found.next() && found.value(0).toInt() > 0;
        found.finish();
        if (!exists)
            runQuery(db, QStringLiteral("insert into Report_costing (frq_vn_project_id) values (?)"),
                     {c->projectId});

        // Empty factors give empty products, and an empty term an empty total.
        auto product = [](const QVariant& a, const QVariant& b) {
            return a.isNull() || b.isNull() ? QVariant() : QVariant(numberOf(a) * numberOf(b));
        };
        QStringList sets;
        QVariantList values;
        for (int i = 0; i < kCostLineCount; ++i) {
            sets << numbered("frq_vn_cost", i + 1) + QStringLiteral(" = ?");
            values << c->descriptions[i];
        }
        for (int i = 0; i < kCostLineCount; ++i) {
            sets << numbered("frq_vn_utrt", i + 1) + QStringLiteral(" = ?");
            values << c->unitRates[i];
        }
        for (int i = 0; i < kCostLineCount; ++i) {
            sets << numbered("frq_vn_qt", i + 1) + QStringLiteral(" = ?");
            values << c->quantities[i];
        }
        // The total starts as the effort cost and adds each line amount, turning null as soon as
        // any factor is null. For example, 10 PD at 500 gives an effort cost of 5000, and a line
        // with rate 20 and quantity 3 adds 60, but any line with a null rate or quantity leaves
        // the total null.
        QVariant total = product(c->estimatedEffort, c->costPerPd);
        const QVariant effortCost = total;
        for (int i = 0; i < kCostLineCount; ++i) {
            const QVariant amount = product(c->unitRates[i], c->quantities[i]);
            sets << numbered("frq_vn_amt", i + 1) + QStringLiteral(" = ?");
            values << amount;
            total =
                total.isNull() || amount.isNull() ? QVariant() : QVariant(numberOf(total) + numberOf(amount));
        }
        // These four columns and their values are appended in the same order; the project id goes
        // last to match the where clause.
        sets << QStringLiteral("frq_vn_pd_cost = ?") << QStringLiteral("frq_vn_estime = ?")
             << QStringLiteral("frq_vn_eff_cost = ?") << QStringLiteral("frq_vn_tot_cost = ?");
        values << c->costPerPd << c->estimatedEffort << effortCost << total;
        values << c->projectId;
        runQuery(db,
                 QStringLiteral("update Report_costing set ") + sets.join(QStringLiteral(", ")) +
                     QStringLiteral(" where frq_vn_project_id = ?"),
                 values);
        tx.commit();
        return c->projectId;
    });
}

} // namespace CostingStore

} // namespace quorva
