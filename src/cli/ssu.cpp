#include "admin/projectstore.h"
#include "cliutil.h"
#include "core/numbers.h"
#include "data/connection.h"
#include "data/sql.h"
#include "estimation/ssucalc.h"
#include "estimation/ssustore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quorva::cli {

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
        const SsuSheet sheet =
            loadSheet(SsuStore::loadSummary(db, name), SsuStore::sizeElements(db, name), &weights);
        if (save)
            SsuStore::saveProject(db, name, sheet, SsuStore::figuresOf(sheet));

        QJsonArray phases;
        for (int i = 0; i < 4; ++i)
            phases.append(QJsonObject{{QStringLiteral("label"), sheet.labels[i]},
                                      {QStringLiteral("productivity"), sheet.productivities[i]},
                                      {QStringLiteral("effort"), numberOrNull(sheet.efforts[i])}});
        QJsonArray elements;
        int sno = 1;
        for (const SsuElement& e : SsuStore::listElements(db, name)) {
            const double normalized = listNormalized(e, weights.first, weights.second);
            elements.append(QJsonObject{{QStringLiteral("sno"), sno++},
                                        {QStringLiteral("module"), e.module},
                                        {QStringLiteral("name"), e.name},
                                        {QStringLiteral("nature"), e.nature},
                                        {QStringLiteral("nde"), numberOf(e.nde)},
                                        {QStringLiteral("ade"), numberOf(e.ade)},
                                        {QStringLiteral("cde"), numberOf(e.cde)},
                                        {QStringLiteral("normalized"), normalized},
                                        {QStringLiteral("ssu"), listSsu(e, normalized)}});
        }
        const QJsonObject result{
            {QStringLiteral("project"), name},
            {QStringLiteral("size"), leadingNumber(sheet.size)},
            {QStringLiteral("time_unit"), sheet.timeUnit},
            {QStringLiteral("weights"),
             QJsonObject{{QStringLiteral("ade"), weights.first}, {QStringLiteral("cde"), weights.second}}},
            {QStringLiteral("phases"), phases},
            {QStringLiteral("total_effort"), leadingNumber(sheet.total)},
            {QStringLiteral("per_fp"), leadingNumber(sheet.perFp)},
            {QStringLiteral("equivalent_fp"), numberOrNull(sheet.equivalentFp)},
            {QStringLiteral("elements"), elements}};
        printJson(inv.out, result);
    } catch (const DbError& e) {
        inv.err << "quorva-cli ssu: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace quorva::cli
