/*
 * Hosts every tool form as a child window in an MDI area. The constructor builds the menus,
 * toolbar and status bar and fills a table that maps names to form factories. Menu commands,
 * toolbar buttons and signals from child forms all go through showChild, which raises an open
 * child with that name or creates one from the table. load() must run after construction to open
 * the connection, read the user group and decide whether the audit command is enabled. Closing or
 * exiting first closes every child and stops if any child stays open.
 */
#include "mdi_timesheet.h"

#include "admin/frm_companydetails.h"
#include "admin/mainform.h"
#include "admin/usergroup.h"
#include "cost/frm_cost_estimation.h"
#include "cost/matls.h"
#include "estimation/frm_addnew_project.h"
#include "estimation/frm_estimationdialog.h"
#include "estimation/frm_ssu.h"
#include "forecast/frm_forecast.h"
#include "frm_about.h"
#include "frmsplash.h"
#include "helpwindow.h"
#include "history/frm_actuals.h"
#include "history/frm_baselines.h"
#include "reports/frm_est_reps.h"
#include "reports/frm_estimation_reps.h"
#include "schedule/frm_schedule.h"
#include "schedule/holidays.h"
#include "server/frm_audit.h"
#include "ui_common/relabel.h"
#include "ui_common/widgets.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace quorva {

// The status bar reads ctx_.today while it is being built, so the context must be filled before
// this window is constructed.
MDI_TimeSheet::MDI_TimeSheet(AppContext& ctx, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), connection_(ctx) {
    setObjectName(QStringLiteral("MDI_TimeSheet"));
    setWindowTitle(QStringLiteral("Quorva"));
    setWindowIcon(QIcon(quorvaLogo(64)));
    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("mdiArea"));
    mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdi_);
    buildMenus();
    buildToolBar();
    buildStatusBar();
    registerChildren();
    // Activating another child can change whether the title carries a child's caption.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { updateTitle(); });
    resize(1100, 760);
}

// The Help and About windows are created without a parent, so this window deletes them itself.
MDI_TimeSheet::~MDI_TimeSheet() {
    if (help_)
        delete help_;
    if (about_)
        delete about_;
}

// If the connection cannot be opened, it returns false early: the user group stays empty and the
// audit command stays disabled.
bool MDI_TimeSheet::load() {
    if (!connection_.openIfClosed())
        return false;
    // The group is refreshed before it is read so the status panel and audit check use the current
    // value.
    refreshUserGroup(ctx_);
    const QString group = currentUserGroup(ctx_);
    userGroup_ = group;
    statusPanels_[0]->setText(userStatusText(group));
    // The trail exists only on a team server, and only administrators may read it.
    const bool mayAudit = connection_.settings().isPostgres() && group == kGroupAdministrator;
    auditAction_->setEnabled(mayAudit);
    auditAction_->setToolTip(mayAudit ? QStringLiteral("Who changed what on the team server, and when")
                                      : QStringLiteral("Only for administrators on a team server"));
    // Relabelling may change the window title, so the designed title is captured only after it
    // runs; updateTitle then adds any maximised child's caption.
    relabel_form(ctx_, this, QStringLiteral("MDI"));
    designedTitle_ = windowTitle();
    updateTitle();
    return true;
}

// An empty child means the caller wires the action itself, as with Exit, User Guide and About. The
// child name is captured by value, so each action opens its own form.
QAction* MDI_TimeSheet::addCommand(QMenu* menu, const QString& objectName, const QString& text,
                                   const QString& child, const QString& designed) {
    QAction* action = menu->addAction(text);
    action->setObjectName(objectName);
    // The label table is written for the designed caption, without the access key added since.
    if (!designed.isEmpty())
        setDesignedText(action, designed);
    if (!child.isEmpty())
        connect(action, &QAction::triggered, this, [this, child] { showChild(child); });
    return action;
}

