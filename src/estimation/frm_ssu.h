#pragma once

#include "core/appcontext.h"
#include "data/connection.h"
#include "estimation/estimatechoice.h"
#include "estimation/ssucalc.h"

#include <QWidget>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace quorva {

// The SSU estimate of one project: process elements, size, effort per phase and saving.
class frm_ssu : public QWidget {
    Q_OBJECT

public:
    frm_ssu(AppContext& ctx, const EstimateChoice& choice, QWidget* parent = nullptr);

    QString projectName() const { return project_; }
    double weightAde() const { return weightAde_; }
    double weightCde() const { return weightCde_; }
    // The column the element list is sorted by, -1 while it keeps its filled order.
    int sortColumn() const;

    // User operations, also reachable from tests.
    void saveElement();
    void deleteElement();
    void editSelectedElement();
    void saveProject();
    void printReport();
    void sortByColumn(int column);
    void summaryRefresh();
    void effortStep();
    // "Use Calibrated Productivity": the history's medians in the selected time unit, after a question.
    void useCalibratedProductivity();
    void fillElementList();

signals:
    // "Print Report": the shell shows the estimate report for this window's project.
    void reportRequested(const QString& project);
    // "Baselines...": the shell shows the baselines of this window's project.
    void baselinesRequested(const QString& project);
    // "Forecast": the shell shows the forecast window on this window's project.
    void forecastRequested(const QString& project);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QWidget* buildEntryFrame();
    QWidget* buildSummaryFrame();
    void tabStep(int index);
    // Refills the Module box from the project's modules, keeping `keep` as its text when given.
    void refreshModules(const QString& keep = {});
    static QStringList sheetKey(const SsuSheet& sheet);
    bool hasUnsavedChanges() const;
    void leaveWeightBox(QLineEdit* box, double fallback);
    // Size and efforts from the boxes as they stand; false after a database error.
    bool recomputeFigures();
    SsuSheet readSheet() const;
    void showSheet(const SsuSheet& sheet);
    void selectTimeUnit(const QString& entry);
    bool requireFilled(QLineEdit* box, const QString& message);

    AppContext& ctx_;
    Timeconnectionclass connection_;
    QString project_;
    double weightAde_ = kDefaultWeightAde;
    double weightCde_ = kDefaultWeightCde;
    QStringList savedSheet_; // the figures as last saved or loaded, to see unsaved changes

    QLineEdit* txt_prjname = nullptr;
    QLineEdit* txt_wtade = nullptr;
    QLineEdit* txt_wtcde = nullptr;
    QTabWidget* TaskTab = nullptr;
    QGroupBox* Frame4 = nullptr;
    QComboBox* cmb_module = nullptr;
    QLineEdit* txt_pe = nullptr;
    QComboBox* cmb_pe_nature = nullptr;
    QLineEdit* txt_nde = nullptr;
    QLineEdit* txt_ade = nullptr;
    QLineEdit* txt_cde = nullptr;
    QPushButton* cmd_task_save = nullptr;
    QPushButton* cmd_delete = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLineEdit* txt_size = nullptr;
    QComboBox* cmb_time_unit = nullptr;
    std::array<QLineEdit*, 4> labelBoxes{};
    std::array<QLineEdit*, 4> productivityBoxes{};
    std::array<QLineEdit*, 4> effortBoxes{};
    QLabel* Label6 = nullptr;
    QLineEdit* txt_totpd = nullptr;
    QLabel* LblPdFp = nullptr;
    QLineEdit* TxtPdFp = nullptr;
    QLineEdit* TxtEqFps = nullptr;
    QPushButton* cmd_svprj = nullptr;
    QPushButton* cmd_cancel = nullptr;
    QPushButton* cmd_rep = nullptr;
    QPushButton* cmd_baselines = nullptr;
    QPushButton* cmd_calibrated = nullptr;
    QPushButton* cmd_forecast = nullptr;
    QTreeView* lv_pelist = nullptr;
    class ElementModel;
    ElementModel* elementModel_ = nullptr;
    int listSortColumn_ = -1;
    Qt::SortOrder listSortOrder_ = Qt::AscendingOrder;
};

} // namespace quorva
