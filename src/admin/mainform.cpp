#include "mainform.h"

#include "core/numbers.h"
#include "data/sql.h"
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

constexpr int kMaxLength = 50;
const QString kAddNew = QStringLiteral("Add New");
const QString kSdp = QStringLiteral("SDP");
const QString kSsu = QStringLiteral("SSU");

// Focus that moves between controls of the window; a popup or another window coming and going is not
// the user entering or leaving a field.
bool isFieldFocusChange(QEvent* event) {
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

QString estimateText(const QVariant& estimate) {
    return estimate.isNull() ? QStringLiteral("0") : generalText(numberOf(estimate));
}

QString dateText(const QDate& date) {
    return date.isValid() ? QLocale::system().toString(date, QLocale::ShortFormat) : QString();
}

const QList<int> kListWidths{1050, 1300, 1250, 1900, 1150, 1150, 1525};

enum Column { ColId, ColName, ColType, ColIncharge, ColStart, ColEnd, ColEstimate };

} // namespace

MainForm::MainForm(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx), connection_(ctx) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Administration Screen"));
    buildUi();

    connection_.openIfClosed();
    relabel_form(ctx_, this, QStringLiteral("admin"));
    keepSavesFromViewer(ctx_, {cmdprjsave});
    for (int i = 1; i < SSTab1->count(); ++i)
        SSTab1->setTabVisible(i, false);
    DTPicker6->setDate(ctx_.today());
    DTPicker7->setDate(ctx_.today());
    refreshProjects();
    if (cmb_tech->count() > 0)
        cmb_tech->setCurrentIndex(0);
}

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
    setDefaultButton(this, cmdprjsave);

    // Leader, manager and group leader are chosen elsewhere in the suite; the lists stay hidden.
    cmbprjin = new QComboBox;
    cmbprjin->setObjectName(QStringLiteral("cmbprjin"));
    cmb_PM = new QComboBox;
    cmb_PM->setObjectName(QStringLiteral("cmb_PM"));
    cmb_GL = new QComboBox;
    cmb_GL->setObjectName(QStringLiteral("cmb_GL"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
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
        {"En&d Date", "End Date", "lblEndDate", DTPicker7},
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
        label->setObjectName(QStringLiteral("lbl_") + combo->objectName());
        form->setRowVisible(combo, false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdprjsave);
    auto* frameLayout = new QVBoxLayout(Frame3);
    frameLayout->addLayout(form);
    frameLayout->addLayout(buttons);

    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(existing);
    listColumn->addWidget(lstprj, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(listColumn, 3);
    auto* frameColumn = new QVBoxLayout;
    frameColumn->addSpacing(existing->sizeHint().height());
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
    setTabOrder(cmdprjsave, lstprj);

    connect(txtprjid, &QComboBox::activated, this, &MainForm::chooseProjectId);
    connect(cmbprjtype, &QComboBox::activated, this, &MainForm::chooseProjectType);
    txtprjid->installEventFilter(this);
    txtprjname->installEventFilter(this);
    cmbprjtype->installEventFilter(this);
}

bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == txtprjid && isFieldFocusChange(event)) {
        clearIdField();
    } else if (event->type() == QEvent::FocusOut && isFieldFocusChange(event)) {
        if (watched == txtprjid)
            checkLength(txtprjid, txtprjid->currentText(), QStringLiteral("Project ID"));
        else if (watched == txtprjname)
            checkLength(txtprjname, txtprjname->text(), QStringLiteral("Project Name"));
        else if (watched == cmbprjtype)
            checkLength(cmbprjtype, cmbprjtype->currentText(), QStringLiteral("Project Type"));
    }
    return QWidget::eventFilter(watched, event);
}

bool MainForm::checkLength(QWidget* field, const QString& text, const QString& title) {
    if (text.size() <= kMaxLength)
        return true;
    ctx_.prompter->inform(QStringLiteral("Maximum You can Enter 50 Characters only...!"), title,
                          Prompter::Icon::Information);
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    field->setFocus(Qt::OtherFocusReason);
    if (field == txtprjid)
        clearIdField(); // returning to the id field starts it afresh, as entering it always does
    return false;
}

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
    txtprjid->setCurrentIndex(-1);
    txtprjid->setEditText(QString());
}

