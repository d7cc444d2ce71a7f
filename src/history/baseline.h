#pragma once

#include "schedule/calendar.h"
#include "schedule/phaseschedule.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <array>
#include <optional>

namespace quorva {

// A baseline is one project's whole estimate frozen at a moment: the SSU sheet with its elements, the
// costing, the schedule inputs with the computed phase and activity dates. It is kept as one JSON
// document; the figures below are what lists and comparisons read back out of it.
struct BaselineFigures {
    QString label;     // "Current" for the live estimate
    QDateTime savedAt; // invalid for the live estimate
    double size = 0;
    double effortPd = 0;
    double cost = 0;
    QDate finish; // invalid when the schedule has no dates
    std::array<double, kPhaseCount> phaseEfforts{};
    std::array<QDate, kPhaseCount> phaseStarts{};
    std::array<QDate, kPhaseCount> phaseEnds{};
};

// The label under which the live estimate takes part in a comparison.
const QString& currentLabel(); // "Current"
// Whether a comparison side names the live estimate ("current" in any letter case).
bool isCurrentSide(const QString& side);

// Reads the figures out of a stored document; a missing figure reads as 0 or an invalid date.
BaselineFigures figuresOf(const QJsonObject& document);

// One compared figure: b - a, and the percent of a it makes (none when a is 0).
struct FigureDiff {
    double a = 0;
    double b = 0;
    double diff = 0;
    std::optional<double> percent;
};
FigureDiff diffOf(double a, double b);

struct BaselineComparison {
    QString a;
    QString b;
    FigureDiff size;
    FigureDiff effortPd;
    FigureDiff cost;
    QDate finishA;
    QDate finishB;
    // Working days from A's finish to B's (negative when B finishes earlier); none when a side has no finish.
    std::optional<qint64> slipWorkingDays;
    std::array<FigureDiff, kPhaseCount> phases{};
};

// Working days from `a` to `b` on the holiday calendar: the working days after `a` up to and including
// `b`, negative when `b` comes first. Same day is 0.
qint64 workingDaySlip(const QDate& a, const QDate& b, const HolidayCalendar& holidays);

BaselineComparison compareBaselines(const BaselineFigures& a, const BaselineFigures& b,
                                    const HolidayCalendar& holidays);

// The comparison in the command line's JSON shape.
QJsonObject comparisonJson(const BaselineComparison& c);

} // namespace quorva
