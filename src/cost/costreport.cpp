/*
 * Builds the cost report. make refreshes the estimation data and writes the project's
 * Report_costing row. data then reads that row back, together with the project name, into a map of
 * texts that ReportEngine renders as rpt_costing. The map always carries company, projectId and
 * projectName; the lines and figures are added only when the row exists. Each of the ten lines is
 * read from columns numbered 1 to 10.
 */
#include "costreport.h"

#include "core/effortunits.h"

#include "core/numbers.h"
#include "cost/costcalc.h"
#include "cost/coststore.h"
#include "data/sql.h"
#include "reports/estimationreports.h"
#include "reports/summarybuilder.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quorva::CostReport {

namespace {

QString numbered(const char* prefix, int i) {
    return QString::fromLatin1(prefix) + QString::number(i);
}

QString plainText(const QVariant& v) {
    // A null value prints as blank; any other value prints with up to 15 significant digits.
    return v.isNull() ? QString() : generalText(numberOf(v));
}

} // namespace

QString amountText(const QVariant& value) {
    if (value.isNull())
        return QString();
    // One fixed grouping, so a report reads the same on every machine.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    // For example, 1234567.5 prints as "1,234,567.50" whatever the user's locale.
    return english.toString(numberOf(value), 'f', 2);
}

QVariantMap data(const QSqlDatabase& mainDb, const QString& projectId, const QString& company) {
    QSqlQuery names = runQuery(
        mainDb, QStringLiteral("select frq_vn_project_name from project where frq_vn_project_id = ?"),
        {projectId});
    const QString projectName = names.next() ? textOf(names.value(0)) : QString();
    // Releases the first query's result before the second query runs on the same connection.
    names.finish();
    QSqlQuery q = runQuery(mainDb, QStringLiteral("select * from Report_costing where frq_vn_project_id = ?"),
                           {projectId});
    QVariantMap d{{QStringLiteral("company"), company},
                  {QStringLiteral("projectId"), projectId},
                  {QStringLiteral("projectName"), projectName}};
    // With no costing row, the report gets only the header fields.
    if (!q.next())
        return d;
    const QSqlRecord r = q.record();
    QVariantList lines;
    for (int i = 1; i <= kCostLineCount; ++i) {
        const QString description = textOf(r.value(numbered("frq_vn_cost", i)));
        // A line without an item holds zeros; printing them would only hide the lines that count.
        const bool used = !description.isEmpty();
        auto figure = [&](const char* prefix, bool amount) {
            const QVariant v = r.value(numbered(prefix, i));
            // An unused line prints blank throughout; the quantity is plain, while the rate and
            // amount get two decimals with grouping.
            return !used ? QString() : amount ? amountText(v) : plainText(v);
        };
        lines.append(QVariantMap{{QStringLiteral("sno"), QString::number(i)},
                                 {QStringLiteral("description"), description},
                                 {QStringLiteral("quantity"), figure("frq_vn_qt", false)},
                                 {QStringLiteral("unitRate"), figure("frq_vn_utrt", true)},
                                 {QStringLiteral("amount"), figure("frq_vn_amt", true)}});
    }
    d[QStringLiteral("lines")] = lines;
    d[QStringLiteral("effort")] = plainText(r.value(QStringLiteral("frq_vn_estime")));
    d[QStringLiteral("costPerPd")] = amountText(r.value(QStringLiteral("frq_vn_pd_cost")));
    d[QStringLiteral("costOfEffort")] = amountText(r.value(QStringLiteral("frq_vn_eff_cost")));
    d[QStringLiteral("total")] = amountText(r.value(QStringLiteral("frq_vn_tot_cost")));
    return d;
}

std::optional<Report> make(const AppContext& ctx, const QSqlDatabase& mainDb, const QSqlDatabase& reportsDb,
                           const QString& projectName) {
    const QString company = EstimationReports::companyName(mainDb);
    // The same hours per day goes to both steps, so efforts stored in person hours are converted
    // alike.
    estimationdata(mainDb, reportsDb, hoursPerDay(ctx));
    const std::optional<QString> id = CostingStore::writeReportRow(mainDb, projectName, hoursPerDay(ctx));
    // No id from writeReportRow means no report is made.
    if (!id)
        return std::nullopt;
    return ReportEngine::render(ctx, QStringLiteral("rpt_costing"), QStringLiteral("Cost Report"), company,
                                data(mainDb, *id, company));
}

} // namespace quorva::CostReport
