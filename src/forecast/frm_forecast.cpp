/*
 * Drives the forecast window: the user picks an SSU estimate, edits productivity ranges per phase
 * and a size factor, and sees the simulated percentiles, probability and charts. Choosing a
 * project loads a ForecastSetup through loadSetup, showInputs copies it into the widgets, and
 * recompute reads the table back into RangeInputs, validates it, runs simulate and hands the
 * result to showResult. setup_ and result_ hold the state shared by these steps, dirty_ tracks
 * unsaved range or distribution edits, and filling_ is raised while the code itself fills widgets
 * so that their change signals are ignored. Edits restart a single-shot timer, so the simulation
 * runs once, 120 ms after the last change.
 */
#include "frm_forecast.h"

#include "admin/projectstore.h"
#include "core/effortunits.h"
#include "core/limits.h"
#include "core/numbers.h"
#include "data/sql.h"
#include "forecast/forecastchart.h"
#include "forecast/forecastreport.h"
#include "ui_common/relabel.h"
#include "ui_common/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace quorva {

using namespace forecast;

namespace {

// The size factor row comes after the phase rows, so its index equals the phase count; tbl_ranges
// is built with kSsuPhaseCount + 1 rows.
constexpr int kSizeRow = kSsuPhaseCount;
// The order must match the header labels set in buildUi.
enum RangeColumn { PhaseColumn, LowColumn, MlColumn, HighColumn, SourceColumn };

// An invalid date gives an empty text, so a missing finish shows as a blank cell.
QString shortDate(const QDate& d) {
    return d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : QString();
}

// Figures are rounded to two decimal places before they are formatted.
QString figure(double v) {
    return generalText(roundHalfEven(v, 2));
}

// The flags leave out ItemIsEditable, so these cells cannot be typed over even though tbl_ranges
// uses AllEditTriggers.
QTableWidgetItem* fixedItem(const QString& text, bool number = false) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Keeps the default flags, which include editable, so the user can type over these cells.
QTableWidgetItem* editableItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A missing item, or text that does not parse as a number after trimming, gives nullopt rather
// than 0.
std::optional<double> cellNumber(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    bool ok = false;
    const double v = item ? item->text().trimmed().toDouble(&ok) : 0;
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

// The minimum size keeps the splitter from squeezing a chart out of sight.
ForecastChartView::ForecastChartView(const char* objectName, QWidget* parent) : QWidget(parent) {
    setObjectName(QString::fromLatin1(objectName));
    setMinimumSize(260, 180);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// Setting a painter schedules a repaint; an empty function leaves the view plain white, which is
// how showResult clears a chart.
void ForecastChartView::setPainter(std::function<void(QPainter&, const QRectF&)> paint) {
    paint_ = std::move(paint);
    update();
}

// The background is always filled first, and the painter draws inside the widget's rectangle inset
// by 4 pixels on every side.
void ForecastChartView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (paint_)
        paint_(p, QRectF(rect()).adjusted(4, 4, -4, -4));
}

// The connection is opened before the project names are read. A DbError while reading is reported
// by guarded and leaves the list empty, so no project is chosen. The activated signal fires only
// on a user's choice, not on setCurrentIndex, so the code's own selections here and in
// chooseProject do not call chooseProject again.
frm_forecast::frm_forecast(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx), connection_(ctx) {
    setObjectName(QStringLiteral("frm_forecast"));
    setWindowTitle(QStringLiteral("Forecast"));
    buildUi();
    connection_.openIfClosed();
    QStringList names;
    guarded([&] { names = ProjectStore::distinctNames(connection_.cn()); });
    cmb_proj_name->addItems(names);
    cmb_proj_name->setCurrentIndex(-1);
    if (!names.isEmpty()) {
        cmb_proj_name->setCurrentIndex(0);
        chooseProject(names.first());
    }
    connect(cmb_proj_name, &QComboBox::activated, this,
            [this](int index) { chooseProject(cmb_proj_name->itemText(index)); });
    flatten_buttons(this);
}

void frm_forecast::buildUi() {
    cmb_proj_name = new QComboBox;
    cmb_proj_name->setObjectName(QStringLiteral("cmb_proj_name"));
    cmb_proj_name->setToolTip(QStringLiteral("The SSU estimate to forecast"));
    cmb_proj_name->setMinimumContentsLength(24);
    txt_time_unit = makeTextBox("txt_time_unit", QStringLiteral("The unit the productivities are in"), true);

    cmb_dist = new QComboBox;
    cmb_dist->setObjectName(QStringLiteral("cmb_dist"));
    // Each item stores its Distribution as an int, which readInputs reads back. showInputs selects
    // by position instead (Triangular is index 1, everything else 0), so the order of these two
    // items matters.
    cmb_dist->addItem(QStringLiteral("PERT-beta (λ = 4)"), QVariant::fromValue(int(Distribution::Pert)));
    cmb_dist->addItem(QStringLiteral("Triangular"), QVariant::fromValue(int(Distribution::Triangular)));
    cmb_dist->setToolTip(QStringLiteral("How each trial draws a value between low and high"));

    spn_trials = new QSpinBox;
    spn_trials->setObjectName(QStringLiteral("spn_trials"));
    spn_trials->setRange(100, limits::kMaxTrials);
    spn_trials->setSingleStep(1000);
    spn_trials->setValue(kDefaultTrials);
    spn_trials->setGroupSeparatorShown(false);
    spn_trials->setToolTip(QStringLiteral("How many trials to run (more is smoother and slower)"));

    // Only digits, at most 15 of them, are accepted, so the number always fits a qulonglong; an
    // empty text fails to parse in recompute and falls back to kDefaultSeed.
    txt_seed = makeTextBox("txt_seed", QStringLiteral("The same seed always gives the same figures"), false);
    installKeyFilter(txt_seed, KeyRule::Digits, 15);
    txt_seed->setText(QString::number(kDefaultSeed));
    txt_seed->setMaximumWidth(140);

    auto* settings = new QGroupBox(QStringLiteral("Simulation"));
    settings->setObjectName(QStringLiteral("fraSimulation"));
    auto* sg = new QGridLayout(settings);
    sg->addWidget(makeLabel(QStringLiteral("&Project"), "lblProject", cmb_proj_name), 0, 0);
    sg->addWidget(cmb_proj_name, 0, 1);
    sg->addWidget(makeLabel(QStringLiteral("Time unit"), "lblTimeUnit", txt_time_unit), 0, 2);
    sg->addWidget(txt_time_unit, 0, 3);
    sg->addWidget(makeLabel(QStringLiteral("&Distribution"), "lblDistribution", cmb_dist), 1, 0);
    sg->addWidget(cmb_dist, 1, 1);
    sg->addWidget(makeLabel(QStringLiteral("Tr&ials"), "lblTrials", spn_trials), 1, 2);
    sg->addWidget(spn_trials, 1, 3);
    sg->addWidget(makeLabel(QStringLiteral("S&eed"), "lblSeed", txt_seed), 1, 4);
    sg->addWidget(txt_seed, 1, 5);
    sg->setColumnStretch(6, 1);

    // One row per phase plus the size row, and one column per RangeColumn value.
    tbl_ranges = new QTableWidget(kSsuPhaseCount + 1, 5);
    tbl_ranges->setObjectName(QStringLiteral("tbl_ranges"));
    tbl_ranges->setHorizontalHeaderLabels({QStringLiteral("Phase"), QStringLiteral("Low"),
                                           QStringLiteral("Most likely"), QStringLiteral("High"),
                                           QStringLiteral("Source")});
    tbl_ranges->verticalHeader()->hide();
    tbl_ranges->horizontalHeader()->setSectionResizeMode(SourceColumn, QHeaderView::Stretch);
    tbl_ranges->setToolTip(QStringLiteral("Productivity ranges per phase and the size factor; type over a "
                                          "figure to change it"));
    // Typing starts an edit at once; the fixed cells stay read-only because they lack the editable
    // flag.
    tbl_ranges->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tbl_ranges->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    tbl_ranges->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tbl_ranges->setTabKeyNavigation(false);
    auto* rangesBox = new QGroupBox(QStringLiteral("Ran&ges"));
    rangesBox->setObjectName(QStringLiteral("fraRanges"));
    auto* rl = new QVBoxLayout(rangesBox);
    rl->addWidget(tbl_ranges);
    rl->addStretch();

    // Rows are effort, cost and finish date. The finish row fills only the first five columns,
    // since dates get no mean or standard deviation.
    tbl_percentiles = new QTableWidget(3, 7);
    tbl_percentiles->setObjectName(QStringLiteral("tbl_percentiles"));
    tbl_percentiles->setHorizontalHeaderLabels(
        {QStringLiteral("Estimate"), QStringLiteral("P10"), QStringLiteral("P50"), QStringLiteral("P80"),
         QStringLiteral("P90"), QStringLiteral("Mean"), QStringLiteral("Std. dev.")});
    tbl_percentiles->setVerticalHeaderLabels(
        {QStringLiteral("Effort (PD)"), QStringLiteral("Cost"), QStringLiteral("Finish date")});
    tbl_percentiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbl_percentiles->setTabKeyNavigation(false);
    tbl_percentiles->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tbl_percentiles->horizontalHeader()->setStretchLastSection(true);
    tbl_percentiles->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    tbl_percentiles->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tbl_percentiles->setToolTip(QStringLiteral("P80: 80 % of the trials stay at or below this figure"));

    dt_by = new QDateEdit;
    dt_by->setObjectName(QStringLiteral("dt_by"));
    dt_by->setCalendarPopup(true);
    // Uses the same system short format that shortDate uses for the table and chart labels.
    dt_by->setDisplayFormat(QLocale::system().dateFormat(QLocale::ShortFormat));
    dt_by->setToolTip(QStringLiteral("The date to promise"));
    lbl_probability = new QLabel;
    lbl_probability->setObjectName(QStringLiteral("lbl_probability"));
    auto* resultsBox = new QGroupBox(QStringLiteral("Percentiles"));
    resultsBox->setObjectName(QStringLiteral("fraPercentiles"));
    auto* pl = new QGridLayout(resultsBox);
    pl->addWidget(tbl_percentiles, 0, 0, 1, 3);
    pl->addWidget(makeLabel(QStringLiteral("Probability of finishing &by"), "lblBy", dt_by), 1, 0);
    pl->addWidget(dt_by, 1, 1);
    pl->addWidget(lbl_probability, 1, 2);
    pl->setColumnStretch(2, 1);
    pl->setRowStretch(2, 1);

    chart_effort = new ForecastChartView("chart_effort");
    chart_finish = new ForecastChartView("chart_finish");
    chart_sensitivity = new ForecastChartView("chart_sensitivity");
    chart_effort->setToolTip(
        QStringLiteral("Effort of the trials: how many fall at each value, and the share at or below"));
    chart_finish->setToolTip(QStringLiteral("Finish dates of the trials"));
    chart_sensitivity->setToolTip(QStringLiteral("Which phase's range moves the total effort most"));
    auto* charts = new QSplitter(Qt::Horizontal);
    charts->setObjectName(QStringLiteral("splCharts"));
    charts->addWidget(chart_effort);
    charts->addWidget(chart_finish);
    charts->addWidget(chart_sensitivity);

    lbl_notes = new QLabel;
    lbl_notes->setObjectName(QStringLiteral("lbl_notes"));
    lbl_notes->setWordWrap(true);

    cmd_save_ranges = new QPushButton(QStringLiteral("&Save Ranges"));
    cmd_save_ranges->setObjectName(QStringLiteral("cmd_save_ranges"));
    cmd_save_ranges->setToolTip(QStringLiteral("Store these ranges and the distribution with the project"));
    cmd_close = new QPushButton(QStringLiteral("&Close"));
    cmd_close->setObjectName(QStringLiteral("cmd_close"));
    cmd_close->setToolTip(QStringLiteral("Close the window"));
    connect(cmd_save_ranges, &QPushButton::clicked, this, [this] { saveRanges(); });
    connect(cmd_close, &QPushButton::clicked, this, [this] { closeWindow(this); });

    auto* top = new QHBoxLayout;
    top->addWidget(rangesBox, 2);
    top->addWidget(resultsBox, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lbl_notes, 1);
    buttons->addWidget(cmd_save_ranges);
    buttons->addWidget(cmd_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(settings);
    layout->addLayout(top);
    layout->addWidget(charts, 1);
    layout->addLayout(buttons);

    // Inputs recompute as they change, a moment after the last change so typing stays smooth.
    recomputeTimer_ = new QTimer(this);
    // Each start restarts the 120 ms countdown, so a burst of keystrokes gives a single recompute.
    recomputeTimer_->setSingleShot(true);
    recomputeTimer_->setInterval(120);
    connect(recomputeTimer_, &QTimer::timeout, this, &frm_forecast::recompute);
    // itemChanged also fires for the code's own setItem and setText calls, hence the filling_
    // check. An edit in a phase row marks that phase as Given and relabels its Source cell.
    // filling_ is raised around that setText so this handler does not run again for it. Edits in
    // the size row leave the sources alone.
    connect(tbl_ranges, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_)
            return;
        if (item->row() < kSsuPhaseCount && setup_) {
            setup_->inputs.sources[item->row()] = RangeSource::Given;
            filling_ = true;
            if (QTableWidgetItem* source = tbl_ranges->item(item->row(), SourceColumn))
                source->setText(QStringLiteral("typed"));
            filling_ = false;
        }
        // Every edit the user makes to the table counts as unsaved, including edits to the size
        // factor.
        dirty_ = true;
        scheduleRecompute();
    });
    // A change of distribution is unsaved as well, because the distribution is stored with the
    // ranges. Trials, seed and the target date only trigger a rerun and never set dirty_.
    connect(cmb_dist, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) {
            dirty_ = true;
            scheduleRecompute();
        }
    });
    connect(spn_trials, &QSpinBox::valueChanged, this, [this] { scheduleRecompute(); });
    // textEdited fires only on user typing, not on setText.
    connect(txt_seed, &QLineEdit::textEdited, this, [this] { scheduleRecompute(); });
    connect(txt_seed, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    // showInputs sets this date while filling_ is raised, so loading a project does not schedule a
    // second run here.
    connect(dt_by, &QDateEdit::dateChanged, this, [this] {
        if (!filling_)
            scheduleRecompute();
    });

    setTabOrder(cmb_proj_name, cmb_dist);
    setTabOrder(cmb_dist, spn_trials);
    setTabOrder(spn_trials, txt_seed);
    setTabOrder(txt_seed, tbl_ranges);
    setTabOrder(tbl_ranges, dt_by);
    setTabOrder(dt_by, cmd_save_ranges);
    setTabOrder(cmd_save_ranges, cmd_close);
}

