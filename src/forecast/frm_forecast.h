#pragma once

#include "core/appcontext.h"
#include "data/connection.h"
#include "forecast/forecaststore.h"
#include "forecast/simulation.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTimer;

namespace quorva {

// A chart of the forecast on screen: the widget only hands its painter and rectangle to the chart module.
class ForecastChartView : public QWidget {
    Q_OBJECT

public:
    explicit ForecastChartView(const char* objectName, QWidget* parent = nullptr);
    void setPainter(std::function<void(QPainter&, const QRectF&)> paint);
    bool hasChart() const { return bool(paint_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(QPainter&, const QRectF&)> paint_;
};

// "Forecast": the ranges of one SSU estimate, and what they give at P10 to P90 for effort, cost and finish.
class frm_forecast : public QWidget {
    Q_OBJECT

public:
    explicit frm_forecast(AppContext& ctx, QWidget* parent = nullptr);

    // Shows the project of that name (as the SSU and schedule windows ask); false when there is none.
    bool chooseProject(const QString& name);
    // Reads the inputs and runs the simulation; a bad input is shown in the message line instead.
    void recompute();
    // "Save Ranges": stores the ranges shown for the project; false when nothing was stored.
    bool saveRanges();
    bool isDirty() const { return dirty_; }
    const std::optional<forecast::ForecastResult>& result() const { return result_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildUi();
    void showInputs();
    void showResult();
    void scheduleRecompute();
    // The ranges as typed; an empty text when they are good, else the message.
    QString readInputs(forecast::RangeInputs& inputs) const;
    void guarded(const std::function<void()>& work);

    AppContext& ctx_;
    Timeconnectionclass connection_;
    std::optional<forecast::ForecastSetup> setup_;
    std::optional<forecast::ForecastResult> result_;
    bool dirty_ = false;
    bool filling_ = false;
    QString shownProject_;

    QComboBox* cmb_proj_name = nullptr;
    QLineEdit* txt_time_unit = nullptr;
    QComboBox* cmb_dist = nullptr;
    QSpinBox* spn_trials = nullptr;
    QLineEdit* txt_seed = nullptr;
    QTableWidget* tbl_ranges = nullptr;
    QTableWidget* tbl_percentiles = nullptr;
    QDateEdit* dt_by = nullptr;
    QLabel* lbl_probability = nullptr;
    QLabel* lbl_notes = nullptr;
    ForecastChartView* chart_effort = nullptr;
    ForecastChartView* chart_finish = nullptr;
    ForecastChartView* chart_sensitivity = nullptr;
    QPushButton* cmd_save_ranges = nullptr;
    QPushButton* cmd_close = nullptr;
    QTimer* recomputeTimer_ = nullptr;
};

} // namespace quorva
