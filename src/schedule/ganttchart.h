#pragma once

#include "schedule/gantt.h"

#include <QScrollArea>
#include <memory>

namespace quorva {

// The Gantt chart under a schedule list: bars on a day axis, weekends and holidays shaded, scrollable.
class GanttChart : public QScrollArea {
    Q_OBJECT

public:
    explicit GanttChart(QWidget* parent = nullptr);
    void setBars(std::vector<GanttBar> bars, const HolidayCalendar& holidays);
    const GanttPainter* painter() const { return painter_.get(); }

private:
    class Canvas;
    Canvas* canvas_ = nullptr;
    std::shared_ptr<GanttPainter> painter_;
};

} // namespace quorva