// Only DbError is caught and shown through the prompter; other exceptions propagate. After a
// caught error, whatever the work would have set keeps its earlier value, and callers check that
// (empty names, no setup, saved still false).
void frm_forecast::guarded(const std::function<void()>& work) {
    try {
        work();
    } catch (const DbError& e) {
        reportDatabaseError(ctx_.prompter, e.text());
    }
}

bool frm_forecast::chooseProject(const QString& name) {
    // The question is asked only when there are unsaved edits and a different project is asked
    // for. Cancel puts the combo back on the shown project. Yes with a failed save also keeps it.
    // No discards the edits.
    if (dirty_ && setup_ && name != shownProject_) {
        const Prompter::Answer a = ctx_.prompter->ask(
            QStringLiteral("The ranges of %1 have changed. Save them first?").arg(shownProject_),
            programTitle(), Prompter::Buttons::YesNoCancel, Prompter::Icon::Question);
        if (a == Prompter::Answer::Cancel) {
            cmb_proj_name->setCurrentText(shownProject_);
            return false;
        }
        if (a == Prompter::Answer::Yes && !saveRanges())
            return false;
    }
    std::optional<ForecastSetup> setup;
    guarded([&] {
        // Default ranges come from the organisation's history through
        // ForecastReport::historyDefaultsOf, not from the plain rule of thumb.
        setup = loadSetup(connection_.cn(), name, hoursPerDay(ctx_), ctx_.today(),
                          ForecastReport::historyDefaultsOf(ctx_, connection_.cn()));
    });
    // No project of that name, or a database error, returns false and keeps the current setup and
    // inputs on screen.
    if (!setup)
        return false;
    setup_ = std::move(setup);
    shownProject_ = name;
    // When another window asks for a project, the combo may still show an older name. findText
    // gives -1 for a name not in the list, which clears the selection.
    if (cmb_proj_name->currentText() != name)
        cmb_proj_name->setCurrentIndex(cmb_proj_name->findText(name));
    // dirty_ is cleared before showInputs, which raises filling_ so that its own cell changes do
    // not set it again. recompute is then called directly rather than through the timer.
    dirty_ = false;
    showInputs();
    recompute();
    return true;
}

