/*
 * Generates repeatable benchmark rows for a freshly initialised database. Each fill function first
 * prepares one Inserter per target table, then runs a loop that binds generated values by position
 * and executes them, all inside one Transaction that is committed only at the end. Every Random
 * starts from the same seed, so identical arguments always yield identical rows, and quarters()
 * keeps figures on multiples of 0.25. fillProjects assigns techniques round-robin by project index
 * and writes the matching detail rows. fillSsuProject places one large SSU project between ten
 * smaller neighbours. Any failed prepare or exec throws DbError before commit is reached.
 */
#include "benchdata.h"

#include "data/schema.h"
#include "data/sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <random>
#include <stdexcept>

namespace quorva::bench {

namespace {

// One insert statement parsed once and run for every generated row.
class Inserter {
public:
    // Preparing here makes a malformed statement fail before any row is generated, instead of on
    // the first insert inside the loop.
    Inserter(const QSqlDatabase& db, const QString& sql) : q_(db) {
        if (!q_.prepare(sql))
            throw DbError(q_.lastError().text());
    }
    // Values bind to positions 0, 1, 2 and so on, so each list must follow the order of the
    // statement's ? marks. An invalid QVariant goes in as SQL NULL.
    void operator()(const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i)
            q_.bindValue(i, values.at(i));
        if (!q_.exec())
            throw DbError(q_.lastError().text());
    }

private:
    QSqlQuery q_;
};

// Indexed by i % 8 in fillProjects, and the switch there uses the same i % 8. The order here
// therefore decides which detail table each technique gets: entry 0 pairs with case 0, and the
// eighth entry pairs with the default branch.
const char* const kTechniques[] = {"Object Points",
                                   "Function Points",
                                   "Task Based Estimation",
                                   "Use Case Points",
                                   "LOC",
                                   "COCOMO-I",
                                   "FPAII",
                                   "SSU"};
// Cycled by element index (e % 3), so the three natures repeat in turn across elements.
const char* const kNatures[] = {"Associated", "Input", "Output"};

// Each instance restarts from the fixed seed, so every fill call draws the same sequence, provided
// it makes the same calls in the same order.
struct Random {
    std::mt19937 engine{20261213};
    // Both ends are inclusive, so between(1, 10) can return 1 or 10. A fresh distribution is built
    // on every call, but the engine state carries over.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine); }
    // Draws an integer from low*4 to high*4 and divides it by 4. For example, quarters(1, 400)
    // draws from 4 to 1600, and a draw of 7 gives 1.75.
    double quarters(int low, int high) { return between(low * 4, high * 4) / 4.0; }
};

// Pads to a minimum of five digits, so i = 42 gives "P00042". Indexes above 99999 simply produce
// longer ids.
QString projectId(int i) {
    return QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0'));
}

QString projectName(int i) {
    return QStringLiteral("Project %1").arg(i, 5, 10, QLatin1Char('0'));
}

} // namespace

