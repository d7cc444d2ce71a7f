#pragma once

#include "calendar.h"

#include <QDate>
#include <QImage>
#include <QString>
#include <vector>

class QPainter;

namespace quorva {

// One bar of a Gantt chart: a task from its start day to its end day, or a milestone on its day.
struct GanttBar {
    QString label;
    QDate start;
    QDate end;
    bool milestone = false;
};

// Paints Gantt charts with QPainter onto any device: the window's widget, an image, a printed page.
class GanttPainter {
public:
    GanttPainter(std::vector<GanttBar> bars, HolidayCalendar holidays);

    // The size the whole chart needs at the natural day width.
    QSize sizeHint() const;
    void paint(QPainter& painter, const QRect& area) const;
    QImage image() const;

    const std::vector<GanttBar>& bars() const { return bars_; }
    QDate firstDay() const { return first_; }
    QDate lastDay() const { return last_; }
    int dayWidth() const { return dayWidth_; }

    static constexpr int kRowHeight = 20;
    static constexpr int kHeaderHeight = 36;
    static constexpr int kLabelWidth = 240;

private:
    std::vector<GanttBar> bars_;
    HolidayCalendar holidays_;
    QDate first_;
    QDate last_;
    int dayWidth_ = 14;
};

} // namespace quorva
