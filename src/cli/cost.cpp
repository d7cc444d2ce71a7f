/*
 * Implements two commands. cost-items lists the cost item catalogue, adds an item or changes its
 * rate, and deletes an item. cost prices one project: it rebuilds the estimation summary into the
 * reports database, reads the project's effort and stored costing, applies --cost-per-pd and each
 * --add in the order given, optionally saves the costing, and prints it as JSON. Argument and
 * number checks run before any database is opened, so a usage error (exit 2) never touches the
 * databases. Failures that depend on stored data exit with 1.
 */
#include "cliutil.h"
#include "core/limits.h"
#include "core/effortunits.h"
#include "core/numbers.h"
#include "cost/costcalc.h"
#include "cost/coststore.h"
#include "data/connection.h"
#include "data/sql.h"
#include "reports/summarybuilder.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quorva::cli {

namespace {

QJsonArray catalogueJson(const QSqlDatabase& db) {
    QJsonArray items;
    // sno is only a position, counted from 1 in the order that CostItemStore::list returns, and
    // not a stored key.
    int sno = 1;
    for (const CostItem& item : CostItemStore::list(db))
        items.append(QJsonObject{{QStringLiteral("sno"), sno++},
                                 {QStringLiteral("description"), item.description},
                                 {QStringLiteral("unit_cost"), item.unitCost}});
    return items;
}

QJsonObject costingJson(const QString& name, const CostingSheet& sheet) {
    QJsonArray lines;
    // Always prints all kCostLineCount lines. A blank quantity or rate becomes null, while amounts
    // and totals go through leadingNumber.
    for (int i = 0; i < kCostLineCount; ++i) {
        const CostLine& line = sheet.lines[i];
        lines.append(QJsonObject{{QStringLiteral("sno"), i + 1},
                                 {QStringLiteral("description"), line.description},
                                 {QStringLiteral("quantity"), numberOrNull(line.quantity)},
                                 {QStringLiteral("unit_rate"), numberOrNull(line.unitRate)},
                                 {QStringLiteral("amount"), leadingNumber(sheet.amounts[i])}});
    }
    return QJsonObject{{QStringLiteral("project"), name},
                       {QStringLiteral("effort_pd"), leadingNumber(sheet.effortPd)},
                       {QStringLiteral("cost_per_pd"), leadingNumber(sheet.costPerPd)},
                       {QStringLiteral("cost_of_effort"), leadingNumber(sheet.costOfEffort)},
                       {QStringLiteral("project_cost"), leadingNumber(sheet.projectCost)},
                       {QStringLiteral("lines"), lines}};
}

} // namespace

