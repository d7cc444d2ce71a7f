/*
 * Runs the `summary` command: it rebuilds the summary from the main database into the reports
 * database, reads its rows, and prints them as a JSON array of objects or as tab-separated text
 * under a header line. Null values become JSON null or an empty cell rather than zero.
 */
#include "cliutil.h"
#include "core/numbers.h"
#include "data/connection.h"
#include "data/sql.h"
#include "reports/estimationreports.h"
#include "reports/summarybuilder.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quorva::cli {

namespace {

// Null stays JSON null; any other value is read as a double.
QJsonValue jsonNumber(const QVariant& v) {
    return v.isNull() ? QJsonValue() : QJsonValue(v.toDouble());
}

// The text output's counterpart: an empty cell for null, else generalText of the double.
QString cellText(const QVariant& v) {
    return v.isNull() ? QString() : generalText(v.toDouble());
}

} // namespace

int summaryCommand(Invocation& inv) {
    const bool json = takeFlag(inv.args, QStringLiteral("--json"));
    if (!inv.args.isEmpty())
        return usageError(inv, QStringLiteral("summary: unexpected argument %1").arg(inv.args.first()));
    Timeconnectionclass main(inv.ctx);
    AccessClass reports(inv.ctx);
    // The summary is rebuilt on every run before it is read; a failed rebuild ends with 1.
    if (!rebuildSummary(main, reports, inv.ctx.prompter))
        return 1;
    QList<SummaryRow> rows;
    try {
        // Opening sits inside the try, so a DbError from opening or from the query gets the same
        // message.
        if (!reports.openIfClosed())
            return 1;
        rows = EstimationReports::summaryRows(reports.acn());
    } catch (const DbError& e) {
        inv.err << "quorva-cli summary: " << e.text() << Qt::endl;
        return 1;
    }
    if (json) {
        QJsonArray out;
        for (const SummaryRow& r : rows)
            out.append(QJsonObject{{QStringLiteral("id"), r.id},
                                   {QStringLiteral("name"), r.name},
                                   {QStringLiteral("technique"),
                                    r.technique.isNull() ? QJsonValue() : QJsonValue(r.technique.toString())},
                                   {QStringLiteral("equivalent_fp"), jsonNumber(r.equivalentFp)},
                                   {QStringLiteral("size"), jsonNumber(r.size)},
                                   {QStringLiteral("effort_pd"), jsonNumber(r.effort)}});
        printJson(inv.out, out);
        return 0;
    }
    // The header names match the JSON keys, so both outputs carry the same six columns in the same
    // order.
    inv.out << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                   .arg(QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("technique"),
                        QStringLiteral("equivalent_fp"), QStringLiteral("size"), QStringLiteral("effort_pd"))
            << Qt::endl;
    for (const SummaryRow& r : rows)
        inv.out << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                       .arg(r.id, r.name, textOf(r.technique), cellText(r.equivalentFp), cellText(r.size),
                            cellText(r.effort))
                << Qt::endl;
    return 0;
}

} // namespace quorva::cli
