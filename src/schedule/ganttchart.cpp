/*
 * Shows a GanttPainter inside a scroll area. setBars builds a new painter, shares it with the
 * inner canvas, and sizes the canvas to the chart so the scroll bars cover all of it. The canvas
 * repaints from the shared painter on each paint event.
 */
#include "ganttchart.h"

#include <QPaintEvent>
#include <QPainter>

namespace quorva {

class GanttChart::Canvas : public QWidget {
public:
    explicit Canvas(QWidget* parent) : QWidget(parent) {}
    std::shared_ptr<GanttPainter> painter;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (painter)
            painter->paint(p, rect());
        else
            p.fillRect(rect(), Qt::white);
    }
};

GanttChart::GanttChart(QWidget* parent) : QScrollArea(parent) {
    canvas_ = new Canvas(this);
    setWidget(canvas_);
    // The canvas keeps the chart's own size rather than shrinking to the viewport, so a large
    // chart scrolls.
    setWidgetResizable(false);
    setBackgroundRole(QPalette::Base);
    setToolTip(QStringLiteral("Bars from start to end; weekends grey, holidays amber"));
    setFocusPolicy(Qt::NoFocus);
    // An empty chart is set up front, so the canvas has a painter from construction on.
    setBars({}, {});
}

void GanttChart::setBars(std::vector<GanttBar> bars, const HolidayCalendar& holidays) {
    painter_ = std::make_shared<GanttPainter>(std::move(bars), holidays);
    canvas_->painter = painter_;
    // The canvas is at least 440 by 40, which leaves room for the "No dates to show" message when
    // the chart is empty.
    canvas_->resize(painter_->sizeHint().expandedTo(QSize(GanttPainter::kLabelWidth + 200, 40)));
    canvas_->update();
}

} // namespace quorva
