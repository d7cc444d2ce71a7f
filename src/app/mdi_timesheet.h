#pragma once

#include "core/appcontext.h"
#include "data/connection.h"
#include "estimation/estimatechoice.h"
#include "frm_about.h"
#include "helpwindow.h"
#include "reports/estimationreports.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace quorva {

// The main window: menus and toolbar open each child window once, inside the client area.
class MDI_TimeSheet : public QMainWindow {
    Q_OBJECT

public:
    explicit MDI_TimeSheet(AppContext& ctx, QWidget* parent = nullptr);
    ~MDI_TimeSheet() override;

    // Opens the main connection and relabels the window; false when the database could not be opened.
    bool load();

    QMdiArea* mdiArea() const { return mdi_; }
    EstimateChoice& estimateChoice() { return choice_; }
    // The objectNames of every child window the commands can open.
    QStringList childNames() const { return children_.keys(); }
    // The open child window with this objectName, if any.
    QWidget* child(const QString& name) const;
    // Shows the child of that name: brings it to the front when open, else creates it (when it exists).
    QWidget* showChild(const QString& name);
    // Opens the report viewer for `caller` (the report chooser or an SSU window).
    QWidget* showReport(const ReportCaller& caller);
    // Opens the baselines window on `project` (a name; empty leaves the window's choice alone).
    QWidget* showBaselines(const QString& project);
    // Opens the forecast window on `project` (the SSU and schedule windows' "Forecast").
    QWidget* showForecast(const QString& project);
    void showHelp();
    void showAbout();
    HelpWindow* helpWindow() const { return help_; }
    Frm_About* aboutBox() const { return about_; }

    static QString userStatusText(const QString& group) {
        return QStringLiteral("Current User Status is ") + group;
    }

    // File > Exit and the toolbar's stop: ends the program once every child window has closed.
    void exitProgram();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct ChildSpec {
        std::function<QWidget*()> create;
        bool maximized = true;
    };

    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void registerChildren();
    void fillWindowMenu();
    void updateTitle();
    void updateClock();
    void onToolbar(QAction* action);
    QAction* addCommand(QMenu* menu, const QString& objectName, const QString& text, const QString& child,
                        const QString& designed = {});

    AppContext& ctx_;
    Timeconnectionclass connection_;
    EstimateChoice choice_;
    ReportCaller reportCaller_;
    QMdiArea* mdi_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QAction* closeChild_ = nullptr;
    QAction* auditAction_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QLabel* statusPanels_[3] = {};
    QString designedTitle_;
    QString userGroup_; // as the server said when the window connected
    QHash<QString, ChildSpec> children_;
    QPointer<HelpWindow> help_;
    QPointer<Frm_About> about_;
};

} // namespace quorva
