/*
 * Prices one project: shows its effort in person days from the estimation summary, takes a cost
 * per PD and up to kCostLineCount cost lines picked from the catalogue, stores them in the project
 * and shows the cost report in place of the form. The widgets hold the working state. Each action
 * reads them into a CostingSheet with readSheet, lets the costcalc functions change that sheet,
 * and writes it back with showSheet. Line edits stay on screen until "Save Project Costing" stores
 * them through CostingStore::save, and the report is built from the stored costing only.
 * connection_ serves the main database and reports_ the reports database; both are opened on
 * construction and released on close.
 */
#include "frm_cost_estimation.h"

#include "core/effortunits.h"

#include "core/numbers.h"
#include "cost/costreport.h"
#include "cost/coststore.h"
#include "data/sql.h"
#include "reports/summarybuilder.h"
#include "ui_common/relabel.h"
#include "ui_common/reportviewer.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorva {

namespace {

// Column widths for the five list columns, applied when the list is built and again after each
// showSheet.
const QList<int> kListWidths{900, 4200, 1300, 1300, 1600};

QLineEdit* makeBox(const char* name, const QString& tip, bool readOnly) {
    return makeTextBox(name, tip, readOnly, readOnly);
}

} // namespace

// The UI is built before any lookup, because chooseProject and load_project_costing write into its
// widgets. Each database step catches its own DbError, so one failure is reported and the
// remaining steps still run.
frm_cost_estimation::frm_cost_estimation(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), connection_(ctx), reports_(ctx) {
    setObjectName(QStringLiteral("frm_cost_estimation"));
    setWindowTitle(QStringLiteral("Project Cost Estimation"));
    buildUi();

    connection_.openIfClosed();
    reports_.openIfClosed();
    // The summary is rebuilt before the first project is looked up in it, so opening finds its effort.
    try {
        estimationdata(connection_.cn(), reports_.acn(), hoursPerDay(ctx_));
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    try {
        const QSignalBlocker block(cmb_proj_name);
        cmb_proj_name->addItems(CostingStore::projectNames(connection_.cn()));
        // With signals blocked and the index reset to -1, filling the box selects nothing; the
        // step below picks the first name deliberately.
        cmb_proj_name->setCurrentIndex(-1);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    // activated is emitted only for a user's choice, so the first project is loaded here by
    // calling chooseProject directly.
    if (cmb_proj_name->count() > 0 && cmb_proj_name->currentIndex() < 0) {
        cmb_proj_name->setCurrentIndex(0);
        chooseProject();
    }
    // Runs even when no project was chosen; it then looks up the current, empty name, and the list
    // stays cleared when no project is found.
    load_project_costing();
    try {
        const QSignalBlocker block(txt_costitem);
        txt_costitem->addItems(CostItemStore::descriptions(connection_.cn()));
        txt_costitem->setCurrentIndex(-1);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    chooseFirstCostItemIfNone();
    flatten_buttons(this);
    relabel_form(ctx_, this, QStringLiteral("cost estimation"));
    keepSavesFromViewer(ctx_, {Command1});
}

// The viewer and its exit button start hidden and share the layout with the costing frame, each
// with stretch 1, so whichever is shown fills the window.
void frm_cost_estimation::buildUi() {
    RptView = new ReportViewer(ctx_);
    RptView->setObjectName(QStringLiteral("RptView"));
    RptView->hide();
    Cmdrepexit = new QPushButton(QStringLiteral("E&xit"));
    Cmdrepexit->setObjectName(QStringLiteral("Cmdrepexit"));
    Cmdrepexit->setToolTip(QStringLiteral("Close the report and return to the costing"));
    Cmdrepexit->hide();
    connect(Cmdrepexit, &QPushButton::clicked, this, &frm_cost_estimation::exitReport);

    auto* exitRow = new QHBoxLayout;
    exitRow->addStretch();
    exitRow->addWidget(Cmdrepexit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(buildCostingFrame(), 1);
    layout->addWidget(RptView, 1);
    layout->addLayout(exitRow);
}

QWidget* frm_cost_estimation::buildCostingFrame() {
    Frame1 = new QGroupBox(QStringLiteral("Project Cost Estimation"));
    Frame1->setObjectName(QStringLiteral("Frame1"));

    cmb_proj_name = new QComboBox;
    cmb_proj_name->setObjectName(QStringLiteral("cmb_proj_name"));
    cmb_proj_name->setToolTip(QStringLiteral("The project to price"));
    cmb_proj_name->setMinimumContentsLength(30);
    // activated fires only on a user's choice, not on setCurrentIndex from code.
    connect(cmb_proj_name, &QComboBox::activated, this, [this] { chooseProject(); });
    txt_pd = makeBox("txt_pd", QStringLiteral("The project's estimated effort in person days"), true);
    txt_cost_pd = makeBox("txt_cost_pd", QStringLiteral("Cost of one person day"), false);
    txt_cost_pd->setAlignment(Qt::AlignRight);
    installKeyFilter(txt_cost_pd, KeyRule::DigitsAndOnePoint);
    // Cost of effort and project cost are refreshed when focus leaves the box, not on each
    // keystroke.
    onFocusOut(txt_cost_pd, this, [this] { recompute_effort_cost(); });
    txt_cost_eff = makeBox("txt_cost_eff", QStringLiteral("Effort in PD times Cost per PD"), true);
    txt_amt = makeBox("txt_amt", QStringLiteral("Cost of effort plus the other cost items"), true);

    Command1 = new QPushButton(QStringLiteral("Sa&ve Project Costing"));
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setToolTip(QStringLiteral("Store the cost per PD and the cost items in the project"));
    connect(Command1, &QPushButton::clicked, this, &frm_cost_estimation::saveProjectCosting);
    cmd_prntcost = new QPushButton(QStringLiteral("&Print Cost Report"));
    cmd_prntcost->setObjectName(QStringLiteral("cmd_prntcost"));
    cmd_prntcost->setToolTip(QStringLiteral("Show the saved costing as a report"));
    connect(cmd_prntcost, &QPushButton::clicked, this, &frm_cost_estimation::printCostReport);
    cmd_baselines = new QPushButton(QStringLiteral("&Baselines…"));
    cmd_baselines->setObjectName(QStringLiteral("cmd_baselines"));
    cmd_baselines->setToolTip(
        QStringLiteral("Freeze this costing with its estimate under a label, or compare versions"));
    // Hands the chosen name to whatever is connected to baselinesRequested; nothing here opens
    // baselines itself.
    connect(cmd_baselines, &QPushButton::clicked, this,
            [this] { emit baselinesRequested(cmb_proj_name->currentText()); });

    auto* top = new QGridLayout;
    top->addWidget(makeLabel(QStringLiteral("&Select  Project"), "Label1", cmb_proj_name), 0, 0);
    top->addWidget(cmb_proj_name, 0, 1, 1, 3);
    top->addWidget(makeLabel(QStringLiteral("Effort in PD"), "Label2", txt_pd), 1, 0);
    top->addWidget(txt_pd, 1, 1);
    top->addWidget(makeLabel(QStringLiteral("&Cost per PD"), "Label3", txt_cost_pd), 1, 2);
    top->addWidget(txt_cost_pd, 1, 3);
    top->addWidget(makeLabel(QStringLiteral("Cost of Effort"), "Label4", txt_cost_eff), 2, 0);
    top->addWidget(txt_cost_eff, 2, 1);
    top->addWidget(makeLabel(QStringLiteral("Project Cost"), "Label5", txt_amt), 2, 2);
    top->addWidget(txt_amt, 2, 3);
    top->setColumnStretch(1, 1);
    top->setColumnStretch(3, 1);
    top->setColumnStretch(4, 2);
    auto* projectButtons = new QHBoxLayout;
    projectButtons->addWidget(Command1);
    projectButtons->addWidget(cmd_prntcost);
    projectButtons->addWidget(cmd_baselines);
    projectButtons->addStretch();

    auto* heading = new QLabel(QStringLiteral("Other Cost Items"));
    heading->setObjectName(QStringLiteral("Label6"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    txt_costitem = new QComboBox;
    txt_costitem->setObjectName(QStringLiteral("txt_costitem"));
    txt_costitem->setToolTip(QStringLiteral("An item of the cost item catalogue"));
    txt_costitem->setMinimumContentsLength(24);
    connect(txt_costitem, &QComboBox::activated, this, [this] { chooseCostItem(); });
    txt_qty = makeBox("txt_qty", QStringLiteral("How many units of the item"), false);
    txt_qty->setAlignment(Qt::AlignRight);
    installKeyFilter(txt_qty, KeyRule::DigitsAndOnePoint, 5);
    txt_utrt = makeBox("txt_utrt", QStringLiteral("Cost of one unit, from the catalogue"), true);
    installKeyFilter(txt_utrt, KeyRule::DigitsAndOnePoint);

    savematl = new QPushButton;
    savematl->setObjectName(QStringLiteral("savematl"));
    savematl->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Icon-only buttons: a shortcut each, named in the tooltip.
    savematl->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    savematl->setToolTip(QStringLiteral("Save the cost line (Alt+A)"));
    savematl->setAccessibleName(QStringLiteral("Save"));
    Command2 = new QPushButton;
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    Command2->setShortcut(QKeySequence(Qt::ALT | Qt::Key_L));
    Command2->setToolTip(QStringLiteral("Delete the cost line (Alt+L)"));
    Command2->setAccessibleName(QStringLiteral("Delete"));
    connect(savematl, &QPushButton::clicked, this, &frm_cost_estimation::saveLine);
    connect(Command2, &QPushButton::clicked, this, &frm_cost_estimation::deleteLine);

    auto* items = new QGridLayout;
    items->addWidget(makeLabel(QStringLiteral("Cost item &Description"), "Label7", txt_costitem), 0, 0);
    items->addWidget(makeLabel(QStringLiteral("&Quantity"), "Label8", txt_qty), 0, 1);
    items->addWidget(makeLabel(QStringLiteral("Unit cost"), "Label9", txt_utrt), 0, 2);
    items->addWidget(txt_costitem, 1, 0);
    items->addWidget(txt_qty, 1, 1);
    items->addWidget(txt_utrt, 1, 2);
    items->addWidget(savematl, 1, 3);
    items->addWidget(Command2, 1, 4);
    items->setColumnStretch(0, 3);
    items->setColumnStretch(1, 1);
    items->setColumnStretch(2, 1);
    items->setColumnStretch(5, 1);

    lvw_cost = new QTreeWidget;
    lvw_cost->setObjectName(QStringLiteral("lvw_cost"));
    lvw_cost->setHeaderLabels({QStringLiteral("Sl. NO"), QStringLiteral("Cost item Description"),
                               QStringLiteral("Quantity"), QStringLiteral("Unit Rate"),
                               QStringLiteral("Amount")});
    lvw_cost->setToolTip(
        QStringLiteral("The project's cost items; choose one and press Delete to remove it"));
    lvw_cost->setAllColumnsShowFocus(true);
    lvw_cost->setAlternatingRowColors(true);
    setupList(lvw_cost, {ColumnKind::Number, ColumnKind::Text, ColumnKind::Number, ColumnKind::Number,
                         ColumnKind::Number});
    fitColumns(lvw_cost, kListWidths);

    auto* frameLayout = new QVBoxLayout(Frame1);
    frameLayout->addLayout(top);
    frameLayout->addLayout(projectButtons);
    frameLayout->addSpacing(12);
    frameLayout->addWidget(heading);
    frameLayout->addLayout(items);
    frameLayout->addWidget(lvw_cost, 1);

    // The chain runs from the project box down to the list in the order a user fills the form.
    setTabOrder(cmb_proj_name, txt_cost_pd);
    setTabOrder(txt_cost_pd, Command1);
    setTabOrder(Command1, cmd_prntcost);
    setTabOrder(cmd_prntcost, txt_costitem);
    setTabOrder(txt_costitem, txt_qty);
    setTabOrder(txt_qty, savematl);
    setTabOrder(savematl, Command2);
    setTabOrder(Command2, lvw_cost);
    return Frame1;
}

// Returns void so callers can write `return inform(...)` to stop; focus moves only when a widget
// is given.
void frm_cost_estimation::inform(const QString& text, QWidget* focus) {
    ctx_.prompter->inform(text, programTitle(), Prompter::Icon::Information);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// Lines come from the serial in column 0, not from the row position. Rows whose serial falls
// outside 1..kCostLineCount are skipped, and lines with no row keep the sheet's defaults.
CostingSheet frm_cost_estimation::readSheet() const {
    CostingSheet s;
    s.effortPd = txt_pd->text();
    s.costPerPd = txt_cost_pd->text();
    s.costOfEffort = txt_cost_eff->text();
    s.projectCost = txt_amt->text();
    // The serial number names the line, so a list sorted by a header click still gives line i.
    for (int r = 0; r < lvw_cost->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = lvw_cost->topLevelItem(r);
        const int i = item->text(0).toInt() - 1;
        if (i < 0 || i >= kCostLineCount)
            continue;
        s.lines[i] = {item->text(1), item->text(2), item->text(3)};
        s.amounts[i] = item->text(4);
    }
    return s;
}

// Writes one row for every line, empty lines included, so the serials 1..kCostLineCount are always
// present for readSheet.
void frm_cost_estimation::showSheet(const CostingSheet& s) {
    txt_pd->setText(s.effortPd);
    txt_cost_pd->setText(s.costPerPd);
    txt_cost_eff->setText(s.costOfEffort);
    txt_amt->setText(s.projectCost);
    lvw_cost->clear();
    for (int i = 0; i < kCostLineCount; ++i)
        addListRow(lvw_cost, {QString::number(i + 1), s.lines[i].description, s.lines[i].quantity,
                              s.lines[i].unitRate, s.amounts[i]});
    resortList(lvw_cost);
    fitColumns(lvw_cost, kListWidths);
}

// The summary check comes first and the effort is shown before the project table is checked, so a
// name found only in the summary shows its effort yet is still refused. Costing is loaded and
// printing enabled only when both lookups succeed.
void frm_cost_estimation::chooseProject() {
    const QString name = cmb_proj_name->currentText();
    try {
        reports_.openIfClosed();
        const std::optional<QVariant> effort = CostingStore::summaryEffort(reports_.acn(), name);
        if (!effort)
            return inform(QStringLiteral("Wrong Project Name"));
        txt_pd->setText(effortText(*effort));
        if (!CostingStore::load(connection_.cn(), name))
            return inform(QStringLiteral("Wrong Project Name"));
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    load_project_costing();
    cmd_prntcost->setEnabled(true);
}

// The list is cleared first, so a failed or empty lookup leaves no lines on screen. The sheet read
// after that has empty lines but keeps the effort already shown, which loadCosting then works
// from.
void frm_cost_estimation::load_project_costing() {
    lvw_cost->clear();
    std::optional<StoredCosting> stored;
    try {
        stored = CostingStore::load(connection_.cn(), cmb_proj_name->currentText());
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    if (!stored)
        return;
    CostingSheet sheet = readSheet();
    loadCosting(sheet, *stored);
    showSheet(sheet);
}

// Writes back only the two derived boxes; the typed cost per PD and the lines stay as they are.
void frm_cost_estimation::recompute_effort_cost() {
    CostingSheet sheet = readSheet();
    recomputeEffortCost(sheet);
    txt_cost_eff->setText(sheet.costOfEffort);
    txt_amt->setText(sheet.projectCost);
}

// An unknown description leaves the unit cost box unchanged; a known item with a null rate empties
// it.
void frm_cost_estimation::chooseCostItem() {
    try {
        connection_.openIfClosed();
        if (const std::optional<QString> rate =
                CostItemStore::unitCostText(connection_.cn(), txt_costitem->currentText()))
            txt_utrt->setText(*rate);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
}

// Acts only when nothing is selected, so an item the user picked is kept.
void frm_cost_estimation::chooseFirstCostItemIfNone() {
    if (txt_costitem->count() > 0 && txt_costitem->currentIndex() < 0) {
        txt_costitem->setCurrentIndex(0);
        chooseCostItem();
    }
}

// Works on a copy because showCostLines changes the sheet before it is shown. Clearing txt_utrt
// here is why saveLine calls chooseCostItem afterwards.
void frm_cost_estimation::show_cost_lines(const CostingSheet& sheet) {
    CostingSheet shown = sheet;
    showCostLines(shown);
    showSheet(shown);
    chooseFirstCostItemIfNone();
    txt_qty->clear();
    txt_utrt->clear();
    txt_costitem->setFocus(Qt::OtherFocusReason);
}

// With no catalogue item selected, the item is a null string even if the box has text, so
// checkCostLine treats it as no choice. Only a refusal about the quantity moves focus, to the
// quantity box.
void frm_cost_estimation::saveLine() {
    const QString item = txt_costitem->currentIndex() >= 0 ? txt_costitem->currentText() : QString();
    CostingSheet sheet = readSheet();
    if (const std::optional<Refusal> refusal =
            checkCostLine(item, txt_qty->text(), txt_utrt->text(), sheet.lines))
        return inform(refusal->message, refusal->focus == CostField::Quantity ? txt_qty : nullptr);
    saveCostLine(sheet.lines, item, txt_qty->text(), txt_utrt->text());
    show_cost_lines(sheet);
    chooseCostItem();
}

// The description is empty when no row is current. deleteCostLine is called whatever the answer
// and is told whether OK was pressed, and the list is redrawn and the save reminder shown either
// way.
void frm_cost_estimation::deleteLine() {
    if (lvw_cost->topLevelItemCount() == 0)
        return;
    CostingSheet sheet = readSheet();
    const QTreeWidgetItem* selected = lvw_cost->currentItem();
    const QString description = selected ? selected->text(1) : QString();
    const auto answer =
        ctx_.prompter->ask(QStringLiteral("You are Deleting : ") + description, programTitle(),
                           Prompter::Buttons::DeleteOkCancel, Prompter::Icon::Question);
    deleteCostLine(sheet.lines, description, answer == Prompter::Answer::Ok);
    show_cost_lines(sheet);
    inform(QStringLiteral("You need to Save project Costing for the changes to take effect"));
}

// Printing is enabled before the checks, so it stays enabled even when the save is refused. The
// blank check runs before checkCostPerPd. Only the project row is saved; the report row is
// refreshed when the report is printed.
void frm_cost_estimation::saveProjectCosting() {
    cmd_prntcost->setEnabled(true);
    if (isBlank(txt_cost_pd->text()))
        return inform(QStringLiteral("Cost Per PD Canot Be Blank...!"), txt_cost_pd);
    if (const std::optional<Refusal> refusal = checkCostPerPd(txt_cost_pd->text()))
        return inform(refusal->message, txt_cost_pd);
    const CostingSheet sheet = readSheet();
    try {
        if (!CostingStore::save(connection_.cn(), cmb_proj_name->currentText(), sheet.costPerPd, sheet.lines))
            return inform(QStringLiteral("Wrong project Name"));
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    announce(this, QStringLiteral("Project costing saved"));
}

// Database errors go through reportDatabaseError, while template errors are shown as critical
// messages. Nothing returned means the name matched no project. Only a rendered report replaces
// the frame with the viewer.
void frm_cost_estimation::printCostReport() {
    const QString name = cmb_proj_name->currentText();
    if (isBlank(name))
        return inform(QStringLiteral("No project selected"), cmb_proj_name);
    std::optional<Report> report;
    try {
        BusyCursor busy;
        reports_.openIfClosed();
        report = CostReport::make(ctx_, connection_.cn(), reports_.acn(), name);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    } catch (const ReportError& e) {
        ctx_.prompter->inform(e.text(), programTitle(), Prompter::Icon::Critical);
        return;
    }
    if (!report)
        return inform(QStringLiteral("Wrong Project Name"));
    RptView->setReport(*report);
    Frame1->hide();
    RptView->show();
    Cmdrepexit->show();
    Cmdrepexit->setFocus(Qt::OtherFocusReason);
}

// Printing stays disabled until a project is chosen again or the costing is saved.
void frm_cost_estimation::exitReport() {
    RptView->hide();
    Cmdrepexit->hide();
    cmd_prntcost->setEnabled(false);
    Frame1->show();
}

// isHidden tests only the viewer's own flag, so the answer does not depend on whether the window
// itself is visible, as isVisible would.
bool frm_cost_estimation::reportShown() const {
    return !RptView->isHidden();
}

// Both connections are released before the base class handles the close.
void frm_cost_estimation::closeEvent(QCloseEvent* event) {
    connection_.release();
    reports_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
