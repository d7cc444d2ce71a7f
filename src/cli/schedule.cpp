/*
 * Implements `schedule NAME`. Every option is parsed and checked first (phase names, staff and day
 * counts, both export targets), so a refusal stores nothing. A ScheduleSession then chooses the
 * project and takes the given analysts, programmers, start date and phase efforts in that order;
 * it may reschedule and save. The detailed activities it yields feed the workbook export, the
 * project XML export and a JSON summary printed on standard output.
 */
#include "cliutil.h"
#include "core/files.h"
#include "core/limits.h"
#include "core/numbers.h"
#include "data/connection.h"
#include "data/sql.h"
#include "forecast/forecastreport.h"
#include "schedule/schedulestore.h"
#include "schedule/xlsxexport.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quorva::cli {

namespace {

// One `--phase PHASE=EFFORT` value, split at the first '='. The effort stays text, for
// checkNumberText and editPhase.
struct PhaseEdit {
    QString phase;
    QString effort;
};

} // namespace

int scheduleCommand(Invocation& inv) {
    bool missing = false;
    const std::optional<QString> analysts = takeOption(inv.args, QStringLiteral("--analysts"), &missing);
    const std::optional<QString> programmers =
        takeOption(inv.args, QStringLiteral("--programmers"), &missing);
    const std::optional<QString> startText = takeOption(inv.args, QStringLiteral("--start"), &missing);
    // --phase may repeat, and takeAllOptions gathers each value.
    const QStringList phaseArgs = takeAllOptions(inv.args, QStringLiteral("--phase"), &missing);
    const std::optional<QString> exportDir = takeOption(inv.args, QStringLiteral("--export"), &missing);
    const std::optional<QString> mspdi = takeOption(inv.args, QStringLiteral("--export-mspdi"), &missing);
    const bool reschedule = takeFlag(inv.args, QStringLiteral("--reschedule"));
    const bool save = takeFlag(inv.args, QStringLiteral("--save"));
    // --json is accepted and dropped, because the output is JSON either way.
    takeFlag(inv.args, QStringLiteral("--json"));
    if (missing)
        return usageError(inv, QStringLiteral("schedule: an option lacks its value"));
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("schedule: give exactly one project name"));
    const QString name = inv.args.first();
    std::optional<QDate> start;
    if (startText) {
        start = parseIsoDate(*startText);
        if (!start)
            return usageError(inv, QStringLiteral("schedule: --start needs a date as YYYY-MM-DD"));
    }
    // Every phase name is checked before anything is stored.
    QList<PhaseEdit> edits;
    for (const QString& arg : phaseArgs) {
        // The split is at the first '=', so "X = 5" gives phase "X" after trimming and effort " 5"
        // untrimmed. A value with no '=' is reported as an unknown phase, named by the whole
        // trimmed value.
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        const QString phase = eq < 0 ? arg.trimmed() : arg.left(eq).trimmed();
        if (eq < 0 || phaseIndex(phase) < 0) {
            inv.err << "quorva-cli schedule: no phase is named \"" << phase << "\"" << Qt::endl;
            return 1;
        }
        edits.append({phase, arg.mid(eq + 1)});
    }
    // Numbers are checked before anything is stored, the same bounds as the window's.
    QStringList badNumbers;
    if (analysts)
        badNumbers << checkNumberText(*analysts, NumberKind::Staff, QStringLiteral("--analysts"));
    if (programmers)
        badNumbers << checkNumberText(*programmers, NumberKind::Staff, QStringLiteral("--programmers"));
    for (const PhaseEdit& e : edits)
        badNumbers << checkNumberText(e.effort, NumberKind::Days, e.phase + QStringLiteral(" effort"));
    // checkNumberText gives an empty string for acceptable text. Removing those leaves only the
    // problems, and the first of them is reported.
    badNumbers.removeAll(QString());
    if (!badNumbers.isEmpty())
        return usageError(inv, QStringLiteral("schedule: ") + badNumbers.first());
    // So are the files it writes: a target that cannot be written stores nothing.
    if (exportDir) {
        // An invalidFolder outcome prints the folder with the window's fixed wording; any other
        // outcome prints its own message.
        const ExportOutcome target = checkExportTarget(*exportDir, name);
        if (!target.ok) {
            inv.err << "quorva-cli schedule: "
                    << (target.invalidFolder ? QStringLiteral("%1: Invalid Drive Selected").arg(*exportDir)
                                             : target.message)
                    << Qt::endl;
            return 1;
        }
    }
    if (mspdi) {
        // An empty problem string means the MSPDI path can be written.
        const QString problem = checkWritableTarget(*mspdi);
        if (!problem.isEmpty()) {
            inv.err << "quorva-cli schedule: " << problem << Qt::endl;
            return 1;
        }
    }

    Timeconnectionclass connection(inv.ctx);
    if (!connection.openIfClosed())
        return 1;
    try {
        ScheduleSession session(connection.cn(), hoursPerDay(inv.ctx));
        // Today is set as the start before the project is chosen. A --start value is applied only
        // after choose, so it replaces whatever choose leaves.
        session.setStart(inv.ctx.today());
        if (!session.choose(name, inv.ctx.today())) {
            inv.err << "quorva-cli schedule: no project is named \"" << name << "\"" << Qt::endl;
            return 1;
        }
        if (analysts)
            session.setAnalysts(*analysts);
        if (programmers)
            session.setProgrammers(*programmers);
        if (start)
            session.setStart(*start);
        // Efforts are applied in the order the --phase options were given.
        for (const PhaseEdit& e : edits)
            session.editPhase(e.phase, e.effort);
        // The save runs after all edits and any reschedule, so what is stored is the final plan.
        if (reschedule)
            session.reschedule();
        if (save)
            session.save();
        // detailed is computed once and shared by both exports and the JSON, so all three show the
        // same activities.
        const std::vector<ActivityRow> detailed = session.detailed();

        QJsonValue exported;
        // The workbook uses the template found from inv.dir and adds the project's forecast
        // sheets. Its path goes into the JSON; without --export the field stays null.
        if (exportDir) {
            const ExportOutcome outcome = exportDetailedSchedule(
                exportTemplatePath(inv.dir), *exportDir, session.workbookHeader(), detailed,
                forecast::ForecastReport::projectSheets(
                    inv.ctx, connection.cn(), name,
                    forecast::ForecastReport::historyDefaultsOf(inv.ctx, connection.cn())));
            // With --save the session is already stored when an export fails, yet the command
            // still ends with 1.
            if (!outcome.ok) {
                inv.err << "quorva-cli schedule: " << outcome.message << Qt::endl;
                return 1;
            }
            exported = outcome.path;
        }
        if (mspdi) {
            const QString error = writeProjectXml(*mspdi, session.plan(detailed));
            if (!error.isEmpty()) {
                inv.err << "quorva-cli schedule: " << error << Qt::endl;
                return 1;
            }
        }

        QJsonArray phases;
        // Rows are numbered from 1, and the numbering starts again at 1 for the activity list.
        int sno = 1;
        for (const PhaseRow& r : session.phases().rows)
            phases.append(QJsonObject{{QStringLiteral("sno"), sno++},
                                      {QStringLiteral("phase"), r.phase},
                                      {QStringLiteral("effort"), double(r.effort)},
                                      {QStringLiteral("duration"), double(r.duration)},
                                      {QStringLiteral("start"), jsonDate(r.start)},
                                      {QStringLiteral("end"), jsonDate(r.end)}});
        QJsonArray activities;
        sno = 1;
        for (const ActivityRow& a : detailed)
            activities.append(QJsonObject{{QStringLiteral("sno"), sno++},
                                          {QStringLiteral("activity"), a.activity},
                                          {QStringLiteral("duration"), a.duration},
                                          {QStringLiteral("start"), jsonDate(a.start)},
                                          {QStringLiteral("end"), jsonDate(a.end)},
                                          {QStringLiteral("predecessor"), a.predecessor},
                                          {QStringLiteral("resources"), a.resources}});
        // The estimate, analysts and programmers come from the session as text and are turned into
        // numbers by leadingNumber; the staff counts are written as whole numbers.
        const QJsonObject result{
            {QStringLiteral("project"), name},
            {QStringLiteral("id"), session.projectId()},
            {QStringLiteral("estimated_effort_pd"), leadingNumber(session.estimateText())},
            {QStringLiteral("analysts"), qint64(leadingNumber(session.analysts()))},
            {QStringLiteral("programmers"), qint64(leadingNumber(session.programmers()))},
            {QStringLiteral("start"), jsonDate(session.start())},
            {QStringLiteral("total_pd"), session.phases().total},
            {QStringLiteral("phases"), phases},
            {QStringLiteral("detailed"), activities},
            {QStringLiteral("export"), exported}};
        printJson(inv.out, result);
    } catch (const DbError& e) {
        inv.err << "quorva-cli schedule: " << e.text() << Qt::endl;
        return 1;
    } catch (const NumberRefused& e) {
        inv.err << "quorva-cli schedule: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace quorva::cli
