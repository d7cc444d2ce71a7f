/*
 * Presents a two-tab form over a ScheduleSession. The high-level tab picks a project and takes
 * analysts, programmers, start date and per-phase effort edits, then draws the phases as a list
 * and a Gantt chart, optionally with a stored baseline drawn under them. The detailed tab lists
 * the activities and exports them to a workbook or a Project XML file. Every change goes to the
 * session inside guarded(), and the widgets are redrawn from the session only when the step
 * succeeded. The session is created on the form's connection in the constructor and is dropped
 * before that connection is released in closeEvent. detailed_ keeps the activities last computed
 * for the detailed tab, and both exports read it.
 */
#include "frm_schedule.h"

#include "core/limits.h"

#include "core/numbers.h"
#include "data/sql.h"
#include "history/baselinestore.h"
#include "reports/estimationreports.h"
#include "schedule/ganttchart.h"
#include "schedule/schedulereport.h"
#include "schedule/xlsxexport.h"
#include "ui_common/relabel.h"
#include "ui_common/reportviewer.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>
#include <QStorageInfo>
#include <QStyle>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorva {

namespace {

// Page indexes in the order buildUi adds the tabs; tabClicked compares the current page against
// kDetailedTab.
const int kHighLevelTab = 0;
const int kDetailedTab = 1;

// An invalid date gives an empty cell; any other date uses the system locale's short format.
QString shortDate(const QDate& d) {
    return d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : QString();
}

QLineEdit* makeBox(const char* name, const QString& tip, bool readOnly) {
    return makeTextBox(name, tip, readOnly);
}

// Builds a list with one column kind per header, in header order, handed to setupList along with
// the headers.
QTreeWidget* makeList(const char* name, const QStringList& headers, const QList<ColumnKind>& kinds,
                      const QString& tip) {
    auto* list = new QTreeWidget;
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels(headers);
    setupList(list, kinds);
    list->setToolTip(tip);
    return list;
}

// Besides the locale text, the real start and end QDates are stored under Qt::UserRole in the
// start column and the column after it. Callers pass 4 as the start column for phases and 3 for
// activities.
QTreeWidgetItem* addDatedRow(QTreeWidget* list, const QStringList& texts, int startColumn, const QDate& start,
                             const QDate& end) {
    QTreeWidgetItem* item = addListRow(list, texts);
    item->setData(startColumn, Qt::UserRole, start);
    item->setData(startColumn + 1, Qt::UserRole, end);
    return item;
}

} // namespace

// The UI is built first because the rest of the constructor writes into its widgets. The
// connection is opened before the session is made, so the session starts on an open connection,
// with the hours per day taken from the context.
Schedule::Schedule(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx), connection_(ctx) {
    setObjectName(QStringLiteral("Schedule"));
    setWindowTitle(QStringLiteral("Schedule a Project"));
    buildUi();
    connection_.openIfClosed();
    session_ = std::make_unique<ScheduleSession>(connection_.cn(), hoursPerDay(ctx_));
    dt_prj_stdt->setDate(ctx_.today());
    // The box and the session both start at today, so the form has a start date even before any
    // project is chosen.
    session_->setStart(ctx_.today());

    QStringList names;
    // If loading the names fails, guarded reports it and the combo stays empty.
    guarded([&] { names = ScheduleStore::projectNames(connection_.cn()); });
    cmb_proj_name->addItems(names);
    Schedule_->setCurrentIndex(kHighLevelTab);
    // Setting an index in code does not emit activated, so the first project is loaded by the
    // explicit call below. With no names the combo is left without a selection.
    cmb_proj_name->setCurrentIndex(-1);
    if (cmb_proj_name->count() > 0) {
        cmb_proj_name->setCurrentIndex(0);
        chooseProject(cmb_proj_name->currentText());
    }
    // The handler listens to activated rather than an index change, so only a user's choice
    // reloads a project. Choosing the project already shown also reloads it, which discards
    // unsaved edits.
    connect(cmb_proj_name, &QComboBox::activated, this,
            [this](int index) { chooseProject(cmb_proj_name->itemText(index)); });
    flatten_buttons(this);
    relabel_form(ctx_, this, QStringLiteral("schedule"));
    keepSavesFromViewer(ctx_, {cmd_save_sch});
}

void Schedule::buildUi() {
    Schedule_ = new QTabWidget;
    Schedule_->setObjectName(QStringLiteral("Schedule"));
    Schedule_->addTab(buildHighLevelTab(), QStringLiteral("High Level Schedule"));
    Schedule_->addTab(buildDetailedTab(), QStringLiteral("Detailed Schedule"));
    // Every click on a tab recomputes the detailed schedule, also a click on the tab already shown.
    connect(Schedule_, &QTabWidget::currentChanged, this, [this] { tabClicked(); });
    // When another tab is clicked, currentChanged fires as well. Recomputing here only for the
    // current tab keeps such a click from recomputing twice.
    connect(Schedule_, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (index == Schedule_->currentIndex())
            tabClicked();
    });

    auto* frame = new QGroupBox(QStringLiteral("Project Schedule"));
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(Schedule_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
}

