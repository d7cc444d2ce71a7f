/*
 * Reads and writes an estimate's rows in the ssu_dtls and ssu_summary tables, and the estimate
 * columns of the project table, with every query bound to the project name. Element reads go
 * through ElementReader, which finds its columns once and shares repeated module and nature texts
 * through RepeatedTexts. The list reads order by module case-insensitively, then by the
 * table-order column, while size streams only the nature and the three counts in table order
 * through SsuSizeTotal. Saves run inside retried and a Transaction that commits after every
 * statement has run, and they match an element by project, module, name and nature.
 */
#include "ssustore.h"

#include "core/numbers.h"
#include "data/engine.h"
#include "data/rows.h"
#include "data/sql.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quorva::SsuStore {

namespace {

// Texts that repeat from row to row (an element's module, its nature) read as one shared QString: a
// project of a hundred thousand elements then holds a few hundred module texts instead of one per element,
// and each is converted once. Past kKept distinct texts, further ones are read unshared.
class RepeatedTexts {
public:
    // Looks the raw UTF-8 bytes up before converting them, so a repeated text costs one hash
    // lookup and returns the stored QString; an engine that offers no byte view falls back to a
    // converted, unshared text.
    QString read(Rows& rows, int column) {
        const std::optional<QByteArrayView> bytes = rows.utf8(column);
        if (!bytes)
            return rows.text(column);
        const std::string_view key(bytes->data(), static_cast<std::size_t>(bytes->size()));
        if (const auto it = seen_.find(key); it != seen_.end())
            return it->second;
        QString text = QString::fromUtf8(*bytes);
        // Once kKept texts are stored, new texts are converted on every read and never stored,
        // while the texts already stored still hit.
        if (seen_.size() < kKept)
            seen_.emplace(std::string(key), text);
        return text;
    }

private:
    // is_transparent together with std::equal_to<> lets find take a std::string_view without
    // building a std::string key.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    static constexpr std::size_t kKept = 4096;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> seen_;
};

// Reads the elements of a result, the columns found by name once, not on every row.
class ElementReader {
public:
    // The column indexes are looked up once here, so a reader must be built on the result it
    // reads.
    explicit ElementReader(Rows& rows)
        : rows_(rows), module_(rows.columnIndex(u"ssu_module")), name_(rows.columnIndex(u"ssu_pe")),
          nature_(rows.columnIndex(u"ssu_nature")), nde_(rows.columnIndex(u"ssu_nde")),
          ade_(rows.columnIndex(u"ssu_ade")), cde_(rows.columnIndex(u"ssu_cde")) {}
    // The name is read unshared, since names seldom repeat; the counts are kept as the engine's
    // values, so a null count stays null.
    SsuElement read() {
        return {modules_.read(rows_, module_), rows_.text(name_),  natures_.read(rows_, nature_),
                rows_.value(nde_),             rows_.value(ade_), rows_.value(cde_)};
    }

private:
    Rows& rows_;
    int module_, name_, nature_, nde_, ade_, cde_;
    // Modules and natures have separate stores, each capped at kKept.
    RepeatedTexts modules_, natures_;
};

void visitElements(const QSqlDatabase& db, const QString& sql, const QString& project,
                   const std::function<void(const SsuElement&)>& visit) {
    const std::unique_ptr<Rows> rows = readRows(db, sql, {project});
    ElementReader reader(*rows);
    // Each element is a temporary that lives only for its visit call, so the whole project is
    // never held.
    while (rows->next())
        visit(reader.read());
}

// How many elements the project has, counted from the index, so a list of them is made once at its size
// instead of grown and copied (a hint only: the rows read after may differ).
qsizetype elementCount(const QSqlDatabase& db, const QString& project) {
    const std::unique_ptr<Rows> count =
        readRows(db, QStringLiteral("select count(*) from ssu_dtls where ssu_prjname = ?"), {project});
    // A result with no row gives 0, which reserves nothing.
    return count->next() ? static_cast<qsizetype>(count->number(0)) : 0;
}

QList<SsuElement> elements(const QSqlDatabase& db, const QString& sql, const QString& project) {
    QList<SsuElement> list;
    list.reserve(elementCount(db, project));
    const std::unique_ptr<Rows> rows = readRows(db, sql, {project});
    ElementReader reader(*rows);
    while (rows->next())
        list.append(reader.read());
    return list;
}

// Ordering by lower(ssu_module) and then ssu_module groups modules that differ only in case while
// keeping them in a fixed order; the table-order column breaks the remaining ties.
QString listSql(const QSqlDatabase& db) {
    return QStringLiteral(
               "select * from ssu_dtls where ssu_prjname = ? order by lower(ssu_module), ssu_module, ") +
           tableOrderColumn(db, QStringLiteral("ssu_dtls"));
}

// Only what the size reads.
QString sizeSql(const QSqlDatabase& db) {
    return QStringLiteral("select ssu_nature, ssu_nde, ssu_ade, ssu_cde from ssu_dtls where ssu_prjname = ?") +
           tableOrder(db, QStringLiteral("ssu_dtls"));
}

// Binds four values in this order: project, module, name, nature. Every caller's key list must
// match it.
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

// Streams the rows into the running total, so memory stays flat whatever the element count.
double size(const QSqlDatabase& db, const QString& project, double weightAde, double weightCde) {
    const std::unique_ptr<Rows> rows = readRows(db, sizeSql(db), {project});
    const int nature = rows->columnIndex(u"ssu_nature"), nde = rows->columnIndex(u"ssu_nde"),
              ade = rows->columnIndex(u"ssu_ade"), cde = rows->columnIndex(u"ssu_cde");
    SsuSizeTotal total(weightAde, weightCde);
    while (rows->next()) {
        // The natures are ASCII words: their bytes are compared where the engine shows them.
        const std::optional<QByteArrayView> bytes = rows->utf8(nature);
        // A nature that is not one of the three gives factor 0, so its element adds nothing.
        const double factor = bytes ? natureFactor(*bytes) : natureFactor(rows->text(nature));
        total.add(rows->number(nde), rows->number(ade), rows->number(cde), factor);
    }
    return total.value();
}

void putSize(const QSqlDatabase& db, const QString& project, SsuSheet& sheet, std::pair<double, double> weights) {
    sheet.size = generalText(size(db, project, weights.first, weights.second));
    effortStep(sheet);
}

// loadSheet gets no elements, so the size it computes is replaced by putSize, which streams the
// stored elements with the weights that loadSheet chose and reruns the effort step.
SsuSheet storedSheet(const QSqlDatabase& db, const QString& project, std::pair<double, double>* weights) {
    std::pair<double, double> w;
    SsuSheet sheet = loadSheet(loadSummary(db, project), {}, &w);
    putSize(db, project, sheet, w);
    if (weights)
        *weights = w;
    return sheet;
}

void visitListElements(const QSqlDatabase& db, const QString& project,
                       const std::function<void(const SsuElement&)>& visit) {
    visitElements(db, listSql(db), project, visit);
}

ListedElements listElementsBothOrders(const QSqlDatabase& db, const QString& project) {
    // The table-order column is selected once more at the end, so it is found by position on every engine.
    const QString order = tableOrderColumn(db, QStringLiteral("ssu_dtls"));
    const qsizetype count = elementCount(db, project);
    const std::unique_ptr<Rows> rows = readRows(db,
                                                QStringLiteral("select *, %1 from ssu_dtls where ssu_prjname = ? "
                                                               "order by lower(ssu_module), ssu_module, %1")
                                                    .arg(order),
                                                {project});
    ElementReader reader(*rows);
    // The extra order column is the last one selected, so its position is the column count minus
    // one.
    const int position = rows->columnCount() - 1;
    ListedElements listed;
    std::vector<std::pair<qint64, qsizetype>> keys;
    listed.elements.reserve(count);
    keys.reserve(static_cast<std::size_t>(count));
    while (rows->next()) {
        // Pairs each row's table-order value with its place in the list. Rows read with order
        // values 7, 3 and 5 give (7,0), (3,1) and (5,2); sorting yields (3,1), (5,2), (7,0), so
        // sizeOrder is 1, 2, 0.
        keys.emplace_back(rows->value(position).toLongLong(), listed.elements.size());
        listed.elements.append(reader.read());
    }
    std::sort(keys.begin(), keys.end());
    listed.sizeOrder.reserve(static_cast<qsizetype>(keys.size()));
    for (const auto& key : keys)
        listed.sizeOrder.append(key.second);
    return listed;
}

void saveElements(const QSqlDatabase& db, const QString& project, const QList<SsuElement>& list) {
    // The whole body, including the transaction, is handed to retried; an exception from any
    // statement skips the commit.
    retried([&]() -> void {
        Transaction tx(db);
        for (const SsuElement& e : list) {
            const QVariantList key{project, e.module, e.name, e.nature};
            QSqlQuery found = runQuery(
                db, QStringLiteral("select count(*) from ssu_dtls where ") + QLatin1String(kKeyCondition),
                key);
            const bool exists = found.next() && found.value(0).toInt() > 0;
            // Each count is stored as leadingNumber of its text, whatever type the QVariant held.
            const QVariantList counts{leadingNumber(e.nde.toString()), leadingNumber(e.ade.toString()),
                                      leadingNumber(e.cde.toString())};
            // counts + key fills the three set values and then the four key placeholders; the
            // insert lists its columns in that same order so it can reuse the list.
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
    // A single-element list, so one element is saved through the same transaction as many.
    saveElements(db, project, {e});
}

int deleteElement(const QSqlDatabase& db, const QString& project, const QString& module, const QString& name,
                  const QString& nature) {
    QSqlQuery q = runQuery(db, QStringLiteral("delete from ssu_dtls where ") + QLatin1String(kKeyCondition),
                           {project, module, name, nature});
    // Qt returns 0 when no row matched, and -1 when the driver cannot tell.
    return q.numRowsAffected();
}

std::optional<SsuSummary> loadSummary(const QSqlDatabase& db, const QString& project) {
    QSqlQuery q = runQuery(db, QStringLiteral("select * from ssu_summary where ssu_prjname = ?"), {project});
    // Without a summary row the caller gets nothing; when several rows exist, only the first is
    // read.
    if (!q.next())
        return std::nullopt;
    const QSqlRecord r = q.record();
    SsuSummary s;
    s.size = numberOf(r.value(QStringLiteral("ssu_size")));
    // Index i of each array is the same phase, matching the four labels and productivities of
    // SsuSummary.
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
    // A blank box is kept as a null, so the project row receives a null rather than zero.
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
        // This order serves both statements: the update's set list and the insert's column list,
        // with the project last for the update's where clause.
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
        // With no project row of that name, only the summary is written.
        if (first.next()) {
            const QVariant id = first.value(0);
            // Releases the select before the update runs on the same connection.
            first.finish();
            QVariantList values{figures.perFp, figures.equivalentFp, figures.size, figures.totalEffort,
                                project};
            QString sql =
                QStringLiteral("update project set frq_vn_perdays_fp = ?, frq_vn_equi_fp = ?, "
                               "frq_vn_est_size = ?, frq_vn_estime = ? where frq_vn_project_name = ? and ");
            // A null id never matches "= ?", so "is null" is used instead, which updates every row
            // of that name whose id is null.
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
