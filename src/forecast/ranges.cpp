/*
 * Maps the SSU phase indices to their storage keys and titles, and the distributions to their keys
 * and back. It also gives the rule-of-thumb default ranges, checks ranges typed by a user, and
 * parses comma-separated numbers into a three-point range or a pair.
 */
#include "ranges.h"

#include "core/effortunits.h"
#include "core/limits.h"

#include <QStringList>
#include <cmath>

namespace quorva::forecast {

namespace {

// Both arrays are indexed by phase in the same order. phaseOfKey matches keys exactly, so a
// changed key makes a stored phase unreadable (-1).
const std::array<const char*, kSsuPhaseCount> kKeys{"req", "design", "construction", "testing"};
const std::array<const char*, kSsuPhaseCount> kTitles{"Requirements Analysis", "Design", "Construction",
                                                      "Testing"};

// Surrounding whitespace is allowed, and any non-finite result is rejected along with text that is
// not a number.
std::optional<double> number(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

// Any index outside 0 to kSsuPhaseCount - 1 gives an empty string, as phaseTitle does.
QString phaseKey(int phase) {
    return phase >= 0 && phase < kSsuPhaseCount ? QString::fromLatin1(kKeys[phase]) : QString();
}

int phaseOfKey(const QString& key) {
    for (int i = 0; i < kSsuPhaseCount; ++i)
        if (key == QLatin1String(kKeys[i]))
            return i;
    return -1;
}

QString phaseTitle(int phase) {
    return phase >= 0 && phase < kSsuPhaseCount ? QString::fromLatin1(kTitles[phase]) : QString();
}

// Every value other than Triangular is written as "pert".
QString distributionKey(Distribution d) {
    return d == Distribution::Triangular ? QStringLiteral("triangular") : QStringLiteral("pert");
}

// The comparison is exact and case-sensitive; any other key gives nullopt.
std::optional<Distribution> distributionOfKey(const QString& key) {
    if (key == QLatin1String("pert"))
        return Distribution::Pert;
    if (key == QLatin1String("triangular"))
        return Distribution::Triangular;
    return std::nullopt;
}

// The phase is ignored. In hours per SSU, a most likely value of 10 gives 8, 10, 16; in SSU per
// person day, 4 gives 2.5, 4, 5.
DefaultRange defaultPhaseRange(const QString& timeUnit, int /*phase*/, double mostLikely) {
    if (isPersonHoursUnit(timeUnit))
        return {{0.8 * mostLikely, mostLikely, 1.6 * mostLikely},
                QStringLiteral("rule of thumb: 0.8 to 1.6 times the most likely hours per SSU")};
    return {{0.625 * mostLikely, mostLikely, 1.25 * mostLikely},
            QStringLiteral("rule of thumb: 0.625 to 1.25 times the most likely SSU per person day")};
}

// Each value first passes checkNumber, then the order is checked. The order test is written as a
// negation so that a NaN, which fails every comparison, fails it too. A low of 0 is allowed only
// in person hours.
QString checkRange(const ThreePoint& r, const QString& timeUnit, const QString& what) {
    for (double v : {r.low, r.mostLikely, r.high})
        if (const QString problem = checkNumber(v, NumberKind::Days, what); !problem.isEmpty())
            return problem;
    if (!(r.low <= r.mostLikely && r.mostLikely <= r.high))
        return QStringLiteral("%1: low, most likely and high must not decrease.").arg(what);
    if (!isPersonHoursUnit(timeUnit) && r.low <= 0)
        return QStringLiteral("%1: a productivity in SSU per person day must be above 0.").arg(what);
    return {};
}

// A low equal to the high is allowed and gives a fixed factor.
QString checkSizeRange(double low, double high) {
    const QString what = QStringLiteral("Size factor");
    for (double v : {low, high})
        if (const QString problem = checkNumber(v, NumberKind::Days, what); !problem.isEmpty())
            return problem;
    if (low > high)
        return QStringLiteral("Size factor: low must not be above high.");
    return {};
}

// There must be exactly three comma-separated parts: "1,2" and "1,2,3,4" give nullopt. The order
// of the values is not checked here.
std::optional<ThreePoint> parseThreePoint(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return std::nullopt;
    const auto a = number(parts[0]), m = number(parts[1]), b = number(parts[2]);
    if (!a || !m || !b)
        return std::nullopt;
    return ThreePoint{*a, *m, *b};
}

// There must be exactly two finite numbers, and their order is not checked.
std::optional<std::pair<double, double>> parsePair(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    const auto a = number(parts[0]), b = number(parts[1]);
    if (!a || !b)
        return std::nullopt;
    return std::pair{*a, *b};
}

} // namespace quorva::forecast
