#include "gantt.h"

#include <QFontMetrics>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace quorva {

GanttPainter::GanttPainter(std::vector<GanttBar> bars, HolidayCalendar holidays)
    : bars_(std::move(bars)), holidays_(std::move(holidays)) {
    for (const GanttBar& b : bars_) {
        for (const QDate& d : {b.start, b.end}) {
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
        last_ = last_.addDays(7 - last_.dayOfWeek());
        const qint64 days = first_.daysTo(last_) + 1;
        // Long projects get narrower days so the chart stays a sensible width.
        dayWidth_ = days <= 120 ? 14 : days <= 400 ? 6 : days <= 1500 ? 2 : 1;
    }
}

QSize GanttPainter::sizeHint() const {
    const qint64 days = first_.isValid() ? first_.daysTo(last_) + 1 : 0;
    return {kLabelWidth + int(days) * dayWidth_ + 1, kHeaderHeight + int(bars_.size()) * kRowHeight + 1};
}

void GanttPainter::paint(QPainter& p, const QRect& area) const {
    p.save();
    p.fillRect(area, Qt::white);
    p.setClipRect(area);
    p.translate(area.topLeft());
    const QSize size = sizeHint();
    const int chartLeft = kLabelWidth;
    const int height = size.height();
    const QFontMetrics fm(p.font());
    if (!first_.isValid()) {
        p.setPen(Qt::darkGray);
        p.drawText(QRect(0, 0, area.width(), kHeaderHeight), Qt::AlignCenter,
                   QStringLiteral("No dates to show"));
        p.restore();
        return;
    }
    const qint64 days = first_.daysTo(last_) + 1;
    auto xOf = [&](const QDate& d) { return chartLeft + int(first_.daysTo(d)) * dayWidth_; };

    // Non-working days as shaded columns: weekends grey, holidays amber.
    for (qint64 i = 0; i < days; ++i) {
        const QDate d = first_.addDays(i);
        const bool holiday = holidays_.isHoliday(d);
        if (holiday || isWeekend(d))
            p.fillRect(QRect(xOf(d), kHeaderHeight, dayWidth_, height - kHeaderHeight),
                       holiday ? QColor(255, 220, 150) : QColor(232, 232, 232));
    }

    // Header: months above, week starts below.
    p.setPen(QColor(90, 90, 90));
    const QLocale locale = QLocale::system();
    for (QDate m(first_.year(), first_.month(), 1); m <= last_; m = m.addMonths(1)) {
        const int x0 = std::max(chartLeft, xOf(m));
        const int x1 = xOf(std::min(m.addMonths(1), last_.addDays(1)));
        p.drawLine(x0, 0, x0, kHeaderHeight);
        const QString name = locale.toString(m, QStringLiteral("MMM yyyy"));
        if (fm.horizontalAdvance(name) + 6 < x1 - x0)
            p.drawText(QRect(x0 + 3, 0, x1 - x0 - 3, kHeaderHeight / 2), Qt::AlignVCenter | Qt::AlignLeft,
                       name);
    }
    for (QDate w = first_; w <= last_; w = w.addDays(7)) {
        const int x = xOf(w);
        p.drawLine(x, kHeaderHeight / 2, x, kHeaderHeight);
        const QString day = QString::number(w.day());
        if (fm.horizontalAdvance(day) + 4 < 7 * dayWidth_)
            p.drawText(QRect(x + 2, kHeaderHeight / 2, 7 * dayWidth_ - 2, kHeaderHeight / 2),
                       Qt::AlignVCenter | Qt::AlignLeft, day);
    }
    p.drawLine(0, kHeaderHeight - 1, size.width(), kHeaderHeight - 1);
    p.drawLine(chartLeft - 1, 0, chartLeft - 1, height);

    const QColor barColor(52, 110, 160);
    for (size_t i = 0; i < bars_.size(); ++i) {
        const GanttBar& b = bars_[i];
        const int y = kHeaderHeight + int(i) * kRowHeight;
        if (i % 2 == 1)
            p.fillRect(QRect(0, y, chartLeft - 1, kRowHeight), QColor(245, 247, 250));
        p.setPen(QColor(225, 225, 225));
        p.drawLine(0, y + kRowHeight - 1, size.width(), y + kRowHeight - 1);
        p.setPen(Qt::black);
        p.drawText(QRect(4, y, chartLeft - 8, kRowHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(b.label, Qt::ElideRight, chartLeft - 8));
        if (!b.start.isValid() || !b.end.isValid())
            continue;
        p.setRenderHint(QPainter::Antialiasing, true);
        if (b.milestone || b.end < b.start) {
            const QPointF c(xOf(b.start), y + kRowHeight / 2.0);
            QPainterPath diamond;
            diamond.moveTo(c.x(), c.y() - 6);
            diamond.lineTo(c.x() + 6, c.y());
            diamond.lineTo(c.x(), c.y() + 6);
            diamond.lineTo(c.x() - 6, c.y());
            diamond.closeSubpath();
            p.fillPath(diamond, QColor(200, 80, 40));
        } else {
            const QRect bar(xOf(b.start), y + 4, int(b.start.daysTo(b.end) + 1) * dayWidth_, kRowHeight - 8);
            p.setPen(barColor.darker(130));
            p.setBrush(barColor);
            p.drawRoundedRect(bar, 2, 2);
        }
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    p.restore();
}

QImage GanttPainter::image() const {
    QImage img(sizeHint(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    paint(p, img.rect());
    return img;
}

} // namespace quorva
