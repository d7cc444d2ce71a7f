/*
 * Turns SSU process elements into a size and per-phase efforts, and checks an element before it is
 * saved. An element's normalized count is NDE plus ADE and CDE times their weights; times its
 * nature factor and divided by 5, that count gives its SSU. An SsuSheet carries every figure as
 * text. loadSheet and summaryRefresh fill it from a saved summary and defaults, and recomputeSheet
 * redoes it from the sheet's weights. All three end in effortStep, which derives the efforts, the
 * total and the equivalent FP under the sheet's time unit.
 */
#include "ssucalc.h"

#include "core/numbers.h"

#include <QRegularExpression>
#include <cmath>

namespace quorva {

const QString& timeUnitPhPerSsu() {
    static const QString unit = QStringLiteral("PH per SSU");
    return unit;
}

const QString& timeUnitSsuPerPd() {
    static const QString unit = QStringLiteral("SSU per PD");
    return unit;
}

namespace {

// Null counts as 0; a value that does not convert falls back to the number at the start of its
// text.
double count(const QVariant& v) {
    if (v.isNull())
        return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : leadingNumber(v.toString());
}

double normalized(const SsuElement& e, double weightAde, double weightCde) {
    return count(e.nde) + count(e.ade) * weightAde + count(e.cde) * weightCde;
}

QString numberText(double x) {
    return generalText(x);
}

} // namespace

// An unknown or empty nature gives 0, so that element adds nothing to the size; the byte overload
// below must keep the same table.
double natureFactor(const QString& nature) {
    if (nature == QLatin1String("Associated"))
        return 1.25;
    if (nature == QLatin1String("Input"))
        return 1.0;
    if (nature == QLatin1String("Output"))
        return 0.75;
    return 0.0;
}

double natureFactor(QByteArrayView nature) {
    if (nature == "Associated")
        return 1.25;
    if (nature == "Input")
        return 1.0;
    if (nature == "Output")
        return 0.75;
    return 0.0;
}

double listNormalized(const SsuElement& e, double weightAde, double weightCde) {
    // Narrowed to float before rounding, as SsuSizeTotal accumulates. With weights 1.5 and 2, NDE
    // 4, ADE 2 and CDE 1 give 4 + 3 + 2 = 9.
    const float single = static_cast<float>(normalized(e, weightAde, weightCde));
    return roundHalfEven(static_cast<double>(single), 2);
}

double listSsu(const SsuElement& e, double roundedNormalized) {
    // Takes the already rounded normalized value, so an Associated element at 9 shows 1.25 * 9 / 5
    // = 2.25.
    return roundHalfEven(natureFactor(e.nature) * roundedNormalized / 5.0, 2);
}

void SsuSizeTotal::add(const SsuElement& e) {
    add(count(e.nde), count(e.ade), count(e.cde), natureFactor(e.nature));
}

void SsuSizeTotal::add(double nde, double ade, double cde, double natureFactor) {
    const double ssu = (nde + ade * weightAde_ + cde * weightCde_) * natureFactor / 5.0;
    // The running total is held as a float and rounded only in value(), so it can differ from the
    // sum of the rounded per-element figures in the list.
    total_ = static_cast<float>(static_cast<double>(total_) + ssu);
}

double SsuSizeTotal::value() const {
    return roundHalfEven(static_cast<double>(total_), 2);
}

double computeSize(const QList<SsuElement>& elements, double weightAde, double weightCde) {
    SsuSizeTotal total(weightAde, weightCde);
    for (const SsuElement& e : elements)
        total.add(e);
    return total.value();
}

bool isPerDayUnit(const QString& entry) {
    // "SSU per PD" contains PD and "PH per SSU" does not; an empty unit counts as per hour.
    return entry.contains(QLatin1String("PD"));
}

const std::array<PhaseDefault, 4>& phaseDefaults() {
    static const std::array<PhaseDefault, 4> defaults{
        {{"Requirements Analysis", "4"}, {"Design", "6"}, {"Construction", "7"}, {"Testing", "3"}}};
    return defaults;
}

std::pair<double, double> summaryRefresh(SsuSheet& sheet, const std::optional<SsuSummary>& saved,
                                         const QList<SsuElement>& elements) {
    sheet.size.clear();
    for (int i = 0; i < 4; ++i) {
        sheet.productivities[i].clear();
        sheet.efforts[i].clear();
    }
    if (saved) {
        // A saved time unit other than the two known ones is ignored, and the sheet keeps its own.
        if (saved->timeUnit == timeUnitPhPerSsu() || saved->timeUnit == timeUnitSsuPerPd())
            sheet.timeUnit = saved->timeUnit;
        sheet.labels = saved->labels;
        sheet.productivities = saved->productivities;
        sheet.weightAde = saved->weightAde.isNull() ? QString() : numberText(count(saved->weightAde));
        sheet.weightCde = saved->weightCde.isNull() ? QString() : numberText(count(saved->weightCde));
    }
    for (int i = 0; i < 4; ++i) {
        if (isBlank(sheet.labels[i]))
            sheet.labels[i] = QString::fromLatin1(phaseDefaults()[i].label);
        if (isBlank(sheet.productivities[i]))
            sheet.productivities[i] = QString::fromLatin1(phaseDefaults()[i].productivity);
    }
    if (isBlank(sheet.weightAde))
        sheet.weightAde = numberText(kDefaultWeightAde);
    if (isBlank(sheet.weightCde))
        sheet.weightCde = numberText(kDefaultWeightCde);
    const double weightAde = leadingNumber(sheet.weightAde);
    const double weightCde = leadingNumber(sheet.weightCde);
    sheet.size = numberText(computeSize(elements, weightAde, weightCde));
    effortStep(sheet);
    return {weightAde, weightCde};
}

void effortStep(SsuSheet& sheet) {
    const bool perDay = isPerDayUnit(sheet.timeUnit);
    const double size = leadingNumber(sheet.size);
    for (int i = 0; i < 4; ++i) {
        const double productivity = leadingNumber(sheet.productivities[i]);
        // Per day, effort is size / productivity; per hour, it is size * productivity. Size 10
        // with the default productivities under PH per SSU gives 40, 60, 70 and 30.
        if (perDay && productivity == 0)
            sheet.efforts[i].clear(); // no effort can be derived from a productivity of 0
        else
            sheet.efforts[i] =
                numberText(roundHalfEven(perDay ? size / productivity : size * productivity, 2));
    }
    if (isBlank(sheet.perFp))
        sheet.perFp = perDay ? QStringLiteral("0.6") : QStringLiteral("10");
    sheet.totalLabel = perDay ? QStringLiteral("Total Effort in Person Days")
                              : QStringLiteral("Total Effort in Person Hours");
    sheet.perFpLabel = perDay ? QStringLiteral("PD per FP") : QStringLiteral("PH per FP");
    double total = 0;
    // The total adds the already rounded phase efforts, 200 in the example above, and at 10 per FP
    // that gives 20 equivalent FP.
    for (const QString& effort : sheet.efforts)
        total += leadingNumber(effort);
    total = roundHalfEven(total, 2);
    sheet.total = numberText(total);
    const double perFp = leadingNumber(sheet.perFp);
    // A per-FP rate of 0 leaves the equivalent FP blank and avoids dividing by zero.
    sheet.equivalentFp = perFp == 0 ? QString() : numberText(roundHalfEven(total / perFp, 2));
}

std::pair<double, double> recomputeSheet(SsuSheet& sheet, const QList<SsuElement>& elements) {
    // Blank weights fall back to the defaults here but stay blank in the sheet.
    const double weightAde = isBlank(sheet.weightAde) ? kDefaultWeightAde : leadingNumber(sheet.weightAde);
    const double weightCde = isBlank(sheet.weightCde) ? kDefaultWeightCde : leadingNumber(sheet.weightCde);
    sheet.size = numberText(computeSize(elements, weightAde, weightCde));
    effortStep(sheet);
    return {weightAde, weightCde};
}

SsuSheet loadSheet(const std::optional<SsuSummary>& saved, const QList<SsuElement>& elements,
                   std::pair<double, double>* weights) {
    SsuSheet sheet;
    const auto w = summaryRefresh(sheet, saved, elements);
    // With no saved unit, the first pass ran under an empty unit, so effortStep runs again once PH
    // per SSU is set.
    if (sheet.timeUnit.isEmpty()) {
        sheet.timeUnit = timeUnitPhPerSsu();
        effortStep(sheet);
    }
    if (weights)
        *weights = w;
    return sheet;
}

const QStringList& ssuNatures() {
    static const QStringList natures{QStringLiteral("Associated"), QStringLiteral("Input"),
                                     QStringLiteral("Output")};
    return natures;
}

std::optional<SsuRefusal> checkSsuElement(const QString& project, const SsuElement& e) {
    // Checks run in this order and the first failure is returned; a blank project carries no field
    // to focus.
    if (isBlank(project))
        return SsuRefusal{QStringLiteral("Project Name is blank")};
    if (isBlank(e.module))
        return SsuRefusal{QStringLiteral("Module Name is blank"), SsuField::Module};
    if (isBlank(e.name))
        return SsuRefusal{QStringLiteral("Process Element Name is blank"), SsuField::Element};
    const QString counts[] = {e.nde.toString().trimmed(), e.ade.toString().trimmed(),
                              e.cde.toString().trimmed()};
    // At least one of the three counts must be filled; a single empty count still passes the digit
    // check below.
    if (counts[0].isEmpty() && counts[1].isEmpty() && counts[2].isEmpty())
        return SsuRefusal{QStringLiteral("There should be atleast one data element for this Process Element"),
                          SsuField::Nde};
    if (e.name.size() > kSsuElementNameMax)
        return SsuRefusal{QStringLiteral("Process Element Name can hold at most 50 characters"),
                          SsuField::Element};
    if (!ssuNatures().contains(e.nature))
        return SsuRefusal{QStringLiteral("Process Element Nature must be Associated, Input or Output"),
                          SsuField::Nature};
    // Built once: only digits, up to kSsuCountDigits of them, so signs, decimals and inner spaces
    // are refused.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{0,%1}$").arg(kSsuCountDigits));
    const char* names[] = {"NDE", "ADE", "CDE"};
    const SsuField fields[] = {SsuField::Nde, SsuField::Ade, SsuField::Cde};
    for (int i = 0; i < 3; ++i)
        if (!digits.match(counts[i]).hasMatch())
            return SsuRefusal{QStringLiteral("%1 must be a whole number of at most 3 digits, not \"%2\"")
                                  .arg(QLatin1String(names[i]), counts[i]),
                              fields[i]};
    return std::nullopt;
}

} // namespace quorva