QWidget* Schedule::buildHighLevelTab() {
    auto* page = new QWidget;

    cmb_proj_name = new QComboBox;
    cmb_proj_name->setObjectName(QStringLiteral("cmb_proj_name"));
    cmb_proj_name->setToolTip(QStringLiteral("The project to schedule"));
    cmb_proj_name->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // With AdjustToContents, this keeps the box at least 24 characters wide even while it is
    // empty.
    cmb_proj_name->setMinimumContentsLength(24);
    // Read-only: the text comes from the session's estimate when a project is chosen.
    txt_pd = makeBox("txt_pd", QStringLiteral("The project's estimated effort in person days"), true);
    auto* project = new QGroupBox(QStringLiteral("Select Project"));
    project->setObjectName(QStringLiteral("Frame2"));
    auto* pg = new QGridLayout(project);
    pg->addWidget(makeLabel(QStringLiteral("&Project Name"), "lblProjectName", cmb_proj_name), 0, 0);
    pg->addWidget(cmb_proj_name, 0, 1);
    pg->addWidget(makeLabel(QStringLiteral("Estimated Effort in Person Days"), "lblEffort", txt_pd), 1, 0);
    pg->addWidget(txt_pd, 1, 1);
    cmb_ghost_baseline = new QComboBox;
    cmb_ghost_baseline->setObjectName(QStringLiteral("cmb_ghost_baseline"));
    cmb_ghost_baseline->setToolTip(
        QStringLiteral("A baseline whose phases the chart shows as thin grey bars under the current ones"));
    // Index 0 is the "(none)" entry that refreshBaselines always adds first, so it clears the
    // ghost; any other index passes its label.
    connect(cmb_ghost_baseline, &QComboBox::activated, this, [this](int index) {
        showBaseline(index <= 0 ? QString() : cmb_ghost_baseline->itemText(index));
    });
    pg->addWidget(makeLabel(QStringLiteral("Show base&line"), "lblGhostBaseline", cmb_ghost_baseline), 2, 0);
    pg->addWidget(cmb_ghost_baseline, 2, 1);

    txt_analysts =
        makeBox("txt_analysts", QStringLiteral("Number of analysts (Requirements and Design)"), false);
    txt_pgmrs = makeBox(
        "txt_pgmrs", QStringLiteral("Number of programmers (Construction, Testing, Documentation)"), false);
    // Both resource boxes take digits only, up to four of them (at most 9999), and select their
    // text on focus so typing replaces the value.
    for (QLineEdit* box : {txt_analysts, txt_pgmrs}) {
        installKeyFilter(box, KeyRule::Digits, 4);
        selectAllOnFocus(box);
        box->setMaximumWidth(80);
    }
    // The session learns a new count only when focus leaves the box, not on each keystroke, so a
    // half-typed number is never scheduled.
    onFocusOut(txt_analysts, this, [this] { leaveAnalysts(); });
    onFocusOut(txt_pgmrs, this, [this] { leaveProgrammers(); });
    dt_prj_stdt = new QDateEdit;
    dt_prj_stdt->setObjectName(QStringLiteral("dt_prj_stdt"));
    dt_prj_stdt->setCalendarPopup(true);
    dt_prj_stdt->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    dt_prj_stdt->setToolTip(QStringLiteral("The kick-off starts on the first working day after this date"));
    // As with the resource boxes, a new date reaches the session only when focus leaves the
    // editor.
    onFocusOut(dt_prj_stdt, this, [this] { leaveStartDate(); });
    auto* resources = new QGroupBox(QStringLiteral("Project Resources"));
    resources->setObjectName(QStringLiteral("Frame3"));
    auto* rg = new QGridLayout(resources);
    rg->addWidget(makeLabel(QStringLiteral("A&nalysts"), "lblAnalysts", txt_analysts), 0, 0);
    rg->addWidget(txt_analysts, 0, 1);
    rg->addWidget(makeLabel(QStringLiteral("Pro&grammers"), "lblProgrammers", txt_pgmrs), 1, 0);
    rg->addWidget(txt_pgmrs, 1, 1);
    rg->addWidget(makeLabel(QStringLiteral("Project &Start Date"), "lblStart", dt_prj_stdt), 2, 0);
    rg->addWidget(dt_prj_stdt, 2, 1);

    txt_phase =
        makeBox("txt_phase", QStringLiteral("Double-click a phase in the list to change its effort"), true);
    txt_ph_pd = makeBox("txt_ph_pd", QStringLiteral("The phase's new effort in person days"), false);
    installKeyFilter(txt_ph_pd, KeyRule::Any, 5); // a longer stored effort copied in stays whole
    txt_ph_pd->setMaximumWidth(80);
    selectAllOnFocus(txt_ph_pd);
    // The button has an icon and no text, so its Alt+A shortcut is set explicitly instead of
    // through a mnemonic.
    cmd_sch_edt = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QString());
    cmd_sch_edt->setObjectName(QStringLiteral("cmd_sch_edt"));
    cmd_sch_edt->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    cmd_sch_edt->setToolTip(QStringLiteral("Save Definition or Modifications (Alt+A)"));
    connect(cmd_sch_edt, &QPushButton::clicked, this, &Schedule::savePhaseEdit);
    txt_tot_sch_pd = makeBox("txt_tot_sch_pd", QStringLiteral("The sum of the phase efforts"), true);
    txt_tot_sch_pd->setMaximumWidth(100);
    auto* edit = new QGroupBox(QStringLiteral("Schedule"));
    edit->setObjectName(QStringLiteral("Frame4"));
    auto* eg = new QGridLayout(edit);
    eg->addWidget(makeLabel(QStringLiteral("Software DevelopmentPhase"), "lblPhase", txt_phase), 0, 0);
    eg->addWidget(txt_phase, 0, 1, 1, 2);
    eg->addWidget(makeLabel(QStringLiteral("&Effort in Person Days"), "lblPhaseEffort", txt_ph_pd), 1, 0);
    eg->addWidget(txt_ph_pd, 1, 1);
    eg->addWidget(cmd_sch_edt, 1, 2, Qt::AlignLeft);
    eg->addWidget(makeLabel(QStringLiteral("Total Scheduled PD "), "lblTotal", txt_tot_sch_pd), 2, 0);
    eg->addWidget(txt_tot_sch_pd, 2, 1);
    eg->setColumnStretch(1, 1);

    cmd_resch = new QPushButton(QStringLiteral("Re-S&chedule"));
    cmd_resch->setObjectName(QStringLiteral("cmd_resch"));
    cmd_resch->setToolTip(QStringLiteral("Start afresh from the default phase efforts"));
    connect(cmd_resch, &QPushButton::clicked, this, &Schedule::reschedule);
    cmd_save_sch = new QPushButton(QStringLiteral("Sa&ve Schedule"));
    cmd_save_sch->setObjectName(QStringLiteral("cmd_save_sch"));
    cmd_save_sch->setToolTip(QStringLiteral("Store the start date, the efforts and the resources"));
    connect(cmd_save_sch, &QPushButton::clicked, this, &Schedule::saveSchedule);
    cmd_prn_sch = new QPushButton(QStringLiteral("Pr&int Schedule"));
    cmd_prn_sch->setObjectName(QStringLiteral("cmd_prn_sch"));
    cmd_prn_sch->setToolTip(
        QStringLiteral("The phases, their chart and the detailed schedule as a printable report"));
    connect(cmd_prn_sch, &QPushButton::clicked, this, &Schedule::printSchedule);
    cmd_baselines = new QPushButton(QStringLiteral("&Baselines…"));
    cmd_baselines->setObjectName(QStringLiteral("cmd_baselines"));
    cmd_baselines->setToolTip(
        QStringLiteral("Freeze this schedule with its estimate under a label, or compare versions"));
    // Emits an empty name when no project is chosen, so the receiver is asked even then; the
    // forecast button below emits nothing in that case.
    connect(cmd_baselines, &QPushButton::clicked, this, [this] {
        emit baselinesRequested(session_ && session_->hasProject() ? session_->projectName() : QString());
    });
    enterMovesFocus(this);
    cmd_forecast = new QPushButton(QStringLiteral("Forec&ast"));
    cmd_forecast->setObjectName(QStringLiteral("cmd_forecast"));
    cmd_forecast->setToolTip(QStringLiteral("Finish dates, effort and cost at P10 to P90 for this project"));
    connect(cmd_forecast, &QPushButton::clicked, this, [this] {
        if (session_ && session_->hasProject())
            emit forecastRequested(session_->projectName());
    });

    // editSelectedPhase reads the phase name from column 1 and the effort from column 2. The dates
    // in columns 4 and 5 also carry UserRole values.
    lvw_sched = makeList("lvw_sched",
                         {QStringLiteral("Sl. NO"), QStringLiteral("Phase"), QStringLiteral("Effort in PD"),
                          QStringLiteral("Duration in Days"), QStringLiteral("Start Date"),
                          QStringLiteral("End Date")},
                         {ColumnKind::Number, ColumnKind::Text, ColumnKind::Number, ColumnKind::Number,
                          ColumnKind::Date, ColumnKind::Date},
                         QStringLiteral("Double-click a phase to change its effort"));
    // The widths are given in header order, one per column.
    fitColumns(lvw_sched, {800, 3200, 1300, 1600, 1400, 1400});
    // A double-click only copies the row into the edit boxes; nothing changes until the apply
    // button is pressed.
    connect(lvw_sched, &QTreeWidget::itemDoubleClicked, this, [this] { editSelectedPhase(); });
    ganttPhases = new GanttChart;
    ganttPhases->setObjectName(QStringLiteral("gantt_sched"));

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(project);
    left->addWidget(resources);
    top->addLayout(left);
    auto* right = new QVBoxLayout;
    right->addWidget(edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_resch);
    buttons->addWidget(cmd_save_sch);
    buttons->addWidget(cmd_prn_sch);
    buttons->addWidget(cmd_baselines);
    buttons->addWidget(cmd_forecast);
    right->addLayout(buttons);
    right->addStretch();
    top->addLayout(right, 1);

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(lvw_sched);
    split->addWidget(ganttPhases);
    split->setChildrenCollapsible(false);
    // Eight rows need little room; the chart gets the rest.
    split->setSizes({230, 400});

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(split, 1);

    // The chain runs project, baseline, resources, start date, phase edit, buttons, list;
    // cmd_forecast is not placed in it.
    setTabOrder(cmb_proj_name, cmb_ghost_baseline);
    setTabOrder(cmb_ghost_baseline, txt_analysts);
    setTabOrder(txt_analysts, txt_pgmrs);
    setTabOrder(txt_pgmrs, dt_prj_stdt);
    setTabOrder(dt_prj_stdt, txt_ph_pd);
    setTabOrder(txt_ph_pd, cmd_sch_edt);
    setTabOrder(cmd_sch_edt, cmd_resch);
    setTabOrder(cmd_resch, cmd_save_sch);
    setTabOrder(cmd_save_sch, cmd_prn_sch);
    setTabOrder(cmd_prn_sch, cmd_baselines);
    setTabOrder(cmd_baselines, lvw_sched);
    return page;
}