int costItemsCommand(Invocation& inv) {
    const bool json = takeFlag(inv.args, QStringLiteral("--json"));
    // With --json removed, the first word chooses the subcommand: add, delete, or the listing when
    // there are no arguments.
    const bool add = !inv.args.isEmpty() && inv.args.first() == QLatin1String("add");
    const bool remove = !inv.args.isEmpty() && inv.args.first() == QLatin1String("delete");
    // add needs exactly "add DESC RATE", which is three arguments in all; delete needs exactly
    // two.
    if (add && inv.args.size() != 3)
        return usageError(inv, QStringLiteral("cost-items add: give a description and a unit rate"));
    if (remove && inv.args.size() != 2)
        return usageError(inv, QStringLiteral("cost-items delete: give one description"));
    if (!add && !remove && !inv.args.isEmpty())
        return usageError(inv, QStringLiteral("cost-items: unknown argument ") + inv.args.first());
    Timeconnectionclass connection(inv.ctx);
    if (!connection.openIfClosed())
        return 1;
    try {
        const QSqlDatabase& db = connection.cn();
        if (add) {
            const QString description = inv.args.at(1);
            const QString rate = inv.args.at(2);
            // The catalogue's own order of checks: a blank description is named before the rate.
            if (!isBlank(description)) {
                // A malformed rate is a usage error with exit code 2, while refusals from
                // checkCostItem below exit with 1.
                if (const QString problem = checkNumberText(rate, NumberKind::Money, QStringLiteral("RATE"));
                    !problem.isEmpty())
                    return usageError(inv, QStringLiteral("cost-items add: ") + problem);
            }
            if (const std::optional<Refusal> refusal = checkCostItem(description, rate)) {
                inv.err << refusal->message << Qt::endl;
                return 1;
            }
            // Saves the item under its description, adding a new one or changing the unit cost of
            // an existing one; --json then prints the catalogue as it is after the change.
            CostItemStore::save(db, description, rate);
            if (json)
                printJson(inv.out, catalogueJson(db));
            return 0;
        }
        if (remove) {
            // False when no item has that description.
            if (!CostItemStore::remove(db, inv.args.at(1))) {
                inv.err << "Non-existent Cost Item" << Qt::endl;
                return 1;
            }
            if (json)
                printJson(inv.out, catalogueJson(db));
            return 0;
        }
        if (json) {
            printJson(inv.out, catalogueJson(db));
        } else {
            for (const QJsonValue& v : catalogueJson(db)) {
                const QJsonObject o = v.toObject();
                inv.out << o.value(QStringLiteral("sno")).toInt() << '\t'
                        << o.value(QStringLiteral("description")).toString() << '\t'
                        << generalText(o.value(QStringLiteral("unit_cost")).toDouble()) << '\n';
            }
        }
    } catch (const DbError& e) {
        inv.err << "quorva-cli cost-items: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

int costCommand(Invocation& inv) {
    const bool save = takeFlag(inv.args, QStringLiteral("--save"));
    // The flag is only consumed here; the costing is printed as JSON whether or not it was given.
    takeFlag(inv.args, QStringLiteral("--json"));
    bool missing = false;
    const std::optional<QString> costPerPd = takeOption(inv.args, QStringLiteral("--cost-per-pd"), &missing);
    // Both options share `missing`, so a --cost-per-pd or any --add without a value gives one
    // usage error.
    const QStringList adds = takeAllOptions(inv.args, QStringLiteral("--add"), &missing);
    if (missing)
        return usageError(inv, QStringLiteral("cost: an option lacks its value"));
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("cost: give exactly one project name"));
    // A blank --cost-per-pd skips the number check but is still applied below, where it replaces
    // the stored rate.
    if (costPerPd && !isBlank(*costPerPd)) {
        if (const QString problem =
                checkNumberText(*costPerPd, NumberKind::Money, QStringLiteral("--cost-per-pd"));
            !problem.isEmpty())
            return usageError(inv, QStringLiteral("cost: ") + problem);
    }
    for (const QString& add : adds) {
        // The last '=' splits the text, so an item name may itself contain '='; for example,
        // "a=b=3" gives item "a=b" and quantity "3".
        const qsizetype at = add.lastIndexOf(QLatin1Char('='));
        if (at < 0)
            return usageError(inv, QStringLiteral("cost: --add needs ITEM=QTY"));
        if (const QString problem = checkNumberText(add.mid(at + 1), NumberKind::Money,
                                                    QStringLiteral("The quantity of ") + add.left(at));
            !problem.isEmpty())
            return usageError(inv, QStringLiteral("cost: ") + problem);
    }
    const QString name = inv.args.first();

    Timeconnectionclass connection(inv.ctx);
    AccessClass reports(inv.ctx);
    // Both the main and the reports databases must open; if either fails, the command exits with
    // 1.
    if (!connection.openIfClosed() || !reports.openIfClosed())
        return 1;
    try {
        const QSqlDatabase& db = connection.cn();
        // Rebuilds the summary first, so the effort read next reflects the current estimate.
        estimationdata(db, reports.acn(), hoursPerDay(inv.ctx));
        const std::optional<QVariant> effort = CostingStore::summaryEffort(reports.acn(), name);
        const std::optional<StoredCosting> stored = CostingStore::load(db, name);
        // A missing summary effort or a missing stored costing both count as an unknown project.
        if (!effort || !stored) {
            inv.err << "Wrong Project Name" << Qt::endl;
            return 1;
        }
        CostingSheet sheet;
        sheet.effortPd = effortText(*effort);
        loadCosting(sheet, *stored);
        if (costPerPd) {
            sheet.costPerPd = *costPerPd;
            // Changing the cost per PD means the cost of effort has to be worked out again before
            // any lines are added.
            recomputeEffortCost(sheet);
        }
        for (const QString& add : adds) {
            const qsizetype at = add.lastIndexOf(QLatin1Char('='));
            const QString item = add.left(at);
            const QString quantity = add.mid(at + 1);
            // The rate always comes from the catalogue, so the user gives only the item and its
            // quantity.
            const std::optional<QString> rate = CostItemStore::unitCostText(db, item);
            if (!rate) {
                inv.err << "quorva-cli cost: no cost item is named \"" << item << "\"" << Qt::endl;
                return 1;
            }
            // Each line is checked against the lines already on the sheet, including those added
            // earlier in the same run.
            if (const std::optional<Refusal> refusal = checkCostLine(item, quantity, *rate, sheet.lines)) {
                inv.err << refusal->message << Qt::endl;
                return 1;
            }
            saveCostLine(sheet.lines, item, quantity, *rate);
            // Amounts are refreshed after each line, so the next check and the printed totals see
            // them.
            showCostLines(sheet);
        }
        if (save) {
            // Saving needs a cost per PD, stored or given; without --save, a blank rate is printed
            // without complaint.
            if (isBlank(sheet.costPerPd)) {
                inv.err << "Cost Per PD Canot Be Blank...!" << Qt::endl;
                return 1;
            }
            CostingStore::save(db, name, sheet.costPerPd, sheet.lines);
        }
        // The sheet is printed whether it was saved or not, so a run without --save shows the
        // outcome without storing it.
        printJson(inv.out, costingJson(name, sheet));
    } catch (const DbError& e) {
        inv.err << "quorva-cli cost: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace quorva::cli