// Every child name passed to addCommand must be a key registered in registerChildren, or showChild
// returns nullptr and the command does nothing.
void MDI_TimeSheet::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction* admin = addCommand(file, QStringLiteral("mnuAdministration"), QStringLiteral("&Adminstration"),
                                QStringLiteral("MainForm"));
    admin->setStatusTip(tr("Create and change projects"));
    QMenu* estimation = file->addMenu(QStringLiteral("&Estimation"));
    estimation->setObjectName(QStringLiteral("mnuEstimation"));
    addCommand(estimation, QStringLiteral("mnuSizeEffort"), QStringLiteral("&Size && Effort Estimation"),
               QStringLiteral("Frm_estimationdialog"), QStringLiteral("Size && Effort Estimation"));
    addCommand(estimation, QStringLiteral("mnuCopyEstimate"), QStringLiteral("&Copy an Existing Estimate"),
               QStringLiteral("Frm_AddNew_Project"), QStringLiteral("Copy an Existing Estimate"));
    addCommand(estimation, QStringLiteral("mnuCostEstimation"), QStringLiteral("Cos&t Estimation"),
               QStringLiteral("frm_cost_estimation"), QStringLiteral("Cost Estimation"));
    addCommand(estimation, QStringLiteral("mnuSchedule"), QStringLiteral("Schedule a &project"),
               QStringLiteral("Schedule"), QStringLiteral("Schedule a project"));
    addCommand(estimation, QStringLiteral("mnuBaselines"), QStringLiteral("&Baselines"),
               QStringLiteral("frm_baselines"), QStringLiteral("Baselines"));
    addCommand(estimation, QStringLiteral("mnuRecordActuals"), QStringLiteral("&Record Actuals"),
               QStringLiteral("frm_actuals"), QStringLiteral("Record Actuals"));
    addCommand(estimation, QStringLiteral("mnuForecast"), QStringLiteral("F&orecast"),
               QStringLiteral("frm_forecast"), QStringLiteral("Forecast"))
        ->setStatusTip(tr("Effort, cost and finish date at P10 to P90 for an SSU estimate"));
    file->addSeparator()->setObjectName(QStringLiteral("mnuFileSep"));
    // Exit has no child form; it is connected to exitProgram just below.
    QAction* exitAction = addCommand(file, QStringLiteral("mnuExit"), QStringLiteral("E&xit"), {});
    connect(exitAction, &QAction::triggered, this, &MDI_TimeSheet::exitProgram);

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    addCommand(tools, QStringLiteral("mnuCompanyDetails"), QStringLiteral("Company &Details"),
               QStringLiteral("Frm_CompanyDetails"));
    addCommand(tools, QStringLiteral("mnuCostItems"), QStringLiteral("Maintain &Cost Items"),
               QStringLiteral("matls"), QStringLiteral("Maintain Cost Items"));
    addCommand(tools, QStringLiteral("mnuHolidays"), QStringLiteral("Maintain &Holidays"),
               QStringLiteral("holidays"), QStringLiteral("Maintain Holidays"));
    auditAction_ = addCommand(tools, QStringLiteral("mnuAuditTrail"), QStringLiteral("&Audit Trail"),
                              QStringLiteral("frm_audit"), QStringLiteral("Audit Trail"));
    auditAction_->setEnabled(false); // until the connection says who the user is
    // Without this, the audit command's tooltip set in load() would not appear in the menu.
    tools->setToolTipsVisible(true);

    QMenu* reports = bar->addMenu(QStringLiteral("&Reports"));
    reports->setObjectName(QStringLiteral("mnuReports"));
    addCommand(reports, QStringLiteral("mnuEstimationReports"), QStringLiteral("&Estimation Reports"),
               QStringLiteral("frm_estimation_reps"), QStringLiteral("Estimation Reports"));

    windowMenu_ = bar->addMenu(QStringLiteral("&Window"));
    windowMenu_->setObjectName(QStringLiteral("mnuWindow"));
    // The Window menu is rebuilt each time it opens, so it always lists the children open at that
    // moment.
    connect(windowMenu_, &QMenu::aboutToShow, this, &MDI_TimeSheet::fillWindowMenu);

    // Closes the active child window; kept on the main window so the keys work whatever menu is shown.
    closeChild_ = new QAction(tr("Cl&ose Window"), this);
    closeChild_->setObjectName(QStringLiteral("mnuCloseWindow"));
    closeChild_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_F4)});
    // The shortcut works whenever the main window, including any of its children, is the active
    // window.
    closeChild_->setShortcutContext(Qt::WindowShortcut);
    closeChild_->setToolTip(tr("Close the active window (Ctrl+W, Ctrl+F4)"));
    connect(closeChild_, &QAction::triggered, mdi_, &QMdiArea::closeActiveSubWindow);
    // Adding the action to the window keeps its keys active even when no menu shows it;
    // fillWindowMenu also places it in the Window menu.
    addAction(closeChild_);

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction* guide = addCommand(help, QStringLiteral("mnuUserGuide"), QStringLiteral("&User Guide"), {});
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    // An application-wide F1 opens the guide even while the help window or About box has focus.
    guide->setShortcutContext(Qt::ApplicationShortcut);
    connect(guide, &QAction::triggered, this, &MDI_TimeSheet::showHelp);
    help->addSeparator()->setObjectName(QStringLiteral("mnuHelpSep"));
    QAction* about = addCommand(help, QStringLiteral("mnuAbout"), QStringLiteral("&About Quorva"), {});
    connect(about, &QAction::triggered, this, &MDI_TimeSheet::showAbout);
}