QWidget* Schedule::buildDetailedTab() {
    auto* page = new QWidget;
    txt_prjname = makeBox("txt_prjname", QStringLiteral("The project being scheduled"), true);
    cmd_exp_sch = new QPushButton(QStringLiteral("E&xport Schedule"));
    cmd_exp_sch->setObjectName(QStringLiteral("cmd_exp_sch"));
    cmd_exp_sch->setToolTip(QStringLiteral("Choose a folder for the workbook"));
    connect(cmd_exp_sch, &QPushButton::clicked, this, &Schedule::showExportControls);

    Drive1 = new QComboBox;
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Drive1->setToolTip(QStringLiteral("The volume to export to"));
    // activated fires only on a user's choice, so showExportControls calls chooseDrive itself
    // after selecting a volume in code.
    connect(Drive1, &QComboBox::activated, this, &Schedule::chooseDrive);
    folders_ = new QFileSystemModel(this);
    // Lists directories only, without the dot entries, since the user picks a folder and never a
    // file.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    Dir1 = new QTreeView;
    Dir1->setObjectName(QStringLiteral("Dir1"));
    Dir1->setModel(folders_);
    // Columns past the first (the name) are hidden, so the tree shows folder names only.
    for (int c = 1; c < folders_->columnCount(); ++c)
        Dir1->hideColumn(c);
    Dir1->setHeaderHidden(true);
    Dir1->setToolTip(QStringLiteral("The folder the workbook goes into"));
    Dir1->setMinimumHeight(120);
    Dir1->setMaximumHeight(200);
    cmd_exp_go = new QPushButton(QStringLiteral("Export Sched&ule"));
    cmd_exp_go->setObjectName(QStringLiteral("cmd_exp_go"));
    cmd_exp_go->setToolTip(QStringLiteral("Write <project>.xlsx into the chosen folder"));
    connect(cmd_exp_go, &QPushButton::clicked, this, &Schedule::exportSchedule);

    exportPanel_ = new QWidget;
    exportPanel_->setObjectName(QStringLiteral("exportPanel"));
    auto* eg = new QGridLayout(exportPanel_);
    eg->setContentsMargins(0, 0, 0, 0);
    eg->addWidget(makeLabel(QStringLiteral("Volu&me"), "lblDrive", Drive1), 0, 0);
    eg->addWidget(Drive1, 0, 1);
    eg->addWidget(cmd_exp_go, 0, 2);
    eg->addWidget(makeLabel(QStringLiteral("F&older"), "lblFolder", Dir1), 1, 0, Qt::AlignTop);
    eg->addWidget(Dir1, 1, 1, 1, 2);
    eg->setColumnStretch(1, 1);

    cmd_exp_xml = new QPushButton(QStringLiteral("Export to Pro&ject XML..."));
    cmd_exp_xml->setObjectName(QStringLiteral("cmd_exp_xml"));
    cmd_exp_xml->setToolTip(QStringLiteral("Write the schedule as a Project XML file for planning tools"));
    connect(cmd_exp_xml, &QPushButton::clicked, this, &Schedule::exportProjectXml);

    lvw_det_sch = makeList("lvw_det_sch",
                           {QStringLiteral("Sl. NO"), QStringLiteral("Activity"), QStringLiteral("Duration"),
                            QStringLiteral("Start Date"), QStringLiteral("End Date"),
                            QStringLiteral("Predecessor"), QStringLiteral("Resources")},
                           {ColumnKind::Number, ColumnKind::Text, ColumnKind::Number, ColumnKind::Date,
                            ColumnKind::Date, ColumnKind::Text, ColumnKind::Text},
                           QStringLiteral("The activities of the schedule"));
    fitColumns(lvw_det_sch, {800, 4200, 1100, 1400, 1400, 1400, 1800});
    ganttActivities = new GanttChart;
    ganttActivities->setObjectName(QStringLiteral("gantt_det_sch"));

    auto* header = new QHBoxLayout;
    header->addWidget(makeLabel(QStringLiteral("Name of Project"), "lblPrjName", txt_prjname));
    header->addWidget(txt_prjname, 1);
    header->addWidget(cmd_exp_sch);
    header->addWidget(cmd_exp_xml);

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(lvw_det_sch);
    split->addWidget(ganttActivities);
    split->setChildrenCollapsible(false);
    split->setSizes({400, 400});

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(header);
    layout->addWidget(exportPanel_);
    layout->addWidget(split, 1);
    // The panel starts hidden; cmd_exp_sch shows it, and a successful export hides it again.
    hideExportControls();
    return page;
}

