/*
 * Holds the cost window's rules as functions on plain texts. Validating catalogue items, lines and
 * the cost per PD returns a Refusal that names the box to focus. loadCosting fills the sheet from
 * a stored row using the stored numbers, while recomputeEffortCost and showCostLines read the
 * texts already on the sheet through leadingNumber. The lines are a fixed array of ten, and an
 * empty description marks a free line.
 */
#include "costcalc.h"

#include "core/limits.h"
#include "core/numbers.h"
#include "data/sql.h"

#include <cmath>

namespace quorva {

namespace {

// A stored quantity or rate as the list shows it after loading: blank when empty or zero.
QString storedNumberText(const QVariant& v) {
    const double d = numberOf(v);
    // Zero also shows as blank, so loadCosting treats a line with a stored quantity of 0 as unset.
    return v.isNull() || d == 0 ? QString() : generalText(d);
}

} // namespace

bool isNumericText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d);
}

std::optional<Refusal> checkCostItem(const QString& description, const QString& unitCost) {
    if (isBlank(description))
        return Refusal{QStringLiteral("Cost item Description is blank"), CostField::Description};
    if (isBlank(unitCost))
        return Refusal{QStringLiteral("Unit Rate is blank"), CostField::UnitCost};
    if (!isNumericText(unitCost))
        return Refusal{QStringLiteral("Unit Rate should be numeric only"), CostField::UnitCost};
    // This cap is tighter than the money bound, so the checkNumber step after it can only add the
    // refusal of a negative rate.
    if (unitCost.trimmed().toDouble() > 99999)
        return Refusal{QStringLiteral("Unit Rate should be less than 99,999"), CostField::UnitCost};
    if (const QString problem =
            checkNumber(unitCost.trimmed().toDouble(), NumberKind::Money, QStringLiteral("Unit Rate"));
        !problem.isEmpty())
        return Refusal{problem, CostField::UnitCost};
    // The length is counted before trimming, so blanks around the text count toward the 50.
    if (description.size() > limits::kMaxDescriptionLength)
        return Refusal{QStringLiteral("Cost item Description is longer than %1 characters")
                           .arg(limits::kMaxDescriptionLength),
                       CostField::Description};
    return std::nullopt;
}

std::optional<Refusal> checkCostPerPd(const QString& costPerPd) {
    // leadingNumber reads non-numeric text as 0, which passes, and "12abc" is checked as 12.
    if (const QString problem =
            checkNumber(leadingNumber(costPerPd), NumberKind::Money, QStringLiteral("Cost per PD"));
        !problem.isEmpty())
        return Refusal{problem, CostField::None};
    return std::nullopt;
}

QString effortText(const QVariant& summaryPd) {
    const double pd = numberOf(summaryPd);
    if (summaryPd.isNull() || pd == 0)
        return QStringLiteral("0");
    return generalText(roundHalfEven(pd, 2));
}

double lineAmount(const CostLine& line) {
    return leadingNumber(line.quantity) * leadingNumber(line.unitRate);
}

void loadCosting(CostingSheet& sheet, const StoredCosting& stored) {
    const double storedCost = numberOf(stored.costPerPd);
    // A null or zero stored rate becomes the default of 2500.
    const double costPerPd = stored.costPerPd.isNull() || storedCost == 0 ? kDefaultCostPerPd : storedCost;
    sheet.costPerPd = generalText(costPerPd);
    // The effort comes from the text already on the sheet; stored.estimatedEffort is not read.
    const double costOfEffort = leadingNumber(sheet.effortPd) * costPerPd;
    sheet.costOfEffort = generalText(costOfEffort);
    double projectCost = costOfEffort;
    for (int i = 0; i < kCostLineCount; ++i) {
        CostLine& line = sheet.lines[i];
        line.description = stored.descriptions[i];
        line.quantity = storedNumberText(stored.quantities[i]);
        line.unitRate = storedNumberText(stored.unitRates[i]);
        if (!line.quantity.isEmpty() && !line.unitRate.isEmpty()) {
            // The amount uses the stored numbers; for example, 3 at 12.5 adds 37.5 to the project
            // cost.
            const double amount = numberOf(stored.quantities[i]) * numberOf(stored.unitRates[i]);
            sheet.amounts[i] = generalText(amount);
            projectCost += amount;
        } else {
            sheet.amounts[i] = QStringLiteral("0");
        }
    }
    sheet.projectCost = generalText(projectCost);
}