// Each button stores its key both as data and in the object name tb_<key>; onToolbar dispatches on
// the data value.
void MDI_TimeSheet::buildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("Standard"));
    toolBar_->setObjectName(QStringLiteral("tbToolBar"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(24, 24));
    struct Button {
        const char* key;
        const char* tip;
        QStyle::StandardPixmap icon;
        bool shown;
    };
    // The buttons of the other suite tools have no action here and stay out of sight.
    const Button buttons[] = {
        {"estimation", "Copy an Estimate from an Existing Estimate", QStyle::SP_FileDialogNewFolder, true},
        {"open", "Open an Estimation", QStyle::SP_DialogOpenButton, true},
        {"timesheet", "Timesheet", QStyle::SP_FileDialogDetailedView, false},
        {"bugmgr", "Defect Manager", QStyle::SP_MessageBoxWarning, false},
        {"wrkbkstrct", "Work Breakdown Structure", QStyle::SP_FileDialogListView, false},
        {"chmgr", "Change Manager", QStyle::SP_BrowserReload, false},
        {"reports", "Metrics ", QStyle::SP_FileDialogContentsView, false},
        {"admin", "Administration", QStyle::SP_ComputerIcon, true},
        {"stop", "Exit", QStyle::SP_DialogCloseButton, true},
        {"help", "Help", QStyle::SP_DialogHelpButton, true},
    };
    for (const Button& b : buttons) {
        QAction* action = toolBar_->addAction(style()->standardIcon(b.icon), QString::fromLatin1(b.tip));
        action->setObjectName(QStringLiteral("tb_") + QString::fromLatin1(b.key));
        action->setData(QString::fromLatin1(b.key));
        action->setToolTip(QString::fromLatin1(b.tip));
        // Hidden buttons still exist; onToolbar has no branch for their keys.
        action->setVisible(b.shown);
    }
    // A single connection to the toolbar handles every button through onToolbar.
    connect(toolBar_, &QToolBar::actionTriggered, this, &MDI_TimeSheet::onToolbar);
}

// Keys with no branch, such as those of the hidden buttons, do nothing.
void MDI_TimeSheet::onToolbar(QAction* action) {
    const QString key = action->data().toString();
    try {
        if (key == QLatin1String("estimation"))
            showChild(QStringLiteral("Frm_AddNew_Project"));
        else if (key == QLatin1String("open"))
            showChild(QStringLiteral("Frm_estimationdialog"));
        else if (key == QLatin1String("admin"))
            showChild(QStringLiteral("MainForm"));
        else if (key == QLatin1String("stop"))
            exitProgram();
        else if (key == QLatin1String("help"))
            showHelp();
    } catch (...) {
        // A failing toolbar action has no further effect.
    }
}

// Creates three framed panels: the user panel stretches to fill the left side, while date and time
// are permanent widgets on the right.
void MDI_TimeSheet::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    const char* names[] = {"sbPanelStatus", "sbPanelDate", "sbPanelTime"};
    for (int i = 0; i < 3; ++i) {
        statusPanels_[i] = new QLabel(bar);
        statusPanels_[i]->setObjectName(QString::fromLatin1(names[i]));
        statusPanels_[i]->setFrameShape(QFrame::StyledPanel);
        statusPanels_[i]->setFrameShadow(QFrame::Sunken);
        statusPanels_[i]->setContentsMargins(6, 0, 6, 0);
    }
    bar->addWidget(statusPanels_[0], 1);
    bar->addPermanentWidget(statusPanels_[1]);
    bar->addPermanentWidget(statusPanels_[2]);
    // Before load() the user group is unknown, so an empty group is shown.
    statusPanels_[0]->setText(userStatusText(QString()));
    auto* clock = new QTimer(this);
    clock->setObjectName(QStringLiteral("clockTimer"));
    connect(clock, &QTimer::timeout, this, &MDI_TimeSheet::updateClock);
    clock->start(1000);
    // An immediate fill keeps the date and time panels from staying blank during the first second.
    updateClock();
}

