#pragma once

#include <QString>
#include <array>
#include <optional>

namespace quorva::forecast {

// The four SSU phases, in the order of the estimate's summary.
constexpr int kSsuPhaseCount = 4;
enum class Phase { Requirements = 0, Design = 1, Construction = 2, Testing = 3 };

// "req", "design", "construction", "testing": the keys the command line and the JSON use.
QString phaseKey(int phase);
// The phase of a key, or -1.
int phaseOfKey(const QString& key);
// "Requirements Analysis", "Design", "Construction", "Testing".
QString phaseTitle(int phase);

enum class Distribution { Pert, Triangular };
QString distributionKey(Distribution d); // "pert", "triangular"
std::optional<Distribution> distributionOfKey(const QString& key);

// A three-point range: low <= most likely <= high.
struct ThreePoint {
    double low = 0;
    double mostLikely = 0;
    double high = 0;
    bool operator==(const ThreePoint&) const = default;
    bool isPoint() const { return low == high; }
};

// Where a phase's range came from, for the window and the notes.
enum class RangeSource { Default, Stored, Given };

struct DefaultRange {
    ThreePoint range;
    // How the range was derived, in a sentence the window and the guide show.
    QString source;
    // Drawn from the organisation's recorded history rather than the rule of thumb.
    bool fromHistory = false;
};

// The default range of a phase whose range was never stored. Today a rule of thumb around the most likely
// productivity: under "PH per SSU" 0.8 to 1.6 times it (overruns are the likelier surprise), under
// "SSU per PD" the mirror, 0.625 to 1.25 times it. Where enough history is recorded, `historyDefaults`
// (forecaststore.h) takes its place.
DefaultRange defaultPhaseRange(const QString& timeUnit, int phase, double mostLikely);

// The inputs of one forecast that a user sets and "Save Ranges" stores.
struct RangeInputs {
    Distribution distribution = Distribution::Pert;
    std::array<ThreePoint, kSsuPhaseCount> phases{};
    std::array<RangeSource, kSsuPhaseCount> sources{};
    // Factors on the computed size; the most likely factor is 1 (held inside the range).
    double sizeLow = 1;
    double sizeHigh = 1;
};

// Empty when the range can be simulated under the time unit, else a message naming `what`. Under
// "SSU per PD" a productivity of 0 would divide by zero, so the low end must be above 0 there.
QString checkRange(const ThreePoint& r, const QString& timeUnit, const QString& what);
QString checkSizeRange(double low, double high);

// "LOW,ML,HIGH" or "LOW,HIGH" as numbers; nothing when a part is not a number or the count is wrong.
std::optional<ThreePoint> parseThreePoint(const QString& text);
std::optional<std::pair<double, double>> parsePair(const QString& text);

} // namespace quorva::forecast
