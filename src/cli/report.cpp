/*
 * Implements `report KIND ... --pdf FILE`. reportCommand takes --pdf, looks the kind word up in
 * the reportKinds table and calls that entry's maker. The maker checks its own arguments, opens
 * the connections it needs and returns either a Report or an exit code. A Report is written with
 * ReportEngine::writePdf, either to the named file or, when isStandardOutput accepts the name,
 * through a temporary file that is copied to standard output. A DbError, ReportError or
 * NumberRefused thrown while making or writing becomes one message and exit code 1.
 */
#include "admin/projectstore.h"
#include "cliutil.h"
#include "core/limits.h"
#include "core/numbers.h"
#include "cost/costreport.h"
#include "data/connection.h"
#include "data/sql.h"
#include "forecast/forecastreport.h"
#include "history/accuracyreport.h"
#include "history/baselinereport.h"
#include "reports/estimationreports.h"
#include "reports/reportengine.h"
#include "reports/summarybuilder.h"
#include "schedule/schedulereport.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <variant>

namespace quorva::cli {

namespace {

// Each kind reads its own arguments (the kind word and --pdf removed) and returns the report to write,
// or an exit code when it cannot make one.
using ReportMaker = std::function<std::variant<Report, int>(Invocation&)>;

// name is the word matched after `report`, and make builds the report for that word.
struct ReportKind {
    const char* name;
    const char* usage;
    ReportMaker make;
};

// Rebuilds the summary from the main database into the reports database first. It stops with 1 if
// that rebuild or reopening the reports connection fails; the company name comes from the main
// database.
std::variant<Report, int> summaryReport(Invocation& inv) {
    if (!inv.args.isEmpty())
        return usageError(inv,
                          QStringLiteral("report summary: unexpected argument %1").arg(inv.args.first()));
    Timeconnectionclass main(inv.ctx);
    AccessClass reports(inv.ctx);
    if (!rebuildSummary(main, reports, inv.ctx.prompter) || !reports.openIfClosed())
        return 1;
    return EstimationReports::summaryReport(inv.ctx, reports.acn(),
                                            EstimationReports::companyName(main.cn()));
}

// The project is looked up the way the SSU window does it. An empty project id together with an
// empty kind means the name matched nothing, and a kind other than SSU is refused with that kind
// named.
std::variant<Report, int> ssuReport(Invocation& inv) {
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("report ssu: give exactly one project name"));
    const QString name = inv.args.first();
    Timeconnectionclass main(inv.ctx);
    if (!main.openIfClosed())
        return 1;
    const ReportTarget target = EstimationReports::decide(main.cn(), {ReportCaller::From::SsuWindow, name});
    if (target.projectId.isEmpty() && target.kind.isEmpty()) {
        inv.err << "quorva-cli report ssu: no project is named \"" << name << "\"" << Qt::endl;
        return 1;
    }
    if (target.kind != QLatin1String("SSU")) {
        inv.err << "quorva-cli report ssu: project \"" << name << "\" is estimated by \"" << target.kind
                << "\", not SSU" << Qt::endl;
        return 1;
    }
    // The same historyDefaultsOf call also feeds the forecast and schedule reports.
    return EstimationReports::ssuReport(inv.ctx, main.cn(), EstimationReports::companyName(main.cn()), name,
                                        forecast::ForecastReport::historyDefaultsOf(inv.ctx, main.cn()));
}

std::variant<Report, int> costReport(Invocation& inv) {
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("report cost: give exactly one project name"));
    const QString name = inv.args.first();
    // A blank name is refused before any connection is opened, with a message that has no
    // quorva-cli prefix.
    if (isBlank(name)) {
        inv.err << "No project selected" << Qt::endl;
        return 1;
    }
    Timeconnectionclass main(inv.ctx);
    AccessClass reports(inv.ctx);
    if (!main.openIfClosed() || !reports.openIfClosed())
        return 1;
    // CostReport::make reads both databases; an empty result is reported as a wrong project name.
    std::optional<Report> report = CostReport::make(inv.ctx, main.cn(), reports.acn(), name);
    if (!report) {
        inv.err << "Wrong Project Name" << Qt::endl;
        return 1;
    }
    return *report;
}

std::variant<Report, int> forecastReport(Invocation& inv) {
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("report forecast: give exactly one project name"));
    const QString name = inv.args.first();
    Timeconnectionclass main(inv.ctx);
    if (!main.openIfClosed())
        return 1;
    std::optional<Report> report =
        forecast::ForecastReport::make(inv.ctx, main.cn(), EstimationReports::companyName(main.cn()), name,
                                       forecast::ForecastReport::historyDefaultsOf(inv.ctx, main.cn()));
    // An empty result from ForecastReport::make is reported as an unknown project name.
    if (!report) {
        inv.err << "quorva-cli report forecast: no project is named \"" << name << "\"" << Qt::endl;
        return 1;
    }
    return *report;
}

std::variant<Report, int> scheduleReport(Invocation& inv) {
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("report schedule: give exactly one project name"));
    const QString name = inv.args.first();
    Timeconnectionclass main(inv.ctx);
    if (!main.openIfClosed())
        return 1;
    // DbError is caught here so that its message names the schedule report.
    try {
        // Choosing the project as the window does: a project without a schedule gets its default row.
        ScheduleSession session(main.cn(), hoursPerDay(inv.ctx));
        if (!session.choose(name, inv.ctx.today())) {
            inv.err << "quorva-cli report schedule: no project is named \"" << name << "\"" << Qt::endl;
            return 1;
        }
        // The schedule report carries the forecast section of the same project.
        return ScheduleReport::make(
            inv.ctx, session, EstimationReports::companyName(main.cn()),
            forecast::ForecastReport::projectSection(
                inv.ctx, main.cn(), name, forecast::ForecastReport::historyDefaultsOf(inv.ctx, main.cn())));
    } catch (const DbError& e) {
        inv.err << "quorva-cli report schedule: " << e.text() << Qt::endl;
        return 1;
    }
}

