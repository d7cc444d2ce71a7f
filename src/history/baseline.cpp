/*
 * Reads a saved baseline's JSON into figures and compares two sets of figures, then writes the
 * comparison back as JSON. figuresOf tolerates missing parts: absent numbers read as 0, absent
 * dates as invalid, and phases with unknown names are skipped. compareBaselines gives each pair of
 * numbers a FigureDiff and measures the finish slip in working days against a holiday calendar.
 * comparisonJson writes the differences with nulls for absent dates or slip.
 */
#include "baseline.h"

#include "core/numbers.h"

#include <QJsonArray>

namespace quorva {

const QString& currentLabel() {
    static const QString label = QStringLiteral("Current");
    return label;
}

// The match ignores case, so "current" and "CURRENT" both name the current side.
bool isCurrentSide(const QString& side) {
    return side.compare(currentLabel(), Qt::CaseInsensitive) == 0;
}

BaselineFigures figuresOf(const QJsonObject& document) {
    BaselineFigures f;
    f.label = document.value(QStringLiteral("label")).toString();
    f.savedAt = QDateTime::fromString(document.value(QStringLiteral("saved_at")).toString(), Qt::ISODate);
    f.size = document.value(QStringLiteral("size")).toDouble();
    f.effortPd = document.value(QStringLiteral("effort_pd")).toDouble();
    // The cost is read from the `total` of the `cost` object. A missing object reads as 0.
    f.cost = document.value(QStringLiteral("cost")).toObject().value(QStringLiteral("total")).toDouble();
    const QJsonObject schedule = document.value(QStringLiteral("schedule")).toObject();
    f.finish = QDate::fromString(schedule.value(QStringLiteral("finish")).toString(), Qt::ISODate);
    const QJsonArray phases = schedule.value(QStringLiteral("phases")).toArray();
    for (const QJsonValue& v : phases) {
        const QJsonObject p = v.toObject();
        const int i = phaseIndex(p.value(QStringLiteral("phase")).toString());
        if (i < 0)
            continue;
        f.phaseEfforts[i] = p.value(QStringLiteral("effort")).toDouble();
        f.phaseStarts[i] = QDate::fromString(p.value(QStringLiteral("start")).toString(), Qt::ISODate);
        f.phaseEnds[i] = QDate::fromString(p.value(QStringLiteral("end")).toString(), Qt::ISODate);
    }
    return f;
}

// Example: a = 0.3, b = 0.1 + 0.2. Here b - a is about 5.6e-17, which rounds to 0. An a of 100 and
// b of 90 give a diff of -10 and a percent of -10.
FigureDiff diffOf(double a, double b) {
    // Rounded so sums of binary fractions compare as the decimals they stand for.
    FigureDiff d{a, b, roundHalfEven(b - a, 6) + 0.0, std::nullopt}; // + 0.0 turns -0 into 0
    // With a at 0 the percent stays empty rather than dividing by zero.
    if (a != 0)
        d.percent = (b - a) / a * 100.0;
    return d;
}

// The count runs from the day after the earlier finish to the later one. It is positive when b
// finishes later, negative when earlier, and 0 for the same day.
qint64 workingDaySlip(const QDate& a, const QDate& b, const HolidayCalendar& holidays) {
    if (a == b)
        return 0;
    if (a < b)
        return workingDaysBetween(a.addDays(1), b, holidays);
    return -workingDaysBetween(b.addDays(1), a, holidays);
}

BaselineComparison compareBaselines(const BaselineFigures& a, const BaselineFigures& b,
                                    const HolidayCalendar& holidays) {
    BaselineComparison c;
    c.a = a.label;
    c.b = b.label;
    c.size = diffOf(a.size, b.size);
    c.effortPd = diffOf(a.effortPd, b.effortPd);
    c.cost = diffOf(a.cost, b.cost);
    c.finishA = a.finish;
    c.finishB = b.finish;
    // The slip is left empty unless both finishes are known.
    if (a.finish.isValid() && b.finish.isValid())
        c.slipWorkingDays = workingDaySlip(a.finish, b.finish, holidays);
    for (int i = 0; i < kPhaseCount; ++i)
        c.phases[i] = diffOf(a.phaseEfforts[i], b.phaseEfforts[i]);
    return c;
}

namespace {

// The percent is not written, only the two figures and their difference.
QJsonObject figureJson(const FigureDiff& d) {
    return {{QStringLiteral("a"), d.a}, {QStringLiteral("b"), d.b}, {QStringLiteral("diff"), d.diff}};
}

// An invalid date is written as JSON null.
QJsonValue dateJson(const QDate& d) {
    return d.isValid() ? QJsonValue(d.toString(Qt::ISODate)) : QJsonValue();
}

} // namespace

QJsonObject comparisonJson(const BaselineComparison& c) {
    QJsonArray phases;
    for (int i = 0; i < kPhaseCount; ++i) {
        QJsonObject p = figureJson(c.phases[i]);
        p.insert(QStringLiteral("phase"), QString::fromLatin1(phaseDefs()[i].name));
        phases.append(p);
    }
    return {{QStringLiteral("a"), c.a},
            {QStringLiteral("b"), c.b},
            {QStringLiteral("size"), figureJson(c.size)},
            {QStringLiteral("effort_pd"), figureJson(c.effortPd)},
            {QStringLiteral("cost"), figureJson(c.cost)},
            {QStringLiteral("finish"),
             QJsonObject{{QStringLiteral("a"), dateJson(c.finishA)},
                         {QStringLiteral("b"), dateJson(c.finishB)},
                         {QStringLiteral("slip_working_days"),
                          c.slipWorkingDays ? QJsonValue(double(*c.slipWorkingDays)) : QJsonValue()}}},
            {QStringLiteral("phases"), phases}};
}

} // namespace quorva
