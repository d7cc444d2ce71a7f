/*
 * A window that copies an existing project's estimate into a registered project that has none. The
 * constructor builds the form, opens the connection and fills the list of projects without an
 * estimate. Choosing one shows its register data and lists the projects of the same technique;
 * choosing one of those shows its id, type and dates. Save passes both projects' ids and names,
 * with the technique, to EstimateCopy::copy and reports the outcome. Each activation refills the
 * list, and closing releases the connection.
 */
#include "frm_addnew_project.h"

#include "admin/projectstore.h"
#include "core/numbers.h"
#include "data/sql.h"
#include "estimation/estimatecopy.h"
#include "ui_common/relabel.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorva {

namespace {

// Project names and ids are typed from letters, digits, blanks and "_-./"; other characters are dropped.
// Navigation, editing keys and shortcuts pass.
class NameKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key; only key presses are judged, and all other events pass.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without text, such as arrows, and any key held with Ctrl, Alt or Meta pass, so
        // navigation and shortcuts keep working.
        if (text.isEmpty() || key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QChar c = text.at(0);
        // Control characters (below 32, and 127) pass, which covers the editing keys that produce
        // text.
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
        // Only the first character of the key's text is judged: 'é' or '#' is dropped, while 'a',
        // '7' or '-' gets through.
        const bool allowed = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                             (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                             (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                             QStringLiteral(" _-./").contains(c);
        return !allowed;
    }
};

QLineEdit* readOnlyBox(const char* name, const QString& tip) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setToolTip(tip);
    return box;
}

QDateEdit* datePicker(const char* name, const QString& tip) {
    auto* picker = new QDateEdit;
    picker->setObjectName(QString::fromLatin1(name));
    picker->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    // Shown only: the dates belong to the register, a copy never writes them.
    picker->setReadOnly(true);
    picker->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // A project without a date shows a blank box rather than a date it does not have.
    picker->setSpecialValueText(QStringLiteral(" "));
    picker->setDate(picker->minimumDate()); // blank until a project is chosen
    picker->setMinimumWidth(140);
    picker->setToolTip(tip);
    return picker;
}

void showDate(QDateEdit* picker, const QDate& date) {
    // An invalid date maps to the minimum, which the special value text shows as a blank.
    picker->setDate(date.isValid() ? date : picker->minimumDate());
}

QComboBox* peopleBox(const char* name, const QString& tip) {
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(name));
    makeTypedCombo(combo);
    combo->setToolTip(tip);
    return combo;
}

} // namespace

Frm_AddNew_Project::Frm_AddNew_Project(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), connection_(ctx) {
    setObjectName(QStringLiteral("Frm_AddNew_Project"));
    setWindowTitle(QStringLiteral("Copy from an existing Estimate"));
    buildUi();

    // The connection is opened, if closed, before any list is filled, because every fill reads
    // through connection_.cn().
    connection_.openIfClosed();
    flatten_buttons(this);
    // Today and thirty days later show only until a project is chosen: fillCandidates, run just
    // after, picks the first candidate, whose register dates replace these. With no candidates,
    // these dates stay.
    DTPicker5->setDate(ctx_.today());
    DTPicker6->setDate(ctx_.today().addDays(30));
    SSTab_New->setCurrentIndex(0);
    fillCandidates();
    // Each people list is filled from its group; the text is the group value passed to
    // EstimateCopy::people.
    const std::pair<QComboBox*, const char*> people[] = {
        {cmb_cprjin, "Project Leader"}, {cmb_cPM, "Project Manager"}, {cmb_cGL, "Group Leader"}};
    for (const auto& [combo, group] : people) {
        // The chosen project's person stays shown while the list is refilled.
        const QString shown = combo->currentText();
        combo->clear();
        try {
            combo->addItems(EstimateCopy::people(connection_.cn(), QString::fromLatin1(group)));
        } catch (const DbError& e) {
            reportDatabaseError(ctx_.prompter, e.text());
            // A failed read is reported once and stops filling the remaining lists.
            break;
        }
        combo->setEditText(shown);
    }
    relabel_form(ctx_, this, QStringLiteral("Copy Project"));
    keepSavesFromViewer(ctx_, {cmd_ext_ok});
}

