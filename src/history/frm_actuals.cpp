/*
 * Window for recording a project's actual effort per phase, its real dates and cost, beside the
 * estimate taken from a freshly rebuilt summary, with two read-only tabs for accuracy and
 * calibration over completed projects. Choosing a project loads its estimate and stored actuals;
 * edits set dirty_, which guards switching project and closing. Saving reads and validates the
 * fields through readActuals and checkActuals, stores them through ActualsStore and refreshes both
 * tabs. loading_ keeps the window's own filling of its widgets from marking it dirty. Estimates
 * and the tabs come through reports_: when it is not open, estimates show blank and the tabs are
 * left unfilled.
 */
#include "frm_actuals.h"

#include "admin/projectstore.h"
#include "core/effortunits.h"
#include "core/limits.h"
#include "core/numbers.h"
#include "data/sql.h"
#include "history/accuracyreport.h"
#include "history/scatterchart.h"
#include "reports/estimationreports.h"
#include "reports/summarybuilder.h"
#include "ui_common/reportviewer.h"
#include "ui_common/widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace quorva {

// The accuracy tab's chart: the same painting as the report's.
class ScatterChartWidget : public QWidget {
public:
    // The chart starts with no points; setPoints replaces it and schedules a repaint.
    explicit ScatterChartWidget(QWidget* parent = nullptr)
        : QWidget(parent), chart_(std::vector<ScatterChart::Point>{}) {
        setMinimumSize(260, 260);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    void setPoints(std::vector<ScatterChart::Point> points) {
        chart_ = ScatterChart(std::move(points));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The chart is painted in the largest square that fits, centred across the width and
        // aligned to the top.
        const double side = std::min(width(), height());
        chart_.paint(p, QRectF((width() - side) / 2, 0, side, side));
    }

private:
    ScatterChart chart_;
};

namespace {

// The date edits show this as blank: no date recorded.
const QDate kNoDate(1900, 1, 1);

QString daysText(const std::optional<double>& v) {
    // No value gives blank text; a value is rounded to two decimals.
    return v ? generalText(roundHalfEven(*v, 2)) : QString();
}

QString percentOrBlank(const std::optional<double>& v) {
    // Same as daysText but to one decimal with a percent sign.
    return v ? generalText(roundHalfEven(*v, 1)) + QStringLiteral(" %") : QString();
}

QLabel* figureLabel(const char* name, const QString& tip) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(90);
    label->setToolTip(tip);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QDateEdit* makeDateEdit(const char* name, const QString& tip) {
    auto* edit = new QDateEdit;
    edit->setObjectName(QLatin1String(name));
    edit->setToolTip(tip);
    edit->setCalendarPopup(true);
    edit->setMinimumDate(kNoDate);
    // At its minimum date a QDateEdit shows the special value text, a single space, so kNoDate
    // appears blank.
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    edit->setDate(kNoDate);
    return edit;
}

QDate dateOf(const QDateEdit* edit) {
    // kNoDate reads back as an invalid QDate, so the minimum date itself can never be stored as a
    // real date.
    return edit->date() == kNoDate ? QDate() : edit->date();
}

} // namespace

frm_actuals::frm_actuals(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), connection_(ctx), reports_(ctx) {
    setObjectName(QStringLiteral("frm_actuals"));
    setWindowTitle(QStringLiteral("Record Actuals"));
    buildUi();
    keepSavesFromViewer(ctx_, {cmd_save});
    // The estimates come from a fresh summary, the same figures the cost and accuracy use.
    rebuildSummary(connection_, reports_, ctx_.prompter);
    // When the summary cannot be opened, chooseProject shows an empty estimate and refreshAccuracy
    // returns without filling the tabs.
    reports_.openIfClosed();
    try {
        // Signals are blocked while the list fills, so no project is shown until chooseProject(0)
        // below.
        const QSignalBlocker block(cmb_project);
        for (const ProjectHeader& p : ProjectStore::listByName(connection_.cn()))
            cmb_project->addItem(p.name, p.id);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
    // With no projects there is nothing to store actuals under, so Save is disabled.
    if (cmb_project->count() > 0)
        chooseProject(0);
    else
        cmd_save->setEnabled(false);
    refreshAccuracy();
}

void frm_actuals::buildUi() {
    cmb_project = new QComboBox;
    cmb_project->setObjectName(QStringLiteral("cmb_project"));
    cmb_project->setToolTip(tr("The project whose actuals are shown"));
    cmb_project->setMinimumContentsLength(30);
    // activated fires only on a user's choice, not on the window's own setCurrentIndex calls.
    connect(cmb_project, &QComboBox::activated, this, &frm_actuals::chooseProject);

    tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(buildActualsTab(), QStringLiteral("&Actuals"));
    tabs->addTab(buildAccuracyTab(), QStringLiteral("Acc&uracy"));
    tabs->addTab(buildCalibrationTab(), QStringLiteral("Calibratio&n"));

    cmd_save = new QPushButton(QStringLiteral("&Save"));
    cmd_save->setObjectName(QStringLiteral("cmd_save"));
    cmd_save->setToolTip(tr("Store the actuals of this project; its estimate stays as it is"));
    connect(cmd_save, &QPushButton::clicked, this, [this] { save(); });
    cmd_close = new QPushButton(QStringLiteral("Clos&e"));
    cmd_close->setObjectName(QStringLiteral("cmd_close"));
    cmd_close->setToolTip(tr("Close this window"));
    connect(cmd_close, &QPushButton::clicked, this, [this] { closeWindow(this); });

    auto* top = new QHBoxLayout;
    top->addWidget(makeLabel(QStringLiteral("Pro&ject"), "lbl_project", cmb_project));
    top->addWidget(cmb_project, 1);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmd_save);
    buttons->addWidget(cmd_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
}

QWidget* frm_actuals::buildActualsTab() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    const QStringList heads{QStringLiteral("Phase"), QStringLiteral("Estimate (PD)"),
                            QStringLiteral("Actual (PD)"), QStringLiteral("Variance (PD)"),
                            QStringLiteral("Variance (%)")};
    for (int c = 0; c < heads.size(); ++c) {
        auto* head = new QLabel(QStringLiteral("<b>%1</b>").arg(heads[c]));
        head->setAlignment(c == 0 ? Qt::AlignLeft : Qt::AlignRight);
        grid->addWidget(head, 0, c);
    }
    const char* boxNames[] = {"txt_req_actual", "txt_des_actual", "txt_const_actual", "txt_tst_actual"};
    const char* estNames[] = {"lbl_req_est", "lbl_des_est", "lbl_const_est", "lbl_tst_est"};
    const QString captions[] = {QStringLiteral("Re&quirements Analysis"), QStringLiteral("&Design"),
                                QStringLiteral("C&onstruction"), QStringLiteral("Testin&g")};
    for (int i = 0; i < kHistoryPhaseCount; ++i) {
        actualBoxes[i] = makeTextBox(
            boxNames[i],
            tr("Person days the %1 phase really took; blank when not recorded").arg(historyPhaseLabels()[i]),
            false, true);
        installKeyFilter(actualBoxes[i], KeyRule::DigitsAndOnePoint, 9);
        selectAllOnFocus(actualBoxes[i]);
        // Each keystroke marks the window dirty and recomputes the variances at once; nothing is
        // stored until Save.
        connect(actualBoxes[i], &QLineEdit::textEdited, this, [this] {
            markDirty();
            updateVariances();
        });
        estimateLabels[i] = figureLabel(estNames[i], tr("The estimate of this phase in person days"));
        varianceDays[i] = figureLabel("", tr("Actual minus estimate, in person days"));
        variancePercent[i] = figureLabel("", tr("Actual minus estimate, in percent of the estimate"));
        grid->addWidget(makeLabel(captions[i], "", actualBoxes[i]), i + 1, 0);
        grid->addWidget(estimateLabels[i], i + 1, 1);
        grid->addWidget(actualBoxes[i], i + 1, 2);
        grid->addWidget(varianceDays[i], i + 1, 3);
        grid->addWidget(variancePercent[i], i + 1, 4);
    }
    lbl_est_total =
        figureLabel("lbl_est_total", tr("The project's estimate in person days, from the summary"));
    lbl_act_total = figureLabel("lbl_act_total", tr("The sum of the phases recorded"));
    lbl_var_total = figureLabel("lbl_var_total", tr("Actual minus estimate, in person days"));
    lbl_varpct_total =
        figureLabel("lbl_varpct_total", tr("Actual minus estimate, in percent of the estimate"));
    // The totals sit in row 5, below the header in row 0 and the four phase rows 1 to 4.
    grid->addWidget(new QLabel(QStringLiteral("<b>Total</b>")), 5, 0);
    grid->addWidget(lbl_est_total, 5, 1);
    grid->addWidget(lbl_act_total, 5, 2);
    grid->addWidget(lbl_var_total, 5, 3);
    grid->addWidget(lbl_varpct_total, 5, 4);
    // The empty stretching column 5 keeps the figures packed to the left.
    grid->setColumnStretch(5, 1);

    dt_start =
        makeDateEdit("dt_start", tr("The day work on the project really started; blank when not recorded"));
    dt_finish = makeDateEdit("dt_finish", tr("The day the project really finished; blank when not recorded"));
    txt_cost = makeTextBox("txt_cost", tr("What the project really cost"), false, true);
    installKeyFilter(txt_cost, KeyRule::DigitsAndOnePoint, 17);
    selectAllOnFocus(txt_cost);
    chk_completed = new QCheckBox(QStringLiteral("Co&mpleted"));
    chk_completed->setObjectName(QStringLiteral("chk_completed"));
    chk_completed->setToolTip(tr("Only completed projects count for the accuracy and the calibration"));
    // Dates, cost and the check box only mark the window dirty; they take no part in the
    // variances.
    for (QDateEdit* d : {dt_start, dt_finish})
        connect(d, &QDateEdit::dateChanged, this, [this] { markDirty(); });
    connect(txt_cost, &QLineEdit::textEdited, this, [this] { markDirty(); });
    connect(chk_completed, &QCheckBox::toggled, this, [this] { markDirty(); });

    auto* form = new QFormLayout;
    form->addRow(makeLabel(QStringLiteral("Actua&l start"), "lbl_start", dt_start), dt_start);
    form->addRow(makeLabel(QStringLiteral("Actual f&inish"), "lbl_finish", dt_finish), dt_finish);
    form->addRow(makeLabel(QStringLiteral("Actual &cost"), "lbl_cost", txt_cost), txt_cost);
    form->addRow(QString(), chk_completed);

    auto* effort = new QGroupBox(QStringLiteral("Effort per phase"));
    effort->setLayout(grid);
    auto* dates = new QGroupBox(QStringLiteral("Dates and cost"));
    auto* datesLayout = new QHBoxLayout(dates);
    datesLayout->addLayout(form);
    datesLayout->addStretch();
    auto* note = new QLabel(tr("Estimates are in person days (person hours divided by %1 per day). "
                               "Recording actuals never changes the estimate.")
                                .arg(generalText(hoursPerDay(ctx_))));
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(effort);
    layout->addWidget(dates);
    layout->addWidget(note);
    layout->addStretch();

    // Tab order follows the reading order: the phases, then dates, cost and the check box.
    QWidget* order[] = {cmb_project, actualBoxes[0], actualBoxes[1], actualBoxes[2], actualBoxes[3],
                        dt_start,    dt_finish,      txt_cost,       chk_completed};
    // Each widget is chained to the next, giving the tab order in the list above.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Enter in a one-line box moves on, as everywhere without a default button.
    for (QLineEdit* box : {actualBoxes[0], actualBoxes[1], actualBoxes[2], actualBoxes[3], txt_cost})
        connect(box, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    return page;
}

QWidget* frm_actuals::buildAccuracyTab() {
    auto* page = new QWidget;
    lvw_accuracy = new QTreeWidget;
    lvw_accuracy->setObjectName(QStringLiteral("lvw_accuracy"));
    lvw_accuracy->setHeaderLabels({QStringLiteral("Project Id"), QStringLiteral("Project Name"),
                                   QStringLiteral("Estimate (PD)"), QStringLiteral("Actual (PD)"),
                                   QStringLiteral("MRE (%)")});
    setupList(lvw_accuracy, {ColumnKind::Text, ColumnKind::Text, ColumnKind::Number, ColumnKind::Number,
                             ColumnKind::Number});
    lvw_accuracy->setToolTip(tr("Completed projects with an estimate and an actual effort"));
    lbl_figures = new QLabel;
    lbl_figures->setObjectName(QStringLiteral("lbl_figures"));
    lbl_figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbl_warning = new QLabel;
    lbl_warning->setObjectName(QStringLiteral("lbl_warning"));
    lbl_warning->setStyleSheet(QStringLiteral("color: #9c2a00; font-weight: bold;"));
    lbl_warning->setWordWrap(true);
    chart = new ScatterChartWidget;
    chart->setObjectName(QStringLiteral("chart"));
    chart->setToolTip(tr("Estimate against actual on logarithmic axes; above the dashed line took longer"));
    cmd_print = new QPushButton(QStringLiteral("&Print Report"));
    cmd_print->setObjectName(QStringLiteral("cmd_print"));
    cmd_print->setToolTip(tr("Show the report \"Estimate Accuracy\" to print or export"));
    connect(cmd_print, &QPushButton::clicked, this, &frm_actuals::printReport);

    auto* left = new QVBoxLayout;
    left->addWidget(lvw_accuracy, 1);
    left->addWidget(lbl_figures);
    left->addWidget(lbl_warning);
    auto* printRow = new QHBoxLayout;
    printRow->addWidget(cmd_print);
    printRow->addStretch();
    left->addLayout(printRow);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 3);
    layout->addWidget(chart, 2);
    return page;
}

QWidget* frm_actuals::buildCalibrationTab() {
    auto* page = new QWidget;
    lvw_calibration = new QTreeWidget;
    lvw_calibration->setObjectName(QStringLiteral("lvw_calibration"));
    lvw_calibration->setHeaderLabels({QStringLiteral("Phase"), QStringLiteral("P25"),
                                      QStringLiteral("Median"), QStringLiteral("P75"),
                                      QStringLiteral("Projects")});
    setupList(lvw_calibration, {ColumnKind::Text, ColumnKind::Number, ColumnKind::Number, ColumnKind::Number,
                                ColumnKind::Number});
    lvw_calibration->setToolTip(tr("Productivity achieved in PH per SSU by the completed SSU projects"));
    lbl_fit = new QLabel;
    lbl_fit->setObjectName(QStringLiteral("lbl_fit"));
    lbl_fit->setWordWrap(true);
    lbl_fit->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(tr("Productivity achieved per phase, in person hours per SSU:")));
    layout->addWidget(lvw_calibration, 1);
    layout->addWidget(lbl_fit);
    return page;
}

