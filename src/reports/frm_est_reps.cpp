/*
 * Shows one estimation report in a ReportViewer for a given caller. The constructor and showFor
 * both store the caller and call showReport. showReport reads the company name, lets
 * EstimationReports::decide pick the kind, titles the window, and renders either the summary (from
 * the reports database) or the SSU estimate (from the main one). Any other kind leaves the viewer
 * hidden. Database and template errors hide the viewer and are reported through the prompter, and
 * closeEvent releases both connections.
 */
#include "frm_est_reps.h"

#include "data/sql.h"
#include "forecast/forecastreport.h"
#include "ui_common/relabel.h"
#include "ui_common/reportviewer.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace quorva {

frm_est_reps::frm_est_reps(AppContext& ctx, const ReportCaller& caller, QWidget* parent)
    : QWidget(parent), ctx_(ctx), connection_(ctx), reports_(ctx), caller_(caller) {
    setObjectName(QStringLiteral("frm_est_reps"));
    setWindowTitle(QStringLiteral("Report Viewer"));
    rptview1 = new ReportViewer(ctx_);
    rptview1->setObjectName(QStringLiteral("rptview1"));
    // The viewer stays hidden until a report has been set.
    rptview1->hide();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rptview1);

    reports_.openIfClosed();
    connection_.openIfClosed();
    relabel_form(ctx_, this, QStringLiteral("est reps"));
    showReport();
}

void frm_est_reps::showFor(const ReportCaller& caller) {
    caller_ = caller;
    showReport();
}

void frm_est_reps::showReport() {
    // Without the main connection nothing is decided or shown.
    if (!connection_.isOpen())
        return;
    try {
        company_ = EstimationReports::companyName(connection_.cn());
        target_ = EstimationReports::decide(connection_.cn(), caller_);
        // Its own title, apart from the chooser's, names the report it shows.
        setWindowTitle(
            target_.kind == summaryKind()
                ? QStringLiteral("Report Viewer - Estimation Summary")
                : QStringLiteral("Report Viewer - %1 Estimate of %2").arg(target_.kind, caller_.projectName));
        if (target_.kind == summaryKind()) {
            // The summary also needs the reports database. When it is closed the title changes but
            // the viewer is left as it was.
            if (!reports_.isOpen())
                return;
            rptview1->show();
            rptview1->setReport(EstimationReports::summaryReport(ctx_, reports_.acn(), company_));
        } else if (target_.kind == QLatin1String("SSU")) {
            rptview1->show();
            rptview1->setReport(EstimationReports::ssuReport(
                ctx_, connection_.cn(), company_, caller_.projectName,
                forecast::ForecastReport::historyDefaultsOf(ctx_, connection_.cn())));
        } else // any other technique has no report here: the window stays empty
            rptview1->hide();
    } catch (const DbError& e) {
        rptview1->hide();
        reportDatabaseError(ctx_.prompter, e.text());
    } catch (const ReportError& e) {
        rptview1->hide();
        // The warning carries the window title just set, which names the report that failed.
        ctx_.prompter->inform(e.text(), windowTitle(), Prompter::Icon::Warning);
    }
}

void frm_est_reps::closeEvent(QCloseEvent* event) {
    connection_.release();
    reports_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