void MDI_TimeSheet::updateClock() {
    const QLocale locale = QLocale::system();
    // The date comes from ctx_.today, so a substitute clock in the context changes it; the time
    // always comes from the real clock.
    statusPanels_[1]->setText(locale.toString(ctx_.today(), QLocale::ShortFormat));
    statusPanels_[2]->setText(locale.toString(QTime::currentTime(), QLocale::ShortFormat));
}

// Each entry pairs a factory with whether the child opens maximised; only the company details form
// opens as a small fixed window. showChild finds an open child only when the widget's object name
// equals its key, so each form's object name has to match the key used here.
void MDI_TimeSheet::registerChildren() {
    children_[QStringLiteral("MainForm")] = {[this] { return new MainForm(ctx_); }, true};
    children_[QStringLiteral("Frm_estimationdialog")] = {
        [this] {
            // The chooser and the SSU window are both built from the same choice_ member.
            auto* chooser = new Frm_estimationdialog(ctx_, choice_);
            // Queued: the chooser's frame is still closing when it asks for the next window.
            connect(
                chooser, &Frm_estimationdialog::openSsuEstimate, this,
                [this] { showChild(QStringLiteral("frm_ssu")); }, Qt::QueuedConnection);
            connect(
                chooser, &Frm_estimationdialog::openCopyEstimate, this,
                [this] { showChild(QStringLiteral("Frm_AddNew_Project")); }, Qt::QueuedConnection);
            return chooser;
        },
        true};
    children_[QStringLiteral("matls")] = {[this] { return new matls(ctx_); }, true};
    children_[QStringLiteral("frm_cost_estimation")] = {
        [this] {
            auto* cost = new frm_cost_estimation(ctx_);
            connect(cost, &frm_cost_estimation::baselinesRequested, this, &MDI_TimeSheet::showBaselines);
            return cost;
        },
        true};
    children_[QStringLiteral("Frm_AddNew_Project")] = {[this] { return new Frm_AddNew_Project(ctx_); }, true};
    children_[QStringLiteral("frm_ssu")] = {
        [this] {
            auto* ssu = new frm_ssu(ctx_, choice_);
            connect(ssu, &frm_ssu::reportRequested, this, [this](const QString& project) {
                // Reports requested from the SSU window carry the SSU caller kind and the
                // project's name.
                showReport({ReportCaller::From::SsuWindow, project});
            });
            connect(ssu, &frm_ssu::baselinesRequested, this, &MDI_TimeSheet::showBaselines);
            connect(ssu, &frm_ssu::forecastRequested, this, &MDI_TimeSheet::showForecast);
            return ssu;
        },
        true};
    children_[QStringLiteral("frm_estimation_reps")] = {
        [this] {
            auto* chooser = new frm_estimation_reps(ctx_);
            connect(chooser, &frm_estimation_reps::reportRequested, this, &MDI_TimeSheet::showReport);
            return chooser;
        },
        true};
    // The viewer reads reportCaller_ when it is built, which is why showReport sets that member
    // before calling showChild.
    children_[QStringLiteral("frm_est_reps")] = {[this] { return new frm_est_reps(ctx_, reportCaller_); },
                                                 true};
    children_[QStringLiteral("holidays")] = {[this] { return new holidays(ctx_); }, true};
    children_[QStringLiteral("Schedule")] = {
        [this] {
            auto* schedule = new Schedule(ctx_);
            connect(schedule, &Schedule::baselinesRequested, this, &MDI_TimeSheet::showBaselines);
            connect(schedule, &Schedule::forecastRequested, this, &MDI_TimeSheet::showForecast);
            return schedule;
        },
        true};
    children_[QStringLiteral("frm_baselines")] = {
        [this] {
            auto* baselines = new frm_baselines(ctx_);
            // The schedule's ghost-bar choice lists the project's baselines.
            connect(baselines, &frm_baselines::baselinesChanged, this, [this] {
                // The schedule is refreshed only if it is open; when it is not, child returns
                // nullptr and the cast yields null.
                if (auto* schedule = qobject_cast<Schedule*>(child(QStringLiteral("Schedule"))))
                    schedule->refreshBaselines();
            });
            return baselines;
        },
        true};
    children_[QStringLiteral("frm_actuals")] = {[this] { return new frm_actuals(ctx_); }, true};
    children_[QStringLiteral("frm_audit")] = {[this] { return new frm_audit(ctx_); }, true};
    children_[QStringLiteral("frm_forecast")] = {[this] { return new frm_forecast(ctx_); }, true};
    children_[QStringLiteral("Frm_CompanyDetails")] = {[this] { return new Frm_CompanyDetails(ctx_); },
                                                       false};
}

