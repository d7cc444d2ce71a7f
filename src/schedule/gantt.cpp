/*
 * Works out a Gantt chart's date range and natural day width once, from its bars, then draws every
 * chart through paintWith. The on-screen path (paint, image) and the paper path (paintFitted) each
 * feed paintWith their own geometry. The constructor widens the range to whole Monday-to-Sunday
 * weeks and picks the natural day width from the range's length; paintFitted instead derives a
 * fractional day width from the target area. Drawing goes in layers: shaded non-working days, a
 * two-band header, row labels, ghost bars, then task bars or milestone diamonds.
 */
#include "gantt.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace quorva {

// The scan takes all four dates of every bar, so baseline ghost bars also fall inside the axis.
// Invalid dates are skipped; if no date is valid, first_ stays invalid, and paintWith then draws
// only a message.
GanttPainter::GanttPainter(std::vector<GanttBar> bars, HolidayCalendar holidays)
    : bars_(std::move(bars)), holidays_(std::move(holidays)) {
    for (const GanttBar& b : bars_) {
        for (const QDate& d : {b.start, b.end, b.ghostStart, b.ghostEnd}) {
            if (!d.isValid())
                continue;
            if (!first_.isValid() || d < first_)
                first_ = d;
            if (!last_.isValid() || d > last_)
                last_ = d;
        }
    }
    if (first_.isValid()) {
        // Whole weeks from a Monday keep the axis readable.
        first_ = first_.addDays(1 - first_.dayOfWeek());
        // Qt's dayOfWeek runs from 1 for Monday to 7 for Sunday. A Wednesday start (3) therefore
        // moves back two days to Monday, and a Wednesday end moves forward four days to Sunday.
        last_ = last_.addDays(7 - last_.dayOfWeek());
        // Example: a 10-week range is 70 days and gets 14 units per day, while 52 weeks (364 days)
        // gets 6.
        const qint64 days = first_.daysTo(last_) + 1;
        // Long projects get narrower days so the chart stays a sensible width.
        dayWidth_ = days <= 120 ? 14 : days <= 400 ? 6 : days <= 1500 ? 2 : 1;
    }
}

QColor GanttPainter::ghostColor() {
    return QColor(150, 150, 150);
}

QSize GanttPainter::sizeHint() const {
    // An empty chart still reserves the label column and header, giving 241 by 37.
    const qint64 days = first_.isValid() ? first_.daysTo(last_) + 1 : 0;
    return {kLabelWidth + int(days) * dayWidth_ + 1, kHeaderHeight + int(bars_.size()) * kRowHeight + 1};
}

void GanttPainter::paint(QPainter& p, const QRect& area) const {
    paintWith(p, area, {kLabelWidth, qreal(dayWidth_), kRowHeight, kHeaderHeight, p.font()});
}

namespace {

// Paper sizes, in points.
constexpr qreal kPaperRow = 14;
constexpr qreal kPaperHeader = 26;
constexpr int kPaperFont = 8;

} // namespace

qreal GanttPainter::fittedHeight() const {
    // This uses the same height formula as paintWith, with paper sizes: 10 bars give 26 + 140 + 1
    // = 167 points.
    return kPaperHeader + qreal(bars_.size()) * kPaperRow + 1;
}

void GanttPainter::paintFitted(QPainter& p, const QRectF& area) const {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(kPaperFont);
    const QFontMetricsF fm(font);
    qreal label = 0;
    for (const GanttBar& b : bars_)
        label = std::max(label, fm.horizontalAdvance(b.label) + 10);
    // The label column is capped at 40% of the width, so long labels cannot crowd out the days.
    label = std::min(label, area.width() * 0.4);
    const qint64 days = first_.isValid() ? first_.daysTo(last_) + 1 : 1;
    // Example: a 500-point area, a 120-point label column and 70 days give 379 / 70 ≈ 5.41 points
    // per day. The max keeps the width positive when the labels take the whole area.
    const qreal day = std::max<qreal>(area.width() - label - 1, 1) / qreal(days);
    paintWith(p, area, {label, day, kPaperRow, kPaperHeader, font});
}

