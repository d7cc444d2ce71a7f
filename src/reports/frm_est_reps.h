#pragma once

#include "core/appcontext.h"
#include "data/connection.h"
#include "reports/estimationreports.h"

#include <QWidget>

namespace quorva {

class ReportViewer;

// The report viewer window: shows the summary or one project's SSU estimate, as its caller asks.
// The caller is passed in, not guessed from the active window's caption, so relabelling the chooser
// does not change what is shown.
class frm_est_reps : public QWidget {
    Q_OBJECT

public:
    frm_est_reps(AppContext& ctx, const ReportCaller& caller, QWidget* parent = nullptr);

    // Shows what `caller` asks for, replacing the report shown before.
    void showFor(const ReportCaller& caller);

    const ReportTarget& target() const { return target_; }
    QString companyName() const { return company_; }
    ReportViewer* viewer() const { return rptview1; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showReport();

    AppContext& ctx_;
    Timeconnectionclass connection_;
    AccessClass reports_;
    ReportCaller caller_;
    ReportTarget target_;
    QString company_;
    ReportViewer* rptview1 = nullptr;
};

} // namespace quorva