// Runs one step and reports a DbError with the standard database message or a NumberRefused as a
// warning, returning false for either. Any other exception passes through. Callers use the result
// to decide whether to redraw or to put a box back to the session's value.
bool Schedule::guarded(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return false;
    } catch (const NumberRefused& e) {
        ctx_.prompter->inform(e.text(), programTitle(), Prompter::Icon::Warning);
        return false;
    }
}

// choose returns false when the name is unknown. Then, as on an error, every box keeps its
// previous value.
void Schedule::chooseProject(const QString& name) {
    if (!session_)
        return;
    bool found = false;
    if (!guarded([&] { found = session_->choose(name, ctx_.today()); }) || !found)
        return;
    txt_pd->setText(session_->estimateText());
    txt_analysts->setText(session_->analysts());
    txt_pgmrs->setText(session_->programmers());
    dt_prj_stdt->setDate(session_->start());
    // Cleared before refreshBaselines so a baseline picked for the previous project is never drawn
    // over this one. With an empty label refreshBaselines does not redraw, so showPhases runs
    // exactly once here.
    ghostLabel_.clear();
    refreshBaselines();
    showPhases();
}

// Rebuilds the baseline choices for the current project, with "(none)" always at index 0. If
// listing fails, only "(none)" remains and the remembered label is left as it was.
void Schedule::refreshBaselines() {
    cmb_ghost_baseline->clear();
    cmb_ghost_baseline->addItem(QStringLiteral("(none)"));
    if (!session_ || !session_->hasProject())
        return;
    if (!guarded([&] {
            for (const QJsonObject& doc : BaselineStore::list(connection_.cn(), session_->projectId()))
                cmb_ghost_baseline->addItem(doc.value(QStringLiteral("label")).toString());
        }))
        return;
    // kept is 0 when no ghost is remembered, and -1 when the remembered label is no longer listed.
    // For example, if "v2" was removed, findText gives -1: the combo shows "(none)", the label is
    // dropped and the phases are redrawn without a ghost.
    const int kept = ghostLabel_.isEmpty() ? 0 : cmb_ghost_baseline->findText(ghostLabel_);
    cmb_ghost_baseline->setCurrentIndex(std::max(kept, 0));
    if (kept < 0) {
        ghostLabel_.clear();
        showPhases();
    }
}