void fillProjects(const QSqlDatabase& db, int projects) {
    Random rnd;
    Transaction tx(db);
    Inserter project(db, QStringLiteral("insert into project (frq_vn_project_id, frq_vn_project_name, "
                                        "frq_vn_project_type, frq_et_est_tech, frq_vn_estime, "
                                        "frq_vn_equi_fp, frq_vn_productivity) values (?, ?, ?, ?, ?, ?, ?)"));
    Inserter objectPoints(db, QStringLiteral("insert into Report_ObjectPoints (projectid, NewObjectPoints, "
                                             "TotalObjectPoints, Productivity, EffortPerMonth) "
                                             "values (?, ?, ?, ?, ?)"));
    Inserter functionPoints(
        db, QStringLiteral("insert into Report_FP (projectid, T_AdjFP, PerDays) values (?, ?, ?)"));
    Inserter tasks(db, QStringLiteral("insert into trqvn_task_values (frq_vn_project_id, frq_vn_task_name, "
                                      "frq_vn_average) values (?, ?, ?)"));
    Inserter useCases(
        db, QStringLiteral("insert into Report_UseCase (Project_Id, AUCP, Effort_Req) values (?, ?, ?)"));
    Inserter lines(db, QStringLiteral("insert into Trqvn_loc (Projid, frq_vn_mod_name, frq_vn_exp_loc) "
                                      "values (?, ?, ?)"));
    Inserter cocomo(db, QStringLiteral("insert into Trqvn_cocomo1 (frq_vn_prjno, frq_vn_loc, frq_vn_effort) "
                                       "values (?, ?, ?)"));
    // Builds the column names and the ? marks in the same loop so the two lists always have the
    // same length: ten ", frq_vn_etrN" names for N = 1 to 10, and ten ", ?" marks.
    QString etrColumns, etrMarks;
    for (int i = 1; i <= 10; ++i) {
        etrColumns += QStringLiteral(", frq_vn_etr%1").arg(i);
        etrMarks += QStringLiteral(", ?");
    }
    // Four fixed columns plus the ten etr columns give fourteen marks. Each case-6 row below
    // supplies exactly four values followed by ten.
    Inserter transactions(db, QStringLiteral("insert into trqvn_fpamk2 (frq_vn_proj_id, frq_vn_trans_name, "
                                             "frq_vn_idets, frq_vn_odets%1) values (?, ?, ?, ?%2)")
                                  .arg(etrColumns, etrMarks));
    QStringList influences;
    for (const char* c : fpa2InfluenceColumns())
        influences << QLatin1String(c);
    // The number of marks is derived from fpa2InfluenceColumns(). The id mark plus one mark per
    // column always matches the row of one id followed by one value per influence.
    Inserter adjustment(db, QStringLiteral("insert into trqvn_tcaf (frq_vn_projectid, %1) values (?%2)")
                                .arg(influences.join(QStringLiteral(", ")),
                                     QStringLiteral(", ?").repeated(influences.size())));
    Inserter ssuElement(db,
                        QStringLiteral("insert into ssu_dtls (ssu_prjname, ssu_module, ssu_pe, ssu_nature, "
                                       "ssu_nde, ssu_ade, ssu_cde) values (?, ?, ?, ?, ?, ?, ?)"));
    Inserter ssuSummary(db, QStringLiteral("insert into ssu_summary (ssu_prjname, ssu_size, ssu_time_unit, "
                                           "ssu_tot_effort) values (?, ?, ?, ?)"));

    // rnd.between(0, 6) selects from all seven entries. The result is the productivity of a LOC
    // project.
    const int evenDivisors[] = {2, 4, 5, 10, 20, 25, 50};
    for (int i = 0; i < projects; ++i) {
        const QString id = projectId(i), name = projectName(i);
        const QString technique = QString::fromLatin1(kTechniques[i % 8]);
        // Every technique gets an integer productivity from 1 to 10, but LOC projects overwrite it
        // on the next line.
        QVariant productivity = rnd.between(1, 10);
        if (technique == QLatin1String("LOC"))
            productivity = i % 50 == 4 ? QVariant() : QVariant(evenDivisors[rnd.between(0, 6)]);
        // The seven values follow the seven columns in order: id, name, type, technique, estimate,
        // equivalent FP and productivity.
        project({id, name, QStringLiteral("Development"), technique, rnd.quarters(1, 400),
                 rnd.quarters(10, 900), productivity});
        // The same i % 8 that chose the technique selects the branch, so each project's detail
        // rows always match its technique.
        switch (i % 8) {
        case 0:
            objectPoints({id, rnd.quarters(10, 500), rnd.quarters(10, 500), 13, rnd.quarters(1, 60)});
            break;
        case 1:
            functionPoints({id, rnd.quarters(20, 900), rnd.quarters(2, 300)});
            break;
        case 2:
            for (int t = 0; t < 5; ++t)
                tasks({id, QStringLiteral("Task %1").arg(t), rnd.quarters(1, 40)});
            break;
        case 3:
            useCases({id, rnd.quarters(20, 400), rnd.quarters(10, 900)});
            break;
        case 4:
            for (int m = 0; m < 5; ++m)
                lines({id, QStringLiteral("Module %1").arg(m), rnd.between(100, 5000)});
            break;
        case 5:
            cocomo({id, rnd.between(1000, 90000), rnd.quarters(2, 500)});
            break;
        case 6: {
            for (int t = 0; t < 5; ++t) {
                // The two dets counts are bound as text. The first `entities` etr columns get
                // names and the rest get NULL; for example, entities = 2 gives "Entity 0", "Entity
                // 1" and eight NULLs.
                QVariantList row{id, QStringLiteral("Transaction %1").arg(t),
                                 QString::number(rnd.between(1, 30)), QString::number(rnd.between(1, 40))};
                const int entities = rnd.between(1, 4);
                for (int e = 0; e < 10; ++e)
                    row << (e < entities ? QVariant(QStringLiteral("Entity %1").arg(e)) : QVariant());
                transactions(row);
            }
            // The adjustment row starts with the project id, followed by one score from 0 to 5 per
            // influence column, which matches the statement built above.
            QVariantList row{id};
            for (int k = 0; k < influences.size(); ++k)
                row << rnd.between(0, 5);
            adjustment(row);
            break;
        }
        default:
            // SSU rows are keyed by project name rather than id. Twenty elements spread over four
            // modules (e % 4) give five elements per module.
            for (int e = 0; e < 20; ++e)
                ssuElement({name, QStringLiteral("Module %1").arg(e % 4), QStringLiteral("Element %1").arg(e),
                            QString::fromLatin1(kNatures[e % 3]), rnd.between(0, 30), rnd.between(0, 30),
                            rnd.between(0, 10)});
            // Writes one summary row per SSU project, with its time unit and effort given as fixed
            // text.
            ssuSummary({name, rnd.quarters(5, 400), QStringLiteral("SSU per PD"), QStringLiteral("12")});
            break;
        }
    }
    // Commits once, after every project, so the whole fill is a single transaction.
    tx.commit();
}

