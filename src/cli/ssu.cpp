#include "admin/projectstore.h"
#include "cliutil.h"
#include "core/numbers.h"
#include "data/connection.h"
#include "data/sql.h"
#include "estimation/ssucalc.h"
#include "estimation/ssustore.h"
#include "ssujson.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quorva::cli {

namespace {

// The headless load of the window from elements read once in the list's order, summed in the size's.
SsuSheet loadedSheet(const QSqlDatabase& db, const QString& name, const SsuStore::ListedElements& listed,
                     std::pair<double, double>* weights) {
    SsuSheet sheet = loadSheet(SsuStore::loadSummary(db, name), {}, weights);
    SsuSizeTotal size(weights->first, weights->second);
    for (const qsizetype i : listed.sizeOrder)
        size.add(listed.elements.at(i));
    sheet.size = generalText(size.value());
    effortStep(sheet);
    return sheet;
}

} // namespace

int ssuCommand(Invocation& inv) {
    const bool save = takeFlag(inv.args, QStringLiteral("--save"));
    takeFlag(inv.args, QStringLiteral("--json"));
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("ssu: give exactly one project name"));
    const QString name = inv.args.first();
    Timeconnectionclass connection(inv.ctx);
    if (!connection.openIfClosed())
        return 1;
    try {
        const QSqlDatabase& db = connection.cn();
        if (!ProjectStore::findByName(db, name)) {
            inv.err << "quorva-cli ssu: no project is named \"" << name << "\"" << Qt::endl;
            return 1;
        }
        std::pair<double, double> weights;
        const SsuStore::ListedElements listed = SsuStore::listElementsBothOrders(db, name);
        const SsuSheet sheet = loadedSheet(db, name, listed, &weights);
        if (save)
            SsuStore::saveProject(db, name, sheet, SsuStore::figuresOf(sheet));

        QJsonArray phases;
        for (int i = 0; i < 4; ++i)
            phases.append(QJsonObject{{QStringLiteral("label"), sheet.labels[i]},
                                      {QStringLiteral("productivity"), sheet.productivities[i]},
                                      {QStringLiteral("effort"), numberOrNull(sheet.efforts[i])}});
        const QJsonObject head{
            {QStringLiteral("project"), name},
            {QStringLiteral("size"), leadingNumber(sheet.size)},
            {QStringLiteral("time_unit"), sheet.timeUnit},
            {QStringLiteral("weights"),
             QJsonObject{{QStringLiteral("ade"), weights.first}, {QStringLiteral("cde"), weights.second}}},
            {QStringLiteral("phases"), phases},
            {QStringLiteral("total_effort"), leadingNumber(sheet.total)},
            {QStringLiteral("per_fp"), leadingNumber(sheet.perFp)},
            {QStringLiteral("equivalent_fp"), numberOrNull(sheet.equivalentFp)}};
        printSsuJson(inv.out, head, listed.elements, weights);
    } catch (const DbError& e) {
        inv.err << "quorva-cli ssu: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace quorva::cli