// filling_ stays raised for the whole method, so every setItem and setCurrentIndex below is
// ignored by the change handlers. The Source column shows "saved" for a stored range and, for any
// other source, the text explaining how its default was derived.
void frm_forecast::showInputs() {
    filling_ = true;
    const RangeInputs& in = setup_->inputs;
    txt_time_unit->setText(setup_->model.timeUnit);
    cmb_dist->setCurrentIndex(in.distribution == Distribution::Triangular ? 1 : 0);
    for (int i = 0; i < kSsuPhaseCount; ++i) {
        const ThreePoint& r = in.phases[i];
        tbl_ranges->setItem(i, PhaseColumn, fixedItem(phaseTitle(i)));
        tbl_ranges->setItem(i, LowColumn, editableItem(generalText(r.low)));
        tbl_ranges->setItem(i, MlColumn, editableItem(generalText(r.mostLikely)));
        tbl_ranges->setItem(i, HighColumn, editableItem(generalText(r.high)));
        const QString source =
            in.sources[i] == RangeSource::Stored ? QStringLiteral("saved") : setup_->defaultSources[i];
        tbl_ranges->setItem(i, SourceColumn, fixedItem(source));
        tbl_ranges->item(i, SourceColumn)->setToolTip(source);
    }
    tbl_ranges->setItem(kSizeRow, PhaseColumn, fixedItem(QStringLiteral("Size factor")));
    tbl_ranges->setItem(kSizeRow, LowColumn, editableItem(generalText(in.sizeLow)));
    // The size row's most likely value is fixed at 1, meaning the computed size itself; readInputs
    // never reads this cell.
    tbl_ranges->setItem(kSizeRow, MlColumn, fixedItem(QStringLiteral("1"), true));
    tbl_ranges->setItem(kSizeRow, HighColumn, editableItem(generalText(in.sizeHigh)));
    tbl_ranges->setItem(kSizeRow, SourceColumn, fixedItem(QStringLiteral("factors on the computed size")));
    tbl_ranges->resizeColumnsToContents();
    // Without a simulatable estimate the ranges cannot be edited or saved.
    tbl_ranges->setEnabled(setup_->canSimulate);
    cmd_save_ranges->setEnabled(setup_->canSimulate);
    // The target date starts at the schedule's finish at a factor of 1.0; an invalid finish leaves
    // the date as it was.
    if (setup_->model.schedule) {
        const QDate finish = finishDate(*setup_->model.schedule, 1.0);
        if (finish.isValid())
            dt_by->setDate(finish);
    }
    filling_ = false;
}

