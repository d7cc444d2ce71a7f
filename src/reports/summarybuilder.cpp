#include "summarybuilder.h"

#include "core/effortunits.h"
#include "core/numbers.h"
#include "core/prompter.h"
#include "data/connection.h"
#include "data/schema.h"
#include "data/rows.h"
#include "data/sql.h"
#include "estimation/projecteffort.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>


namespace quorva {

namespace {

// The statements of a rebuild, each parsed once and run again with new values for every project: a
// rebuild over thousands of projects would otherwise spend most of its time parsing the same texts.
class Statements {
public:
    explicit Statements(QSqlDatabase db) : db_(std::move(db)) {}
    Statements(const Statements&) = delete;
    Statements& operator=(const Statements&) = delete;

    QSqlQuery& run(const QString& sql, const QVariantList& values = {}) {
        auto it = prepared_.find(sql);
        if (it == prepared_.end()) {
            if (!db_.isOpen())
                throw DbError(QStringLiteral("The database is not open."));
            QSqlQuery q(db_);
            q.setForwardOnly(true);
            if (!q.prepare(sql))
                throw dbError(q.lastError(), sql);
            it = prepared_.emplace(sql, std::move(q)).first;
        }
        QSqlQuery& q = it->second;
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        if (!q.exec())
            throw dbError(q.lastError(), sql);
        return q;
    }

    // Lets go of open result sets before the transaction ends.
    void finishAll() {
        for (auto& [sql, q] : prepared_)
            q.finish();
    }

private:
    QSqlDatabase db_;
    std::map<QString, QSqlQuery> prepared_; // nodes stay put, so a caller's reference outlives new entries
};

// Whether an entity-reference column names an entity: null, blank and zero do not.
bool holdsValue(const QVariant& v) {
    if (v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        // Entity names are the common case: a text that starts with a letter is never a zero.
        const QString& raw = *static_cast<const QString*>(v.constData());
        for (const QChar c : raw) {
            if (c.isSpace())
                continue;
            if (c.isLetter())
                return true;
            break;
        }
    }
    const QString text = v.toString().trimmed();
    if (text.isEmpty())
        return false;
    bool isNumber = false;
    const double d = text.toDouble(&isNumber);
    return !(isNumber && d == 0);
}

// Whether an entity-reference cell names an entity, answered from the engine's bytes where it can: entity
// names are the common case, and a text starting with an ASCII letter after ASCII blanks is never a zero.
bool holdsValue(Rows& rows, int column) {
    switch (rows.kind(column)) {
    case Rows::Kind::Null:
        return false;
    case Rows::Kind::Integer:
    case Rows::Kind::Real:
        return rows.number(column) != 0;
    case Rows::Kind::Text:
        if (const std::optional<QByteArrayView> bytes = rows.utf8(column)) {
            for (const char ch : *bytes) {
                const auto c = static_cast<unsigned char>(ch);
                if (c == ' ' || (c >= '\t' && c <= '\r'))
                    continue;
                if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                    return true;
                break;
            }
        }
        return holdsValue(rows.value(column));
    default:
        return holdsValue(rows.value(column));
    }
}

// Opens the reads of a rebuild: through SQLite's interface on that engine, through Qt elsewhere.
class Reader {
public:
    Reader(Statements& statements, const QSqlDatabase& db)
        : statements_(statements), handle_(sqliteHandle(db)) {}

    std::unique_ptr<Rows> read(const QString& sql) {
        if (handle_)
            return std::make_unique<SqliteRows>(handle_, sql);
        return std::make_unique<QueryRows>(statements_.run(sql));
    }

private:
    Statements& statements_;
    sqlite3* handle_;
};

// Writes the summary rows `kRowsPerStatement` to a statement, so a statement runs once per chunk instead of
// once per row; the last few rows go through a statement of their own size. On SQLite the statements run
// through SQLite's own interface, texts bound as the UTF-8 they are stored as. Elsewhere values are bound to
// Qt's statement by name from names made once: binding by position makes the placeholder's name anew for
// every value bound.
class SummaryWriter {
public:
    static constexpr int kRowsPerStatement = 64;
    static constexpr int kColumns = 6;

