/*
 * Runs three commands over recorded project history. actuals reads one project's actuals and can
 * edit them; accuracy and calibrate compare estimates with actuals across all projects. actuals
 * checks every edit before the database opens, merges the edits into the loaded record and checks
 * the record as a whole. It saves only when an editing option was given, and it prints the
 * resulting record either way. accuracy and calibrate need both the main connection and the
 * reports database, which openWithSummary rebuilds first. Each command prints one JSON object and
 * returns 1 on a DbError.
 */
#include "history/history.h"
#include "admin/projectstore.h"
#include "cliutil.h"
#include "core/effortunits.h"
#include "core/limits.h"
#include "core/numbers.h"
#include "data/connection.h"
#include "data/sql.h"
#include "reports/summarybuilder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace quorva::cli {

namespace {

// An absent value becomes JSON null, so optional figures keep their key in the output.
QJsonValue optionalJson(const std::optional<double>& v) {
    return v ? QJsonValue(*v) : QJsonValue();
}

// A number from the command line ("12", "7.5", "1e3"); nothing for any other text.
std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    // Surrounding spaces are removed before parsing; results that are infinite or NaN are rejected
    // below.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Every history phase is written under its key, with null when unset, so the output always lists
// all phases.
QJsonObject actualsJson(const QString& name, const Actuals& a) {
    QJsonObject phases;
    for (int i = 0; i < kHistoryPhaseCount; ++i)
        phases.insert(historyPhaseKeys()[i], optionalJson(a.phasePd[i]));
    return QJsonObject{{QStringLiteral("project"), name},
                       {QStringLiteral("id"), a.projectId},
                       {QStringLiteral("phases"), phases},
                       {QStringLiteral("total_pd"), optionalJson(a.totalPd())},
                       {QStringLiteral("start"), jsonDate(a.start)},
                       {QStringLiteral("finish"), jsonDate(a.finish)},
                       {QStringLiteral("cost"), optionalJson(a.cost)},
                       {QStringLiteral("complete"), a.complete}};
}

// Opens both databases and rebuilds the summary, which holds every project's estimate in person days.
bool openWithSummary(Invocation& inv, Timeconnectionclass& main, AccessClass& reports) {
    // The short-circuit opens the reports database only after the summary rebuild succeeds; either
    // failure returns false.
    return rebuildSummary(main, reports, inv.ctx.prompter) && reports.openIfClosed();
}

} // namespace