// Starts from the setup's inputs, so the sources and any other fields the table does not hold
// carry over. Checks go phase by phase from the top, then the size row, and only the first problem
// is returned. For example, low 2, most likely 1.5 and high 3 stops at checkRange's "must not
// decrease". The output may be partly overwritten when a problem is found, and callers then
// discard it.
QString frm_forecast::readInputs(RangeInputs& inputs) const {
    inputs = setup_->inputs;
    inputs.distribution = Distribution(cmb_dist->currentData().toInt());
    for (int i = 0; i < kSsuPhaseCount; ++i) {
        const auto low = cellNumber(tbl_ranges, i, LowColumn);
        const auto ml = cellNumber(tbl_ranges, i, MlColumn);
        const auto high = cellNumber(tbl_ranges, i, HighColumn);
        if (!low || !ml || !high)
            return QStringLiteral("%1: low, most likely and high must be numbers.").arg(phaseTitle(i));
        inputs.phases[i] = ThreePoint{*low, *ml, *high};
        if (const QString problem = checkRange(inputs.phases[i], setup_->model.timeUnit, phaseTitle(i));
            !problem.isEmpty())
            return problem;
    }
    const auto sizeLow = cellNumber(tbl_ranges, kSizeRow, LowColumn);
    const auto sizeHigh = cellNumber(tbl_ranges, kSizeRow, HighColumn);
    if (!sizeLow || !sizeHigh)
        return QStringLiteral("Size factor: low and high must be numbers.");
    if (const QString problem = checkSizeRange(*sizeLow, *sizeHigh); !problem.isEmpty())
        return problem;
    inputs.sizeLow = *sizeLow;
    inputs.sizeHigh = *sizeHigh;
    return {};
}