    explicit SummaryWriter(QSqlDatabase db) : db_(std::move(db)) {
        pending_.reserve(kRowsPerStatement * kColumns);
        for (int i = 0; i < kRowsPerStatement * kColumns; ++i)
            names_.append(QStringLiteral(":v%1").arg(i));
    }

    void add(const QString& id, const QString& name, const QString& technique, QVariant equivalentFp,
             QVariant size, QVariant effort) {
        pending_.append(id);
        pending_.append(name);
        pending_.append(technique);
        pending_.append(std::move(equivalentFp));
        pending_.append(std::move(size));
        pending_.append(std::move(effort));
        if (pending_.size() == kRowsPerStatement * kColumns)
            flush();
    }

    void flush() {
        const int rows = static_cast<int>(pending_.size() / kColumns);
        if (rows == 0)
            return;
        if (handle_) {
            if (rows != kRowsPerStatement) {
                SqliteStatement(handle_, insertSql(rows)).run(pending_);
            } else {
                if (!fullSqlite_)
                    fullSqlite_ = std::make_unique<SqliteStatement>(handle_, insertSql(rows));
                fullSqlite_->run(pending_);
            }
            pending_.clear();
            return;
        }
        QSqlQuery& q = rows == kRowsPerStatement ? full_ : tail_;
        if (rows != preparedRows(q)) {
            q = QSqlQuery(db_);
            q.setForwardOnly(true);
            if (!q.prepare(insertSql(rows)))
                throw DbError(q.lastError().text());
            (rows == kRowsPerStatement ? fullRows_ : tailRows_) = rows;
        }
        for (int i = 0; i < pending_.size(); ++i)
            q.bindValue(names_.at(i), pending_.at(i));
        if (!q.exec())
            throw DbError(q.lastError().text());
        pending_.clear();
    }

    void finish() {
        full_.finish();
        tail_.finish();
    }

private:
    int preparedRows(const QSqlQuery& q) const { return &q == &full_ ? fullRows_ : tailRows_; }

    QString insertSql(int rows) const {
        QString sql = QStringLiteral("insert into Report_EstimationData (frqvn_prjid, frqvn_prjname, frqvn_tech, "
                                     "frq_vn_equi_fp, frqvn_size, frqvn_pd) values ");
        for (int r = 0; r < rows; ++r) {
            sql += r == 0 ? QStringLiteral("(") : QStringLiteral(", (");
            for (int c = 0; c < kColumns; ++c)
                sql += (c == 0 ? QString() : QStringLiteral(", ")) + names_.at(r * kColumns + c);
            sql += QLatin1Char(')');
        }
        return sql;
    }

    QSqlDatabase db_;
    QVariantList pending_;
    QStringList names_;
    sqlite3* handle_ = sqliteHandle(db_);
    std::unique_ptr<SqliteStatement> fullSqlite_;
    QSqlQuery full_, tail_;
    int fullRows_ = 0, tailRows_ = 0;
};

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

// The technique tables, each read once per rebuild and keyed the way its branch looks rows up. A lookup
// on one key yields its rows in table order, so keeping the last (or first) row per key while walking the
// table once gives every project exactly the row its own query would, without a query per project.
// Rows with a null key are left out: "= ?" never matches them.
struct SourceTables {
    struct Pair {
        QVariant first, second;
    };
    QHash<QString, Pair> objectPoints, functionPoints, useCases; // last row per project id
    QHash<QString, double> taskSums;
    QHash<QString, float> linesOfCode;
    QHash<QString, Pair> cocomo;           // first row: effort, lines of code
    QHash<QString, Pair> ssuRows;          // last row per project name: size, time unit
    QHash<QString, QVariant> productivity; // the first project row with the id