QString frm_actuals::currentProjectId() const {
    // No selection gives an empty id, which save treats as nothing to store.
    return cmb_project->currentIndex() < 0 ? QString() : cmb_project->currentData().toString();
}

void frm_actuals::chooseProject(int index) {
    // Choosing the project already shown does nothing; index -1 always goes on.
    if (index == shownIndex_ && index >= 0)
        return;
    // When the user keeps unsaved changes, the combo returns to the project still shown, with
    // signals blocked.
    if (!mayDropChanges()) {
        const QSignalBlocker block(cmb_project);
        cmb_project->setCurrentIndex(shownIndex_);
        return;
    }
    {
        const QSignalBlocker block(cmb_project);
        cmb_project->setCurrentIndex(index);
    }
    shownIndex_ = index;
    const QString id = currentProjectId();
    try {
        // With the summary closed the estimate is empty, so estimate and variance columns stay
        // blank.
        estimate_ = reports_.isOpen()
                        ? estimateBeside(connection_.cn(), reports_.acn(), id, hoursPerDay(ctx_))
                        : EstimateBeside{};
        // A project with no stored actuals shows an empty record; the id is set either way so a
        // later save stores it under this project.
        Actuals actuals = ActualsStore::load(connection_.cn(), id).value_or(Actuals{});
        actuals.projectId = id;
        showActuals(actuals);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
}

void frm_actuals::showActuals(const Actuals& a) {
    // While loading_ is set, the dateChanged and toggled signals of the widgets being filled do
    // not mark the window dirty; dirty_ is then cleared.
    loading_ = true;
    for (int i = 0; i < kHistoryPhaseCount; ++i) {
        actualBoxes[i]->setText(a.phasePd[i] ? generalText(*a.phasePd[i]) : QString());
        estimateLabels[i]->setText(daysText(estimate_.phasePd[i]));
    }
    lbl_est_total->setText(daysText(estimate_.totalPd));
    dt_start->setDate(a.start.isValid() ? a.start : kNoDate);
    dt_finish->setDate(a.finish.isValid() ? a.finish : kNoDate);
    txt_cost->setText(a.cost ? generalText(*a.cost) : QString());
    chk_completed->setChecked(a.complete);
    loading_ = false;
    dirty_ = false;
    // Variances are recomputed from the boxes just filled.
    updateVariances();
}

void frm_actuals::updateVariances() {
    // The total stays empty until some phase has a number, so a record with no phases shows a
    // blank total rather than 0; e.g. 10 and three blanks give 10.
    std::optional<double> total;
    for (int i = 0; i < kHistoryPhaseCount; ++i) {
        const QString text = actualBoxes[i]->text();
        const std::optional<double> actual =
            isBlank(text) ? std::nullopt : std::optional(leadingNumber(text));
        if (actual)
            total = total.value_or(0) + *actual;
        const Variance v = varianceOf(estimate_.phasePd[i], actual);
        varianceDays[i]->setText(daysText(v.days));
        variancePercent[i]->setText(percentOrBlank(v.percent));
    }
    lbl_act_total->setText(daysText(total));
    const Variance v = varianceOf(estimate_.totalPd, total);
    lbl_var_total->setText(daysText(v.days));
    lbl_varpct_total->setText(percentOrBlank(v.percent));
}

void frm_actuals::markDirty() {
    // Changes made while loading_ is set are not counted as edits.
    if (!loading_)
        dirty_ = true;
}

std::optional<Actuals> frm_actuals::readActuals() {
    Actuals a;
    a.projectId = currentProjectId();
    // Blank leaves `into` empty and succeeds; text that is not a number informs the user, focuses
    // the box and fails.
    auto number = [&](QLineEdit* box, const QString& what, std::optional<double>& into) {
        const QString text = box->text().trimmed();
        if (text.isEmpty())
            return true;
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) {
            ctx_.prompter->inform(QStringLiteral("%1 must be a number.").arg(what), programTitle(),
                                  Prompter::Icon::Information);
            box->setFocus();
            return false;
        }
        into = v;
        return true;
    };
    // The first bad box stops reading, so only one message is shown at a time.
    for (int i = 0; i < kHistoryPhaseCount; ++i)
        if (!number(actualBoxes[i], QStringLiteral("Actual %1 effort").arg(historyPhaseLabels()[i]),
                    a.phasePd[i]))
            return std::nullopt;
    if (!number(txt_cost, QStringLiteral("Actual cost"), a.cost))
        return std::nullopt;
    a.start = dateOf(dt_start);
    a.finish = dateOf(dt_finish);
    a.complete = chk_completed->isChecked();
    // checkActuals' message is shown as it is, and nothing is returned.
    if (const QString problem = checkActuals(a); !problem.isEmpty()) {
        ctx_.prompter->inform(problem, programTitle(), Prompter::Icon::Information);
        return std::nullopt;
    }
    return a;
}

