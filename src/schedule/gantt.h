#pragma once

#include "calendar.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QString>
#include <vector>

class QPainter;

namespace quorva {

// One bar of a Gantt chart: a task from its start day to its end day (a task that ends before it
// starts takes no days and is drawn as a milestone).
struct GanttBar {
    QString label;
    QDate start;
    QDate end;
    // Where a baseline had the same task: drawn as a thin ghost bar under the bar, when both are valid.
    QDate ghostStart = {};
    QDate ghostEnd = {};
    bool hasGhost() const { return ghostStart.isValid() && ghostEnd.isValid(); }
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
    // The ghost bar's band inside a row, below the bar (which keeps the band above it).
    static constexpr int kGhostTop = kRowHeight - 6;
    static constexpr int kGhostHeight = 3;
    static QColor ghostColor();

private:
    std::vector<GanttBar> bars_;
    HolidayCalendar holidays_;
    QDate first_;
    QDate last_;
    int dayWidth_ = 14;
};

} // namespace quorva