    // Reads the tables of the techniques in `techniques` only.
    SourceTables(Reader& db, const QSet<QString>& techniques, QHash<QString, QVariant> productivities)
        : productivity(std::move(productivities)) {
        auto has = [&](const char* technique) { return techniques.contains(QLatin1String(technique)); };
        auto lastPair = [&](QHash<QString, Pair>& into, const char* sql) {
            const auto q = db.read(QLatin1String(sql));
            while (q->next())
                if (!q->isNull(0))
                    into.insert(q->text(0), {q->value(1), q->value(2)});
        };
        if (has("Object Points"))
            lastPair(objectPoints,
                     "select projectid, TotalObjectPoints, EffortPerMonth from Report_ObjectPoints");
        if (has("Function Points"))
            lastPair(functionPoints, "select ProjectId, T_AdjFP, PerDays from Report_FP");
        if (has("Use Case Points"))
            lastPair(useCases, "select Project_Id, AUCP, Effort_Req from Report_UseCase");
        if (has("Task Based Estimation")) {
            const auto q =
                db.read(QStringLiteral("select frq_vn_project_id, frq_vn_average from trqvn_task_values"));
            while (q->next())
                if (!q->isNull(0))
                    taskSums[q->text(0)] += q->number(1);
        }
        if (has("LOC")) {
            const auto q = db.read(QStringLiteral("select Projid, frq_vn_exp_loc from Trqvn_loc"));
            while (q->next())
                if (!q->isNull(0)) {
                    float& size = linesOfCode[q->text(0)];
                    size = static_cast<float>(size + q->number(1));
                }
        }
        if (has("COCOMO-I")) {
            const auto q =
                db.read(QStringLiteral("select frq_vn_prjno, frq_vn_effort, frq_vn_loc from Trqvn_cocomo1"));
            while (q->next())
                if (!q->isNull(0)) {
                    const QString key = q->text(0);
                    if (!cocomo.contains(key))
                        cocomo.insert(key, {q->value(1), q->value(2)});
                }
        }
        if (has("SSU")) {
            lastPair(ssuRows, "select ssu_prjname, ssu_size, ssu_time_unit from ssu_summary");
        }
    }

    // A project with a null key finds no row, as "= null" finds none.
    template <typename T> static const T* find(const QHash<QString, T>& table, const QString& key) {
        if (key.isNull())
            return nullptr;
        const auto it = table.constFind(key);
        return it == table.cend() ? nullptr : &it.value();
    }