bool frm_actuals::save() {
    // With no project chosen there is nothing to save.
    if (currentProjectId().isEmpty())
        return false;
    const std::optional<Actuals> actuals = readActuals();
    if (!actuals)
        return false;
    try {
        ActualsStore::save(connection_.cn(), *actuals);
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return false;
    }
    // dirty_ is cleared only after the store succeeded, so a failed save keeps the close and
    // switch guards.
    dirty_ = false;
    announce(this, tr("Actuals of %1 saved").arg(cmb_project->currentText()));
    // The saved actuals can change the accuracy and calibration figures, so both tabs are
    // reloaded.
    refreshAccuracy();
    return true;
}

void frm_actuals::refreshAccuracy() {
    // With the summary closed the tabs keep what they show.
    if (!reports_.isOpen())
        return;
    try {
        const AccuracyResult r = loadAccuracy(connection_.cn(), reports_.acn());
        lvw_accuracy->clear();
        std::vector<ScatterChart::Point> points;
        for (const AccuracyRow& row : r.rows) {
            addListRow(lvw_accuracy, {row.id, row.name, generalText(roundHalfEven(row.estimatePd, 2)),
                                      generalText(roundHalfEven(row.actualPd, 2)),
                                      generalText(roundHalfEven(row.mre * 100, 1))});
            // The chart gets the unrounded estimate and actual of each row.
            points.push_back({row.estimatePd, row.actualPd});
        }
        // The list is re-sorted after refilling so it keeps the order the user chose.
        resortList(lvw_accuracy);
        fitColumns(lvw_accuracy, {1400, 2800, 1500, 1500, 1200});
        chart->setPoints(std::move(points));
        const AccuracyFigures& f = r.figures;
        lbl_figures->setText(tr("Projects: %1    MMRE: %2    MdMRE: %3    PRED(25): %4    PRED(30): %5\n"
                                "Bias (mean actual / estimate): %6    Over-estimates: %7")
                                 .arg(f.n)
                                 .arg(percentText(f.mmre), percentText(f.mdmre), percentText(f.pred25),
                                      percentText(f.pred30),
                                      f.bias ? generalText(roundHalfEven(*f.bias, 3)) : QStringLiteral("-"),
                                      percentText(f.overShare)));
        lbl_warning->setText(r.warning);
        // The warning line is hidden when there is nothing to warn about.
        lbl_warning->setVisible(!r.warning.isEmpty());

        const CalibrationResult c = loadCalibration(connection_.cn(), reports_.acn(), hoursPerDay(ctx_));
        lvw_calibration->clear();
        for (int i = 0; i < kHistoryPhaseCount; ++i) {
            const std::optional<Quartiles>& q = c.phases[i];
            // A phase without quartiles shows blank cells and 0 projects.
            auto t = [&](double v) { return generalText(roundHalfEven(v, 2)); };
            addListRow(lvw_calibration,
                       {historyPhaseLabels()[i], q ? t(q->p25) : QString(), q ? t(q->median) : QString(),
                        q ? t(q->p75) : QString(), QString::number(q ? q->n : 0)});
        }
        fitColumns(lvw_calibration, {2800, 1200, 1200, 1200, 1200});
        // Without a fit the label says how many projects the fit needs and how many there are.
        if (c.fit)
            lbl_fit->setText(tr("Total effort = %1 x size^%2 (person days, size in SSU); R\u00b2 %3, "
                                "leave-one-out MMRE %4; from %5 projects.")
                                 .arg(generalText(roundHalfEven(c.fit->a, 4)),
                                      generalText(roundHalfEven(c.fit->b, 4)),
                                      generalText(roundHalfEven(c.fit->r2, 3)), percentText(c.fit->looMmre))
                                 .arg(c.fit->n));
        else
            lbl_fit->setText(tr("The fit of effort against size needs at least %1 completed SSU projects "
                                "with a size and an actual effort; so far there are %2.")
                                 .arg(kMinFitProjects)
                                 .arg(c.n));
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
}

void frm_actuals::printReport() {
    std::optional<Report> report;
    try {
        // The summary is rebuilt and opened before the report, so the report reads the same
        // figures as the tabs; when either fails nothing is shown.
        if (!rebuildSummary(connection_, reports_, ctx_.prompter) || !reports_.openIfClosed())
            return;
        report = AccuracyReport::make(ctx_, loadAccuracy(connection_.cn(), reports_.acn()),
                                      EstimationReports::companyName(connection_.cn()));
    } catch (const ReportError& e) {
        ctx_.prompter->inform(e.text(), programTitle(), Prompter::Icon::Critical);
        return;
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
        return;
    }
    // One report window is reused; WA_DeleteOnClose deletes it when closed, and the destroyed
    // handler clears the pointer so the next print builds a new one.
    if (!reportWindow_) {
        reportWindow_ = new QWidget(this, Qt::Window);
        reportWindow_->setObjectName(QStringLiteral("rpt_accuracy_window"));
        reportWindow_->setAttribute(Qt::WA_DeleteOnClose);
        reportWindow_->setWindowTitle(QStringLiteral("Estimate Accuracy"));
        auto* layout = new QVBoxLayout(reportWindow_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new ReportViewer(ctx_, reportWindow_));
        reportWindow_->resize(900, 760);
        connect(reportWindow_, &QObject::destroyed, this, [this] { reportWindow_ = nullptr; });
    }
    // Every path that failed returned above, so report holds a value here.
    reportWindow_->findChild<ReportViewer*>()->setReport(*report);
    reportWindow_->show();
    reportWindow_->raise();
    reportWindow_->activateWindow();
}

bool frm_actuals::mayDropChanges() {
    if (!dirty_)
        return true;
    const Prompter::Answer answer = ctx_.prompter->ask(
        tr("The actuals of %1 are not saved. Drop the changes?").arg(cmb_project->itemText(shownIndex_)),
        programTitle(), Prompter::Buttons::DeleteYesNo, Prompter::Icon::Question);
    // Any answer but Yes keeps the changes and stops the switch or close.
    if (answer != Prompter::Answer::Yes)
        return false;
    dirty_ = false;
    return true;
}

void frm_actuals::closeEvent(QCloseEvent* event) {
    if (!mayDropChanges()) {
        event->ignore();
        return;
    }
    // The connections are released only when closing goes ahead.
    connection_.release();
    reports_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
