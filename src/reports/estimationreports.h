#pragma once

#include "forecast/forecaststore.h"
#include "reports/reportengine.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace quorva {

// Who asked the viewer for a report. The chooser passes its `prjname` (empty for the summary); the SSU
// window passes its own project's name.
struct ReportCaller {
    enum class From { Chooser, SsuWindow };
    From from = From::Chooser;
    QString projectName;
};

// What the viewer shows: kind "Estimation Summary", "SSU", or another technique (or nothing), which
// shows no report.
struct ReportTarget {
    QString kind;
    QString projectId;
    QString projectName;
};

inline const QString& summaryKind() {
    static const QString kind = QStringLiteral("Estimation Summary");
    return kind;
}

// One row of Report_EstimationData; an empty cell is a null value.
struct SummaryRow {
    QString id;
    QString name;
    QVariant technique;
    QVariant equivalentFp;
    QVariant size;
    QVariant effort;
};

// The reports of the estimation subsystem, built from the databases. Each throws DbError.
namespace EstimationReports {

// Looks the caller's project up by name (the first project of that name) and decides the report kind.
ReportTarget decide(const QSqlDatabase& mainDb, const ReportCaller& caller);

// Every project name in table order, as the report chooser lists them.
QStringList projectNames(const QSqlDatabase& mainDb);

// The company name printed on reports: empty when the details hold no row or a null name.
QString companyName(const QSqlDatabase& mainDb);

// Report_EstimationData in table order.
QList<SummaryRow> summaryRows(const QSqlDatabase& reportsDb);

// The size unit of a technique, as the summary prints it beside the size ("" when unknown).
QString sizeUnit(const QString& technique);

// The data the templates receive.
QVariantMap summaryData(const QSqlDatabase& reportsDb);
QVariantMap ssuData(const QSqlDatabase& mainDb, const QString& projectName);

// Rendered reports (rpt_est_summary, rpt_ssu_estimate); also throw ReportError for a bad template.
Report summaryReport(const AppContext& ctx, const QSqlDatabase& reportsDb, const QString& company);
Report ssuReport(const AppContext& ctx, const QSqlDatabase& mainDb, const QString& company,
                 const QString& projectName,
                 const forecast::DefaultRangeFn& forecastDefaults = forecast::defaultPhaseRange);

} // namespace EstimationReports

} // namespace quorva

Q_DECLARE_METATYPE(quorva::ReportCaller)