// The label is remembered even if the combo does not list it; showPhases then draws a ghost only
// when the store returns a document for that label.
void Schedule::showBaseline(const QString& label) {
    ghostLabel_ = label;
    const int at = label.isEmpty() ? 0 : cmb_ghost_baseline->findText(label);
    if (at >= 0)
        cmb_ghost_baseline->setCurrentIndex(at);
    showPhases();
}

// The session gets the raw text and parses it. Any refusal comes back as an exception that guarded
// reports.
void Schedule::leaveAnalysts() {
    if (!session_)
        return;
    if (guarded([&] { session_->setAnalysts(txt_analysts->text()); }))
        showPhases();
    else // refused (a schedule past the last day): the box shows what the schedule still uses
        txt_analysts->setText(session_->analysts());
}

void Schedule::leaveProgrammers() {
    if (!session_)
        return;
    if (guarded([&] { session_->setProgrammers(txt_pgmrs->text()); }))
        showPhases();
    else // refused (a schedule past the last day): the box shows what the schedule still uses
        txt_pgmrs->setText(session_->programmers());
}

// The date is taken only when focus leaves the editor, and the same refusal rule as for the
// resource boxes applies.
void Schedule::leaveStartDate() {
    if (!session_)
        return;
    if (guarded([&] { session_->setStart(dt_prj_stdt->date()); }))
        showPhases();
    else // refused (a schedule past the last day): the box shows what the schedule still uses
        dt_prj_stdt->setDate(session_->start());
}

