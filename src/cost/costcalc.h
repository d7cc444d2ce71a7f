#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace quorva {

// One of the ten cost lines of a project, as the cost list shows it: texts, blank when empty.
struct CostLine {
    QString description;
    QString quantity;
    QString unitRate;
    bool operator==(const CostLine&) const = default;
};

constexpr int kCostLineCount = 10;
using CostLines = std::array<CostLine, kCostLineCount>;

constexpr double kDefaultCostPerPd = 2500;

// What the cost window shows: the four figures, the ten lines and their amounts.
struct CostingSheet {
    QString effortPd;
    QString costPerPd;
    QString costOfEffort;
    QString projectCost;
    CostLines lines;
    std::array<QString, kCostLineCount> amounts;
};

// The costing columns of a project row; numbers are null where the row holds none.
struct StoredCosting {
    QString projectId;
    QVariant estimatedEffort;
    QVariant costPerPd;
    std::array<QString, kCostLineCount> descriptions;
    std::array<QVariant, kCostLineCount> quantities;
    std::array<QVariant, kCostLineCount> unitRates;
};

// Which box a refused save sends the focus to.
enum class CostField { None, Description, UnitCost, Quantity };

struct Refusal {
    QString message;
    CostField focus = CostField::None;
};

// A whole text that reads as one number (blanks around it allowed): what the "numeric only" checks accept.
bool isNumericText(const QString& text);

// The catalogue's save checks, in order; nothing when the item may be saved.
std::optional<Refusal> checkCostItem(const QString& description, const QString& unitCost);

// "Cost per PD" before the costing is stored: within the bounds of money, else why not.
std::optional<Refusal> checkCostPerPd(const QString& costPerPd);

// "Effort in PD" from the summary's effort: rounded to 2 decimals, "0" when empty or zero.
QString effortText(const QVariant& summaryPd);

// Loading a project's costing into the sheet, keeping the effort it already shows. Amounts and figures
// in general form; a line's amount counts only when its quantity and rate are both set.
void loadCosting(CostingSheet& sheet, const StoredCosting& stored);

// Leaving "Cost per PD": the cost of effort follows, the other costs stay in the project cost.
void recomputeEffortCost(CostingSheet& sheet);

// After a line command: amounts in the "#####.00" form and the project cost from every line.
void showCostLines(CostingSheet& sheet);

// The line save's checks, in order, against the working lines.
std::optional<Refusal> checkCostLine(const QString& item, const QString& quantity, const QString& unitCost,
                                     const CostLines& lines);

// Puts the item on the line that already holds it, else on the first empty one. Call after checkCostLine.
void saveCostLine(CostLines& lines, const QString& item, const QString& quantity, const QString& unitCost);

// Deletes every line of that description when confirmed; confirmed or not, one closing-up pass follows.
void deleteCostLine(CostLines& lines, const QString& description, bool confirmed);

double lineAmount(const CostLine& line);

} // namespace quorva
