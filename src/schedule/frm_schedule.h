#pragma once

#include "core/appcontext.h"
#include "data/connection.h"
#include "schedule/schedulestore.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QComboBox;
class QDateEdit;
class QFileSystemModel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeView;
class QTreeWidget;

namespace quorva {

class GanttChart;

// "Schedule a Project": the phase schedule on the first tab, the 54 activities on the second,
// each with its Gantt chart, and the export of the activities to a workbook.
class Schedule : public QWidget {
    Q_OBJECT

public:
    explicit Schedule(AppContext& ctx, QWidget* parent = nullptr);

    // User operations, also reachable from tests.
    void chooseProject(const QString& name);
    void leaveAnalysts();
    void leaveProgrammers();
    void leaveStartDate();
    void editSelectedPhase();
    void savePhaseEdit();
    void reschedule();
    void saveSchedule();
    void tabClicked();
    void showExportControls();
    void chooseDrive(int index);
    // Selects a folder in the folder tree (as a click there would).
    void chooseFolder(const QString& path);
    QString chosenFolder() const;
    void exportSchedule();
    void exportProjectXml();
    // The step after the save-file choice, also reachable from tests.
    void exportProjectXmlTo(const QString& path);
    // "Print Schedule": the schedule report in a viewer window of its own (print, Export PDF).
    void printSchedule();
    QWidget* reportWindow() const { return reportWindow_; }
    // The baseline whose phases the chart shows as ghost bars under the current ones ("" for none).
    void showBaseline(const QString& label);
    // Refills the baseline choice after baselines of the project were taken or deleted elsewhere.
    void refreshBaselines();
    const GanttChart* phaseChart() const { return ganttPhases; }

    const ScheduleSession* session() const { return session_.get(); }
    const std::vector<ActivityRow>& detailedRows() const { return detailed_; }

signals:
    // "Baselines...": the shell shows the baselines of the chosen project.
    void baselinesRequested(const QString& project);
    // "Forecast": the shell shows the forecast window on the chosen project.
    void forecastRequested(const QString& project);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    QWidget* buildHighLevelTab();
    QWidget* buildDetailedTab();
    void showPhases();
    void showDetailed();
    void fillDrives();
    void hideExportControls();
    // Runs a step that may fail on the database; false when it did (the message has been shown).
    bool guarded(const std::function<void()>& step);

    AppContext& ctx_;
    Timeconnectionclass connection_;
    std::unique_ptr<ScheduleSession> session_;
    std::vector<ActivityRow> detailed_;
    QString ghostLabel_;

    QTabWidget* Schedule_ = nullptr;
    QComboBox* cmb_proj_name = nullptr;
    QLineEdit* txt_pd = nullptr;
    QLineEdit* txt_analysts = nullptr;
    QLineEdit* txt_pgmrs = nullptr;
    QDateEdit* dt_prj_stdt = nullptr;
    QLineEdit* txt_phase = nullptr;
    QLineEdit* txt_ph_pd = nullptr;
    QPushButton* cmd_sch_edt = nullptr;
    QLineEdit* txt_tot_sch_pd = nullptr;
    QPushButton* cmd_resch = nullptr;
    QTreeWidget* lvw_sched = nullptr;
    QPushButton* cmd_save_sch = nullptr;
    QPushButton* cmd_prn_sch = nullptr;
    QPushButton* cmd_baselines = nullptr;
    QComboBox* cmb_ghost_baseline = nullptr;
    QPushButton* cmd_forecast = nullptr;
    QPointer<QWidget> reportWindow_;
    GanttChart* ganttPhases = nullptr;

    QLineEdit* txt_prjname = nullptr;
    QPushButton* cmd_exp_sch = nullptr;
    QComboBox* Drive1 = nullptr;
    QTreeView* Dir1 = nullptr;
    QFileSystemModel* folders_ = nullptr;
    QPushButton* cmd_exp_go = nullptr;
    QWidget* exportPanel_ = nullptr;
    QPushButton* cmd_exp_xml = nullptr;
    QTreeWidget* lvw_det_sch = nullptr;
    GanttChart* ganttActivities = nullptr;
};

} // namespace quorva