// Redraws the phase list, the total and the phase chart from the session. With no project, the
// list and the chart are emptied.
void Schedule::showPhases() {
    if (!session_)
        return;
    lvw_sched->clear();
    if (!session_->hasProject()) {
        ganttPhases->setBars({}, {});
        return;
    }
    std::optional<BaselineFigures> ghost;
    // A failure to load the ghost is reported, but the phases are still drawn, without ghost bars.
    if (!ghostLabel_.isEmpty())
        guarded([&] {
            if (const std::optional<QJsonObject> doc =
                    BaselineStore::load(connection_.cn(), session_->projectId(), ghostLabel_))
                ghost = figuresOf(*doc);
        });
    std::vector<GanttBar> bars;
    int sno = 1;
    for (const PhaseRow& r : session_->phases().rows) {
        addDatedRow(lvw_sched,
                    {QString::number(sno++), r.phase, generalText(r.effort), generalText(r.duration),
                     shortDate(r.start), shortDate(r.end)},
                    4, r.start, r.end);
        GanttBar bar{r.phase, r.start, r.end, r.milestone()};
        // phaseIndex maps a phase name to its slot in the baseline's start and end arrays. A name
        // it does not know (-1) gets no ghost bar.
        if (const int i = phaseIndex(r.phase); ghost && i >= 0) {
            bar.ghostStart = ghost->phaseStarts[i];
            bar.ghostEnd = ghost->phaseEnds[i];
        }
        bars.push_back(bar);
    }
    txt_tot_sch_pd->setText(session_->totalText());
    // The chart receives the session's holidays along with the bars.
    ganttPhases->setBars(std::move(bars), session_->holidays());
}

// Copies the selected phase's name and shown effort into the edit boxes. Focusing the effort box
// selects its text, so typing replaces it.
void Schedule::editSelectedPhase() {
    const QTreeWidgetItem* item = lvw_sched->currentItem();
    if (!item)
        return;
    txt_phase->setText(item->text(1));
    txt_ph_pd->setText(item->text(2));
    txt_ph_pd->setFocus(Qt::OtherFocusReason);
}

void Schedule::savePhaseEdit() {
    if (!session_)
        return;
    // An empty phase box means no row was picked, so the save does nothing and shows no message.
    if (isBlank(txt_phase->text()))
        return;
    if (isBlank(txt_ph_pd->text())) {
        ctx_.prompter->inform(QStringLiteral("Effort in Person Days box is empty!!"), programTitle(),
                              Prompter::Icon::Information);
        return;
    }
    // The boxes are cleared only after the session accepted the edit, so a refused value stays in
    // the box to be corrected.
    if (!session_->hasProject())
        return;
    if (!guarded([&] { session_->editPhase(txt_phase->text(), txt_ph_pd->text()); }))
        return;
    showPhases();
    txt_phase->clear();
    txt_ph_pd->clear();
}

void Schedule::reschedule() {
    if (!session_)
        return;
    // Any answer other than Ok, including Cancel and Delete, leaves the schedule as it is.
    if (ctx_.prompter->ask(QStringLiteral("Warning! - This will remove the existing schedule and makes "
                                          "schedule afresh - Do you wish to continue?"),
                           programTitle(), Prompter::Buttons::DeleteOkCancel,
                           Prompter::Icon::Warning) != Prompter::Answer::Ok)
        return;
    if (guarded([&] { session_->reschedule(); }))
        showPhases();
}

void Schedule::saveSchedule() {
    if (!session_)
        return;
    bool saved = false;
    // save may return false without throwing; then nothing is announced.
    if (guarded([&] { saved = session_->save(); }) && saved)
        announce(this, QStringLiteral("Schedule saved"));
}

// The project name is copied only when the detailed tab is current. The detailed schedule is
// recomputed for a click on either tab, so detailed_ follows the latest phase edits.
void Schedule::tabClicked() {
    if (Schedule_->currentIndex() == kDetailedTab)
        txt_prjname->setText(cmb_proj_name->currentText());
    showDetailed();
}

