/*
 * The Baselines window lists the frozen versions of a chosen project's estimate, lets the user
 * take or delete one, and compares any two versions (a baseline or the current estimate) on screen
 * or as a printable report. Choosing a project resolves its id through ProjectStore, and
 * fillBaselines then reloads the list and both side combos from BaselineStore. Setting, deleting,
 * comparing and printing all act on that stored id, and projectChosen guards every action except
 * delete. Each action catches database errors itself and reports them through the prompter. The
 * connection is released when the window closes.
 */
#include "frm_baselines.h"

#include "admin/projectstore.h"
#include "core/numbers.h"
#include "data/sql.h"
#include "history/baselinereport.h"
#include "history/baselinestore.h"
#include "reports/estimationreports.h"
#include "ui_common/relabel.h"
#include "ui_common/reportviewer.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorva {

namespace {

// An invalid date gives empty text, so a version without a finish shows a blank cell rather than a
// formatted null date.
QString shortDate(const QDate& d) {
    return d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : QString();
}

// Only positive values gain a "+"; zero gets no prefix at all.
QString signedText(double x) {
    return (x > 0 ? QStringLiteral("+") : QString()) + generalText(x);
}

// Blank when the difference carries no percentage; otherwise the percentage is rounded
// half-to-even to one decimal, so 12.34 becomes 12.3, and then it is signed and followed by " %".
QString percentText(const FigureDiff& d) {
    return d.percent ? signedText(roundHalfEven(*d.percent, 1)) + QStringLiteral(" %") : QString();
}

void inform(AppContext& ctx, const QString& text) {
    ctx.prompter->inform(text, programTitle(), Prompter::Icon::Information);
}

// Returns nullopt only when the dialog is cancelled; an accepted empty label is returned as an
// empty string and passed on to BaselineStore::save as it is.
std::optional<QString> labelDialog(QWidget* parent) {
    bool ok = false;
    const QString label = QInputDialog::getText(parent, QStringLiteral("Set Baseline"),
                                                QStringLiteral("&Label of the new baseline:"),
                                                QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return label;
}

} // namespace

// The label question is held in askLabel, which starts as labelDialog, so setBaseline can be
// driven by another callable.
frm_baselines::frm_baselines(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), connection_(ctx), askLabel(labelDialog) {
    setObjectName(QStringLiteral("frm_baselines"));
    setWindowTitle(QStringLiteral("Baselines"));
    buildUi();
    // The project list is filled only when the connection opens; otherwise the combo stays empty
    // and no project can be chosen.
    if (connection_.openIfClosed())
        fillProjects();
    flatten_buttons(this);
    relabel_form(ctx_, this, QStringLiteral("frm_baselines"));
    keepSavesFromViewer(ctx_, {cmd_set_baseline, cmd_delete_baseline});
}

void frm_baselines::buildUi() {
    cmb_project = new QComboBox;
    cmb_project->setObjectName(QStringLiteral("cmb_project"));
    cmb_project->setToolTip(QStringLiteral("The project whose baselines are shown"));
    cmb_project->setMinimumWidth(260);
    // activated fires only on a user choice, not on setCurrentIndex, so fillProjects and
    // chooseProject can set the index without re-entering chooseProject.
    connect(cmb_project, &QComboBox::activated, this, [this] { chooseProject(cmb_project->currentText()); });

    lvw_baselines = new QTreeWidget;
    lvw_baselines->setObjectName(QStringLiteral("lvw_baselines"));
    lvw_baselines->setHeaderLabels({QStringLiteral("Label"), QStringLiteral("Taken"), QStringLiteral("Size"),
                                    QStringLiteral("Effort (PD)"), QStringLiteral("Cost"),
                                    QStringLiteral("Finish")});
    setupList(lvw_baselines, {ColumnKind::Text, ColumnKind::Date, ColumnKind::Number, ColumnKind::Number,
                              ColumnKind::Number, ColumnKind::Date});
    lvw_baselines->setToolTip(QStringLiteral("The frozen versions of the project's estimate, oldest first"));
    fitColumns(lvw_baselines, {2600, 2400, 1200, 1300, 1500, 1400});
    // Delete is enabled only while a row is current; fillBaselines disables it again after
    // clearing the list.
    connect(lvw_baselines, &QTreeWidget::itemSelectionChanged, this,
            [this] { cmd_delete_baseline->setEnabled(lvw_baselines->currentItem() != nullptr); });

    cmd_set_baseline =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Set &Baseline…"));
    cmd_set_baseline->setObjectName(QStringLiteral("cmd_set_baseline"));
    cmd_set_baseline->setToolTip(QStringLiteral(
        "Freeze the project's size, efforts, costing and schedule as they are now, under a label"));
    connect(cmd_set_baseline, &QPushButton::clicked, this, &frm_baselines::setBaseline);
    cmd_delete_baseline =
        new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("&Delete"));
    cmd_delete_baseline->setObjectName(QStringLiteral("cmd_delete_baseline"));
    cmd_delete_baseline->setToolTip(QStringLiteral("Delete the chosen baseline"));
    cmd_delete_baseline->setEnabled(false);
    connect(cmd_delete_baseline, &QPushButton::clicked, this, &frm_baselines::deleteSelected);

