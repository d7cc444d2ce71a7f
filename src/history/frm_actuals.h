#pragma once

#include "core/appcontext.h"
#include "data/connection.h"
#include "history/history.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace quorva {

class ScatterChartWidget;

// "Record Actuals": what a project really took beside its estimate, and how accurate the estimates of the
// finished projects have been.
class frm_actuals : public QWidget {
    Q_OBJECT

public:
    explicit frm_actuals(AppContext& ctx, QWidget* parent = nullptr);

    // User operations, also reachable from tests.
    void chooseProject(int index);
    bool save();
    void refreshAccuracy();
    void printReport();
    bool isDirty() const { return dirty_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QWidget* buildActualsTab();
    QWidget* buildAccuracyTab();
    QWidget* buildCalibrationTab();
    void showActuals(const Actuals& actuals);
    // The boxes as actuals; empty with a message shown when a figure is not a number or breaks a limit.
    std::optional<Actuals> readActuals();
    void updateVariances();
    void markDirty();
    // True when there is nothing unsaved, or the user agrees to drop it.
    bool mayDropChanges();
    QString currentProjectId() const;

    AppContext& ctx_;
    Timeconnectionclass connection_;
    AccessClass reports_;
    EstimateBeside estimate_;
    bool dirty_ = false;
    bool loading_ = false;
    int shownIndex_ = -1;

    QComboBox* cmb_project = nullptr;
    QTabWidget* tabs = nullptr;
    std::array<QLabel*, kHistoryPhaseCount> estimateLabels{};
    std::array<QLineEdit*, kHistoryPhaseCount> actualBoxes{};
    std::array<QLabel*, kHistoryPhaseCount> varianceDays{};
    std::array<QLabel*, kHistoryPhaseCount> variancePercent{};
    QLabel* lbl_est_total = nullptr;
    QLabel* lbl_act_total = nullptr;
    QLabel* lbl_var_total = nullptr;
    QLabel* lbl_varpct_total = nullptr;
    QDateEdit* dt_start = nullptr;
    QDateEdit* dt_finish = nullptr;
    QLineEdit* txt_cost = nullptr;
    QCheckBox* chk_completed = nullptr;
    QPushButton* cmd_save = nullptr;
    QPushButton* cmd_close = nullptr;
    QTreeWidget* lvw_accuracy = nullptr;
    QLabel* lbl_figures = nullptr;
    QLabel* lbl_warning = nullptr;
    ScatterChartWidget* chart = nullptr;
    QPushButton* cmd_print = nullptr;
    QTreeWidget* lvw_calibration = nullptr;
    QLabel* lbl_fit = nullptr;
    QWidget* reportWindow_ = nullptr;
};

} // namespace quorva