void GanttPainter::paintWith(QPainter& p, const QRectF& area, const Geometry& g) const {
    // Every exit, including the empty-range return below, restores the painter state it saves
    // here.
    p.save();
    p.fillRect(area, Qt::white);
    p.setClipRect(area);
    p.translate(area.topLeft());
    p.setFont(g.font);
    const QFontMetricsF fm(g.font);
    const qreal chartLeft = g.labelWidth;
    const qreal height = g.headerHeight + qreal(bars_.size()) * g.rowHeight + 1;
    const qint64 days = first_.isValid() ? first_.daysTo(last_) + 1 : 0;
    const qreal width = chartLeft + qreal(days) * g.dayWidth + 1;
    const qreal halfHeader = g.headerHeight / 2;
    // With no valid dates, days is 0 and only the message row is drawn.
    if (!first_.isValid()) {
        p.setPen(Qt::darkGray);
        p.drawText(QRectF(0, 0, area.width(), g.headerHeight), Qt::AlignCenter, QStringLiteral("No dates to show"));
        p.restore();
        return;
    }
    // Gives the left edge of a day: its offset from the Monday first_ times the day width, to the
    // right of the label column.
    auto xOf = [&](const QDate& d) { return chartLeft + qreal(first_.daysTo(d)) * g.dayWidth; };

    // Non-working days as shaded columns: weekends grey, holidays amber (too fine to see below half a unit).
    if (g.dayWidth >= 0.5) {
        for (qint64 i = 0; i < days; ++i) {
            const QDate d = first_.addDays(i);
            const bool holiday = holidays_.isHoliday(d);
            if (holiday || isWeekend(d))
                p.fillRect(QRectF(xOf(d), g.headerHeight, g.dayWidth, height - g.headerHeight),
                           holiday ? QColor(255, 220, 150) : QColor(232, 232, 232));
        }
    }

    // Header: months above (years when months are too narrow to name), week starts below.
    p.setPen(QColor(90, 90, 90));
    const QLocale locale = QLocale::system();
    // Months are named only when a 28-day month is wide enough for a sample month label plus
    // margin; otherwise the top band marks years.
    const bool months = fm.horizontalAdvance(QStringLiteral("Sep 2026")) + 6 < 28 * g.dayWidth;
    // The first mark is the first of the month or year containing first_, which can lie left of
    // the chart, so x0 below is clamped to chartLeft.
    const QDate firstMark = months ? QDate(first_.year(), first_.month(), 1) : QDate(first_.year(), 1, 1);
    for (QDate m = firstMark; m.isValid() && m <= last_; m = months ? m.addMonths(1) : m.addYears(1)) {
        const QDate next = months ? m.addMonths(1) : m.addYears(1);
        const qreal x0 = std::max(chartLeft, xOf(m));
        // A span ends at the day after last_, so the final month or year is measured only over its
        // visible part, and its name is dropped if it does not fit.
        const qreal x1 = xOf(next.isValid() ? std::min(next, last_.addDays(1)) : last_.addDays(1));
        p.drawLine(QPointF(x0, 0), QPointF(x0, g.headerHeight));
        const QString name = months ? locale.toString(m, QStringLiteral("MMM yyyy")) : QString::number(m.year());
        if (fm.horizontalAdvance(name) + 6 < x1 - x0)
            p.drawText(QRectF(x0 + 3, 0, x1 - x0 - 3, halfHeader), Qt::AlignVCenter | Qt::AlignLeft, name);
    }
    // Week marks appear only when a week is wide enough for a two-digit number. Each mark falls on
    // a Monday, because first_ is a Monday, and shows its day of the month.
    if (fm.horizontalAdvance(QStringLiteral("30")) + 4 < 7 * g.dayWidth) {
        for (QDate w = first_; w <= last_; w = w.addDays(7)) {
            const qreal x = xOf(w);
            p.drawLine(QPointF(x, halfHeader), QPointF(x, g.headerHeight));
            p.drawText(QRectF(x + 2, halfHeader, 7 * g.dayWidth - 2, halfHeader), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::number(w.day()));
        }
    }
    p.drawLine(QPointF(0, g.headerHeight - 1), QPointF(width, g.headerHeight - 1));
    p.drawLine(QPointF(chartLeft - 1, 0), QPointF(chartLeft - 1, height));

    const QColor barColor(52, 110, 160);
    const qreal inset = g.rowHeight / 5;
    for (size_t i = 0; i < bars_.size(); ++i) {
        const GanttBar& b = bars_[i];
        const qreal y = g.headerHeight + qreal(i) * g.rowHeight;
        // Only the label column of odd rows is tinted; the day area keeps its weekend and holiday
        // shading.
        if (i % 2 == 1)
            p.fillRect(QRectF(0, y, chartLeft - 1, g.rowHeight), QColor(245, 247, 250));
        p.setPen(QColor(225, 225, 225));
        p.drawLine(QPointF(0, y + g.rowHeight - 1), QPointF(width, y + g.rowHeight - 1));
        p.setPen(Qt::black);
        p.drawText(QRectF(4, y, chartLeft - 8, g.rowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(b.label, Qt::ElideRight, chartLeft - 8));
        // With a ghost the bar moves up to leave the bottom band to it.
        const bool ghost = b.hasGhost();
        // The ghost band is scaled from the natural row height. On paper, a 14-point row gives
        // ghostTop 14 × 14 / 20 = 9.8 and a height of 2.1.
        const qreal ghostTop = g.rowHeight * kGhostTop / kRowHeight;
        const qreal ghostHeight = g.rowHeight * kGhostHeight / kRowHeight;
        // A ghost whose end precedes its start is drawn as a 3-unit tick at its start day.
        if (ghost && b.ghostEnd >= b.ghostStart)
            p.fillRect(QRectF(xOf(b.ghostStart), y + ghostTop,
                              std::max<qreal>(qreal(b.ghostStart.daysTo(b.ghostEnd) + 1) * g.dayWidth, 1),
                              ghostHeight),
                       ghostColor());
        else if (ghost)
            p.fillRect(QRectF(xOf(b.ghostStart) - 1, y + ghostTop, 3, ghostHeight), ghostColor());
        // A bar missing either date still shows its label and any ghost.
        if (!b.start.isValid() || !b.end.isValid())
            continue;
        const qreal barTop = ghost ? y + inset / 2 : y + inset;
        // At natural sizes the inset is 4. With a ghost, the bar runs from y+2 to y+11, leaving a
        // gap of 3 above the ghost band at y+14.
        const qreal barHeight = ghost ? ghostTop - inset / 2 - ghostHeight : g.rowHeight - 2 * inset;
        p.setRenderHint(QPainter::Antialiasing, true);
        // Milestones and bars whose end precedes their start are drawn as a diamond on the start
        // day.
        if (b.milestone || b.end < b.start) {
            // A diamond in the middle of its day.
            const qreal r = g.rowHeight * 0.3;
            const QPointF c(xOf(b.start) + g.dayWidth / 2, y + g.rowHeight / 2);
            QPainterPath diamond;
            diamond.moveTo(c.x(), c.y() - r);
            diamond.lineTo(c.x() + r, c.y());
            diamond.lineTo(c.x(), c.y() + r);
            diamond.lineTo(c.x() - r, c.y());
            diamond.closeSubpath();
            p.fillPath(diamond, QColor(200, 80, 40));
        } else {
            // The width counts both end days, so a start equal to its end is one day wide. The
            // 1-unit minimum keeps very narrow days visible.
            const QRectF bar(xOf(b.start), barTop,
                             std::max<qreal>(qreal(b.start.daysTo(b.end) + 1) * g.dayWidth, 1), barHeight);
            p.setPen(barColor.darker(130));
            p.setBrush(barColor);
            p.drawRoundedRect(bar, 2, 2);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.restore();
}

QImage GanttPainter::image() const {
    // The image has the chart's natural size and is white behind the drawing.
    QImage img(sizeHint(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    paint(p, img.rect());
    return img;
}

} // namespace quorva
