#pragma once

#include "core/appcontext.h"
#include "data/connection.h"
#include "reports/estimationreports.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace quorva {

// The report chooser: the summary of all estimates, or the estimate report of one project.
class frm_estimation_reps : public QWidget {
    Q_OBJECT

public:
    explicit frm_estimation_reps(AppContext& ctx, QWidget* parent = nullptr);

    // The project chosen for a single-project report; empty selects the summary.
    QString prjname() const { return prjname_; }
    void chooseType(int index);
    void generate();

signals:
    // "Generate" has done its part; the shell opens the viewer for this caller.
    void reportRequested(const quorva::ReportCaller& caller);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    AppContext& ctx_;
    Timeconnectionclass connection_;
    AccessClass reports_;
    QString prjname_;
    QLabel* Label1 = nullptr;
    QComboBox* typeofreport = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cmb_project = nullptr;
    QPushButton* cmd_generate = nullptr;
};

} // namespace quorva