std::variant<Report, int> baselineReport(Invocation& inv) {
    // Expects the project name, then the two baseline labels that are handed to
    // BaselineReport::make.
    if (inv.args.size() != 3)
        return usageError(inv, QStringLiteral("report baseline: give a project name and two versions"));
    const QString name = inv.args.at(0);
    Timeconnectionclass main(inv.ctx);
    if (!main.openIfClosed())
        return 1;
    const std::optional<ProjectHeader> project = ProjectStore::findByName(main.cn(), name);
    if (!project) {
        inv.err << "quorva-cli report baseline: no project is named \"" << name << "\"" << Qt::endl;
        return 1;
    }
    // BaselineReport::make fills this with the label it could not find, and the message then names
    // it.
    QString unknown;
    std::optional<Report> report =
        BaselineReport::make(inv.ctx, main.cn(), *project, inv.args.at(1), inv.args.at(2),
                             EstimationReports::companyName(main.cn()), &unknown);
    if (!report) {
        inv.err << "quorva-cli report baseline: project \"" << name << "\" has no baseline labelled \""
                << unknown << "\"" << Qt::endl;
        return 1;
    }
    return *report;
}

// Like summaryReport, it rebuilds the summary first and then loads the accuracy data from both
// databases.
std::variant<Report, int> accuracyReport(Invocation& inv) {
    if (!inv.args.isEmpty())
        return usageError(inv,
                          QStringLiteral("report accuracy: unexpected argument %1").arg(inv.args.first()));
    Timeconnectionclass main(inv.ctx);
    AccessClass reports(inv.ctx);
    if (!rebuildSummary(main, reports, inv.ctx.prompter) || !reports.openIfClosed())
        return 1;
    return AccuracyReport::make(inv.ctx, loadAccuracy(main.cn(), reports.acn()),
                                EstimationReports::companyName(main.cn()));
}

// The one table of report kinds; another report adds one entry here.
const QList<ReportKind>& reportKinds() {
    // Built once, on the first call. The kind words are distinct, so the first match in
    // reportCommand is the only one.
    static const QList<ReportKind> kinds{
        {"summary", "summary --pdf FILE", summaryReport},
        {"ssu", "ssu NAME --pdf FILE", ssuReport},
        {"cost", "cost NAME --pdf FILE", costReport},
        {"schedule", "schedule NAME --pdf FILE", scheduleReport},
        {"baseline", "baseline NAME A B --pdf FILE", baselineReport},
        {"accuracy", "accuracy --pdf FILE", accuracyReport},
        {"forecast", "forecast NAME --pdf FILE", forecastReport},
    };
    return kinds;
}

// The PDF writer wants a file it can seek in; a pipe is not one, so the PDF goes through a private file.
int writePdfToStandardOutput(Invocation& inv, const Report& report) {
    // QTemporaryDir removes the folder and the PDF when dir goes out of scope, after the bytes
    // have been copied out.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    // The path is formed before this check but is used only once the folder is known to exist.
    if (!dir.isValid()) {
        inv.err << "quorva-cli report: no temporary folder: " << dir.errorString() << Qt::endl;
        return 1;
    }
    ReportEngine::writePdf(report, path);
    QFile file(path);
    // A PDF that cannot be reopened is reported the same way as a failed write to standard output.
    if (!file.open(QIODevice::ReadOnly) || !writeStandardOutput(inv, file.readAll())) {
        inv.err << "quorva-cli report: standard output cannot be written" << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int reportCommand(Invocation& inv) {
    bool missing = false;
    // --pdf is taken before the kind word, so it may stand anywhere on the line.
    const std::optional<QString> pdf = takeOption(inv.args, QStringLiteral("--pdf"), &missing);
    if (inv.args.isEmpty())
        return usageError(inv, QStringLiteral("report: say which report"));
    const QString kindName = inv.args.takeFirst();
    for (const ReportKind& kind : reportKinds()) {
        if (kindName != QLatin1String(kind.name))
            continue;
        // The --pdf check runs only after the kind is known, so an unknown kind gets its own
        // message even without --pdf. An empty file name counts as missing.
        if (!pdf || missing || pdf->isEmpty())
            return usageError(inv, QStringLiteral("report %1: --pdf FILE is required").arg(kindName));
        try {
            std::variant<Report, int> made = kind.make(inv);
            // A maker that returns an int ends the command with that code, and no PDF is written.
            if (const int* code = std::get_if<int>(&made))
                return *code;
            // Standard output carries only the PDF bytes, so the `wrote` line below is skipped on
            // this path.
            if (isStandardOutput(*pdf))
                return writePdfToStandardOutput(inv, std::get<Report>(made));
            ReportEngine::writePdf(std::get<Report>(made), *pdf);
        } catch (const DbError& e) {
            inv.err << "quorva-cli report: " << e.text() << Qt::endl;
            return 1;
        } catch (const ReportError& e) {
            inv.err << "quorva-cli report: " << e.text() << Qt::endl;
            return 1;
        } catch (const NumberRefused& e) {
            inv.err << "quorva-cli report: " << e.text() << Qt::endl;
            return 1;
        }
        // Reached only after the PDF has been written to a named file.
        inv.out << "wrote " << *pdf << Qt::endl;
        return 0;
    }
    // Reached when no table entry matches the kind word.
    return usageError(inv, QStringLiteral("report: unknown report %1").arg(kindName));
}

} // namespace quorva::cli