void Schedule::showDetailed() {
    if (!session_)
        return;
    lvw_det_sch->clear();
    // Emptied before recomputing, so a failed recompute leaves no earlier activities for the
    // exports to write.
    detailed_.clear();
    if (!session_->hasProject()) {
        ganttActivities->setBars({}, {});
        return;
    }
    if (!guarded([&] { detailed_ = session_->detailed(); }))
        return;
    std::vector<GanttBar> bars;
    int sno = 1;
    for (const ActivityRow& a : detailed_) {
        addDatedRow(lvw_det_sch,
                    {QString::number(sno), a.activity, generalText(a.duration), shortDate(a.start),
                     shortDate(a.end), a.predecessor, a.resources},
                    3, a.start, a.end);
        // The bar label repeats the row number, so "3" and an activity name give the label "3
        // <activity>" and match the list's third row.
        bars.push_back({QStringLiteral("%1 %2").arg(sno).arg(a.activity), a.start, a.end, a.milestone()});
        ++sno;
    }
    ganttActivities->setBars(std::move(bars), session_->holidays());
}

// Each item shows the root in native separators and keeps the root as Qt reports it in its data,
// which findData and chooseDrive use.
void Schedule::fillDrives() {
    Drive1->clear();
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid())
            Drive1->addItem(QDir::toNativeSeparators(volume.rootPath()), volume.rootPath());
}

void Schedule::showExportControls() {
    fillDrives();
    exportPanel_->setVisible(true);
    cmd_exp_sch->setVisible(false);
    // Start in the folder last used, else the user's Documents, on the volume that holds it.
    const QString home = startFolder();
    const QStorageInfo homeVolume(home);
    // findData compares the start folder's volume root with the stored roots. chooseDrive runs
    // before chooseFolder because it clears the tree's current folder. If the volume is not
    // listed, the first volume is used with no folder selected.
    const int index = Drive1->findData(homeVolume.rootPath());
    if (index >= 0) {
        Drive1->setCurrentIndex(index);
        chooseDrive(index);
        chooseFolder(home);
    } else if (Drive1->count() > 0) {
        Drive1->setCurrentIndex(0);
        chooseDrive(0);
    }
    Drive1->setFocus(Qt::OtherFocusReason);
}

void Schedule::hideExportControls() {
    exportPanel_->setVisible(false);
    cmd_exp_sch->setVisible(true);
}

// A volume that is invalid, not ready or unreadable is refused and the export button is disabled.
// Otherwise the tree is rooted at the volume, its selection is cleared so chosenFolder falls back
// to the volume root, and export is enabled again.
void Schedule::chooseDrive(int index) {
    const QString root = Drive1->itemData(index).toString();
    const QStorageInfo volume(root);
    if (!volume.isValid() || !volume.isReady() || !QFileInfo(root).isReadable()) {
        ctx_.prompter->inform(QStringLiteral("Wrong Drive Selected"), programTitle(),
                              Prompter::Icon::Information);
        // After a refusal the combo still shows some entry when any exist.
        if (Drive1->currentIndex() < 0 && Drive1->count() > 0)
            Drive1->setCurrentIndex(0);
        cmd_exp_go->setEnabled(false);
        return;
    }
    folders_->setRootPath(root);
    Dir1->setRootIndex(folders_->index(root));
    Dir1->setCurrentIndex(QModelIndex());
    cmd_exp_go->setEnabled(true);
}

void Schedule::chooseFolder(const QString& path) {
    const QModelIndex index = folders_->index(path);
    if (!index.isValid())
        return;
    Dir1->setCurrentIndex(index);
    Dir1->scrollTo(index);
}

// Returns the folder picked in the tree, else the chosen volume's root; with no volume in the
// combo this is an empty string.
QString Schedule::chosenFolder() const {
    const QModelIndex current = Dir1->currentIndex();
    if (current.isValid())
        return folders_->filePath(current);
    return Drive1->currentData().toString();
}

