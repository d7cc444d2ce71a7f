#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <optional>

namespace quorva {

// One process element of an SSU estimate; a count may be missing (null).
struct SsuElement {
    QString module;
    QString name;
    QString nature;
    QVariant nde;
    QVariant ade;
    QVariant cde;
};

// The natures an element may have, in the drop-down list's order.
const QStringList& ssuNatures();

enum class SsuField { None, Module, Element, Nature, Nde, Ade, Cde };

// Why an element cannot be saved, and the box it concerns.
struct SsuRefusal {
    QString message;
    SsuField field = SsuField::None;
};

inline constexpr int kSsuElementNameMax = 50;
inline constexpr int kSsuCountDigits = 3;

// The element save's checks, in their order, then the limits the window's boxes keep (name length,
// counts of at most three digits, one of the natures) for callers without those boxes. Nothing when the
// element may be saved.
std::optional<SsuRefusal> checkSsuElement(const QString& project, const SsuElement& element);

constexpr double kDefaultWeightAde = 0.35;
constexpr double kDefaultWeightCde = 1.25;
const QString& timeUnitPhPerSsu(); // "PH per SSU"
const QString& timeUnitSsuPerPd(); // "SSU per PD"

// 1.25, 1 and 0.75 for the three natures; 0 for any other text, which then adds nothing.
double natureFactor(const QString& nature);
// The same for a nature given as its UTF-8 bytes.
double natureFactor(QByteArrayView nature);

// The element list's figures: the normalized data elements held in single precision and rounded to
// 2 decimals, and the SSU from that rounded value, rounded again.
double listNormalized(const SsuElement& e, double weightAde, double weightCde);
double listSsu(const SsuElement& e, double roundedNormalized);

// The project's size: a single-precision running total of every element's SSU, rounded to 2 decimals.
double computeSize(const QList<SsuElement>& elements, double weightAde, double weightCde);

// The same total taken one element at a time, for elements read as a stream and never held together.
class SsuSizeTotal {
public:
    SsuSizeTotal(double weightAde, double weightCde) : weightAde_(weightAde), weightCde_(weightCde) {}
    void add(const SsuElement& e);
    // An element given by its three counts and its nature's factor.
    void add(double nde, double ade, double cde, double natureFactor);
    double value() const; // rounded to 2 decimals

private:
    double weightAde_, weightCde_;
    float total_ = 0.0f;
};

// Whether a time unit entry means "SSU per PD" (its text holds "PD"); anything else is "PH per SSU".
bool isPerDayUnit(const QString& entry);

struct PhaseDefault {
    const char* label;
    const char* productivity;
};
const std::array<PhaseDefault, 4>& phaseDefaults();

// The texts of the summary frame, as the window shows them and as a headless run computes them.
struct SsuSheet {
    QString size;
    QString timeUnit; // empty when no entry is selected
    std::array<QString, 4> labels;
    std::array<QString, 4> productivities;
    std::array<QString, 4> efforts;
    QString total;
    QString totalLabel;
    QString perFp;
    QString perFpLabel;
    QString equivalentFp;
    QString weightAde;
    QString weightCde;
};

// A saved summary row.
struct SsuSummary {
    double size = 0;
    std::array<QString, 4> labels;
    std::array<QString, 4> productivities;
    QString timeUnit;
    QString totalEffort;
    QVariant weightAde;
    QVariant weightCde;
};

// The summary refresh: restores the saved summary (or the defaults for blank boxes), computes the size
// with the weights from the boxes, then runs the effort step. Returns the weights it set.
std::pair<double, double> summaryRefresh(SsuSheet& sheet, const std::optional<SsuSummary>& saved,
                                         const QList<SsuElement>& elements);

// The effort step: phase efforts from size and productivities in the selected unit, the unit's
// per-function-point default into a blank box, the unit's labels, the total and the equivalent function
// points. A division by zero leaves that figure empty and counts it as nothing.
void effortStep(SsuSheet& sheet);

// Size and efforts from what the sheet shows: the size from the elements with the sheet's weights
// (a blank weight counts as its default), then the effort step. Returns the weights it used.
std::pair<double, double> recomputeSheet(SsuSheet& sheet, const QList<SsuElement>& elements);

// A headless load of the SSU window: one refresh, then "PH per SSU" when no unit was restored.
SsuSheet loadSheet(const std::optional<SsuSummary>& saved, const QList<SsuElement>& elements,
                   std::pair<double, double>* weights = nullptr);

} // namespace quorva