// A new viewer takes the caller at construction because reportCaller_ is set first. An already
// open viewer was built with an older caller, so it is found before showChild and told about the
// new one through showFor.
QWidget* MDI_TimeSheet::showReport(const ReportCaller& caller) {
    // An open viewer is brought to the front and shows what this caller asks for.
    reportCaller_ = caller;
    auto* open = qobject_cast<frm_est_reps*>(child(QStringLiteral("frm_est_reps")));
    QWidget* shown = showChild(QStringLiteral("frm_est_reps"));
    if (open)
        open->showFor(caller);
    return shown;
}

// An empty project just opens or raises the window without choosing a project; a null cast result
// is passed back as nullptr.
QWidget* MDI_TimeSheet::showBaselines(const QString& project) {
    auto* window = qobject_cast<frm_baselines*>(showChild(QStringLiteral("frm_baselines")));
    if (window && !project.isEmpty())
        window->chooseProject(project);
    return window;
}

QWidget* MDI_TimeSheet::showForecast(const QString& project) {
    auto* window = qobject_cast<frm_forecast*>(showChild(QStringLiteral("frm_forecast")));
    if (window && !project.isEmpty())
        window->chooseProject(project);
    return window;
}

// Returns the first open child whose widget has this object name, in the MDI area's list order, or
// nullptr if none is open.
QWidget* MDI_TimeSheet::child(const QString& name) const {
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == name)
            return sub->widget();
    return nullptr;
}

// An open child is restored if minimised, activated and raised, and no new copy is made.
QWidget* MDI_TimeSheet::showChild(const QString& name) {
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (sub->widget() && sub->widget()->objectName() == name) {
            if (sub->isMinimized())
                sub->showNormal();
            mdi_->setActiveSubWindow(sub);
            sub->raise();
            return sub->widget();
        }
    }
    const auto spec = children_.constFind(name);
    if (spec == children_.constEnd())
        return nullptr; // not part of this program yet
    // A factory may return null, in which case nothing is added to the area.
    QWidget* widget = spec->create();
    if (!widget)
        return nullptr;
    // Both the form and its frame delete themselves on close, so closing leaves no hidden window
    // behind.
    widget->setAttribute(Qt::WA_DeleteOnClose);
    enterMovesFocus(widget);
    QMdiSubWindow* sub = mdi_->addSubWindow(widget);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(windowIcon());
    // The frame's own Close carries Ctrl+W and Ctrl+F4 too; two owners of one key leave it dead, so the
    // main window's Close Window keeps them.
    if (QMenu* system = sub->systemMenu())
        for (QAction* a : system->actions())
            if (a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)) ||
                a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4)))
                a->setShortcuts({});
    // A window that closes itself (a "Close" button, close()) takes its frame with it; a frame left
    // behind would show as an empty window and twice in the window list.
    connect(
        widget, &QObject::destroyed, sub, [sub] { sub->close(); }, Qt::QueuedConnection);
    // A child that renames itself while maximised changes the main title too.
    connect(widget, &QWidget::windowTitleChanged, this, [this] { updateTitle(); });
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this] { updateTitle(); });
    // A maximised child keeps its normal frame buttons.
    if (spec->maximized) {
        sub->showMaximized();
    } else {
        // Small fixed windows: a title and a close box, no minimise or maximise.
        sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        sub->show();
        // Sizing happens after show, when the layout has worked out its preferred size; that size
        // is then fixed.
        sub->adjustSize();
        sub->setFixedSize(sub->size()); // a fixed border: the window cannot be resized
    }
    // The new child is activated in both cases so keyboard input and the title follow it.
    mdi_->setActiveSubWindow(sub);
    updateTitle();
    return widget;
}