void frm_forecast::scheduleRecompute() {
    recomputeTimer_->start();
}

void frm_forecast::recompute() {
    // Stopping the timer keeps a pending scheduled run from repeating a direct call.
    recomputeTimer_->stop();
    if (!setup_)
        return;
    // An estimate that cannot be simulated clears the result, so only the setup's notes are shown.
    if (!setup_->canSimulate) {
        result_.reset();
        showResult();
        return;
    }
    RangeInputs inputs;
    // On bad input the message replaces the notes in red, HTML-escaped, and the previous result
    // and charts stay on screen.
    if (const QString problem = readInputs(inputs); !problem.isEmpty()) {
        lbl_notes->setText(
            QStringLiteral("<span style=\"color:#b00000\">%1</span>").arg(problem.toHtmlEscaped()));
        return;
    }
    bool ok = false;
    const qulonglong seed = txt_seed->text().trimmed().toULongLong(&ok);
    // The date in dt_by is passed in so the result can report the probability of finishing by it.
    result_ = simulate(setup_->model, inputs, spn_trials->value(), ok ? seed : kDefaultSeed, dt_by->date());
    showResult();
}

void frm_forecast::showResult() {
    // Everything is cleared first, so any part the result lacks stays blank rather than showing
    // the previous project's figures. Setting the notes at the end also replaces an earlier red
    // error message.
    tbl_percentiles->clearContents();
    QStringList notes = setup_ ? setup_->notes : QStringList();
    chart_effort->setPainter({});
    chart_finish->setPainter({});
    chart_sensitivity->setPainter({});
    lbl_probability->clear();
    if (!result_) {
        lbl_notes->setText(notes.join(QLatin1Char(' ')).toHtmlEscaped());
        return;
    }
    const ForecastResult& r = *result_;
    // A row is left empty when either the deterministic figure or its spread is missing.
    auto row = [&](int at, const std::optional<double>& estimate, const std::optional<Spread>& s) {
        if (!estimate || !s)
            return;
        const double values[] = {*estimate, s->p10, s->p50, s->p80, s->p90, s->mean, s->sd};
        for (int c = 0; c < 7; ++c)
            tbl_percentiles->setItem(at, c, fixedItem(figure(values[c]), true));
    };
    row(0, r.deterministicEffortPd, r.effortPd);
    row(1, r.deterministicCost, r.cost);
    // The finish row appears only when the result has finish dates; the estimate column shows the
    // deterministic finish.
    if (r.finish) {
        const QDate dates[] = {r.deterministicFinish, r.finish->p10, r.finish->p50, r.finish->p80,
                               r.finish->p90};
        for (int c = 0; c < 5; ++c)
            tbl_percentiles->setItem(2, c, fixedItem(shortDate(dates[c]), true));
    }
    // probabilityBy is a fraction shown as a percentage with one decimal; for example, 0.8234
    // becomes "82.3 %".
    if (r.probabilityBy)
        lbl_probability->setText(QStringLiteral("%1 % of the trials finish by then")
                                     .arg(QString::number(*r.probabilityBy * 100.0, 'f', 1)));
    else
        lbl_probability->setText(QStringLiteral("no schedule to finish"));

    // The chart data holds the title, the samples, the deterministic effort and the P80. The
    // lambda captures it by value, so the chart keeps its own copy when result_ is later replaced.
    ForecastChart::DistributionData effort{QStringLiteral("Effort in person days"),
                                           r.effortSamples,
                                           r.deterministicEffortPd,
                                           r.effortPd.p80,
                                           {}};
    chart_effort->setPainter(
        [effort](QPainter& p, const QRectF& a) { ForecastChart::paintDistribution(p, a, effort); });
    if (r.finish) {
        // Dates are charted as Julian day numbers in doubles. The label function rounds to the
        // nearest day: 2460000.6 becomes floor(2460001.1) = 2460001.
        ForecastChart::DistributionData finish{
            QStringLiteral("Finish date"),
            std::vector<double>(r.finishSamples.begin(), r.finishSamples.end()),
            double(r.deterministicFinish.toJulianDay()),
            double(r.finish->p80.toJulianDay()),
            [](double v) { return shortDate(QDate::fromJulianDay(qint64(std::floor(v + 0.5)))); },
            true};
        chart_finish->setPainter(
            [finish](QPainter& p, const QRectF& a) { ForecastChart::paintDistribution(p, a, finish); });
    }
    QStringList phases;
    for (int i = 0; i < kSsuPhaseCount; ++i)
        phases << phaseTitle(i);
    // The shares are copied into a vector that the painter captures by value, together with the
    // phase titles in phase order.
    const std::vector<double> shares(r.sensitivity.begin(), r.sensitivity.end());
    chart_sensitivity->setPainter([phases, shares](QPainter& p, const QRectF& a) {
        ForecastChart::paintSensitivity(p, a, phases, shares);
    });
    lbl_notes->setText(notes.join(QLatin1Char(' ')).toHtmlEscaped());
}