    cmb_side_a = new QComboBox;
    cmb_side_a->setObjectName(QStringLiteral("cmb_side_a"));
    cmb_side_a->setToolTip(QStringLiteral("The version compared from: a baseline, or Current"));
    cmb_side_b = new QComboBox;
    cmb_side_b->setObjectName(QStringLiteral("cmb_side_b"));
    cmb_side_b->setToolTip(QStringLiteral("The version compared to: a baseline, or Current"));
    for (QComboBox* c : {cmb_side_a, cmb_side_b}) {
        c->setMinimumWidth(200);
        c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }
    cmd_compare = new QPushButton(QStringLiteral("&Compare"));
    cmd_compare->setObjectName(QStringLiteral("cmd_compare"));
    cmd_compare->setToolTip(QStringLiteral("Show the two versions side by side"));
    connect(cmd_compare, &QPushButton::clicked, this, &frm_baselines::compare);
    cmd_print_compare = new QPushButton(QStringLiteral("Print Com&parison"));
    cmd_print_compare->setObjectName(QStringLiteral("cmd_print_compare"));
    cmd_print_compare->setToolTip(QStringLiteral("The comparison as a printable report"));
    connect(cmd_print_compare, &QPushButton::clicked, this, &frm_baselines::printComparison);

    lvw_compare = new QTreeWidget;
    lvw_compare->setObjectName(QStringLiteral("lvw_compare"));
    lvw_compare->setRootIsDecorated(false);
    lvw_compare->setHeaderLabels({QString(), QStringLiteral("A"), QStringLiteral("B"),
                                  QStringLiteral("Difference"), QStringLiteral("Percent")});
    lvw_compare->setToolTip(
        QStringLiteral("B against A: differences are B − A; the slip counts working days"));
    fitColumns(lvw_compare, {3200, 1700, 1700, 2000, 1200});
    // The figures stay next to their captions; the room to the right stays empty.
    lvw_compare->header()->setStretchLastSection(false);
    // The header of the four figure columns is aligned right to match the cells that
    // showComparison aligns.
    for (int c = 1; c < 5; ++c)
        lvw_compare->headerItem()->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);

    auto* top = new QHBoxLayout;
    top->addWidget(makeLabel(QStringLiteral("Pro&ject"), "lblProject", cmb_project));
    top->addWidget(cmb_project);
    top->addStretch();

    auto* listBox = new QGroupBox(QStringLiteral("Baselines"));
    listBox->setObjectName(QStringLiteral("fraBaselines"));
    auto* lb = new QVBoxLayout(listBox);
    lb->addWidget(lvw_baselines, 1);
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(cmd_set_baseline);
    listButtons->addWidget(cmd_delete_baseline);
    listButtons->addStretch();
    lb->addLayout(listButtons);

    auto* compareBox = new QGroupBox(QStringLiteral("Compare"));
    compareBox->setObjectName(QStringLiteral("fraCompare"));
    auto* cb = new QVBoxLayout(compareBox);
    auto* sides = new QHBoxLayout;
    sides->addWidget(makeLabel(QStringLiteral("&Version A"), "lblSideA", cmb_side_a));
    sides->addWidget(cmb_side_a);
    sides->addWidget(makeLabel(QStringLiteral("V&ersion B"), "lblSideB", cmb_side_b));
    sides->addWidget(cmb_side_b);
    sides->addWidget(cmd_compare);
    sides->addWidget(cmd_print_compare);
    sides->addStretch();
    cb->addLayout(sides);
    cb->addWidget(lvw_compare, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(listBox, 2);
    layout->addWidget(compareBox, 3);

    // Tab order runs top to bottom: project, list and its buttons, then the comparison controls
    // and their result.
    setTabOrder(cmb_project, lvw_baselines);
    setTabOrder(lvw_baselines, cmd_set_baseline);
    setTabOrder(cmd_set_baseline, cmd_delete_baseline);
    setTabOrder(cmd_delete_baseline, cmb_side_a);
    setTabOrder(cmb_side_a, cmb_side_b);
    setTabOrder(cmb_side_b, cmd_compare);
    setTabOrder(cmd_compare, cmd_print_compare);
    setTabOrder(cmd_print_compare, lvw_compare);
}