void Schedule::exportSchedule() {
    if (!session_)
        return;
    BusyCursor busy;
    WorkbookHeader header = session_->workbookHeader();
    // The workbook is named after the project shown on the detailed tab, not the session's name.
    header.projectName = txt_prjname->text();
    std::vector<ExtraSheet> sheets;
    // Forecast sheets are optional: if building them fails, the error is reported and the workbook
    // is written without them.
    if (session_->hasProject())
        guarded([&] {
            sheets = forecast::ForecastReport::projectSheets(
                ctx_, connection_.cn(), session_->projectName(),
                forecast::ForecastReport::historyDefaultsOf(ctx_, connection_.cn()));
        });
    const ExportOutcome outcome = exportDetailedSchedule(exportTemplatePath(ctx_.programDir), chosenFolder(),
                                                         header, detailed_, sheets);
    if (!outcome.ok) {
        // A folder that cannot be used is shown as information, any other failure as critical.
        ctx_.prompter->inform(outcome.message, programTitle(),
                              outcome.invalidFolder ? Prompter::Icon::Information : Prompter::Icon::Critical);
        return;
    }
    // The folder is remembered and the panel hidden only on success, so after a failure the user
    // can pick another folder right away.
    rememberFolder(outcome.path);
    ctx_.prompter->inform(QStringLiteral("Excel file is created at - ") + outcome.path, programTitle(),
                          Prompter::Icon::Information);
    announce(this, QStringLiteral("Excel file written to ") + QDir::toNativeSeparators(outcome.path));
    hideExportControls();
}

void Schedule::exportProjectXml() {
    // The suggestion joins the start folder with a base name made from the project shown on the
    // detailed tab. If the dialog is cancelled, the path is empty and nothing is written.
    const QString suggested =
        QDir(startFolder()).filePath(exportBaseName(txt_prjname->text()) + QStringLiteral(".xml"));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Export to Project XML"),
                                                      suggested, QStringLiteral("Project XML (*.xml)"));
    if (!path.isEmpty())
        exportProjectXmlTo(path);
}

void Schedule::exportProjectXmlTo(const QString& path) {
    if (!session_)
        return;
    if (!session_->hasProject())
        return;
    QString error;
    // The plan is built from detailed_, the activities the detailed tab last computed.
    // writeProjectXml returns error text, which is empty when the file was written.
    if (!guarded([&] { error = writeProjectXml(path, session_->plan(detailed_)); }))
        return;
    if (!error.isEmpty()) {
        ctx_.prompter->inform(error, programTitle(), Prompter::Icon::Critical);
        return;
    }
    rememberFolder(path);
    announce(this, QStringLiteral("Project XML written to ") + QDir::toNativeSeparators(path));
}

void Schedule::printSchedule() {
    if (!session_ || !session_->hasProject()) {
        ctx_.prompter->inform(QStringLiteral("Select a project to print its schedule"), programTitle(),
                              Prompter::Icon::Information);
        return;
    }
    // The report is built before any window is touched, so a failure leaves an open report window
    // showing its previous report.
    std::optional<Report> report;
    try {
        report =
            ScheduleReport::make(ctx_, *session_, EstimationReports::companyName(connection_.cn()),
                                 forecast::ForecastReport::projectSection(
                                     ctx_, connection_.cn(), session_->projectName(),
                                     forecast::ForecastReport::historyDefaultsOf(ctx_, connection_.cn())));
    } catch (const ReportError& e) {
        ctx_.prompter->inform(e.text(), programTitle(), Prompter::Icon::Critical);
        return;
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    // The report window is created once and then reused for later prints with the new report.
    if (!reportWindow_) {
        reportWindow_ = new QWidget;
        reportWindow_->setObjectName(QStringLiteral("rpt_schedule_window"));
        reportWindow_->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(reportWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ReportViewer(ctx_, reportWindow_));
        // A child of the main window like every other report; shown alone only without one (tests).
        QMdiArea* area = nullptr;
        // Walks up the parents to the nearest MDI area, if any.
        for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget())
            area = qobject_cast<QMdiArea*>(w);
        if (area) {
            QMdiSubWindow* sub = area->addSubWindow(reportWindow_);
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->setWindowIcon(window()->windowIcon());
            // When the report window is destroyed, its sub-window is closed too; the call is
            // queued so it runs after the destruction has finished.
            connect(
                reportWindow_, &QObject::destroyed, sub, [sub] { sub->close(); }, Qt::QueuedConnection);
            sub->showMaximized();
        } else {
            // Without an MDI area the report becomes a separate top-level window, parented to this
            // form.
            reportWindow_->setParent(this, Qt::Window);
            reportWindow_->resize(1000, 760);
        }
    }
    reportWindow_->setWindowTitle(QStringLiteral("Project Schedule - ") + session_->projectName());
    // The one ReportViewer added when the window was built receives the new report.
    reportWindow_->findChild<ReportViewer*>()->setReport(*report);
    reportWindow_->show();
    // In the MDI case the sub-window is made the active one; otherwise the window itself is
    // activated.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(reportWindow_->parentWidget()))
        sub->mdiArea()->setActiveSubWindow(sub);
    else
        reportWindow_->activateWindow();
    reportWindow_->raise();
}

void Schedule::closeEvent(QCloseEvent* event) {
    session_.reset(); // it shares the connection, which goes now
    connection_.release();
    // The base handler accepts the event, so the form closes after the session and the connection
    // are gone.
    QWidget::closeEvent(event);
}

} // namespace quorva
