/*
 * Runs the baseline command, which takes a project name and an action (save, list, delete or
 * compare), checks the argument count that action needs, opens the main connection, finds the
 * project by name and passes the work to BaselineStore. listEntry and printComparison turn what
 * the store returns into JSON rows or tab-separated text, and signedText marks gains with a plus
 * sign. Wrong usage exits with 2 through usageError, while a missing project or label, a refusal
 * or a DbError exits with 1.
 */
#include "admin/projectstore.h"
#include "cliutil.h"
#include "core/numbers.h"
#include "data/connection.h"
#include "data/sql.h"
#include "history/baselinestore.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quorva::cli {

namespace {

// Builds one row of the list: figuresOf supplies the label, size, effort, cost and finish, and
// saved_at is copied as it is from the stored document. An invalid finish date becomes JSON null
// through jsonDate.
QJsonObject listEntry(const QJsonObject& doc) {
    const BaselineFigures f = figuresOf(doc);
    return {{QStringLiteral("label"), f.label},
            {QStringLiteral("saved_at"), doc.value(QStringLiteral("saved_at"))},
            {QStringLiteral("size"), f.size},
            {QStringLiteral("effort_pd"), f.effortPd},
            {QStringLiteral("cost"), f.cost},
            {QStringLiteral("finish"), jsonDate(f.finish)}};
}

// Only values above zero get a "+" added, so a rise of 3 reads "+3", while zero and negative
// differences are printed as generalText gives them.
QString signedText(double x) {
    return (x > 0 ? QStringLiteral("+") : QString()) + generalText(x);
}

// Prints a header line holding the two labels and "diff", then one tab-separated row per figure
// with both values and their signed difference.
void printComparison(QTextStream& out, const BaselineComparison& c) {
    out << "\t" << c.a << "\t" << c.b << "\tdiff\n";
    const auto row = [&](const QString& what, const FigureDiff& d) {
        out << what << '\t' << generalText(d.a) << '\t' << generalText(d.b) << '\t' << signedText(d.diff)
            << '\n';
    };
    row(QStringLiteral("Size"), c.size);
    row(QStringLiteral("Effort (PD)"), c.effortPd);
    row(QStringLiteral("Cost"), c.cost);
    // The finish row differs from the others: both dates are ISO text, and the last column holds
    // the slip in working days only when the comparison computed one; otherwise it stays empty.
    out << "Finish\t" << c.finishA.toString(Qt::ISODate) << '\t' << c.finishB.toString(Qt::ISODate) << '\t'
        << (c.slipWorkingDays ? signedText(double(*c.slipWorkingDays)) + QStringLiteral(" working days")
                              : QString())
        << '\n';
    // One row per phase, in phaseDefs order, for all kPhaseCount phases.
    for (int i = 0; i < kPhaseCount; ++i)
        row(QString::fromLatin1(phaseDefs()[i].name), c.phases[i]);
}

} // namespace

int baselineCommand(Invocation& inv) {
    // --json is removed before the positional arguments are read, so it may stand anywhere on the
    // line.
    const bool json = takeFlag(inv.args, QStringLiteral("--json"));
    if (inv.args.size() < 2)
        return usageError(inv,
                          QStringLiteral("baseline: give a project name and save, list, delete or compare"));
    const QString name = inv.args.at(0);
    const QString action = inv.args.at(1);
    const QStringList rest = inv.args.mid(2);
    // The number of arguments each action needs after it: list 0, save and delete 1, compare 2,
    // and -1 for an unknown action. For example, "P compare v1 v2" leaves rest = [v1, v2], which
    // matches 2.
    const qsizetype wanted = action == QLatin1String("list")                                        ? 0
                             : action == QLatin1String("compare")                                   ? 2
                             : action == QLatin1String("save") || action == QLatin1String("delete") ? 1
                                                                                                    : -1;
    if (wanted < 0)
        return usageError(inv, QStringLiteral("baseline: unknown action %1").arg(action));
    // A wrong count is a usage error (exit 2), caught before any database is opened.
    if (rest.size() != wanted)
        return usageError(
            inv, QStringLiteral("baseline %1: expected %2 argument(s) after it").arg(action).arg(wanted));

    Timeconnectionclass connection(inv.ctx);
    // When the open fails the command only returns 1, because the connection has already reported
    // why.
    if (!connection.openIfClosed())
        return 1;
    try {
        const QSqlDatabase& db = connection.cn();
        const std::optional<ProjectHeader> project = ProjectStore::findByName(db, name);
        if (!project) {
            inv.err << "quorva-cli baseline: no project is named \"" << name << "\"" << Qt::endl;
            return 1;
        }
        if (action == QLatin1String("save")) {
            // An empty string means the baseline was saved; any other text is the refusal, printed
            // as it is.
            const QString refusal = BaselineStore::save(inv.ctx, db, *project, rest.at(0));
            if (!refusal.isEmpty()) {
                inv.err << refusal << Qt::endl;
                return 1;
            }
            inv.out << "saved baseline \"" << rest.at(0) << "\" of " << name << Qt::endl;
        } else if (action == QLatin1String("delete")) {
            // False when this project id has no baseline with that label.
            if (!BaselineStore::remove(db, project->id, rest.at(0))) {
                inv.err << "quorva-cli baseline: project \"" << name << "\" has no baseline labelled \""
                        << rest.at(0) << "\"" << Qt::endl;
                return 1;
            }
            inv.out << "deleted baseline \"" << rest.at(0) << "\" of " << name << Qt::endl;
        } else if (action == QLatin1String("list")) {
            QJsonArray rows;
            for (const QJsonObject& doc : BaselineStore::list(db, project->id))
                rows.append(listEntry(doc));
            if (json) {
                printJson(inv.out, rows);
            } else {
                // The plain listing reads back from the same JSON rows, so both outputs share
                // listEntry; a null finish prints as an empty field.
                for (const QJsonValue& v : rows) {
                    const QJsonObject o = v.toObject();
                    inv.out << o.value(QStringLiteral("label")).toString() << '\t'
                            << o.value(QStringLiteral("saved_at")).toString() << '\t'
                            << generalText(o.value(QStringLiteral("size")).toDouble()) << '\t'
                            << generalText(o.value(QStringLiteral("effort_pd")).toDouble()) << '\t'
                            << generalText(o.value(QStringLiteral("cost")).toDouble()) << '\t'
                            << o.value(QStringLiteral("finish")).toString() << '\n';
                }
            }
        } else {
            QString unknown;
            // When compare fails, `unknown` holds the label it could not find, and the error
            // message names that label.
            const std::optional<BaselineComparison> c =
                BaselineStore::compare(inv.ctx, db, *project, rest.at(0), rest.at(1), &unknown);
            if (!c) {
                inv.err << "quorva-cli baseline: project \"" << name << "\" has no baseline labelled \""
                        << unknown << "\"" << Qt::endl;
                return 1;
            }
            if (json)
                printJson(inv.out, comparisonJson(*c));
            else
                printComparison(inv.out, *c);
        }
    } catch (const DbError& e) {
        // Any DbError thrown by the project lookup or a store call ends here with exit code 1.
        inv.err << "quorva-cli baseline: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace quorva::cli
