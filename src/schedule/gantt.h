#pragma once

#include "calendar.h"

#include <QColor>
#include <QDate>
#include <QFont>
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
    // At the natural sizes, in the painter's font (the window's chart).
    void paint(QPainter& painter, const QRect& area) const;
    QImage image() const;

    // For paper: painted into `area` in points (the painter's unit is one point), the days squeezed or
    // stretched to the width, labels 8 points high. fittedHeight() is the height that takes.
    void paintFitted(QPainter& painter, const QRectF& area) const;
    qreal fittedHeight() const;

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
    struct Geometry {
        qreal labelWidth;
        qreal dayWidth;
        qreal rowHeight;
        qreal headerHeight;
        QFont font;
    };
    void paintWith(QPainter& p, const QRectF& area, const Geometry& g) const;

    std::vector<GanttBar> bars_;
    HolidayCalendar holidays_;
    QDate first_;
    QDate last_;
    int dayWidth_ = 14;
};

} // namespace quorva
