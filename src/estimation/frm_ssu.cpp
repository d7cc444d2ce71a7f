/*
 * Edits the SSU estimate of one project. The Summary tab has a form for process elements and a
 * sheet of four phases with productivities and efforts; the PE List tab shows every element with
 * its normalized data elements and SSU. Every recompute follows the same round trip: readSheet
 * gathers the boxes into an SsuSheet, a computation fills it in, and showSheet writes it back;
 * recomputing and refreshing also store the size through SsuStore::putSize. Changing tab reloads
 * the page: Summary refreshes the modules and the summary, and PE List rebuilds the rows of
 * ElementModel. savedSheet_ keeps a key of the sheet as last saved, so closeEvent can ask about
 * unsaved changes before it releases the connection opened in the constructor.
 */
#include "frm_ssu.h"

#include "core/effortunits.h"
#include "history/history.h"
#include "reports/summarybuilder.h"

#include "core/numbers.h"
#include "data/sql.h"
#include "estimation/ssustore.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QAbstractTableModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace quorva {

namespace {

// These indexes must match the order in which buildUi adds the tabs.
const int kSummaryTab = 0;
const int kListTab = 1;
// One width per list column, nine in all, in the same order as kListKinds and the header titles.
const QList<int> kListWidths{1440, 2440, 1440, 1440, 1440, 1440, 1440, 1440, 1440};

// `maxTyped` limits typing only: a longer figure the program puts into the box shows and saves whole.
QLineEdit* makeBox(const char* name, int maxTyped, const QString& tip, KeyRule rule = KeyRule::Any) {
    auto* box = new QLineEdit;
    box->setObjectName(QString::fromLatin1(name));
    if (maxTyped > 0 || rule != KeyRule::Any)
        installKeyFilter(box, rule, maxTyped);
    box->setToolTip(tip);
    return box;
}

// The model's column count comes from this list. Number columns are right-aligned and are compared
// as numbers when sorted.
const QList<ColumnKind> kListKinds{ColumnKind::Number, ColumnKind::Text,   ColumnKind::Text,
                                   ColumnKind::Text,   ColumnKind::Number, ColumnKind::Number,
                                   ColumnKind::Number, ColumnKind::Number, ColumnKind::Number};

} // namespace

// The element list: one row per element, its texts made only for the rows on screen, so a project of a
// hundred thousand elements opens as fast as its rows can be read.
class frm_ssu::ElementModel : public QAbstractTableModel {
public:
    // sno is the row's position in fill order and moves with the row when the list is sorted.
    // normalized and ssu are computed when the list is filled, from the weights in use at that
    // moment.
    struct Row {
        int sno;
        SsuElement element;
        double normalized, ssu;
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<Row> rows) {
        // A reset makes the views drop their selection and current index, which would otherwise
        // point at rows that are gone.
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        // The table is flat: only the invisible root has rows, so a tree view shows no children.
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(kListKinds.size());
    }