    QVariant productivityOf(const QString& id) const {
        const QVariant* v = find(productivity, id);
        return v ? *v : QVariant();
    }
};

// Branches that read several rows keep the last one; an empty effort cell leaves the stored effort alone.
SummaryCells lastRow(const QHash<QString, SourceTables::Pair>& table, const QString& key) {
    SummaryCells cells;
    if (const SourceTables::Pair* row = SourceTables::find(table, key)) {
        cells.size = cell(row->first);
        cells.effort = cell(row->second);
        if (!cells.effort.isNull())
            cells.storedEffort = roundHalfEven(cells.effort.toDouble(), 2);
    }
    return cells;
}

SummaryCells taskBased(const SourceTables& sources, const QString& id) {
    const double* found = SourceTables::find(sources.taskSums, id);
    const double sum = found ? *found : 0.0;
    return {QVariant(), sum, sum};
}

SummaryCells linesOfCode(const SourceTables& sources, const QString& id) {
    const double productivity = numberOf(sources.productivityOf(id));
    const float* found = SourceTables::find(sources.linesOfCode, id);
    const float size = found ? *found : 0.0f;
    SummaryCells cells{singleToDouble(size), 0.0, std::nullopt};
    if (productivity > 0) {
        const double effort = roundHalfEven(static_cast<float>(size / static_cast<float>(productivity)), 2);
        cells.effort = effort;
        cells.storedEffort = effort;
    }
    return cells;
}

SummaryCells cocomo(const SourceTables& sources, const QString& id) {
    const SourceTables::Pair* row = SourceTables::find(sources.cocomo, id);
    if (!row)
        return {0.0, 0.0, std::nullopt};
    SummaryCells cells{cell(row->second), rounded2(row->first), std::nullopt};
    if (!cells.effort.isNull())
        cells.storedEffort = cells.effort.toDouble();
    return cells;
}

// The cells come straight from the figures `Report_fpa2` would hold for the project: they are the values
// stored there, read back.
SummaryCells markTwo(const Fpa2Figures& f) {
    SummaryCells cells;
    cells.size = singleToDouble(f.index);
    cells.effort = roundHalfEven(singleToDouble(f.effort), 2);
    cells.storedEffort = cells.effort.toDouble();
    return cells;
}

// The summary's column is person days: an estimate kept in person hours is converted, never stored back.
SummaryCells ssu(const SourceTables& sources, const QString& name, const QVariant& storedEffort,
                 double hoursPerDay) {
    SummaryCells cells;
    if (const SourceTables::Pair* row = SourceTables::find(sources.ssuRows, name)) {
        cells.size = cell(row->first);
        if (!storedEffort.isNull())
            cells.effort =
                personDaysOf(numberOf(storedEffort),
                             storedEffortUnit(QStringLiteral("SSU"), textOf(row->second)), hoursPerDay);
    }
    return cells;
}

void writeFpa2(Statements& db, const QString& id, const Fpa2Figures& f) {
    db.run(QStringLiteral("delete from Report_fpa2"));
    db.run(
        QStringLiteral("insert into Report_fpa2 (frq_vn_etrs, frq_vn_idets, frq_vn_odets, frq_vn_prod, "
                       "frq_vn_tcaf, frq_vn_fpi, frq_vn_pd, frq_vn_projid) values (?, ?, ?, ?, ?, ?, ?, ?)"),
        {f.entityReferences, f.inputTotal, f.outputTotal, f.productivity, singleToDouble(f.factor),
         singleToDouble(f.index), singleToDouble(f.effort), id});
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

namespace {

// Running Mark II totals of one project; the first total that overflows stops them with its message.
struct MarkTwoTotals {
    double references = 0, inputs = 0, outputs = 0;
    QString error;
};

const QString& transactionColumns() {
    static const QString columns = [] {
        QString c;
        for (int i = 1; i <= 10; ++i)
            c += QStringLiteral("frq_vn_etr%1, ").arg(i);
        return c + QStringLiteral("frq_vn_idets, frq_vn_odets");
    }();
    return columns;
}

const QString& influenceColumns() {
    static const QString columns = [] {
        QString c;
        for (const char* name : fpa2InfluenceColumns())
            c += (c.isEmpty() ? QString() : QStringLiteral(", ")) + QLatin1String(name);
        return c;
    }();
    return columns;
}

// Adds one transaction row whose ten entity references start at column `first`.
void addTransaction(MarkTwoTotals& t, Rows& q, int first, const QString& id) {
    if (!t.error.isEmpty())
        return;
    try {
        for (int i = 0; i < 10; ++i)
            if (holdsValue(q, first + i))
                t.references = checked16(t.references + 1, QStringLiteral("entity reference count"), id);
        t.inputs = checked16(roundHalfEven(t.inputs + q.number(first + 10)),
                             QStringLiteral("input total"), id);
        t.outputs = checked16(roundHalfEven(t.outputs + q.number(first + 11)),
                              QStringLiteral("output total"), id);
    } catch (const DbError& e) {
        t.error = e.text();
    }
}

// The sum of the degrees of influence starting at column `first`.
double influenceSum(Rows& q, int first) {
    double sum = 0;
    const int count = static_cast<int>(fpa2InfluenceColumns().size());
    for (int i = 0; i < count; ++i)
        sum += q.number(first + i);
    return sum;
}

// `influence` is empty when the project has no adjustment row.
Fpa2Figures sizeMarkTwo(const MarkTwoTotals& t, std::optional<double> influence,
                        const QVariant& storedProductivity) {
    if (!t.error.isEmpty())
        throw DbError(t.error);
    Fpa2Figures f;
    f.entityReferences = static_cast<int>(t.references);
    f.inputTotal = static_cast<int>(t.inputs);
    f.outputTotal = static_cast<int>(t.outputs);
    f.productivity = storedProductivity;
    double productivity = numberOf(f.productivity);
    if (productivity == 0)
        productivity = 0.65;
    if (influence)
        f.factor = static_cast<float>(roundHalfEven(0.65 + 0.005 * *influence, 3));
    f.index = static_cast<float>(singleToDouble(f.factor) *
                                 (1.66 * f.entityReferences + 0.58 * f.inputTotal + 0.26 * f.outputTotal));
    f.effort = static_cast<float>(roundHalfEven(static_cast<float>(f.index / productivity), 2));
    return f;
}

// The FPAII tables read once per rebuild, keyed by project id like the lookups of the single sizing.
struct MarkTwoSources {
    QHash<QString, MarkTwoTotals> totals;
    QHash<QString, double> influence; // first adjustment row per project

    explicit MarkTwoSources(Reader& db) {
        const auto q =
            db.read(QStringLiteral("select frq_vn_proj_id, %1 from trqvn_fpamk2").arg(transactionColumns()));
        while (q->next())
            if (!q->isNull(0)) {
                const QString id = q->text(0);
                addTransaction(totals[id], *q, 1, id);
            }
        const auto a =
            db.read(QStringLiteral("select frq_vn_projectid, %1 from trqvn_tcaf").arg(influenceColumns()));
        while (a->next())
            if (!a->isNull(0)) {
                const QString id = a->text(0);
                if (!influence.contains(id))
                    influence.insert(id, influenceSum(*a, 1));
            }
    }

    Fpa2Figures size(const QString& id, const QVariant& productivity) const {
        const MarkTwoTotals* t = SourceTables::find(totals, id);
        const double* sum = SourceTables::find(influence, id);
        return sizeMarkTwo(t ? *t : MarkTwoTotals(), sum ? std::optional<double>(*sum) : std::nullopt,
                           productivity);
    }
};

// Whether `Report_fpa2` already holds exactly this one row; rewriting it would change nothing.
bool fpa2Holds(Statements& db, const QString& id, const Fpa2Figures& f) {
    const QVariantList want{f.entityReferences,
                            f.inputTotal,
                            f.outputTotal,
                            f.productivity,
                            singleToDouble(f.factor),
                            singleToDouble(f.index),
                            singleToDouble(f.effort),
                            id};
    QSqlQuery& q =
        db.run(QStringLiteral("select frq_vn_etrs, frq_vn_idets, frq_vn_odets, frq_vn_prod, "
                              "frq_vn_tcaf, frq_vn_fpi, frq_vn_pd, frq_vn_projid from Report_fpa2"));
    bool same = q.next();
    for (int i = 0; same && i < want.size(); ++i) {
        const QVariant& v = q.value(i);
        same = v.isNull() == want[i].isNull() && v.toString() == want[i].toString();
    }
    same = same && !q.next();
    q.finish();
    return same;
}

} // namespace

Fpa2Figures fpa2data(const QSqlDatabase& db, const QString& id) {
    Statements statements(db);
    MarkTwoTotals totals;
    {
        QSqlQuery& q = statements.run(
            QStringLiteral("select %1 from trqvn_fpamk2 where frq_vn_proj_id = ?").arg(transactionColumns()),
            {id});
        QueryRows rows(q);
        while (rows.next())
            addTransaction(totals, rows, 0, id);
    }
    if (!totals.error.isEmpty())
        throw DbError(totals.error);
    QSqlQuery& p = statements.run(
        QStringLiteral("select frq_vn_productivity from project where frq_vn_project_id = ?"), {id});
    const QVariant productivity = p.next() ? p.value(0) : QVariant();
    std::optional<double> influence;
    QSqlQuery& a = statements.run(
        QStringLiteral("select %1 from trqvn_tcaf where frq_vn_projectid = ?").arg(influenceColumns()), {id});
    QueryRows adjustment(a);
    if (adjustment.next())
        influence = influenceSum(adjustment, 0);
    const Fpa2Figures f = sizeMarkTwo(totals, influence, productivity);
    writeFpa2(statements, id, f);
    return f;
}

namespace {

// Whether writing `value` into the project's stored effort would change nothing. Only asked for an id that
// no other project shares: the update reaches every row of the id, and a later one may have changed it.
bool alreadyStored(const QVariant& stored, double value) {
    return !stored.isNull() && stored.typeId() == QMetaType::Double && stored.toDouble() == value;
}

} // namespace

namespace {

// Whether the connected user may rewrite `table`: always on SQLite; on a server, as its grants say.
bool mayRewrite(const QSqlDatabase& db, const QString& table) {
    if (engineOf(db) != Engine::Postgres)
        return true;
    QSqlQuery q = runQuery(db,
                           QStringLiteral("select has_table_privilege(c.oid, 'INSERT') and "
                                          "has_table_privilege(c.oid, 'DELETE') from pg_class c "
                                          "where c.relname = ? and c.relnamespace = "
                                          "(select oid from pg_namespace where nspname = current_schema())"),
                           {table.toLower()});
    return !q.next() || q.value(0).toBool();
}

} // namespace

void estimationdata(const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb, double hoursPerDay) {
    struct ProjectRow {
        QString id, name, technique;
        QVariant equivalentFp, storedEffort;
    };
    // A read-only seat on a team server (a viewer) reads the summary as it was last rebuilt.
    if (!mayRewrite(reportsDb, QStringLiteral("Report_EstimationData")))
        return;
    // A rebuild that loses a write race to another user's is run once more.
    retryOnce([&] {
        Transaction mainTx(mainDb);
        Transaction reportsTx(reportsDb);
        // Two users rebuilding at once take turns, so the table ends with one row per project.
        lockForWrite(reportsDb, QStringLiteral("Report_EstimationData"));
        runQuery(reportsDb, QStringLiteral("delete from Report_EstimationData"));

        // Read whole first: the walk writes into the same table.
        QList<ProjectRow> projects;
        QHash<QString, int> projectsPerId;
        QSet<QString> techniques;
        QHash<QString, QVariant> productivities; // of the first project row with each id
        Statements mainStatements(mainDb);
        Reader reader(mainStatements, mainDb);
        {
            const auto q = reader.read(QStringLiteral("select frq_vn_project_id, frq_vn_project_name, "
                                                      "frq_et_est_tech, frq_vn_equi_fp, frq_vn_estime, "
                                                      "frq_vn_productivity from project") +
                                       tableOrder(mainDb, QStringLiteral("project")));
            while (q->next()) {
                const ProjectRow& p = projects.emplace_back(
                    ProjectRow{q->text(0), q->text(1), q->text(2), q->value(3), q->value(4)});
                ++projectsPerId[p.id];
                techniques.insert(p.technique);
                if (!p.id.isNull() && !productivities.contains(p.id))
                    productivities.insert(p.id, q->value(5));
            }
        }
        SummaryWriter summary(reportsDb);
        const SourceTables sources(reader, techniques, std::move(productivities));
        // `Report_fpa2` ends up holding the last FPAII project's sizing; the ones before it would only be
        // overwritten inside this same transaction, so only that last one is written.
        std::optional<std::pair<QString, Fpa2Figures>> lastFpa2;
        std::optional<MarkTwoSources> markTwoSources;
        for (const ProjectRow& p : projects) {
            SummaryCells cells;
            if (p.technique == QLatin1String("Object Points"))
                cells = lastRow(sources.objectPoints, p.id);
            else if (p.technique == QLatin1String("Function Points"))
                cells = lastRow(sources.functionPoints, p.id);
            else if (p.technique == QLatin1String("Task Based Estimation"))
                cells = taskBased(sources, p.id);
            else if (p.technique == QLatin1String("Use Case Points"))
                cells = lastRow(sources.useCases, p.id);
            else if (p.technique == QLatin1String("LOC"))
                cells = linesOfCode(sources, p.id);
            else if (p.technique == QLatin1String("COCOMO-I"))
                cells = cocomo(sources, p.id);
            else if (p.technique == QLatin1String("FPAII")) {
                if (!markTwoSources)
                    markTwoSources.emplace(reader);
                lastFpa2.emplace(p.id, markTwoSources->size(p.id, sources.productivityOf(p.id)));
                // The sizing is stored under the project's id, and a null id finds it no more.
                if (!p.id.isNull())
                    cells = markTwo(lastFpa2->second);
            } else if (p.technique == QLatin1String("SSU"))
                cells = ssu(sources, p.name, p.storedEffort, hoursPerDay);

            summary.add(p.id, p.name, p.technique, cell(p.equivalentFp), std::move(cells.size),
                        std::move(cells.effort));
            if (cells.storedEffort &&
                !(projectsPerId.value(p.id) == 1 && alreadyStored(p.storedEffort, *cells.storedEffort)))
                mainStatements.run(
                    QStringLiteral("update project set frq_vn_estime = ? where frq_vn_project_id = ?"),
                    {*cells.storedEffort, p.id});
        }
        if (lastFpa2 && !fpa2Holds(mainStatements, lastFpa2->first, lastFpa2->second))
            writeFpa2(mainStatements, lastFpa2->first, lastFpa2->second);
        summary.flush();
        mainStatements.finishAll();
        summary.finish();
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
        estimationdata(main.cn(), reports.acn(), hoursPerDay(main.context()));
    } catch (const DbError& e) {
        reportDatabaseError(prompter, e.text());
        ok = false;
    }
    reports.release();
    return ok;
}

} // namespace quorva