void fillSsuProject(const QSqlDatabase& db, const QString& name, int elements) {
    Random rnd;
    Transaction tx(db);
    // Only id, name and the literal technique 'SSU' are supplied. The other project columns get
    // whatever the schema gives them.
    Inserter project(db, QStringLiteral("insert into project (frq_vn_project_id, frq_vn_project_name, "
                                        "frq_et_est_tech) values (?, ?, 'SSU')"));
    Inserter element(db, QStringLiteral("insert into ssu_dtls (ssu_prjname, ssu_module, ssu_pe, ssu_nature, "
                                        "ssu_nde, ssu_ade, ssu_cde) values (?, ?, ?, ?, ?, ?, ?)"));
    // Neighbours before and after, so the project's rows are found among others, not read as a whole table.
    auto neighbour = [&](int i) {
        // Neighbour index i gives id projectId(i) and name projectName(i), for example "P00000"
        // and "Project 00000". Each neighbour gets 1,000 elements over ten modules.
        const QString other = projectName(i);
        project({projectId(i), other});
        for (int e = 0; e < 1000; ++e)
            element({other, QStringLiteral("Module %1").arg(e % 10), QStringLiteral("Element %1").arg(e),
                     QString::fromLatin1(kNatures[e % 3]), rnd.between(0, 30), rnd.between(0, 30),
                     rnd.between(0, 10)});
    };
    // Five neighbours are written before the big project and five after, so the big project's
    // element rows sit between other projects' rows in insertion order.
    for (int i = 0; i < 5; ++i)
        neighbour(i);
    // The big project's id is always "BIG", whatever `name` is.
    project({QStringLiteral("BIG"), name});
    // Elements cycle over 100 modules (e % 100), so with 100,000 elements each module holds 1,000
    // of them.
    for (int e = 0; e < elements; ++e)
        element({name, QStringLiteral("Module %1").arg(e % 100), QStringLiteral("Element %1").arg(e),
                 QString::fromLatin1(kNatures[e % 3]), rnd.between(0, 30), rnd.between(0, 30),
                 rnd.between(0, 10)});
    for (int i = 5; i < 10; ++i)
        neighbour(i);
    tx.commit();
}

} // namespace quorva::bench