bool frm_forecast::saveRanges() {
    // Saving is refused with a message when no simulatable estimate is shown or an input is bad;
    // nothing is written then.
    if (!setup_ || !setup_->canSimulate) {
        ctx_.prompter->inform(QStringLiteral("Choose an SSU estimate to save its ranges"), programTitle(),
                              Prompter::Icon::Information);
        return false;
    }
    RangeInputs inputs;
    if (const QString problem = readInputs(inputs); !problem.isEmpty()) {
        ctx_.prompter->inform(problem, programTitle(), Prompter::Icon::Information);
        return false;
    }
    bool saved = false;
    guarded([&] {
        RangeStore::save(connection_.cn(), setup_->projectId, storedFrom(*setup_, inputs));
        saved = true;
    });
    if (!saved)
        return false;
    // After a successful save the saved inputs become the setup's, and every phase not on its
    // default is marked Stored, so a later showInputs labels it "saved".
    setup_->inputs = inputs;
    for (int i = 0; i < kSsuPhaseCount; ++i)
        if (inputs.sources[i] != RangeSource::Default)
            setup_->inputs.sources[i] = RangeSource::Stored;
    dirty_ = false;
    announce(this, QStringLiteral("Ranges saved for %1").arg(shownProject_));
    return true;
}

void frm_forecast::closeEvent(QCloseEvent* event) {
    if (dirty_ && setup_) {
        const Prompter::Answer a = ctx_.prompter->ask(
            QStringLiteral("The ranges of %1 have changed. Save them before closing?").arg(shownProject_),
            programTitle(), Prompter::Buttons::YesNoCancel, Prompter::Icon::Question);
        // Cancel, or a chosen save that fails, keeps the window open with its connection still
        // held.
        if (a == Prompter::Answer::Cancel || (a == Prompter::Answer::Yes && !saveRanges())) {
            event->ignore();
            return;
        }
    }
    // The connection is released only once the close is going ahead.
    connection_.release();
    QWidget::closeEvent(event);
}

} // namespace quorva