void Frm_AddNew_Project::buildUi() {
    // One filter object, owned by the window, serves both the name list and the id box.
    auto* nameFilter = new NameKeyFilter(this);

    txt_new_prjname = new QComboBox;
    txt_new_prjname->setObjectName(QStringLiteral("txt_new_prjname"));
    // A list, not a typed box: the copy goes to exactly the project chosen, whose id the window holds.
    txt_new_prjname->setEditable(false);
    txt_new_prjname->setToolTip(
        QStringLiteral("The registered project without an estimate that gets the copy"));
    txt_new_prjname->installEventFilter(nameFilter);
    txt_new_prjid = new QLineEdit;
    txt_new_prjid->setObjectName(QStringLiteral("txt_new_prjid"));
    // The limit holds for typing only: the id of the chosen project is kept whole.
    installKeyFilter(txt_new_prjid, KeyRule::Any, 50);
    txt_new_prjid->installEventFilter(nameFilter);
    selectAllOnFocus(txt_new_prjid);
    // The id is never shown; it is filled from the chosen project and read by save().
    txt_new_prjid->setVisible(false);
    cmb_ext_tech =
        readOnlyBox("cmb_ext_tech", QStringLiteral("The size estimation technique of both projects"));
    DTPicker5 = datePicker("DTPicker5", QStringLiteral("Start date of the new project, as registered"));
    DTPicker6 = datePicker("DTPicker6", QStringLiteral("End date of the new project, as registered"));
    cmb_cprjin = peopleBox("cmb_cprjin", QStringLiteral("Project leader of the new project, as registered"));
    cmb_cPM = peopleBox("cmb_cPM", QStringLiteral("Project manager of the new project, as registered"));
    cmb_cGL = peopleBox("cmb_cGL", QStringLiteral("Group leader of the new project, as registered"));

    cmb_ext_prjname = new QComboBox;
    cmb_ext_prjname->setObjectName(QStringLiteral("cmb_ext_prjname"));
    cmb_ext_prjname->setToolTip(QStringLiteral("The project of the same technique whose estimate is copied"));
    Txt_ext_prjid = readOnlyBox("Txt_ext_prjid", QStringLiteral("Id of the existing project"));
    cmb_ext_prjtype = readOnlyBox("cmb_ext_prjtype", QStringLiteral("Type of the existing project"));
    DTPicker3 = datePicker("DTPicker3", QStringLiteral("Start date of the existing project"));
    DTPicker4 = datePicker("DTPicker4", QStringLiteral("End date of the existing project"));

    auto addRow = [](QFormLayout* form, const QString& caption, const char* name, QWidget* field) {
        auto* label = new QLabel(caption);
        label->setObjectName(QString::fromLatin1(name));
        label->setBuddy(field);
        form->addRow(label, field);
        return label;
    };

    fraNew = new QGroupBox(QStringLiteral("New Project Details"));
    fraNew->setObjectName(QStringLiteral("fraNew"));
    auto* newForm = new QFormLayout(fraNew);
    newForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    addRow(newForm, QStringLiteral("&Project Name"), "lblNewName", txt_new_prjname);
    addRow(newForm, QStringLiteral("Project Id"), "lblNewId", txt_new_prjid);
    // Hiding the field alone would leave its label showing, so the whole form row is hidden.
    newForm->setRowVisible(txt_new_prjid, false);
    addRow(newForm, QStringLiteral("Size Estimation Technique"), "lblTechnique", cmb_ext_tech);
    addRow(newForm, QStringLiteral("Start Date"), "lblNewStart", DTPicker5);
    addRow(newForm, QStringLiteral("End Date"), "lblNewEnd", DTPicker6);
    addRow(newForm, QStringLiteral("Project &Leader"), "lblLeader", cmb_cprjin);
    addRow(newForm, QStringLiteral("Project &Manager"), "lblManager", cmb_cPM);
    addRow(newForm, QStringLiteral("&Group Leader"), "lblGroupLeader", cmb_cGL);

    fraExisting = new QGroupBox(QStringLiteral("Existing Project Details"));
    fraExisting->setObjectName(QStringLiteral("fraExisting"));
    auto* extForm = new QFormLayout(fraExisting);
    extForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    addRow(extForm, QStringLiteral("Project &Name"), "lblExtName", cmb_ext_prjname);
    addRow(extForm, QStringLiteral("Project Id"), "lblExtId", Txt_ext_prjid);
    addRow(extForm, QStringLiteral("Project Type"), "lblExtType", cmb_ext_prjtype);
    addRow(extForm, QStringLiteral("Start Date"), "lblExtStart", DTPicker3);
    addRow(extForm, QStringLiteral("End Date"), "lblExtEnd", DTPicker4);

    cmd_ext_ok = new QPushButton(QStringLiteral("&Save"));
    cmd_ext_ok->setObjectName(QStringLiteral("cmd_ext_ok"));
    cmd_ext_ok->setToolTip(QStringLiteral("Copy the existing project's estimate into the new project"));
    cmd_ext_cancel = new QPushButton(QStringLiteral("&Close"));
    cmd_ext_cancel->setObjectName(QStringLiteral("cmd_ext_cancel"));
    cmd_ext_cancel->setToolTip(QStringLiteral("Close this window without copying"));
    enterMovesFocus(this);

    auto* frames = new QHBoxLayout;
    frames->addWidget(fraNew, 1, Qt::AlignTop);
    frames->addWidget(fraExisting, 1, Qt::AlignTop);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_ext_ok);
    buttons->addWidget(cmd_ext_cancel);
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabCopy"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(frames);
    pageLayout->addLayout(buttons);
    pageLayout->addStretch(1);

    SSTab_New = new QTabWidget;
    SSTab_New->setObjectName(QStringLiteral("SSTab_New"));
    SSTab_New->addTab(page, QStringLiteral("Copy From Existing Project"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(SSTab_New);
    // Boxes that only show the register's data look it, while their text can still be selected.
    setStyleSheet(QStringLiteral("QLineEdit[readOnly=\"true\"], QDateEdit[readOnly=\"true\"] "
                                 "{ background: palette(window); }"));

    // The chain skips the hidden id box and runs through the new project's fields, then the
    // existing project's, then the buttons.
    setTabOrder(txt_new_prjname, cmb_ext_tech);
    setTabOrder(cmb_ext_tech, DTPicker5);
    setTabOrder(DTPicker5, DTPicker6);
    setTabOrder(DTPicker6, cmb_cprjin);
    setTabOrder(cmb_cprjin, cmb_cPM);
    setTabOrder(cmb_cPM, cmb_cGL);
    setTabOrder(cmb_cGL, cmb_ext_prjname);
    setTabOrder(cmb_ext_prjname, Txt_ext_prjid);
    setTabOrder(Txt_ext_prjid, cmb_ext_prjtype);
    setTabOrder(cmb_ext_prjtype, DTPicker3);
    setTabOrder(DTPicker3, DTPicker4);
    setTabOrder(DTPicker4, cmd_ext_ok);
    setTabOrder(cmd_ext_ok, cmd_ext_cancel);

    // Index -1 comes from clearing or from setCurrentIndex(-1) and means no choice, so nothing is
    // loaded.
    connect(txt_new_prjname, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            chooseNewProject();
    });
    connect(cmb_ext_prjname, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            chooseExistingProject();
    });
    connect(cmd_ext_ok, &QPushButton::clicked, this, &Frm_AddNew_Project::save);
    connect(cmd_ext_cancel, &QPushButton::clicked, this, [this] { closeWindow(this); });
}