    // The row must be in range. Column 8, and any column past it, gives the SSU.
    QString text(int row, int column) const {
        const Row& r = rows_[static_cast<size_t>(row)];
        switch (column) {
        case 0: return QString::number(r.sno);
        case 1: return r.element.module;
        case 2: return r.element.name;
        case 3: return r.element.nature;
        case 4: return generalText(numberOf(r.element.nde));
        case 5: return generalText(numberOf(r.element.ade));
        case 6: return generalText(numberOf(r.element.cde));
        case 7: return generalText(r.normalized);
        default: return generalText(r.ssu);
        }
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return text(index.row(), index.column());
        // Only Number columns get an alignment; the others use the view's default.
        if (role == Qt::TextAlignmentRole && kListKinds.at(index.column()) == ColumnKind::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const QStringList titles{QStringLiteral("S.No"), QStringLiteral("Module"),
                                        QStringLiteral("PE Name"), QStringLiteral("PE Nature"),
                                        QStringLiteral("NDE"), QStringLiteral("ADE"),
                                        QStringLiteral("CDE"), QStringLiteral("Normalized DE"),
                                        QStringLiteral("SSU")};
        // A vertical header, or a section outside the nine titles, gets no data.
        if (orientation != Qt::Horizontal || section < 0 || section >= titles.size())
            return {};
        if (role == Qt::DisplayRole)
            return titles.at(section);
        if (role == Qt::TextAlignmentRole && kListKinds.at(section) == ColumnKind::Number)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

    // Stable, as the item lists sort: rows that compare equal keep their order.
    void sort(int column, Qt::SortOrder order) override {
        // An out-of-range column, such as -1, is ignored without touching the layout.
        if (column < 0 || column >= columnCount())
            return;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // The persistent indexes, which include the view's current index and selection, are saved
        // before reordering so they can follow their rows.
        const QModelIndexList before = persistentIndexList();
        // Each row's text once, not once per comparison.
        std::vector<std::pair<QString, int>> keys;
        keys.reserve(rows_.size());
        for (int r = 0; r < rowCount(); ++r)
            keys.emplace_back(text(r, column), r);
        const ColumnKind kind = kListKinds.at(column);
        // Descending order swaps the arguments instead of reversing the result, so equal rows keep
        // their fill order in both directions.
        std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
            return order == Qt::AscendingOrder ? listTextLess(a.first, b.first, kind)
                                               : listTextLess(b.first, a.first, kind);
        });
        std::vector<Row> sorted;
        sorted.reserve(rows_.size());
        // newRow maps each old row to its new position. If the sorted keys hold old rows 2, 0, 1,
        // then newRow[2]=0, newRow[0]=1 and newRow[1]=2, so a selection on old row 0 moves to row
        // 1.
        std::vector<int> newRow(rows_.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            sorted.push_back(std::move(rows_[static_cast<size_t>(keys[i].second)]));
            newRow[static_cast<size_t>(keys[i].second)] = static_cast<int>(i);
        }
        rows_ = std::move(sorted);
        QModelIndexList after;
        for (const QModelIndex& i : before)
            after << index(newRow[static_cast<size_t>(i.row())], i.column());
        // Without this remapping, the view's selection would stay on the same row numbers after
        // the sort, not on the same elements.
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

private:
    std::vector<Row> rows_;
};

namespace {
} // namespace

frm_ssu::frm_ssu(AppContext& ctx, const EstimateChoice& choice, QWidget* parent)
    : QWidget(parent), ctx_(ctx), connection_(ctx), project_(choice.nameproject) {
    setObjectName(QStringLiteral("frm_ssu"));
    // The widgets must exist before any step below reads or fills them.
    buildUi();

    // The connection is opened before tabStep, because tabStep reads from the database.
    connection_.openIfClosed();
    setWindowTitle(project_);
    txt_prjname->setText(project_);
    // currentChanged is connected only further down, so selecting the tab here emits nothing and
    // tabStep runs exactly once, by the explicit call.
    TaskTab->setCurrentIndex(kSummaryTab);
    tabStep(kSummaryTab);
    cmb_pe_nature->setCurrentIndex(cmb_pe_nature->findText(QStringLiteral("Associated")));
    // showSheet changes the time unit only when the summary has one, so a project that was never
    // saved has none selected; the first unit is then chosen and efforts are computed for it.
    if (cmb_time_unit->currentIndex() < 0) {
        cmb_time_unit->setCurrentIndex(0);
        effortStep();
    }
    connect(TaskTab, &QTabWidget::currentChanged, this, &frm_ssu::tabStep);
    // The key is taken after the first refresh, so opening the window alone does not count as an
    // unsaved change.
    savedSheet_ = sheetKey(readSheet());
    keepSavesFromViewer(ctx_, {cmd_task_save, cmd_delete, cmd_svprj});
}

void frm_ssu::buildUi() {
    txt_prjname = makeBox("txt_prjname", 0, QStringLiteral("The project this estimate belongs to"));
    // The project name is only shown, never typed.
    txt_prjname->setEnabled(false);
    txt_wtade =
        makeBox("txt_wtade", 5, QStringLiteral("Weight of an alphanumeric data element (default 0.35)"));
    txt_wtcde = makeBox("txt_wtcde", 5, QStringLiteral("Weight of a control data element (default 1.25)"));
    for (QLineEdit* box : {txt_wtade, txt_wtcde}) {
        box->setMaximumWidth(90);
        selectTrimmedOnFocus(box);
    }
    // Leaving a weight box puts back its default if the box is blank, then recomputes the figures
    // and stores the size.
    onFocusOut(txt_wtade, this, [this] { leaveWeightBox(txt_wtade, kDefaultWeightAde); });
    onFocusOut(txt_wtcde, this, [this] { leaveWeightBox(txt_wtcde, kDefaultWeightCde); });

    auto* header = new QHBoxLayout;
    header->addWidget(makeLabel(QStringLiteral("Project Name"), "lblProjectName", txt_prjname));
    header->addWidget(txt_prjname, 1);
    header->addSpacing(16);
    header->addWidget(makeLabel(QStringLiteral("Weight for &ADE"), "lblWeightAde", txt_wtade));
    header->addWidget(txt_wtade);
    header->addSpacing(8);
    header->addWidget(makeLabel(QStringLiteral("Weight for C&DE"), "lblWeightCde", txt_wtcde));
    header->addWidget(txt_wtcde);

    TaskTab = new QTabWidget;
    TaskTab->setObjectName(QStringLiteral("TaskTab"));
    auto* summaryPage = new QWidget;
    auto* summaryLayout = new QHBoxLayout(summaryPage);
    summaryLayout->addWidget(buildEntryFrame(), 1);
    summaryLayout->addWidget(buildSummaryFrame(), 1);
    TaskTab->addTab(summaryPage, QStringLiteral("Summary"));

    lv_pelist = new QTreeView;
    lv_pelist->setObjectName(QStringLiteral("lv_pelist"));
    // The model is parented to the view, so it is destroyed along with it.
    elementModel_ = new ElementModel(lv_pelist);
    lv_pelist->setModel(elementModel_);
    lv_pelist->setRootIsDecorated(false);
    lv_pelist->setItemsExpandable(false);
    lv_pelist->setUniformRowHeights(true);
    lv_pelist->setAllColumnsShowFocus(true);
    lv_pelist->setAlternatingRowColors(true);
    lv_pelist->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv_pelist->setSelectionMode(QAbstractItemView::SingleSelection);
    lv_pelist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv_pelist->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    declareColumnKinds(lv_pelist, kListKinds);
    // Rows keep the order they are filled in until a heading is clicked.
    lv_pelist->header()->setSectionsClickable(true);
    // Headings can be clicked, but no sort indicator shows until the first sort.
    lv_pelist->header()->setSortIndicatorShown(false);
    lv_pelist->header()->setStretchLastSection(false);
    // The window keeps the sort column and order itself, in sortByColumn, and does not use the
    // view's own sorting.
    connect(lv_pelist->header(), &QHeaderView::sectionClicked, this, &frm_ssu::sortByColumn);
    lv_pelist->setToolTip(QStringLiteral("Double-click an element to edit it; click a heading to sort"));
    fitColumns(lv_pelist, kListWidths);
    // A double-click loads the current row into the entry form.
    connect(lv_pelist, &QTreeView::doubleClicked, this, [this] { editSelectedElement(); });
    auto* listPage = new QWidget;
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->addWidget(lv_pelist);
    TaskTab->addTab(listPage, QStringLiteral("PE List"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(TaskTab, 1);

    // Computed figures are not for typing, but must stay easy to read.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (!box->isEnabled())
            box->setStyleSheet(
                QStringLiteral("QLineEdit:disabled { color: palette(text); background: palette(window); }"));

    setTabOrder(txt_wtade, txt_wtcde);
    setTabOrder(txt_wtcde, TaskTab);
    setTabOrder(TaskTab, cmb_module);
    setTabOrder(cmb_module, txt_pe);
    setTabOrder(txt_pe, cmb_pe_nature);
    setTabOrder(cmb_pe_nature, txt_nde);
    setTabOrder(txt_nde, txt_ade);
    setTabOrder(txt_ade, txt_cde);
    setTabOrder(txt_cde, cmd_task_save);
    setTabOrder(cmd_task_save, cmd_delete);
    setTabOrder(cmd_delete, cmb_time_unit);
    // The effort boxes are disabled, so the chain goes label, then productivity, for each phase in
    // turn.
    QWidget* previous = cmb_time_unit;
    for (int i = 0; i < 4; ++i) {
        setTabOrder(previous, labelBoxes[i]);
        setTabOrder(labelBoxes[i], productivityBoxes[i]);
        previous = productivityBoxes[i];
    }
    setTabOrder(previous, TxtPdFp);
    setTabOrder(TxtPdFp, cmd_calibrated);
    setTabOrder(cmd_calibrated, cmd_svprj);
    setTabOrder(cmd_svprj, cmd_cancel);
    setTabOrder(cmd_cancel, cmd_rep);
    setTabOrder(cmd_rep, cmd_forecast);
}

QWidget* frm_ssu::buildEntryFrame() {
    Frame4 = new QGroupBox(QStringLiteral("Estimate Entry"));
    Frame4->setObjectName(QStringLiteral("Frame4"));
    cmb_module = new QComboBox;
    cmb_module->setObjectName(QStringLiteral("cmb_module"));
    // makeTypedCombo is applied so a new module can be typed as well as chosen.
    makeTypedCombo(cmb_module);
    cmb_module->setToolTip(QStringLiteral("Type a module name or choose one of the project's modules"));
    txt_pe = makeBox("txt_pe", 50, QStringLiteral("Name of the process element"));
    cmb_pe_nature = new QComboBox;
    cmb_pe_nature->setObjectName(QStringLiteral("cmb_pe_nature"));
    cmb_pe_nature->addItems(
        {QStringLiteral("Associated"), QStringLiteral("Input"), QStringLiteral("Output")});
    cmb_pe_nature->setToolTip(QStringLiteral("Nature of the process element"));
    // Only digits are accepted, and at most three, so a typed count is 0 to 999.
    txt_nde =
        makeBox("txt_nde", 3, QStringLiteral("Count of numeric data elements (0 to 999)"), KeyRule::Digits);
    txt_ade = makeBox("txt_ade", 3, QStringLiteral("Count of alphanumeric data elements (0 to 999)"),
                      KeyRule::Digits);
    txt_cde =
        makeBox("txt_cde", 3, QStringLiteral("Count of control data elements (0 to 999)"), KeyRule::Digits);
    for (QLineEdit* box : {txt_nde, txt_ade, txt_cde}) {
        selectTrimmedOnFocus(box);
        box->setMaximumWidth(80);
    }
    cmd_task_save = new QPushButton(QStringLiteral("&Save"));
    cmd_task_save->setObjectName(QStringLiteral("cmd_task_save"));
    // Save is made the window's default button.
    setDefaultButton(this, cmd_task_save);
    cmd_task_save->setToolTip(QStringLiteral("Save the process element"));
    cmd_delete = new QPushButton(QStringLiteral("De&lete"));
    cmd_delete->setObjectName(QStringLiteral("cmd_delete"));
    // Only editSelectedElement enables Delete, and both Save and Delete turn it off again.
    cmd_delete->setEnabled(false);
    cmd_delete->setToolTip(QStringLiteral("Delete the element chosen in the PE List"));
    connect(cmd_task_save, &QPushButton::clicked, this, &frm_ssu::saveElement);
    connect(cmd_delete, &QPushButton::clicked, this, &frm_ssu::deleteElement);

    auto* form = new QFormLayout;
    form->addRow(makeLabel(QStringLiteral("&Module Name"), "lblModule", cmb_module), cmb_module);
    form->addRow(makeLabel(QStringLiteral("Process &Element Name"), "lblPe", txt_pe), txt_pe);
    form->addRow(makeLabel(QStringLiteral("Process Element &Nature"), "lblNature", cmb_pe_nature),
                 cmb_pe_nature);

    auto* counts = new QGroupBox(QStringLiteral("Number of Data Elements "));
    counts->setObjectName(QStringLiteral("Frame5"));
    auto* countGrid = new QGridLayout(counts);
    countGrid->addWidget(makeLabel(QStringLiteral("N&umeric"), "lblNde", txt_nde), 0, 0);
    countGrid->addWidget(makeLabel(QStringLiteral("Al&phanumeric"), "lblAde", txt_ade), 0, 1);
    countGrid->addWidget(makeLabel(QStringLiteral("C&ontrol"), "lblCde", txt_cde), 0, 2);
    countGrid->addWidget(txt_nde, 1, 0);
    countGrid->addWidget(txt_ade, 1, 1);
    countGrid->addWidget(txt_cde, 1, 2);
    countGrid->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_task_save);
    buttons->addWidget(cmd_delete);

    auto* layout = new QVBoxLayout(Frame4);
    layout->addLayout(form);
    layout->addWidget(counts);
    layout->addLayout(buttons);
    layout->addStretch();
    return Frame4;
}

QWidget* frm_ssu::buildSummaryFrame() {
    Frame2 = new QGroupBox(QStringLiteral("Summary"));
    Frame2->setObjectName(QStringLiteral("Frame2"));
    txt_size = makeBox("txt_size", 0, QStringLiteral("Total size of the project's process elements"));
    txt_size->setEnabled(false);
    cmb_time_unit = new QComboBox;
    cmb_time_unit->setObjectName(QStringLiteral("cmb_time_unit"));
    cmb_time_unit->addItems({timeUnitPhPerSsu(), timeUnitSsuPerPd()});
    // No unit is selected at first; the constructor or a saved summary chooses one.
    cmb_time_unit->setCurrentIndex(-1);
    cmb_time_unit->setToolTip(QStringLiteral("Person hours per SSU, or SSU per person day"));
    // activated is emitted only on a user's choice, so the selection that showSheet makes does not
    // trigger effortStep again.
    connect(cmb_time_unit, &QComboBox::activated, this, [this] { effortStep(); });

    const char* labelNames[] = {"txt_req_lbl", "txt_des_lbl", "txt_const_lbl", "txt_tst_lbl"};
    const char* prodNames[] = {"txt_req_prod", "txt_des_prod", "txt_const_prod", "txt_tst_prod"};
    const char* effortNames[] = {"txt_req_effort", "txt_des_effort", "txt_const_effort", "txt_tst_effort"};
    auto* grid = new QGridLayout;
    grid->addWidget(makeLabel(QStringLiteral("Total Size in SSU"), "lblSize", txt_size), 0, 0);
    grid->addWidget(txt_size, 0, 1, 1, 2);
    // No access key: every letter of this caption belongs to another control or to the menu bar.
    grid->addWidget(makeLabel(QStringLiteral("Estimation Time Unit"), "lblTimeUnit", cmb_time_unit), 1, 0);
    grid->addWidget(cmb_time_unit, 1, 1, 1, 2);
    grid->addWidget(makeLabel(QStringLiteral("Phase"), "lblPhase"), 2, 0);
    grid->addWidget(makeLabel(QStringLiteral("Productivity"), "lblProductivity"), 2, 1);
    grid->addWidget(makeLabel(QStringLiteral("Effort"), "lblEffort"), 2, 2);
    // Index i is the same phase in labelBoxes, productivityBoxes and effortBoxes, which is how
    // readSheet and showSheet pair them.
    for (int i = 0; i < 4; ++i) {
        labelBoxes[i] = makeBox(labelNames[i], 25, QStringLiteral("Name of the phase"));
        productivityBoxes[i] =
            makeBox(prodNames[i], 6, QStringLiteral("Productivity of the phase in the time unit"),
                    KeyRule::DigitsAndOnePoint);
        // Leaving any productivity box recomputes the efforts.
        onFocusOut(productivityBoxes[i], this, [this] { effortStep(); });
        effortBoxes[i] = makeBox(effortNames[i], 0, QStringLiteral("Effort of the phase"));
        effortBoxes[i]->setEnabled(false);
        if (i < 3) // the testing productivity keeps the caret where the user clicks
            selectTrimmedOnFocus(productivityBoxes[i]);
        grid->addWidget(labelBoxes[i], 3 + i, 0);
        grid->addWidget(productivityBoxes[i], 3 + i, 1);
        grid->addWidget(effortBoxes[i], 3 + i, 2);
    }
    txt_totpd = makeBox("txt_totpd", 0, QStringLiteral("Total effort of the four phases"));
    txt_totpd->setEnabled(false);
    // The caption text is part of the sheet as totalLabel, so computations can rewrite it and
    // showSheet puts it back.
    Label6 = makeLabel(QStringLiteral("Total Effort in Person Days"), "Label6", txt_totpd);
    TxtPdFp = makeBox("TxtPdFp", 6, QStringLiteral("Effort of one function point in the time unit"),
                      KeyRule::DigitsAndOnePoint);
    selectTrimmedOnFocus(TxtPdFp);
    onFocusOut(TxtPdFp, this, [this] { effortStep(); });
    LblPdFp = makeLabel(QStringLiteral("Person Days per Function Point"), "LblPdFp", TxtPdFp);
    TxtEqFps =
        makeBox("TxtEqFps", 0, QStringLiteral("Total effort divided by the effort of one function point"));
    TxtEqFps->setEnabled(false);
    grid->addWidget(Label6, 7, 0, 1, 2);
    grid->addWidget(txt_totpd, 7, 2);
    grid->addWidget(LblPdFp, 8, 0, 1, 2);
    grid->addWidget(TxtPdFp, 8, 2);
    grid->addWidget(makeLabel(QStringLiteral("       Equivalent Function Points"), "lblEqFps", TxtEqFps), 9,
                    0, 1, 2);
    grid->addWidget(TxtEqFps, 9, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    cmd_svprj = new QPushButton(QStringLiteral("Save Pro&ject"));
    cmd_svprj->setObjectName(QStringLiteral("cmd_svprj"));
    cmd_svprj->setToolTip(QStringLiteral("Save the summary and the project's estimate"));
    cmd_cancel = new QPushButton(QStringLiteral("&Close Project"));
    cmd_cancel->setObjectName(QStringLiteral("cmd_cancel"));
    cmd_rep = new QPushButton(QStringLiteral("Pr&int Report"));
    cmd_rep->setObjectName(QStringLiteral("cmd_rep"));
    cmd_rep->setToolTip(QStringLiteral("Save Project to print Report"));
    connect(cmd_svprj, &QPushButton::clicked, this, &frm_ssu::saveProject);
    // Closing releases the connection (closeEvent).
    connect(cmd_cancel, &QPushButton::clicked, this, [this] { closeWindow(this); });
    connect(cmd_rep, &QPushButton::clicked, this, &frm_ssu::printReport);
    cmd_baselines = new QPushButton(QStringLiteral("&Baselines…"));
    cmd_baselines->setObjectName(QStringLiteral("cmd_baselines"));
    cmd_baselines->setToolTip(
        QStringLiteral("Freeze this estimate under a label, or compare it with one frozen earlier"));
    // Only the project name is passed on; whatever receives the signal does the work.
    connect(cmd_baselines, &QPushButton::clicked, this, [this] { emit baselinesRequested(project_); });
    cmd_calibrated = new QPushButton(QStringLiteral("Use Calibrated Productivit&y"));
    cmd_calibrated->setObjectName(QStringLiteral("cmd_calibrated"));
    cmd_calibrated->setToolTip(
        QStringLiteral("Set the four productivities to the medians achieved by the completed SSU projects"));
    connect(cmd_calibrated, &QPushButton::clicked, this, &frm_ssu::useCalibratedProductivity);
    // Every letter of the caption is taken in this window or the menu bar, so it has a shortcut.
    cmd_forecast = new QPushButton(QStringLiteral("Forecast"));
    cmd_forecast->setObjectName(QStringLiteral("cmd_forecast"));
    // A shortcut is set explicitly because the caption has no access key.
    cmd_forecast->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    cmd_forecast->setToolTip(
        QStringLiteral("Ranges of effort, cost and finish date for the saved estimate (Ctrl+Shift+F)"));
    connect(cmd_forecast, &QPushButton::clicked, this, [this] { emit forecastRequested(project_); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmd_calibrated);
    buttons->addStretch();
    buttons->addWidget(cmd_svprj);
    buttons->addWidget(cmd_cancel);
    buttons->addWidget(cmd_rep);
    buttons->addWidget(cmd_baselines);
    buttons->addWidget(cmd_forecast);

    auto* layout = new QVBoxLayout(Frame2);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch();
    return Frame2;
}

void frm_ssu::tabStep(int index) {
    // Summary reloads the modules and the figures; PE List rebuilds the rows. Any other index does
    // nothing.
    if (index == kSummaryTab) {
        refreshModules();
        summaryRefresh();
    } else if (index == kListTab) {
        fillElementList();
    }
}

void frm_ssu::refreshModules(const QString& keep) {
    // Clearing also removes the typed text, so when keep is empty the box ends on the first
    // module, or empty if there are none.
    cmb_module->clear();
    cmb_module->setEditText(QString());
    try {
        // After a database error the list is left empty, but keep is still applied below.
        cmb_module->addItems(SsuStore::modules(connection_.cn(), project_));
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    if (!keep.isEmpty()) {
        // The next element usually belongs to the module just used.
        const int index = cmb_module->findText(keep, Qt::MatchExactly);
        if (index >= 0)
            cmb_module->setCurrentIndex(index);
        else
            cmb_module->setEditText(keep);
    } else if (cmb_module->currentIndex() < 0 && cmb_module->count() > 0) {
        cmb_module->setCurrentIndex(0);
    }
}

void frm_ssu::leaveWeightBox(QLineEdit* box, double fallback) {
    // For example, a blank ADE box becomes generalText(kDefaultWeightAde) before the recompute.
    if (isBlank(box->text()))
        box->setText(generalText(fallback));
    recomputeFigures();
}

bool frm_ssu::recomputeFigures() {
    SsuSheet sheet = readSheet();
    try {
        // The weights in use are kept for the list. If putSize then fails, they are already
        // updated even though the screen is not.
        std::tie(weightAde_, weightCde_) = recomputeSheet(sheet, {});
        SsuStore::putSize(connection_.cn(), project_, sheet, {weightAde_, weightCde_});
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        // Returning false lets deleteElement and saveProject stop when the figures could not be
        // stored.
        return false;
    }
    showSheet(sheet);
    return true;
}

SsuSheet frm_ssu::readSheet() const {
    SsuSheet s;
    s.size = txt_size->text();
    // With no unit selected the time unit is left empty, which showSheet takes as "keep the
    // current selection".
    s.timeUnit = cmb_time_unit->currentIndex() >= 0 ? cmb_time_unit->currentText() : QString();
    for (int i = 0; i < 4; ++i) {
        s.labels[i] = labelBoxes[i]->text();
        s.productivities[i] = productivityBoxes[i]->text();
        s.efforts[i] = effortBoxes[i]->text();
    }
    s.total = txt_totpd->text();
    s.totalLabel = Label6->text();
    s.perFp = TxtPdFp->text();
    s.perFpLabel = LblPdFp->text();
    s.equivalentFp = TxtEqFps->text();
    s.weightAde = txt_wtade->text();
    s.weightCde = txt_wtcde->text();
    return s;
}

void frm_ssu::selectTimeUnit(const QString& entry) {
    const int index = cmb_time_unit->findText(entry, Qt::MatchExactly);
    // Text that is not one of the units leaves the selection as it is.
    if (index >= 0)
        cmb_time_unit->setCurrentIndex(index);
}

void frm_ssu::showSheet(const SsuSheet& s) {
    txt_size->setText(s.size);
    // Every field is written back except the time unit, which is set only when the sheet has one.
    if (!s.timeUnit.isEmpty())
        selectTimeUnit(s.timeUnit);
    for (int i = 0; i < 4; ++i) {
        labelBoxes[i]->setText(s.labels[i]);
        productivityBoxes[i]->setText(s.productivities[i]);
        effortBoxes[i]->setText(s.efforts[i]);
    }
    txt_totpd->setText(s.total);
    Label6->setText(s.totalLabel);
    TxtPdFp->setText(s.perFp);
    LblPdFp->setText(s.perFpLabel);
    TxtEqFps->setText(s.equivalentFp);
    txt_wtade->setText(s.weightAde);
    txt_wtcde->setText(s.weightCde);
}

void frm_ssu::summaryRefresh() {
    SsuSheet sheet = readSheet();
    try {
        // The summary is empty when it has never been saved; the refresh works from that together
        // with the boxes.
        const std::optional<SsuSummary> saved = SsuStore::loadSummary(connection_.cn(), project_);
        // The qualified name reaches the free function; an unqualified call would find this member
        // and call it again.
        std::tie(weightAde_, weightCde_) = quorva::summaryRefresh(sheet, saved, {});
        SsuStore::putSize(connection_.cn(), project_, sheet, {weightAde_, weightCde_});
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    showSheet(sheet);
}

void frm_ssu::useCalibratedProductivity() {
    const QString unit =
        cmb_time_unit->currentText().isEmpty() ? timeUnitPhPerSsu() : cmb_time_unit->currentText();
    const double perDay = hoursPerDay(ctx_);
    std::array<std::optional<HistoryRange>, kHistoryPhaseCount> medians;
    {
        // The reports connection exists only inside this block, so it has gone out of scope before
        // the question is asked.
        AccessClass reports(ctx_);
        // If the summary cannot be rebuilt or opened, nothing changes and no question is asked
        // here.
        if (!rebuildSummary(connection_, reports, ctx_.prompter) || !reports.openIfClosed())
            return;
        try {
            medians = calibratedProductivities(loadCalibration(connection_.cn(), reports.acn(), perDay), unit,
                                               perDay);
        } catch (const DbError& e) {
            reportDatabaseError(ctx_.prompter, e.text());
            return;
        }
    }
    QStringList lines;
    bool few = false;
    for (int i = 0; i < kHistoryPhaseCount; ++i) {
        // A phase with no history is skipped, both in the message and when the boxes are set
        // below.
        if (!medians[i])
            continue;
        lines << QStringLiteral("%1: %2 (%3 %4)")
                     .arg(labelBoxes[i]->text(), productivityText(medians[i]->median))
                     .arg(medians[i]->n)
                     .arg(medians[i]->n == 1 ? QStringLiteral("project") : QStringLiteral("projects"));
        few = few || medians[i]->n < kReliableProjectCount;
    }
    if (lines.isEmpty()) {
        ctx_.prompter->inform(
            QStringLiteral("No completed SSU project has recorded actuals yet, so there is no "
                           "calibrated productivity."),
            programTitle(), Prompter::Icon::Information);
        return;
    }
    QString question =
        QStringLiteral("Set the productivities to the medians of the completed SSU projects (%1)?\n\n")
            .arg(unit) +
        lines.join(QLatin1Char('\n'));
    if (few)
        question += QStringLiteral("\n\nA figure from fewer than %1 projects is not yet reliable.")
                        .arg(kReliableProjectCount);
    // Any answer except Yes leaves the productivities as they were.
    if (ctx_.prompter->ask(question, programTitle(), Prompter::Buttons::YesNo, Prompter::Icon::Question) !=
        Prompter::Answer::Yes)
        return;
    for (int i = 0; i < kHistoryPhaseCount; ++i)
        if (medians[i])
            productivityBoxes[i]->setText(productivityText(medians[i]->median));
    // The efforts are recomputed at once from the new productivities.
    effortStep();
}

void frm_ssu::effortStep() {
    SsuSheet sheet = readSheet();
    // The qualified name calls the free function; the same name inside the class would reach this
    // member.
    quorva::effortStep(sheet);
    showSheet(sheet);
}

void frm_ssu::saveElement() {
    // Delete is turned off on every save, so it is only available right after a double-click on
    // the list.
    cmd_delete->setEnabled(false);
    // fail returns void, so return fail(...) both prompts and leaves saveElement.
    auto fail = [this](const QString& text, QWidget* focus) {
        ctx_.prompter->inform(text, programTitle(), Prompter::Icon::Information);
        if (focus)
            focus->setFocus(Qt::OtherFocusReason);
    };
    const SsuElement element{cmb_module->currentText(), txt_pe->text(),  cmb_pe_nature->currentText(),
                             txt_nde->text(),           txt_ade->text(), txt_cde->text()};
    if (const std::optional<SsuRefusal> refusal = checkSsuElement(project_, element)) {
        QWidget* focus = nullptr;
        // The field the refusal names gets the focus; SsuField::None shows the message without
        // moving the focus.
        switch (refusal->field) {
        case SsuField::Module:
            focus = cmb_module;
            break;
        case SsuField::Element:
            focus = txt_pe;
            break;
        case SsuField::Nature:
            focus = cmb_pe_nature;
            break;
        case SsuField::Nde:
            focus = txt_nde;
            break;
        case SsuField::Ade:
            focus = txt_ade;
            break;
        case SsuField::Cde:
            focus = txt_cde;
            break;
        case SsuField::None:
            break;
        }
        return fail(refusal->message, focus);
    }
    try {
        SsuStore::saveElement(connection_.cn(), project_, element);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    // The refresh recomputes the size with the new element; the modules are then reloaded with the
    // one just used still chosen.
    summaryRefresh();
    refreshModules(element.module);
    // Only the counts are cleared. Module, name and nature stay for the next element.
    txt_nde->clear();
    txt_ade->clear();
    txt_cde->clear();
    announce(this, QStringLiteral("Element saved"));
}

void frm_ssu::deleteElement() {
    cmd_delete->setEnabled(false);
    // The element is named by the form as it reads now, which may differ from the list row that
    // was loaded into it.
    const QString module = cmb_module->currentText();
    const QString name = txt_pe->text();
    const QString nature = cmb_pe_nature->currentText();
    const auto answer =
        ctx_.prompter->ask(QStringLiteral("Do you really wish to delete ") + module + QStringLiteral(" - ") +
                               name + QStringLiteral(" - ") + nature + QStringLiteral(" ?"),
                           programTitle(), Prompter::Buttons::DeleteYesNo, Prompter::Icon::Question);
    // Any answer except Yes cancels.
    if (answer != Prompter::Answer::Yes)
        return;
    try {
        SsuStore::deleteElement(connection_.cn(), project_, module, name, nature);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    // The size and efforts follow at once, so no figure on screen describes the deleted element.
    if (recomputeFigures())
        announce(this, QStringLiteral("Element deleted"));
}

void frm_ssu::fillElementList() {
    std::vector<ElementModel::Row> rows;
    // Rows are numbered from 1, in the order visitListElements delivers them.
    int sno = 1;
    try {
        SsuStore::visitListElements(connection_.cn(), project_, [&](const SsuElement& e) {
            // These are the weights from the last recompute or refresh; opening the list does not
            // recompute them.
            const double normalized = listNormalized(e, weightAde_, weightCde_);
            rows.push_back({sno++, e, normalized, listSsu(e, normalized)});
        });
    } catch (const DbError& e) {
        // After an error the list is left empty instead of showing the rows read before the
        // failure.
        elementModel_->setRows({});
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    elementModel_->setRows(std::move(rows));
    // The last sort the user chose is applied again, so reloading the list keeps its order.
    if (listSortColumn_ >= 0) {
        lv_pelist->header()->setSortIndicator(listSortColumn_, listSortOrder_);
        elementModel_->sort(listSortColumn_, listSortOrder_);
    }
    fitColumns(lv_pelist, kListWidths);
}

void frm_ssu::sortByColumn(int column) {
    // The header turns its own indicator on a click before it reports it, so the window keeps the state.
    listSortOrder_ = listSortColumn_ == column && listSortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                       : Qt::AscendingOrder;
    listSortColumn_ = column;
    lv_pelist->header()->setSortIndicatorShown(true);
    lv_pelist->header()->setSortIndicator(column, listSortOrder_);
    elementModel_->sort(column, listSortOrder_);
}

int frm_ssu::sortColumn() const {
    // This gives -1 until the first heading click shows the indicator.
    return lv_pelist->header()->isSortIndicatorShown() ? lv_pelist->header()->sortIndicatorSection() : -1;
}

void frm_ssu::editSelectedElement() {
    if (elementModel_->rowCount() == 0)
        return;
    const QModelIndex current = lv_pelist->currentIndex();
    if (!current.isValid())
        return;
    QStringList row;
    // Columns 1 to 6 are module, name, nature, NDE, ADE and CDE, so row[0] holds the module and
    // row[5] the CDE count.
    for (int c = 1; c <= 6; ++c)
        row << elementModel_->text(current.row(), c);
    TaskTab->setCurrentIndex(kSummaryTab); // runs the Summary tab step
    // The form is filled after the tab switch, because the switch runs refreshModules, which would
    // clear a module typed earlier.
    cmb_module->setEditText(row[0]);
    txt_pe->setText(row[1]);
    const int nature = cmb_pe_nature->findText(row[2], Qt::MatchExactly);
    // A nature that is not in the box leaves the current nature selected.
    if (nature >= 0)
        cmb_pe_nature->setCurrentIndex(nature);
    txt_nde->setText(row[3]);
    txt_ade->setText(row[4]);
    txt_cde->setText(row[5]);
    cmd_delete->setEnabled(true);
}

bool frm_ssu::requireFilled(QLineEdit* box, const QString& message) {
    if (!isBlank(box->text()))
        return true;
    ctx_.prompter->inform(message, programTitle(), Prompter::Icon::Information);
    box->setFocus(Qt::OtherFocusReason);
    return false;
}

void frm_ssu::saveProject() {
    // The boxes are checked in this order; the first blank one gets a message and the focus, and
    // nothing is saved.
    if (!requireFilled(txt_wtade, QStringLiteral("Weight for ADE is blank")) ||
        !requireFilled(txt_wtcde, QStringLiteral("Weight for CDE is blank")) ||
        !requireFilled(productivityBoxes[0],
                       QStringLiteral("Productivity for Requirements Analysis is blank")) ||
        !requireFilled(productivityBoxes[1], QStringLiteral("Productivity for Design is blank")) ||
        !requireFilled(productivityBoxes[2], QStringLiteral("Productivity for Construction is blank")) ||
        !requireFilled(productivityBoxes[3], QStringLiteral("Productivity for Testing is blank")) ||
        // Equivalent function points need this figure; leaving the box would restore its default.
        !requireFilled(TxtPdFp, LblPdFp->text() + QStringLiteral(" is blank")))
        return;
    // What is stored must follow from the boxes as they stand, even when no box was left since an edit.
    if (!recomputeFigures())
        return;
    const SsuSheet sheet = readSheet();
    try {
        BusyCursor busy;
        // The busy cursor lasts only for the save itself, inside the try.
        SsuStore::saveProject(connection_.cn(), project_, sheet, SsuStore::figuresOf(sheet));
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    // The key is re-read after saving so closeEvent sees no changes. Report is enabled again here,
    // and printReport turns it off, so each report needs a new save.
    savedSheet_ = sheetKey(readSheet());
    cmd_rep->setEnabled(true);
    announce(this, QStringLiteral("Project saved"));
}

QStringList frm_ssu::sheetKey(const SsuSheet& s) {
    // The two caption texts are not part of the key, so changes to them alone do not count as
    // unsaved.
    QStringList key{s.size, s.timeUnit, s.total, s.perFp, s.equivalentFp, s.weightAde, s.weightCde};
    for (int i = 0; i < 4; ++i)
        key << s.labels[i] << s.productivities[i] << s.efforts[i];
    return key;
}

bool frm_ssu::hasUnsavedChanges() const {
    // Any differing text counts as a change, including a figure that was only recomputed.
    return sheetKey(readSheet()) != savedSheet_;
}

void frm_ssu::printReport() {
    cmd_rep->setEnabled(false);
    emit reportRequested(project_);
}

void frm_ssu::closeEvent(QCloseEvent* event) {
    // With the connection already released, the window closes without asking.
    if (connection_.isOpen() && hasUnsavedChanges()) {
        const auto answer = ctx_.prompter->ask(
            QStringLiteral("The estimate of %1 has changes that are not saved. Save them?").arg(project_),
            programTitle(), Prompter::Buttons::SaveDiscardCancel, Prompter::Icon::Question);
        if (answer == Prompter::Answer::Cancel) {
            // Cancel keeps the window open.
            event->ignore();
            return;
        }
        if (answer == Prompter::Answer::Yes) {
            // If the save is refused or fails, the sheet still differs from the saved key, and the
            // window stays open.
            saveProject();
            if (hasUnsavedChanges()) { // refused or failed: the message said why, the window stays
                event->ignore();
                return;
            }
        }
    }
    // The "Discard" answer reaches this point without saving.
    connection_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