// Index -1 leaves no project chosen after a refill, so the user must pick one before anything is
// shown. If the database fails, the combo may be left cleared.
void frm_baselines::fillProjects() {
    try {
        cmb_project->clear();
        cmb_project->addItems(ProjectStore::distinctNames(connection_.cn()));
        cmb_project->setCurrentIndex(-1);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
}

// Empty until a project has been resolved to an id, even if the combo shows text.
QString frm_baselines::projectName() const {
    return projectId_.isEmpty() ? QString() : cmb_project->currentText();
}

// The id, the kept comparison and the comparison rows are cleared first, so neither a failed
// lookup nor a database error leaves the previous project's state behind. The baseline list is
// cleared only when the name is not found. fillBaselines runs only after a successful lookup.
void frm_baselines::chooseProject(const QString& name) {
    projectId_.clear();
    last_.reset();
    lvw_compare->clear();
    try {
        const std::optional<ProjectHeader> project = ProjectStore::findByName(connection_.cn(), name);
        if (!project) {
            lvw_baselines->clear();
            return;
        }
        projectId_ = project->id;
        cmb_project->setCurrentIndex(cmb_project->findText(name));
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    fillBaselines();
}

// The side texts are read before the combos are refilled so the user's choices can be restored. A
// row whose label equals select becomes current, which is how a newly saved baseline ends up
// highlighted.
void frm_baselines::fillBaselines(const QString& select) {
    lvw_baselines->clear();
    cmd_delete_baseline->setEnabled(false);
    const QString keepA = cmb_side_a->currentText();
    const QString keepB = cmb_side_b->currentText();
    QStringList labels;
    try {
        for (const QJsonObject& doc : BaselineStore::list(connection_.cn(), projectId_)) {
            const BaselineFigures f = figuresOf(doc);
            const QDateTime taken = f.savedAt.toLocalTime();
            QTreeWidgetItem* item =
                addListRow(lvw_baselines, {f.label, QLocale::system().toString(taken, QLocale::ShortFormat),
                                           generalText(f.size), generalText(f.effortPd), generalText(f.cost),
                                           shortDate(f.finish)});
            // The unformatted values stay on the row beside the locale text of the Taken and
            // Finish columns.
            item->setData(1, Qt::UserRole, taken);
            item->setData(5, Qt::UserRole, f.finish);
            if (f.label == select)
                lvw_baselines->setCurrentItem(item);
            labels << f.label;
        }
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    resortList(lvw_baselines);
    // The current-estimate entry always sits at index 0, so index 1 is the first baseline the
    // store lists.
    const QStringList sides = QStringList{currentLabel()} + labels;
    for (QComboBox* c : {cmb_side_a, cmb_side_b}) {
        c->clear();
        c->addItems(sides);
    }
    // By default the oldest baseline against the estimate as it is now; a baseline chosen as A stays.
    const int a = isCurrentSide(keepA) ? -1 : cmb_side_a->findText(keepA);
    cmb_side_a->setCurrentIndex(a > 0 ? a : (labels.isEmpty() ? 0 : 1));
    // B keeps its previous text, the current entry included; a text no longer listed falls back to
    // index 0.
    const int b = cmb_side_b->findText(keepB);
    cmb_side_b->setCurrentIndex(b >= 0 ? b : 0);
}

// Shared guard for set, compare and print: it informs the user and moves focus to the project
// combo.
bool frm_baselines::projectChosen() {
    if (!projectId_.isEmpty())
        return true;
    inform(ctx_, QStringLiteral("Select a project first"));
    cmb_project->setFocus();
    return false;
}

// The project is re-read by id, so a project removed meanwhile ends the action without a message.
// A non-empty refusal from save is shown and nothing is reloaded. Only on success is the list
// refilled with the new label selected, and baselinesChanged is emitted with the project name.
void frm_baselines::setBaseline() {
    if (!projectChosen())
        return;
    const std::optional<QString> label = askLabel(this);
    if (!label)
        return;
    try {
        const std::optional<ProjectHeader> project = ProjectStore::findById(connection_.cn(), projectId_);
        if (!project)
            return;
        const QString refusal = BaselineStore::save(ctx_, connection_.cn(), *project, *label);
        if (!refusal.isEmpty()) {
            inform(ctx_, refusal);
            return;
        }
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    fillBaselines(*label);
    emit baselinesChanged(cmb_project->currentText());
    announce(this, QStringLiteral("Baseline \"%1\" saved").arg(*label));
}

// No projectChosen message here, because the button is enabled only with a current row. The
// baseline is identified by the text in column 0, and only an Ok answer deletes it.
void frm_baselines::deleteSelected() {
    const QTreeWidgetItem* item = lvw_baselines->currentItem();
    if (projectId_.isEmpty() || !item)
        return;
    const QString label = item->text(0);
    const Prompter::Answer answer = ctx_.prompter->ask(
        QStringLiteral("Delete the baseline \"%1\" of %2? It cannot be taken again as it was.")
            .arg(label, cmb_project->currentText()),
        QStringLiteral("Delete Baseline"), Prompter::Buttons::DeleteOkCancel, Prompter::Icon::Question);
    if (answer != Prompter::Answer::Ok)
        return;
    try {
        BaselineStore::remove(connection_.cn(), projectId_, label);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    fillBaselines();
    emit baselinesChanged(cmb_project->currentText());
    announce(this, QStringLiteral("Baseline \"%1\" deleted").arg(label));
}

void frm_baselines::compare() {
    if (!projectChosen())
        return;
    try {
        const std::optional<ProjectHeader> project = ProjectStore::findById(connection_.cn(), projectId_);
        if (!project)
            return;
        // An empty result reloads the list and both side combos from the store. The previous
        // comparison rows and last_ are left as they were.
        const std::optional<BaselineComparison> c = BaselineStore::compare(
            ctx_, connection_.cn(), *project, cmb_side_a->currentText(), cmb_side_b->currentText());
        if (!c) {
            fillBaselines();
            return;
        }
        last_ = c;
        showComparison(*c);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
}

// The A and B headers are renamed to the two side labels. The three totals and the finish are
// bold, and each phase row follows in normal weight. The finish row has no percentage and shows
// the slip in working days, left blank when there is none.
void frm_baselines::showComparison(const BaselineComparison& c) {
    lvw_compare->clear();
    lvw_compare->headerItem()->setText(1, c.a);
    lvw_compare->headerItem()->setText(2, c.b);
    const auto add = [&](const QString& what, const QString& a, const QString& b, const QString& diff,
                         const QString& percent, bool bold = false) {
        auto* item = new QTreeWidgetItem(lvw_compare, {what, a, b, diff, percent});
        for (int col = 1; col < 5; ++col)
            item->setTextAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
        if (bold) {
            QFont f = item->font(0);
            f.setBold(true);
            item->setFont(0, f);
        }
    };
    // Example: d.a = 100 and d.b = 95 give a diff of -5, shown without a "+", and the percent cell
    // is blank when d.percent is empty.
    const auto figure = [&](const QString& what, const FigureDiff& d, bool bold) {
        add(what, generalText(d.a), generalText(d.b), signedText(d.diff), percentText(d), bold);
    };
    figure(QStringLiteral("Size (SSU)"), c.size, true);
    figure(QStringLiteral("Effort (PD)"), c.effortPd, true);
    figure(QStringLiteral("Cost"), c.cost, true);
    add(QStringLiteral("Finish"), shortDate(c.finishA), shortDate(c.finishB),
        c.slipWorkingDays ? signedText(double(*c.slipWorkingDays)) + QStringLiteral(" working days")
                          : QString(),
        QString(), true);
    for (int i = 0; i < kPhaseCount; ++i)
        figure(QString::fromLatin1(phaseDefs()[i].name) + QStringLiteral(" (PD)"), c.phases[i], false);
}

// A ReportError is shown as a critical message and a database error through reportDatabaseError;
// either one ends the print. An empty report from make also shows nothing.
void frm_baselines::printComparison() {
    if (!projectChosen())
        return;
    std::optional<Report> report;
    try {
        const std::optional<ProjectHeader> project = ProjectStore::findById(connection_.cn(), projectId_);
        if (!project)
            return;
        report =
            BaselineReport::make(ctx_, connection_.cn(), *project, cmb_side_a->currentText(),
                                 cmb_side_b->currentText(), EstimationReports::companyName(connection_.cn()));
    } catch (const ReportError& e) {
        ctx_.prompter->inform(e.text(), programTitle(), Prompter::Icon::Critical);
        return;
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    if (!report)
        return;
    if (!reportWindow_) {
        // A window of its own, so the comparison stays in view beside its report.
        reportWindow_ = new QWidget(this, Qt::Window);
        reportWindow_->setObjectName(QStringLiteral("rpt_baseline_window"));
        reportWindow_->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(reportWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ReportViewer(ctx_, reportWindow_));
        reportWindow_->resize(900, 760);
    }
    reportWindow_->setWindowTitle(QStringLiteral("Baseline Comparison - ") + cmb_project->currentText());
    // The viewer is the one added when the window was built, and the new report replaces whatever
    // it showed. raise and activateWindow bring an already open window to the front.
    reportWindow_->findChild<ReportViewer*>()->setReport(*report);
    reportWindow_->show();
    reportWindow_->raise();
    reportWindow_->activateWindow();
}

// The connection is released before the base handler accepts the close.
void frm_baselines::closeEvent(QCloseEvent* event) {
    connection_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