void recomputeEffortCost(CostingSheet& sheet) {
    // The other costs are recovered by subtracting the old cost of effort from the project cost,
    // so this must run before costOfEffort is overwritten. For example, a total of 10000 with 5000
    // of effort keeps 5000 for the lines.
    const double otherCosts = leadingNumber(sheet.projectCost) - leadingNumber(sheet.costOfEffort);
    const double costOfEffort = leadingNumber(sheet.effortPd) * leadingNumber(sheet.costPerPd);
    sheet.costOfEffort = generalText(costOfEffort);
    sheet.projectCost = generalText(otherCosts + costOfEffort);
}

void showCostLines(CostingSheet& sheet) {
    // Every line is summed, including one missing a quantity or rate, which leadingNumber reads as
    // 0.
    double projectCost = leadingNumber(sheet.costOfEffort);
    for (int i = 0; i < kCostLineCount; ++i) {
        const double amount = lineAmount(sheet.lines[i]);
        sheet.amounts[i] = fixed2(amount);
        projectCost += amount;
    }
    sheet.projectCost = generalText(projectCost);
}

std::optional<Refusal> checkCostLine(const QString& item, const QString& quantity, const QString& unitCost,
                                     const CostLines& lines) {
    if (isBlank(item))
        return Refusal{QStringLiteral("Cost item Description is blank"), CostField::None};
    if (isBlank(quantity))
        return Refusal{QStringLiteral("Quantity is blank"), CostField::Quantity};
    if (!isNumericText(quantity))
        return Refusal{QStringLiteral("Quantity should be numeric only"), CostField::Quantity};
    if (const QString problem =
            checkNumber(quantity.trimmed().toDouble(), NumberKind::Money, QStringLiteral("Quantity"));
        !problem.isEmpty())
        return Refusal{problem, CostField::Quantity};
    if (isBlank(unitCost))
        return Refusal{QStringLiteral("Unit cost is blank"), CostField::None};
    // Here any non-empty description counts as taken, including "0", which saveCostLine would
    // reuse.
    bool full = true;
    for (const CostLine& line : lines)
        full = full && !line.description.isEmpty();
    // Full also refuses a change of an item already listed: the lines are full either way.
    if (full)
        return Refusal{QStringLiteral("You can enter maximum of only ten materials per Category Item"),
                       CostField::None};
    return std::nullopt;
}

void saveCostLine(CostLines& lines, const QString& item, const QString& quantity, const QString& unitCost) {
    CostLine* target = nullptr;
    for (CostLine& line : lines) {
        // The match is exact, so a difference in case or blanks puts the item on a new line.
        if (line.description == item) {
            target = &line;
            break;
        }
    }
    if (!target) {
        for (CostLine& line : lines) {
            // A description of "0", with blanks around it allowed, also counts as free.
            if (line.description.isEmpty() || line.description.trimmed() == QLatin1String("0")) {
                target = &line;
                break;
            }
        }
    }
    // With no match and no free line, the lines stay unchanged.
    if (target)
        *target = CostLine{item, quantity, unitCost};
}

void deleteCostLine(CostLines& lines, const QString& description, bool confirmed) {
    if (confirmed) {
        for (CostLine& line : lines)
            if (line.description == description)
                line = CostLine{};
    }
    // One pass shifts each line after a blank up by one place, so a single gap closes fully. With
    // blanks at 2 and 3, the line at 4 ends up at 3 and a gap stays at 2.
    for (int i = 0; i < kCostLineCount; ++i) {
        if (!lines[i].description.isEmpty())
            continue;
        if (i + 1 < kCostLineCount) {
            lines[i] = lines[i + 1];
            lines[i + 1] = CostLine{};
        } else {
            lines[i] = CostLine{};
        }
    }
}

} // namespace quorva
