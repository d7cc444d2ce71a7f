#pragma once

#include "core/appcontext.h"
#include "cost/costcalc.h"
#include "data/connection.h"

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace quorva {
class ReportViewer;
}

namespace quorva {

// "Project Cost Estimation": prices one project's effort and up to ten cost lines, stores the costing
// in the project and shows the cost report in place of the costing.
class frm_cost_estimation : public QWidget {
    Q_OBJECT

public:
    explicit frm_cost_estimation(AppContext& ctx, QWidget* parent = nullptr);

    // User operations, also reachable from tests.
    void chooseProject();
    void load_project_costing();
    void recompute_effort_cost();
    void chooseCostItem();
    void saveLine();
    void deleteLine();
    void saveProjectCosting();
    void printCostReport();
    void exitReport();

    bool reportShown() const;
    ReportViewer* reportViewer() const { return RptView; }

signals:
    // "Baselines...": the shell shows the baselines of the chosen project.
    void baselinesRequested(const QString& project);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QWidget* buildCostingFrame();
    CostingSheet readSheet() const;
    void showSheet(const CostingSheet& sheet);
    void show_cost_lines(const CostingSheet& sheet);
    void chooseFirstCostItemIfNone();
    void inform(const QString& text, QWidget* focus = nullptr);

    AppContext& ctx_;
    Timeconnectionclass connection_;
    AccessClass reports_;

    QGroupBox* Frame1 = nullptr;
    QComboBox* cmb_proj_name = nullptr;
    QLineEdit* txt_pd = nullptr;
    QLineEdit* txt_cost_pd = nullptr;
    QLineEdit* txt_cost_eff = nullptr;
    QLineEdit* txt_amt = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmd_prntcost = nullptr;
    QPushButton* cmd_baselines = nullptr;
    QComboBox* txt_costitem = nullptr;
    QLineEdit* txt_qty = nullptr;
    QLineEdit* txt_utrt = nullptr;
    QPushButton* savematl = nullptr;
    QPushButton* Command2 = nullptr;
    QTreeWidget* lvw_cost = nullptr;
    ReportViewer* RptView = nullptr;
    QPushButton* Cmdrepexit = nullptr;
};

} // namespace quorva