void MainForm::fillProjectList() {
    lstprj->clear();
    try {
        for (const ProjectHeader& p : ProjectStore::listByName(connection_.cn())) {
            QTreeWidgetItem* item = addListRow(lstprj, {p.id, p.name, p.type, p.incharge, dateText(p.start),
                                                        dateText(p.end), estimateText(p.estimate)});
            item->setData(ColStart, Qt::UserRole, p.start);
            item->setData(ColEnd, Qt::UserRole, p.end);
        }
        resortList(lstprj);
        fitColumns(lstprj, kListWidths);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
}

void MainForm::fillHiddenLists() {
    try {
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
    cmbprjtype->clear();
    cmbprjtype->addItem(kSdp);
    cmbprjtype->setCurrentIndex(0);
    fillHiddenLists();
    fillIdList();
    txtprjid->setCurrentIndex(0);
    chooseProjectId(0);
}

void MainForm::chooseProjectId(int index) {
    if (index < 0)
        return;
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
    chooseProjectType(0);
    txtest->clear();
    DTPicker6->setDate(ctx_.today());
    DTPicker7->setDate(ctx_.today());
    setEditable(true);
}

void MainForm::selectIn(QComboBox* combo, const QString& value) {
    const int index = combo->findText(value, Qt::MatchExactly);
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
    if (p) {
        txtprjname->setText(p->name);
        // A technique this window does not offer shows as no choice, so a save asks for one.
        cmb_tech->setCurrentIndex(cmb_tech->findText(p->technique, Qt::MatchExactly));
        selectIn(cmbprjin, p->incharge);
        selectIn(cmb_PM, p->manager);
        selectIn(cmb_GL, p->groupLeader);
        if (p->start.isValid())
            DTPicker6->setDate(p->start);
        if (p->end.isValid())
            DTPicker7->setDate(p->end);
        txtest->setText(estimateText(p->estimate));
    }
    state_ = FrameState::ExistingProject;
    setEditable(false);
}

void MainForm::setEditable(bool editable) {
    txtprjname->setReadOnly(!editable);
    DTPicker6->setReadOnly(!editable);
}

void MainForm::chooseProjectType(int index) {
    const QString tip = typeTooltip(cmbprjtype->itemText(index));
    if (!tip.isEmpty())
        cmbprjtype->setToolTip(tip);
}

void MainForm::clickRow(QTreeWidgetItem* item) {
    if (!item)
        return;
    const QString id = item->text(ColId);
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
    selectIn(cmbprjin, item->text(ColIncharge));
    const QDate start = item->data(ColStart, Qt::UserRole).toDate();
    const QDate end = item->data(ColEnd, Qt::UserRole).toDate();
    if (start.isValid())
        DTPicker6->setDate(start);
    if (end.isValid())
        DTPicker7->setDate(end);
    txtest->setText(item->text(ColEstimate));
}

void MainForm::fail(const QString& text, const QString& title, QWidget* focus) {
    ctx_.prompter->inform(text, title, Prompter::Icon::Information);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void MainForm::save() {
    const QString id = txtprjid->currentText().trimmed();
    if (id.isEmpty())
        return fail(QStringLiteral("Enter the Project ID"), QStringLiteral("Information"), txtprjid);
    if (isBlank(txtprjname->text()))
        return fail(QStringLiteral("Enter the Project Name"), programTitle(), txtprjname);
    if (isBlank(cmbprjtype->currentText()))
        return fail(QStringLiteral("Select the Project Type"), programTitle(), cmbprjtype);
    if (isBlank(cmb_tech->currentText()))
        return fail(QStringLiteral("Select the Estimation Technique"), programTitle(), cmb_tech);
    if (DTPicker6->date() > DTPicker7->date()) {
        DTPicker6->setReadOnly(false);
        return fail(QStringLiteral("Start date should be less than the end date"),
                    QStringLiteral("Information"),
                    state_ == FrameState::ExistingProject ? DTPicker6 : nullptr);
    }
    if (DTPicker7->date() < ctx_.today()) {
        DTPicker7->setReadOnly(false);
        return fail(QStringLiteral("End date should be greater than or equal to system date"),
                    QStringLiteral("Information"), DTPicker7);
    }
    const std::optional<double> estimate = parseEstimatedHours(txtest->text());
    if (!estimate) {
        // A pasted value the field cannot hold: say so rather than store something else.
        return fail(QStringLiteral("Estimated Hours must be a whole number no larger than 32767"),
                    QStringLiteral("Estimated Hours"), txtest);
    }

    ProjectHeader h;
    h.id = id;
    h.name = txtprjname->text().trimmed();
    h.type = cmbprjtype->currentText();
    h.incharge = cmbprjin->currentText().trimmed();
    h.start = DTPicker6->date();
    h.end = DTPicker7->date();
    h.groupLeader = cmb_GL->currentText().trimmed();
    h.manager = cmb_PM->currentText().trimmed();
    h.technique = cmb_tech->currentText().trimmed();
    h.estimate = *estimate;
    try {
        BusyCursor busy;
        ProjectStore::save(connection_.cn(), h);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    announce(this, QStringLiteral("Project saved"));

    clearIdField();
    txtprjname->clear();
    txtest->clear();
    cmbprjtype->setCurrentIndex(-1);
    cmbprjtype->setEditText(QString());
    for (QComboBox* hidden : {cmbprjin, cmb_PM, cmb_GL})
        hidden->setCurrentIndex(-1);
    if (cmb_tech->count() > 0)
        cmb_tech->setCurrentIndex(0);
    fillProjectList();
}

void MainForm::closeEvent(QCloseEvent* event) {
    connection_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
