/*
 * The Projects tab of the administration screen: a filterable list of stored projects beside a
 * frame for adding, editing and deleting one. The constructor builds the widgets, opens the
 * connection, hides every tab but the first and calls refreshProjects. That reloads the list, the
 * id choices and the hidden employee lists, then puts the frame into its new-project state.
 * Choosing an id or clicking a row loads a project. save checks the entry through
 * checkProjectEntry, writes it through ProjectStore and resets the frame for the next entry.
 * Delete is open only to administrators, and leaving the id, name or type field checks its length.
 */
#include "mainform.h"

#include "admin/usergroup.h"
#include "core/numbers.h"
#include "data/sql.h"
#include "estimation/projecteffort.h"
#include "ui_common/relabel.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorva {

namespace {

// Used only as the typing limit of the project name.
constexpr int kMaxLength = kProjectTextMax;
// The first entry of the id list; choosing it at index 0 puts the frame into its new-project state
// instead of loading a project.
const QString kAddNew = QStringLiteral("Add New");
// The one type put into the type list each time that list is refilled.
const QString kSdp = QStringLiteral("SDP");
// The only technique in the technique list, so index 0 always selects it.
const QString kSsu = QStringLiteral("SSU");

// Focus that moves between controls of the window; a popup or another window coming and going is not
// the user entering or leaving a field.
bool isFieldFocusChange(QEvent* event) {
    // Callers pass only FocusIn and FocusOut events, which is what makes the cast to QFocusEvent
    // valid.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

QString estimateText(const QVariant& estimate) {
    // A null estimate reads as "0" rather than blank, so neither the list nor the estimate field
    // shows an empty figure.
    return estimate.isNull() ? QStringLiteral("0") : generalText(numberOf(estimate));
}

// The list labels an estimate with its unit: an SSU estimate saved under "PH per SSU" holds person
// hours, the other techniques' estimates person days. A figure typed here, before any estimate was
// saved, stays as typed.
QString labelledEstimate(const ProjectHeader& p, const QHash<QString, QString>& ssuUnits) {
    const QString figure = estimateText(p.estimate);
    const bool typedHere = p.technique == QLatin1String("SSU") && !ssuUnits.contains(p.name);
    // A zero estimate carries no unit. So does an SSU project missing from ssuUnits: e.g. estimate
    // 120 for such a project shows just "120".
    if (numberOf(p.estimate) == 0 || typedHere)
        return figure;
    // Other techniques are labelled too; for a name missing from ssuUnits, value() hands
    // storedEffortUnit an empty string.
    return figure + QLatin1Char(' ') + effortUnitText(storedEffortUnit(p.technique, ssuUnits.value(p.name)));
}

QString dateText(const QDate& date) {
    // An invalid date shows as an empty cell. Valid ones use the system's short format, the same
    // format the pickers display.
    return date.isValid() ? QLocale::system().toString(date, QLocale::ShortFormat) : QString();
}

// Seven widths, one per column in Column order, passed to fitColumns after the list is built and
// after every fill.
const QList<int> kListWidths{1050, 1300, 1250, 1900, 1150, 1150, 1525};

// Column indexes of lstprj in header order. The date and estimate columns also hold raw values
// under Qt::UserRole for clickRow.
enum Column { ColId, ColName, ColType, ColIncharge, ColStart, ColEnd, ColEstimate };

} // namespace

MainForm::MainForm(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx), connection_(ctx) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Administration Screen"));
    buildUi();

    connection_.openIfClosed();
    relabel_form(ctx_, this, QStringLiteral("admin"));
    keepSavesFromViewer(ctx_, {cmdprjsave});
    // Only the Projects tab is shown; the other four are added as empty pages and hidden here.
    for (int i = 1; i < SSTab1->count(); ++i)
        SSTab1->setTabVisible(i, false);
    DTPicker6->setDate(ctx_.today());
    DTPicker7->setDate(ctx_.today());
    refreshProjects();
    // Selects SSU, the one technique, so the frame starts with a technique chosen.
    if (cmb_tech->count() > 0)
        cmb_tech->setCurrentIndex(0);
}