// clear() deletes the actions the menu owns; closeChild_ belongs to the main window, so it
// survives and is added again.
void MDI_TimeSheet::fillWindowMenu() {
    windowMenu_->clear();
    const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
    QAction* cascade = windowMenu_->addAction(tr("&Cascade"), mdi_, &QMdiArea::cascadeSubWindows);
    cascade->setObjectName(QStringLiteral("mnuCascade"));
    QAction* tile = windowMenu_->addAction(tr("&Tile"), mdi_, &QMdiArea::tileSubWindows);
    tile->setObjectName(QStringLiteral("mnuTile"));
    QAction* closeAll = windowMenu_->addAction(tr("C&lose All"), mdi_, &QMdiArea::closeAllSubWindows);
    closeAll->setObjectName(QStringLiteral("mnuCloseAll"));
    windowMenu_->addAction(closeChild_);
    // With no open children, the window commands are disabled instead of hidden.
    for (QAction* a : {cascade, tile, closeAll, closeChild_})
        a->setEnabled(!subs.isEmpty());
    windowMenu_->addSeparator();
    // Entries are numbered from 1 with an access key on the number, for example "&1 Cost
    // Estimation".
    int n = 1;
    for (QMdiSubWindow* sub : subs) {
        const QString caption = sub->widget() ? sub->widget()->windowTitle() : sub->windowTitle();
        QAction* action = windowMenu_->addAction(QStringLiteral("&%1 %2").arg(n++).arg(caption));
        action->setCheckable(true);
        action->setChecked(sub == mdi_->activeSubWindow());
        // The child pointer is captured raw; the menu is rebuilt on every opening, so entries for
        // closed children do not carry over.
        connect(action, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
    }
    if (subs.isEmpty())
        windowMenu_->addAction(tr("(no open windows)"))->setEnabled(false);
}

// Appends the active child's caption only while that child is maximised and has a widget, for
// example "Quorva - [Cost Estimation]".
void MDI_TimeSheet::updateTitle() {
    if (designedTitle_.isEmpty())
        designedTitle_ = windowTitle();
    QMdiSubWindow* active = mdi_->activeSubWindow();
    QString title = designedTitle_;
    if (active && active->isMaximized() && active->widget())
        title += QStringLiteral(" - [") + active->widget()->windowTitle() + QLatin1Char(']');
    // Setting the title only when it differs avoids needless title-change events.
    if (windowTitle() != title)
        setWindowTitle(title);
}

// Each time the main window becomes active again, the user panel is rewritten from the group
// stored by load().
void MDI_TimeSheet::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        statusPanels_[0]->setText(userStatusText(userGroup_));
    QMainWindow::changeEvent(event);
}

void MDI_TimeSheet::exitProgram() {
    // Each child window asks about its unsaved changes first; one kept open keeps the program running.
    mdi_->closeAllSubWindows();
    if (!mdi_->subWindowList().isEmpty())
        return;
    // The context's endProgram ends the process directly, so the main window's closeEvent steps
    // are not run.
    ctx_.endProgram(0);
}

// The same child-first rule as Exit applies: any child that stays open makes the main window
// ignore the close.
void MDI_TimeSheet::closeEvent(QCloseEvent* event) {
    mdi_->closeAllSubWindows();
    if (!mdi_->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // Help and About are separate windows, so they would stay open unless closed here.
    if (help_)
        help_->close();
    if (about_)
        about_->close();
    // The connection is released only once every child has closed.
    connection_.release();
    event->accept();
}

// The help window is created on first use and kept. load() runs on every request, so a guide added
// later is found, and a missing guide stops the window from being shown.
void MDI_TimeSheet::showHelp() {
    if (!help_)
        help_ = new HelpWindow(ctx_);
    if (!help_->load())
        return;
    help_->show();
    help_->raise();
    help_->activateWindow();
}

// The About box is created on first use and reused; each request brings it to the front.
void MDI_TimeSheet::showAbout() {
    if (!about_)
        about_ = new Frm_About(ctx_);
    about_->show();
    about_->raise();
    about_->activateWindow();
}

} // namespace quorva
