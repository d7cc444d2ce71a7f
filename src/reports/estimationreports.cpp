/*
 * Gathers the data the estimation reports print and renders them through ReportEngine. decide
 * turns a caller into a report kind by looking its project up in the main database. summaryData
 * shapes the rows of Report_EstimationData into text for the summary template, and ssuData shapes
 * one project's stored SSU elements and sheet for the SSU template. summaryReport and ssuReport
 * pass those maps to ReportEngine::render; ssuReport also adds the project's forecast section to
 * the data before rendering and its drawings to the rendered report after. Figures are formatted
 * to text here, so the templates only place strings.
 */
#include "estimationreports.h"

#include "forecast/forecastreport.h"

#include "admin/companystore.h"
#include "admin/projectstore.h"
#include "core/numbers.h"
#include "data/sql.h"
#include "estimation/ssucalc.h"
#include "estimation/ssustore.h"

#include <QLocale>
#include <QMap>

namespace quorva::EstimationReports {

namespace {

// A null cell gives an empty string, so the template prints a blank instead of a formatted zero.
QString figure(const QVariant& v) {
    return v.isNull() ? QString() : generalText(numberOf(v));
}

// An invalid date gives an empty string; a valid one uses the current locale's short format.
QString dateText(const QDate& d) {
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : QString();
}

// Either end may be missing: a start alone gives "from <start>", an end alone gives "until <end>",
// and neither gives an empty string.
QString datesText(const QDate& start, const QDate& end) {
    if (start.isValid() && end.isValid())
        return dateText(start) + QStringLiteral(" – ") + dateText(end);
    if (start.isValid())
        return QStringLiteral("from ") + dateText(start);
    return end.isValid() ? QStringLiteral("until ") + dateText(end) : QString();
}

// The technique column becomes the report kind and the id column the project id. With no row the
// result is empty. With several projects of that name, only the row the query yields first is
// used.
std::optional<ReportTarget> lookUp(const QSqlDatabase& db, const QString& name) {
    QSqlQuery q =
        runQuery(db,
                 QStringLiteral(
                     "select frq_vn_project_id, frq_et_est_tech from project where frq_vn_project_name = ?"),
                 {name});
    if (!q.next())
        return std::nullopt;
    return ReportTarget{textOf(q.value(1)), textOf(q.value(0)), name};
}

} // namespace

// A chooser call with a blank name asks for the summary. Any other call keeps the caller's name.
// When the lookup finds no project the kind stays empty, which the viewer treats as no report.
ReportTarget decide(const QSqlDatabase& mainDb, const ReportCaller& caller) {
    if (caller.from == ReportCaller::From::Chooser && isBlank(caller.projectName))
        return {summaryKind(), {}, {}};
    ReportTarget target;
    target.projectName = caller.projectName;
    if (const auto found = lookUp(mainDb, caller.projectName))
        target = *found;
    return target;
}

QStringList projectNames(const QSqlDatabase& mainDb) {
    // No order is requested, so names come in the order the query yields them.
    QSqlQuery q = runQuery(mainDb, QStringLiteral("select frq_vn_project_name from project"));
    QStringList names;
    while (q.next())
        names << textOf(q.value(0));
    return names;
}

QString companyName(const QSqlDatabase& mainDb) {
    const auto details = CompanyStore::load(mainDb);
    // With no stored details the name is empty.
    return details ? details->name : QString();
}

QList<SummaryRow> summaryRows(const QSqlDatabase& reportsDb) {
    QSqlQuery q =
        runQuery(reportsDb, QStringLiteral("select frqvn_prjid, frqvn_prjname, frqvn_tech, frq_vn_equi_fp, "
                                           "frqvn_size, frqvn_pd from Report_EstimationData"));
    QList<SummaryRow> rows;
    while (q.next()) {
        // Id and name become text, and the technique stays a raw value so a null stays null. This
        // lambda converts the three figure columns but keeps null cells null, so figure can later
        // print them blank.
        auto number = [&](int i) {
            return q.value(i).isNull() ? QVariant() : QVariant(numberOf(q.value(i)));
        };
        rows.append({textOf(q.value(0)), textOf(q.value(1)), q.value(2), number(3), number(4), number(5)});
    }
    return rows;
}

QString sizeUnit(const QString& technique) {
    // COCOMO-I also maps to LOC. A technique not in the map gives an empty unit, because
    // QMap::value returns a default-constructed string.
    static const QMap<QString, QString> units{
        {QStringLiteral("SSU"), QStringLiteral("SSU")},
        {QStringLiteral("Function Points"), QStringLiteral("FP")},
        {QStringLiteral("FPAII"), QStringLiteral("Mk II FP")},
        {QStringLiteral("Object Points"), QStringLiteral("object points")},
        {QStringLiteral("Use Case Points"), QStringLiteral("UCP")},
        {QStringLiteral("LOC"), QStringLiteral("LOC")},
        {QStringLiteral("COCOMO-I"), QStringLiteral("LOC")},
    };
    return units.value(technique);
}

// Besides one map per row, counts how many rows use each technique, in the order each technique
// first appears; a QMap alone would sort them by name. For techniques SSU, LOC, SSU and a null
// one, "techniques" holds SSU 2, LOC 1, (none) 1. hasRows is a bool so the template can branch on
// it.
QVariantMap summaryData(const QSqlDatabase& reportsDb) {
    QVariantList rows;
    QStringList order;
    QMap<QString, int> counts;
    for (const SummaryRow& r : summaryRows(reportsDb)) {
        const QString technique = textOf(r.technique);
        const QString size = figure(r.size);
        // The unit is dropped with a blank size, so no unit stands alone in the column.
        const QString unit = size.isEmpty() ? QString() : sizeUnit(technique);
        rows.append(QVariantMap{{QStringLiteral("id"), r.id},
                                {QStringLiteral("name"), r.name},
                                {QStringLiteral("technique"), technique},
                                {QStringLiteral("equivalentFp"), figure(r.equivalentFp)},
                                {QStringLiteral("size"), size},
                                {QStringLiteral("unit"), unit},
                                {QStringLiteral("effort"), figure(r.effort)}});
        // Rows with no technique are counted under "(none)" rather than under an empty name.
        const QString key = technique.isEmpty() ? QStringLiteral("(none)") : technique;
        if (!counts.contains(key))
            order << key;
        ++counts[key];
    }
    QVariantList perTechnique;
    for (const QString& t : order)
        perTechnique.append(QVariantMap{{QStringLiteral("technique"), t},
                                        {QStringLiteral("count"), QString::number(counts[t])}});
    return {{QStringLiteral("rows"), rows},
            {QStringLiteral("hasRows"), !rows.isEmpty()},
            {QStringLiteral("projectCount"), QString::number(rows.size())},
            {QStringLiteral("techniques"), perTechnique}};
}

// A project missing from the project table still gets its name, with a blank id, leader and dates.
QVariantMap ssuData(const QSqlDatabase& mainDb, const QString& projectName) {
    QVariantMap data;
    const auto header = ProjectStore::findByName(mainDb, projectName);
    data[QStringLiteral("project")] =
        QVariantMap{{QStringLiteral("id"), header ? header->id : QString()},
                    {QStringLiteral("name"), projectName},
                    {QStringLiteral("leader"), header ? header->incharge : QString()},
                    {QStringLiteral("dates"), header ? datesText(header->start, header->end) : QString()}};

    std::pair<double, double> weights;
    // storedSheet fills the two weights that normalise each element's ADE and CDE.
    const SsuSheet sheet = SsuStore::storedSheet(mainDb, projectName, &weights);
    const auto [wAde, wCde] = weights;

    // Elements are grouped into modules by runs of the same module name, in the order listElements
    // returns them. A module whose elements are not consecutive therefore appears more than once.
    // closeModule finishes the open module with its subtotal and starts an empty one.
    QVariantList modules;
    QVariantMap current;
    QVariantList elements;
    double subtotal = 0;
    int sno = 0;
    QVariantMap example;
    auto closeModule = [&] {
        // On the first call no module is open yet, so the call only resets.
        if (!current.isEmpty()) {
            current[QStringLiteral("elements")] = elements;
            // The subtotal sums unrounded SSU values and is rounded (half to even, two decimals)
            // only here.
            current[QStringLiteral("subtotal")] = generalText(roundHalfEven(subtotal, 2));
            modules.append(current);
        }
        elements.clear();
        subtotal = 0;
    };
    for (const SsuElement& e : SsuStore::listElements(mainDb, projectName)) {
        if (current.isEmpty() || current.value(QStringLiteral("module")).toString() != e.module) {
            closeModule();
            current = QVariantMap{{QStringLiteral("module"), e.module}};
        }
        const double normalized = listNormalized(e, wAde, wCde);
        const double ssu = listSsu(e, normalized);
        subtotal += ssu;
        // The serial number runs across the whole project rather than restarting in each module.
        const QVariantMap row{{QStringLiteral("sno"), QString::number(++sno)},
                              {QStringLiteral("name"), e.name},
                              {QStringLiteral("nature"), e.nature},
                              {QStringLiteral("nde"), generalText(numberOf(e.nde))},
                              {QStringLiteral("ade"), generalText(numberOf(e.ade))},
                              {QStringLiteral("cde"), generalText(numberOf(e.cde))},
                              {QStringLiteral("normalized"), generalText(normalized)},
                              {QStringLiteral("factor"), generalText(natureFactor(e.nature))},
                              {QStringLiteral("ssu"), generalText(ssu)}};
        // The project's first element is kept as the template's worked example.
        if (example.isEmpty())
            example = row;
        elements.append(row);
    }
    // The last module is still open after the loop and is closed here.
    closeModule();

    const bool perDay = isPerDayUnit(sheet.timeUnit);
    const QString effortUnit = perDay ? QStringLiteral("PD") : QStringLiteral("PH");
    QVariantList phases;
    // For each of the four phases, builds a sentence showing how its effort was reached. Per day
    // it divides: size 120 with productivity 10 reads "120 SSU ÷ 10 SSU per PD = 12 PD". Per hour
    // it multiplies instead. An empty effort gets the fixed "no effort" wording.
    for (int i = 0; i < 4; ++i) {
        const QString& effort = sheet.efforts[i];
        const QString how =
            effort.isEmpty()
                ? QStringLiteral("no effort: a productivity of 0 SSU per PD")
                : (perDay ? QStringLiteral("%1 SSU ÷ %2 SSU per PD = %3 PD")
                          : QStringLiteral("%1 SSU × %2 PH per SSU = %3 PH"))
                      .arg(sheet.size, generalText(leadingNumber(sheet.productivities[i])), effort);
        phases.append(QVariantMap{{QStringLiteral("label"), sheet.labels[i]},
                                  {QStringLiteral("productivity"), sheet.productivities[i]},
                                  {QStringLiteral("effort"), effort},
                                  {QStringLiteral("how"), how}});
    }
    // A blank effort counts as 0 in the sum line, e.g. "12 + 0 + 5 + 3". Module subtotals are
    // joined the same way, one term per module group.
    QStringList efforts;
    for (const QString& e : sheet.efforts)
        efforts << (e.isEmpty() ? QStringLiteral("0") : e);
    QStringList subtotals;
    for (const QVariant& m : modules)
        subtotals << m.toMap().value(QStringLiteral("subtotal")).toString();

    data[QStringLiteral("modules")] = modules;
    data[QStringLiteral("hasElements")] = !modules.isEmpty();
    data[QStringLiteral("weightAde")] = generalText(wAde);
    data[QStringLiteral("weightCde")] = generalText(wCde);
    data[QStringLiteral("size")] = sheet.size;
    data[QStringLiteral("timeUnit")] = sheet.timeUnit;
    data[QStringLiteral("effortUnit")] = effortUnit;
    data[QStringLiteral("phases")] = phases;
    data[QStringLiteral("total")] = sheet.total;
    data[QStringLiteral("totalLabel")] = sheet.totalLabel;
    data[QStringLiteral("perFp")] = sheet.perFp;
    data[QStringLiteral("perFpLabel")] = sheet.perFpLabel;
    data[QStringLiteral("equivalentFp")] = sheet.equivalentFp;
    data[QStringLiteral("hasExample")] = !example.isEmpty();
    data[QStringLiteral("example")] = example;
    data[QStringLiteral("subtotalSum")] = subtotals.join(QStringLiteral(" + "));
    data[QStringLiteral("effortSum")] = efforts.join(QStringLiteral(" + "));
    data[QStringLiteral("hasEquivalentFp")] = !sheet.equivalentFp.isEmpty();
    return data;
}

Report summaryReport(const AppContext& ctx, const QSqlDatabase& reportsDb, const QString& company) {
    return ReportEngine::render(ctx, QStringLiteral("rpt_est_summary"),
                                QStringLiteral("Summary of all Estimates"), company, summaryData(reportsDb));
}

Report ssuReport(const AppContext& ctx, const QSqlDatabase& mainDb, const QString& company,
                 const QString& projectName, const forecast::DefaultRangeFn& forecastDefaults) {
    QVariantMap data = ssuData(mainDb, projectName);
    data[QStringLiteral("projectName")] = projectName;
    const std::optional<forecast::ForecastReport::Section> section =
        forecast::ForecastReport::projectSection(ctx, mainDb, projectName, forecastDefaults);
    // addTo runs before render so the template sees the forecast section. addDrawings runs after,
    // because the drawings attach to the rendered Report rather than to the data map.
    forecast::ForecastReport::addTo(data, section);
    Report report = ReportEngine::render(ctx, QStringLiteral("rpt_ssu_estimate"),
                                         QStringLiteral("SSU Estimate: ") + projectName, company, data);
    forecast::ForecastReport::addDrawings(report, section);
    return report;
}

} // namespace quorva::EstimationReports