// An unknown code gives an empty string, which chooseProjectType takes as "keep the current
// tooltip".
QString MainForm::typeTooltip(const QString& code) {
    static const QHash<QString, QString> tips{
        {QStringLiteral("SDP"), QStringLiteral("Software Development project")},
        {QStringLiteral("QMP"), QStringLiteral("Quality Management project")},
        {QStringLiteral("ODP"), QStringLiteral("Organization Development Project")},
        {QStringLiteral("SNAP"), QStringLiteral("Systems & Network Administration Project")},
        {QStringLiteral("ERP"), QStringLiteral("ERP Implementation Project")},
        {QStringLiteral("TP"), QStringLiteral("Testing Project")},
    };
    return tips.value(code);
}

void MainForm::buildUi() {
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* projects = new QWidget;
    projects->setObjectName(QStringLiteral("tabProjects"));
    SSTab1->addTab(projects, QStringLiteral("Projects"));
    for (const char* name : {"Lock", "Employee", "Project Allocation", "Size Measure"})
        SSTab1->addTab(new QWidget, QString::fromLatin1(name));

    auto* heading = new QLabel(QStringLiteral("Projects"));
    heading->setObjectName(QStringLiteral("lblProjects"));
    QFont headingFont = heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 4);
    headingFont.setBold(true);
    heading->setFont(headingFont);

    auto* existing = new QLabel(QStringLiteral("Existing Projects"));
    existing->setObjectName(QStringLiteral("lblExistingProjects"));
    lstprj = new QTreeWidget;
    lstprj->setObjectName(QStringLiteral("lstprj"));
    lstprj->setRootIsDecorated(false);
    lstprj->setAllColumnsShowFocus(true);
    lstprj->setAlternatingRowColors(true);
    lstprj->setUniformRowHeights(true);
    lstprj->setSelectionMode(QAbstractItemView::SingleSelection);
    lstprj->setToolTip(QStringLiteral("Click a project to show it in the frame"));
    const QStringList headers{QStringLiteral("Project ID"),     QStringLiteral("Project Name"),
                              QStringLiteral("Project Type"),   QStringLiteral("Project Incharge"),
                              QStringLiteral("Start Date"),     QStringLiteral("End Date"),
                              QStringLiteral("Estimated Hours")};
    lstprj->setHeaderLabels(headers);
    setupList(lstprj, {ColumnKind::Text, ColumnKind::Text, ColumnKind::Text, ColumnKind::Text,
                       ColumnKind::Date, ColumnKind::Date, ColumnKind::Number});
    fitColumns(lstprj, kListWidths);
    existing->setBuddy(lstprj);
    // A click, not a selection change, loads the row, so moving the selection with the arrow keys
    // does not fill the frame.
    connect(lstprj, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { clickRow(item); });

    Frame3 = new QGroupBox(QStringLiteral("Add New Project "));
    Frame3->setObjectName(QStringLiteral("Frame3"));

    txtprjid = new QComboBox;
    txtprjid->setObjectName(QStringLiteral("txtprjid"));
    makeTypedCombo(txtprjid);
    txtprjid->setToolTip(QStringLiteral("Type a new project id, or choose an existing one"));
    txtprjname = new QLineEdit;
    txtprjname->setObjectName(QStringLiteral("txtprjname"));
    // The limit holds for typing; a longer name stored by another tool still shows whole.
    installKeyFilter(txtprjname, KeyRule::Any, kMaxLength);
    txtprjname->setToolTip(QStringLiteral("Project name"));
    cmbprjtype = new QComboBox;
    cmbprjtype->setObjectName(QStringLiteral("cmbprjtype"));
    makeTypedCombo(cmbprjtype);
    cmb_tech = new QComboBox;
    cmb_tech->setObjectName(QStringLiteral("cmb_tech"));
    cmb_tech->addItem(kSsu);
    cmb_tech->setToolTip(QStringLiteral("Size estimation technique"));
    DTPicker6 = new QDateEdit;
    DTPicker6->setObjectName(QStringLiteral("DTPicker6"));
    DTPicker7 = new QDateEdit;
    DTPicker7->setObjectName(QStringLiteral("DTPicker7"));
    for (QDateEdit* picker : {DTPicker6, DTPicker7}) {
        picker->setCalendarPopup(true);
        picker->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
        picker->setMinimumWidth(140);
    }
    DTPicker6->setToolTip(QStringLiteral("Start date"));
    DTPicker7->setToolTip(QStringLiteral("End date: today or later"));
    txtest = new QLineEdit;
    txtest->setObjectName(QStringLiteral("txtest"));
    txtest->setToolTip(QStringLiteral("Estimated effort in hours (digits only)"));
    // Six typed digits at most; a longer estimate written by the SSU window still shows whole.
    installKeyFilter(txtest, KeyRule::Digits, 6);
    selectAllOnFocus(txtest);
    cmdprjsave = new QPushButton(QStringLiteral("&Save"));
    cmdprjsave->setObjectName(QStringLiteral("cmdprjsave"));
    cmdprjsave->setToolTip(QStringLiteral("Save the project"));
    connect(cmdprjsave, &QPushButton::clicked, this, &MainForm::save);
    cmd_prjdelete = new QPushButton(QStringLiteral("&Delete"));
    cmd_prjdelete->setObjectName(QStringLiteral("cmd_prjdelete"));
    cmd_prjdelete->setToolTip(
        QStringLiteral("Delete the project shown, with its estimate, costing and schedule"));
    // Starts disabled; updateDeleteButton enables it only for an administrator with an id in the
    // field.
    cmd_prjdelete->setEnabled(false);
    connect(cmd_prjdelete, &QPushButton::clicked, this, &MainForm::deleteProject);
    txt_search = new QLineEdit;
    txt_search->setObjectName(QStringLiteral("txt_search"));
    txt_search->setPlaceholderText(QStringLiteral("Part of an id, name or type"));
    txt_search->setToolTip(QStringLiteral("Shows only the projects whose id, name or type contain the text"));
    txt_search->setClearButtonEnabled(true);
    // Filtering only hides rows; the list is not reloaded from the database.
    connect(txt_search, &QLineEdit::textChanged, this, [this] { filterProjects(); });
    enterMovesFocus(this);

    // Leader, manager and group leader are chosen elsewhere in the suite; the lists stay hidden.
    cmbprjin = new QComboBox;
    cmbprjin->setObjectName(QStringLiteral("cmbprjin"));
    cmb_PM = new QComboBox;
    cmb_PM->setObjectName(QStringLiteral("cmb_PM"));
    cmb_GL = new QComboBox;
    cmb_GL->setObjectName(QStringLiteral("cmb_GL"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Returns the label so the caller can give it its designed text or a new object name.
    auto addRow = [&](const QString& caption, const char* name, QWidget* field) {
        auto* label = new QLabel(caption);
        label->setObjectName(QString::fromLatin1(name));
        label->setBuddy(field);
        form->addRow(label, field);
        return label;
    };
    // Access keys avoid the menu bar's (File, Tools, Reports, Window, Help); the label table is
    // written for the designed captions.
    const struct {
        const char* shown;
        const char* designed;
        const char* name;
        QWidget* field;
    } rows[] = {
        {"Project &Id", "Project Id", "lblProjectId", txtprjid},
        {"Project &Name", "Project Name", "lblProjectName", txtprjname},
        {"Pro&ject Type", "Project Type", "lblProjectType", cmbprjtype},
        {"Size Estimation Te&chnique", "Size EstimationTechnique", "lblTechnique", cmb_tech},
        {"St&art Date", "Start Date", "lblStartDate", DTPicker6},
        {"&End Date", "End Date", "lblEndDate", DTPicker7},
        {"Estimated H&ours", "Estimated Hours", "lblEstimatedHours", txtest},
    };
    for (const auto& row : rows)
        setDesignedText(addRow(QString::fromLatin1(row.shown), row.name, row.field),
                        QString::fromLatin1(row.designed));
    // The design gives these controls no tooltip.
    for (QWidget* w : std::initializer_list<QWidget*>{lstprj, txtprjid, txtprjname, cmb_tech, txtest})
        setDesignedToolTip(w, QString());
    const std::pair<const char*, QComboBox*> hidden[] = {
        {"Project Leader", cmbprjin}, {"Project Manager", cmb_PM}, {"Group Leader", cmb_GL}};
    for (const auto& [caption, combo] : hidden) {
        QLabel* label = addRow(QString::fromLatin1(caption), "", combo);
        // addRow was given an empty name for these rows, so each hidden label is named "lbl_" plus
        // its combo's name, e.g. "lbl_cmb_PM".
        label->setObjectName(QStringLiteral("lbl_") + combo->objectName());
        // The combos stay in the form and are still filled and read by save; only their rows are
        // not shown.
        form->setRowVisible(combo, false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdprjsave);
    buttons->addWidget(cmd_prjdelete);
    auto* frameLayout = new QVBoxLayout(Frame3);
    frameLayout->addLayout(form);
    frameLayout->addLayout(buttons);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(existing);
    searchRow->addSpacing(24);
    searchRow->addWidget(makeLabel(QStringLiteral("Fi&lter"), "lblSearch", txt_search));
    searchRow->addWidget(txt_search, 1);
    auto* listColumn = new QVBoxLayout;
    listColumn->addLayout(searchRow);
    listColumn->addWidget(lstprj, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(listColumn, 3);
    auto* frameColumn = new QVBoxLayout;
    // The spacing pushes the frame down by about the height of the filter row, so its top lines up
    // with the list.
    frameColumn->addSpacing(txt_search->sizeHint().height());
    frameColumn->addWidget(Frame3);
    frameColumn->addStretch();
    body->addLayout(frameColumn, 2);
    auto* tabLayout = new QVBoxLayout(projects);
    tabLayout->addWidget(heading);
    tabLayout->addLayout(body, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab1);

    setTabOrder(txtprjid, txtprjname);
    setTabOrder(txtprjname, cmbprjtype);
    setTabOrder(cmbprjtype, cmb_tech);
    setTabOrder(cmb_tech, DTPicker6);
    setTabOrder(DTPicker6, DTPicker7);
    setTabOrder(DTPicker7, txtest);
    setTabOrder(txtest, cmdprjsave);
    setTabOrder(cmdprjsave, cmd_prjdelete);
    setTabOrder(cmd_prjdelete, txt_search);
    setTabOrder(txt_search, lstprj);

    // activated fires only on a user's choice, not on setCurrentIndex in code, so refilling the
    // ids never loads a project by itself.
    connect(txtprjid, &QComboBox::activated, this, &MainForm::chooseProjectId);
    // Any change of the id text, typed or set in code, rechecks the delete button, except while
    // fillIdList blocks the combo's signals.
    connect(txtprjid, &QComboBox::editTextChanged, this, [this] { updateDeleteButton(); });
    connect(cmbprjtype, &QComboBox::activated, this, &MainForm::chooseProjectType);
    watchClosing();
    // Only these three fields are filtered; eventFilter turns their focus changes into refills and
    // length checks.
    txtprjid->installEventFilter(this);
    txtprjname->installEventFilter(this);
    cmbprjtype->installEventFilter(this);
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    // While the window is closing, focus events pass straight through, so fields losing focus run
    // no length check or refill.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) && isClosing(this))
        return QWidget::eventFilter(watched, event);
    // Entering the id field by tab or click refills the id list and empties its text. A popup
    // closing or the window being reactivated does not.
    if (event->type() == QEvent::FocusIn && watched == txtprjid && isFieldFocusChange(event)) {
        clearIdField();
    } else if (event->type() == QEvent::FocusOut && isFieldFocusChange(event)) {
        if (watched == txtprjid)
            checkLength(txtprjid, txtprjid->currentText(), ProjectField::Id);
        else if (watched == txtprjname)
            checkLength(txtprjname, txtprjname->text(), ProjectField::Name);
        else if (watched == cmbprjtype)
            checkLength(cmbprjtype, cmbprjtype->currentText(), ProjectField::Type);
    }
    return QWidget::eventFilter(watched, event);
}

bool MainForm::checkLength(QWidget* field, const QString& text, ProjectField which) {
    const std::optional<ProjectRefusal> refusal = checkProjectLength(which, text);
    if (!refusal)
        return true;
    ctx_.prompter->inform(refusal->message, refusal->title, Prompter::Icon::Information);
    // The whole text is selected so typing replaces it; a combo without a line edit only gets
    // focus.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    field->setFocus(Qt::OtherFocusReason);
    if (field == txtprjid)
        clearIdField(); // returning to the id field starts it afresh, as entering it always does
    return false;
}

// Signals are blocked while the list is rebuilt, so clearing and adding items runs none of the
// combo's handlers. Add New is always first, even when the ids cannot be read.
void MainForm::fillIdList() {
    txtprjid->blockSignals(true);
    txtprjid->clear();
    txtprjid->addItem(kAddNew);
    try {
        txtprjid->addItems(ProjectStore::ids(connection_.cn()));
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    txtprjid->blockSignals(false);
}

void MainForm::clearIdField() {
    // The current ids afresh, with an empty text to type into.
    fillIdList();
    // Index -1 leaves no item chosen, so the field holds only what is typed.
    txtprjid->setCurrentIndex(-1);
    txtprjid->setEditText(QString());
}

void MainForm::fillProjectList() {
    lstprj->clear();
    try {
        // The SSU units are read once per fill and shared by every row's label.
        const QHash<QString, QString> ssuUnits = lastSsuTimeUnits(connection_.cn());
        for (const ProjectHeader& p : ProjectStore::listByName(connection_.cn())) {
            QTreeWidgetItem* item = addListRow(lstprj, {p.id, p.name, p.type, p.incharge, dateText(p.start),
                                                        dateText(p.end), labelledEstimate(p, ssuUnits)});
            // The raw dates and the bare estimate go under Qt::UserRole, so clickRow gets exact
            // values. For example, a row labelled "40" plus a unit keeps "40" there.
            item->setData(ColStart, Qt::UserRole, p.start);
            item->setData(ColEnd, Qt::UserRole, p.end);
            item->setData(ColEstimate, Qt::UserRole, estimateText(p.estimate));
        }
        // On a DbError the rows added so far stay, unsorted and unfitted.
        resortList(lstprj);
        fitColumns(lstprj, kListWidths);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    // The current filter text is applied again to the new rows, even after an error.
    filterProjects();
}

void MainForm::filterProjects() {
    const QString wanted = txt_search->text().trimmed();
    for (int i = 0; i < lstprj->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lstprj->topLevelItem(i);
        // An empty filter shows every row. Otherwise a row stays when its id, name or type
        // contains the trimmed text, ignoring case; e.g. "al" keeps a project named "Alpha".
        bool shown = wanted.isEmpty();
        for (int column : {ColId, ColName, ColType})
            shown = shown || item->text(column).contains(wanted, Qt::CaseInsensitive);
        item->setHidden(!shown);
    }
}

void MainForm::deleteProject() {
    const QString id = txtprjid->currentText().trimmed();
    // The same test as updateDeleteButton, checked again at the click. Failing it does nothing and
    // shows no message.
    if (id.isEmpty() || currentUserGroup(ctx_) != kGroupAdministrator)
        return;
    std::optional<ProjectHeader> p;
    try {
        p = ProjectStore::findById(connection_.cn(), id);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    // An id that is typed but not stored is refused, with focus back on the id field.
    if (!p)
        return fail(QStringLiteral("There is no project with the ID ") + id, programTitle(), txtprjid);
    const auto answer = ctx_.prompter->ask(
        QStringLiteral("You are Deleting the project %1 - %2 with its estimate, costing and schedule")
            .arg(id, p->name),
        programTitle(), Prompter::Buttons::DeleteOkCancel, Prompter::Icon::Question);
    // Only Ok goes ahead; any other answer keeps the project.
    if (answer != Prompter::Answer::Ok)
        return;
    try {
        // busy lives only inside the try block, so it is gone before any error is reported.
        BusyCursor busy;
        ProjectStore::remove(connection_.cn(), id);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    announce(this, QStringLiteral("Project deleted"));
    // A full refresh follows, so the list, the id choices and the frame return to the new-project
    // state.
    refreshProjects();
}

void MainForm::updateDeleteButton() {
    // An id of only spaces counts as empty here, as it does in deleteProject.
    cmd_prjdelete->setEnabled(currentUserGroup(ctx_) == kGroupAdministrator &&
                              !txtprjid->currentText().trimmed().isEmpty());
}

void MainForm::fillHiddenLists() {
    try {
        // Each combo is cleared, filled with the employees of its role and left with no choice, so
        // save reads an empty text until a project sets one. A DbError stops the lists still to
        // come.
        const std::pair<QComboBox*, EmployeeRole> lists[] = {{cmbprjin, EmployeeRole::ProjectLeader},
                                                             {cmb_PM, EmployeeRole::ProjectManager},
                                                             {cmb_GL, EmployeeRole::GroupLeader}};
        for (const auto& [combo, role] : lists) {
            combo->clear();
            combo->addItems(ProjectStore::employees(connection_.cn(), role));
            combo->setCurrentIndex(-1);
        }
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
}

void MainForm::refreshProjects() {
    DTPicker6->setDate(ctx_.today());
    DTPicker7->setDate(ctx_.today());
    fillProjectList();
    // The type list is reset to its one entry, SDP.
    cmbprjtype->clear();
    cmbprjtype->addItem(kSdp);
    cmbprjtype->setCurrentIndex(0);
    fillHiddenLists();
    fillIdList();
    txtprjid->setCurrentIndex(0);
    // Called directly because setCurrentIndex does not emit activated; this is what puts the frame
    // into its new-project state.
    chooseProjectId(0);
}

void MainForm::chooseProjectId(int index) {
    // -1 means no item; nothing changes.
    if (index < 0)
        return;
    // Index 0 means a new project only while its text is still Add New; otherwise it is loaded
    // like any other id.
    if (index == 0 && txtprjid->itemText(0) == kAddNew) {
        enterNewState();
    } else {
        txtprjid->setCurrentIndex(index);
        enterExistingState(txtprjid->itemText(index));
    }
}

void MainForm::enterNewState() {
    txtprjid->setEditText(QString());
    state_ = FrameState::NewProject;
    txtprjname->clear();
    cmbprjin->clear();
    cmbprjtype->clear();
    cmbprjtype->addItem(kSdp);
    cmbprjtype->setCurrentIndex(0);
    // Called directly to set the SDP tooltip, since setCurrentIndex does not emit activated.
    chooseProjectType(0);
    txtest->clear();
    DTPicker6->setDate(ctx_.today());
    DTPicker7->setDate(ctx_.today());
    // A new project has an editable name and start date; an existing one locks them.
    setEditable(true);
}

void MainForm::selectIn(QComboBox* combo, const QString& value) {
    const int index = combo->findText(value, Qt::MatchExactly);
    // A value that is not in the list leaves the current choice as it was; it does not clear it.
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void MainForm::enterExistingState(const QString& id) {
    std::optional<ProjectHeader> p;
    try {
        p = ProjectStore::findById(connection_.cn(), id);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    // If the id is not stored, the fields keep what they held, but the frame still switches to the
    // existing-project state.
    if (p) {
        txtprjname->setText(p->name);
        // A technique this window does not offer shows as no choice, so a save asks for one.
        cmb_tech->setCurrentIndex(cmb_tech->findText(p->technique, Qt::MatchExactly));
        selectIn(cmbprjin, p->incharge);
        selectIn(cmb_PM, p->manager);
        selectIn(cmb_GL, p->groupLeader);
        // An invalid stored date keeps the picker's current date instead of setting an invalid
        // one.
        if (p->start.isValid())
            DTPicker6->setDate(p->start);
        if (p->end.isValid())
            DTPicker7->setDate(p->end);
        txtest->setText(estimateText(p->estimate));
    }
    state_ = FrameState::ExistingProject;
    // setEditable touches only the name and the start date.
    setEditable(false);
}

void MainForm::setEditable(bool editable) {
    txtprjname->setReadOnly(!editable);
    DTPicker6->setReadOnly(!editable);
}

void MainForm::chooseProjectType(int index) {
    const QString tip = typeTooltip(cmbprjtype->itemText(index));
    // An unknown or typed type keeps the previous tooltip.
    if (!tip.isEmpty())
        cmbprjtype->setToolTip(tip);
}

void MainForm::clickRow(QTreeWidgetItem* item) {
    if (!item)
        return;
    const QString id = item->text(ColId);
    // The frame is first filled from the row's text. The stored project then supplies the
    // technique, group leader and manager, which the list does not show. The frame's state and
    // read-only fields are left as they were.
    txtprjid->setEditText(id);
    txtprjname->setText(item->text(ColName));
    cmbprjtype->setEditText(item->text(ColType));
    try {
        if (const std::optional<ProjectHeader> p = ProjectStore::findById(connection_.cn(), id)) {
            cmb_tech->setCurrentIndex(cmb_tech->findText(p->technique, Qt::MatchExactly));
            selectIn(cmb_GL, p->groupLeader);
            selectIn(cmb_PM, p->manager);
        }
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    // The in-charge choice comes from the list text, so it is set even when the lookup fails.
    selectIn(cmbprjin, item->text(ColIncharge));
    const QDate start = item->data(ColStart, Qt::UserRole).toDate();
    const QDate end = item->data(ColEnd, Qt::UserRole).toDate();
    if (start.isValid())
        DTPicker6->setDate(start);
    if (end.isValid())
        DTPicker7->setDate(end);
    // The estimate comes from UserRole, the figure without its unit.
    txtest->setText(item->data(ColEstimate, Qt::UserRole).toString());
}

// With a null focus only the message is shown.
void MainForm::fail(const QString& text, const QString& title, QWidget* focus) {
    ctx_.prompter->inform(text, title, Prompter::Icon::Information);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void MainForm::save() {
    ProjectEntry entry;
    entry.id = txtprjid->currentText();
    entry.name = txtprjname->text();
    entry.type = cmbprjtype->currentText();
    entry.technique = cmb_tech->currentText();
    entry.leader = cmbprjin->currentText();
    entry.groupLeader = cmb_GL->currentText();
    entry.manager = cmb_PM->currentText();
    entry.start = DTPicker6->date();
    entry.end = DTPicker7->date();
    entry.estimate = txtest->text();
    // checkProjectEntry judges the whole entry against today's date and names the field it
    // refuses; focus then goes to that field.
    if (const std::optional<ProjectRefusal> refusal = checkProjectEntry(entry, ctx_.today())) {
        QWidget* focus = nullptr;
        switch (refusal->field) {
        case ProjectField::Id:
            focus = txtprjid;
            break;
        case ProjectField::Name:
            focus = txtprjname;
            break;
        case ProjectField::Type:
            focus = cmbprjtype;
            break;
        case ProjectField::Technique:
            focus = cmb_tech;
            break;
        case ProjectField::Start:
            // A refused start date is unlocked for editing, but it is focused only for an existing
            // project; for a new one, focus stays where it was.
            DTPicker6->setReadOnly(false);
            focus = state_ == FrameState::ExistingProject ? DTPicker6 : nullptr;
            break;
        case ProjectField::End:
            // A refused end date is unlocked and focused in both states.
            DTPicker7->setReadOnly(false);
            focus = DTPicker7;
            break;
        case ProjectField::Estimate:
            focus = txtest;
            break;
        case ProjectField::None:
            break;
        }
        return fail(refusal->message, refusal->title, focus);
    }
    const ProjectHeader h = headerOf(entry);
    try {
        BusyCursor busy;
        ProjectStore::save(connection_.cn(), h);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    announce(this, QStringLiteral("Project saved"));

    // The type stays: the next project is usually of the same kind, and a blank type is refused.
    const QString type = cmbprjtype->currentText();
    // Refills the ids, now including the saved one, and empties the id text. The frame's state is
    // not changed.
    clearIdField();
    txtprjname->clear();
    txtest->clear();
    cmbprjtype->setEditText(type);
    // The hidden choices are emptied so the next project does not inherit the saved one's leader,
    // manager or group leader.
    for (QComboBox* hidden : {cmbprjin, cmb_PM, cmb_GL})
        hidden->setCurrentIndex(-1);
    // The technique returns to SSU, the first entry.
    if (cmb_tech->count() > 0)
        cmb_tech->setCurrentIndex(0);
    // Only the list is reloaded; the dates keep the values of the saved project.
    fillProjectList();
}

void MainForm::closeEvent(QCloseEvent* event) {
    // The connection is released on every close, before the base handler runs.
    connection_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