void Frm_AddNew_Project::fillCandidates() {
    QStringList names;
    // A failed read is reported and leaves the list empty rather than showing stale names.
    try {
        names = EstimateCopy::candidates(connection_.cn());
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    {
        // Signals are blocked while refilling, so no intermediate index loads a project.
        const QSignalBlocker block(txt_new_prjname);
        txt_new_prjname->clear();
        txt_new_prjname->addItems(names);
        txt_new_prjname->setCurrentIndex(-1);
    }
    // The index is -1 after the block, so selecting 0 always emits currentIndexChanged and loads
    // the first candidate through chooseNewProject.
    if (txt_new_prjname->count() > 0)
        txt_new_prjname->setCurrentIndex(0);
}

void Frm_AddNew_Project::chooseNewProject() {
    const QString name = txt_new_prjname->currentText();
    try {
        // When no project of that name is found, the boxes keep their earlier text and the
        // existing list is still refilled.
        if (const std::optional<ProjectHeader> p = ProjectStore::findByName(connection_.cn(), name)) {
            txt_new_prjid->setText(p->id);
            // The technique shown here is the one fillExisting uses to filter the existing
            // projects.
            cmb_ext_tech->setText(p->technique);
            cmb_cprjin->setEditText(p->incharge);
            cmb_cPM->setEditText(p->manager);
            cmb_cGL->setEditText(p->groupLeader);
            // The people lists only show the register's choice, so they are disabled after being
            // filled.
            for (QComboBox* combo : {cmb_cprjin, cmb_cPM, cmb_cGL})
                combo->setEnabled(false);
            showDate(DTPicker5, p->start);
            showDate(DTPicker6, p->end);
        }
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        // On a failed read, the existing list is left as it was.
        return;
    }
    fillExisting();
}

void Frm_AddNew_Project::fillExisting() {
    QStringList names;
    try {
        // The new project's own name is passed so that it is not offered as its own source.
        names = EstimateCopy::existingChoices(connection_.cn(), cmb_ext_tech->text(),
                                              txt_new_prjname->currentText());
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    {
        const QSignalBlocker block(cmb_ext_prjname);
        cmb_ext_prjname->clear();
        cmb_ext_prjname->addItems(names);
        cmb_ext_prjname->setCurrentIndex(-1);
    }
    // Without a project to copy from, no id of an earlier choice may stay behind for "Save" to use.
    clearExisting();
    // Moving from index -1 to 0 loads the first existing project through chooseExistingProject.
    if (cmb_ext_prjname->count() > 0)
        cmb_ext_prjname->setCurrentIndex(0);
}

void Frm_AddNew_Project::clearExisting() {
    Txt_ext_prjid->clear();
    cmb_ext_prjtype->clear();
    showDate(DTPicker3, {});
    showDate(DTPicker4, {});
}

void Frm_AddNew_Project::chooseExistingProject() {
    try {
        if (const std::optional<ProjectHeader> p =
                ProjectStore::findByName(connection_.cn(), cmb_ext_prjname->currentText())) {
            Txt_ext_prjid->setText(p->id);
            showDate(DTPicker3, p->start);
            showDate(DTPicker4, p->end);
            // This writes the existing project's technique, which equals the new one's, because
            // fillExisting listed only projects of that technique.
            cmb_ext_tech->setText(p->technique);
            cmb_ext_prjtype->setText(p->type);
        }
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
}

void Frm_AddNew_Project::save() {
    // This catches the case where there are no candidates and the list is empty.
    if (isBlank(txt_new_prjname->currentText())) {
        ctx_.prompter->inform(QStringLiteral("Enter the New Project Name"), QStringLiteral("Information"),
                              Prompter::Icon::Information);
        txt_new_prjname->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The ids come from the boxes filled when a project is chosen, so the copy goes to exactly the
    // projects shown.
    ext_prjid = Txt_ext_prjid->text();
    // CopyParties takes its fields in this order: existing id, existing name, new id, new name.
    const CopyParties parties{ext_prjid, cmb_ext_prjname->currentText(), txt_new_prjid->text(),
                              txt_new_prjname->currentText()};
    EstimateCopy::Outcome outcome;
    try {
        // The busy cursor lasts only for the copy call and ends before any message is shown.
        BusyCursor busy;
        outcome = EstimateCopy::copy(connection_.cn(), parties, cmb_ext_tech->text());
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    if (outcome == EstimateCopy::Outcome::AlreadyEstimated) {
        ctx_.prompter->inform(EstimateCopy::alreadyEstimatedMessage(parties.newName), programTitle(),
                              Prompter::Icon::Information);
        // Another copy reached the project first; refilling drops it from the list and loads the
        // next candidate.
        fillCandidates();
        return;
    }
    if (outcome == EstimateCopy::Outcome::ProjectMissing) {
        ctx_.prompter->inform(EstimateCopy::notCopiedMessage(), programTitle(), Prompter::Icon::Information);
        // The window stays open so that another pair can be chosen.
        return;
    }
    announce(this, QStringLiteral("Project saved"));
    closeWindow(this);
}

void Frm_AddNew_Project::activate() {
    // Inside the main window, the frame is maximized on each activation.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()); frame && !frame->isMaximized())
        frame->showMaximized();
    SSTab_New->setCurrentIndex(0);
    // Each activation refills the list, so projects estimated elsewhere drop out and the first
    // candidate is chosen again.
    fillCandidates();
}

bool Frm_AddNew_Project::event(QEvent* e) {
    // Inside the main window the frame's activation is the window's; standing alone, its own.
    if (e->type() == QEvent::ParentChange && !watchingFrame_) {
        if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            watchingFrame_ = true;
            connect(frame, &QMdiSubWindow::aboutToActivate, this, &Frm_AddNew_Project::activate);
        }
    } else if (e->type() == QEvent::WindowActivate && isWindow()) {
        activate();
    }
    return QWidget::event(e);
}

void Frm_AddNew_Project::closeEvent(QCloseEvent* e) {
    // The connection is released on every close event, before the base class handles it.
    connection_.release();
    QWidget::closeEvent(e);
}

} // namespace quorva