// With no editing option this only prints the stored actuals; --complete can set the flag but
// nothing here clears it.
int actualsCommand(Invocation& inv) {
    bool missing = false;
    const QStringList phaseArgs = takeAllOptions(inv.args, QStringLiteral("--phase"), &missing);
    const std::optional<QString> startText = takeOption(inv.args, QStringLiteral("--start"), &missing);
    const std::optional<QString> finishText = takeOption(inv.args, QStringLiteral("--finish"), &missing);
    const std::optional<QString> costText = takeOption(inv.args, QStringLiteral("--cost"), &missing);
    const bool complete = takeFlag(inv.args, QStringLiteral("--complete"));
    takeFlag(inv.args, QStringLiteral("--json"));
    if (missing)
        return usageError(inv, QStringLiteral("actuals: an option lacks its value"));
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("actuals: give exactly one project name"));
    const QString name = inv.args.first();

    // Every value is checked before the database is opened, so bad input changes nothing.
    std::array<std::optional<std::optional<double>>, kHistoryPhaseCount> phaseEdits;
    // phaseEdits uses two levels: an empty outer optional leaves the phase untouched, while an
    // empty inner one clears it. So "testing=" clears that phase, and "testing=4.5" sets it to
    // 4.5.
    for (const QString& arg : phaseArgs) {
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? arg.trimmed() : arg.left(eq).trimmed();
        const int index = historyPhaseIndex(key);
        // Text without '=' is rejected even when it names a valid phase.
        if (eq < 0 || index < 0)
            return usageError(inv,
                              QStringLiteral("actuals: --phase needs KEY=PD with KEY one of req, design, "
                                             "construction, testing"));
        const QString value = arg.mid(eq + 1);
        if (isBlank(value)) {
            phaseEdits[index] = std::optional<double>(); // KEY= clears the phase
            continue;
        }
        const std::optional<double> pd = parseNumber(value);
        // checkNumber returns an empty string when the value is acceptable; text that is not a
        // number gets its own message.
        const QString problem =
            pd ? checkNumber(*pd, NumberKind::Days,
                             QStringLiteral("Actual %1 effort").arg(historyPhaseLabels()[index]))
               : QStringLiteral("actuals: \"%1\" is not a number of person days").arg(value);
        if (!problem.isEmpty())
            return usageError(inv, problem);
        phaseEdits[index] = pd;
    }
    std::optional<QDate> start, finish;
    // The date is parsed only when the option was given; a failed parse leaves start empty, and
    // the command is rejected.
    if (startText && !(start = parseIsoDate(*startText)))
        return usageError(inv, QStringLiteral("actuals: --start needs a date as YYYY-MM-DD"));
    if (finishText && !(finish = parseIsoDate(*finishText)))
        return usageError(inv, QStringLiteral("actuals: --finish needs a date as YYYY-MM-DD"));
    std::optional<double> cost;
    if (costText) {
        cost = parseNumber(*costText);
        const QString problem = cost ? checkNumber(*cost, NumberKind::Money, QStringLiteral("Actual cost"))
                                     : QStringLiteral("actuals: --cost needs a number");
        if (!problem.isEmpty())
            return usageError(inv, problem);
    }
    // Any --phase counts as a change, including one that only clears a phase.
    const bool change = !phaseArgs.isEmpty() || start || finish || cost || complete;

    Timeconnectionclass connection(inv.ctx);
    if (!connection.openIfClosed())
        return 1;
    try {
        const QSqlDatabase& db = connection.cn();
        const std::optional<ProjectHeader> project = ProjectStore::findByName(db, name);
        if (!project) {
            inv.err << "quorva-cli actuals: no project is named \"" << name << "\"" << Qt::endl;
            return 1;
        }
        // A project with no stored actuals starts from a default record; projectId is set in both
        // cases so the save goes to this project.
        Actuals actuals = ActualsStore::load(db, project->id).value_or(Actuals{});
        actuals.projectId = project->id;
        if (change) {
            for (int i = 0; i < kHistoryPhaseCount; ++i)
                if (phaseEdits[i])
                    actuals.phasePd[i] = *phaseEdits[i];
            if (start)
                actuals.start = *start;
            if (finish)
                actuals.finish = *finish;
            if (cost)
                actuals.cost = cost;
            if (complete)
                actuals.complete = true;
            // The record is checked after the edits are merged, so the stored fields are tested
            // together with the new ones; a failure returns before anything is saved.
            if (const QString problem = checkActuals(actuals); !problem.isEmpty())
                return usageError(inv, problem);
            ActualsStore::save(db, actuals);
        }
        // The name printed is the one the store found, not the text typed.
        printJson(inv.out, actualsJson(project->name, actuals));
    } catch (const DbError& e) {
        inv.err << "quorva-cli actuals: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

// Takes no argument other than --json.
int accuracyCommand(Invocation& inv) {
    takeFlag(inv.args, QStringLiteral("--json"));
    if (!inv.args.isEmpty())
        return usageError(inv, QStringLiteral("accuracy: unexpected argument %1").arg(inv.args.first()));
    Timeconnectionclass main(inv.ctx);
    AccessClass reports(inv.ctx);
    if (!openWithSummary(inv, main, reports))
        return 1;
    try {
        // Estimates are read from the reports database that was just rebuilt, and actuals from the
        // main one.
        const AccuracyResult r = loadAccuracy(main.cn(), reports.acn());
        QJsonArray projects;
        for (const AccuracyRow& row : r.rows)
            projects.append(QJsonObject{{QStringLiteral("id"), row.id},
                                        {QStringLiteral("name"), row.name},
                                        {QStringLiteral("estimate_pd"), row.estimatePd},
                                        {QStringLiteral("actual_pd"), row.actualPd},
                                        {QStringLiteral("mre"), row.mre}});
        const AccuracyFigures& f = r.figures;
        printJson(inv.out, QJsonObject{{QStringLiteral("n"), f.n},
                                       {QStringLiteral("projects"), projects},
                                       {QStringLiteral("mmre"), optionalJson(f.mmre)},
                                       {QStringLiteral("mdmre"), optionalJson(f.mdmre)},
                                       {QStringLiteral("pred25"), optionalJson(f.pred25)},
                                       {QStringLiteral("pred30"), optionalJson(f.pred30)},
                                       {QStringLiteral("bias"), optionalJson(f.bias)},
                                       {QStringLiteral("over_share"), optionalJson(f.overShare)},
                                       {QStringLiteral("warning"),
                                        r.warning.isEmpty() ? QJsonValue() : QJsonValue(r.warning)}});
    } catch (const DbError& e) {
        inv.err << "quorva-cli accuracy: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

// Takes no argument other than --json; it needs the same rebuilt summary as accuracy.
int calibrateCommand(Invocation& inv) {
    takeFlag(inv.args, QStringLiteral("--json"));
    if (!inv.args.isEmpty())
        return usageError(inv, QStringLiteral("calibrate: unexpected argument %1").arg(inv.args.first()));
    Timeconnectionclass main(inv.ctx);
    AccessClass reports(inv.ctx);
    if (!openWithSummary(inv, main, reports))
        return 1;
    try {
        // The configured hours per day are passed on to the calibration.
        const CalibrationResult c = loadCalibration(main.cn(), reports.acn(), hoursPerDay(inv.ctx));
        QJsonObject phases;
        for (int i = 0; i < kHistoryPhaseCount; ++i) {
            const std::optional<Quartiles>& q = c.phases[i];
            // Every phase is written; when it has no quartiles, its three figures are null and n
            // is 0.
            phases.insert(historyPhaseKeys()[i],
                          QJsonObject{{QStringLiteral("p25"), q ? QJsonValue(q->p25) : QJsonValue()},
                                      {QStringLiteral("median"), q ? QJsonValue(q->median) : QJsonValue()},
                                      {QStringLiteral("p75"), q ? QJsonValue(q->p75) : QJsonValue()},
                                      {QStringLiteral("n"), q ? q->n : 0}});
        }
        // Stays null when the calibration found no fit.
        QJsonValue fit;
        if (c.fit)
            fit = QJsonObject{{QStringLiteral("a"), c.fit->a},
                              {QStringLiteral("b"), c.fit->b},
                              {QStringLiteral("r2"), c.fit->r2},
                              {QStringLiteral("n"), c.fit->n},
                              {QStringLiteral("loo_mmre"), optionalJson(c.fit->looMmre)}};
        printJson(inv.out, QJsonObject{{QStringLiteral("n"), c.n},
                                       {QStringLiteral("phases"), phases},
                                       {QStringLiteral("fit"), fit}});
    } catch (const DbError& e) {
        inv.err << "quorva-cli calibrate: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace quorva::cli
