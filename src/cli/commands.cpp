#include "commands.h"

#include "cliutil.h"
#include "data/schema.h"

#include <QCoreApplication>

namespace quorva::cli {

// Each command group lives in its own file; this table is the only place that names them all.
int initCommand(Invocation& inv);
int projectsCommand(Invocation& inv);
int ssuCommand(Invocation& inv);
int copyCommand(Invocation& inv);
int summaryCommand(Invocation& inv);
int reportCommand(Invocation& inv);
int costItemsCommand(Invocation& inv);
int costCommand(Invocation& inv);
int holidaysCommand(Invocation& inv);
int scheduleCommand(Invocation& inv);
int forecastCommand(Invocation& inv);
int migrateCommand(Invocation& inv);
int helpCommand(Invocation& inv);

const QList<Command>& commandTable() {
    static const QList<Command> table{
        {"init",
         "  init                     create kvtmain.db and kvtreps.db with their tables and seed data\n",
         initCommand},
        {"projects", "  projects [--json]        list the project register, sorted by name\n",
         projectsCommand},
        {"ssu",
         "  ssu NAME [--save] --json the SSU estimate of project NAME as its window shows it;\n"
         "                           --save then stores it as \"Save Project\" does\n",
         ssuCommand},
        {"copy",
         "  copy --from EXISTING --to NEW\n"
         "                           give project NEW (without an estimate) the estimate of EXISTING\n",
         copyCommand},
        {"summary",
         "  summary [--json]         rebuild the estimation summary of every project and print it in table "
         "order\n",
         summaryCommand},
        {"report",
         "  report summary --pdf FILE   the summary of all estimates (rebuilt first) as a PDF file\n"
         "  report ssu NAME --pdf FILE  the SSU estimate of project NAME as a PDF file\n"
         "  report cost NAME --pdf FILE the stored costing of project NAME as a PDF file\n"
         "  report schedule NAME --pdf FILE  the schedule of project NAME as a PDF file\n"
         "  report forecast NAME --pdf FILE  the forecast of project NAME (ranges, percentiles, charts)\n",
         reportCommand, true},
        {"cost-items",
         "  cost-items [--json]      the cost item catalogue in table order\n"
         "  cost-items add DESC RATE add a cost item, or change the unit cost of DESC\n",
         costItemsCommand},
        {"cost",
         "  cost NAME [--cost-per-pd X] [--add ITEM=QTY]... [--save] --json\n"
         "                           price project NAME as its cost window does; --save stores the costing\n",
         costCommand},
        {"holidays",
         "  holidays [--json]        the holidays in table order\n"
         "  holidays add DATE        add a holiday (YYYY-MM-DD)\n"
         "  holidays import FILE.ics [--from YEAR --to YEAR]\n"
         "                           add the days of a calendar file; yearly events over the years\n"
         "  holidays export FILE.ics write the holidays as a calendar file\n",
         holidaysCommand},
        {"schedule",
         "  schedule NAME [--analysts N] [--programmers N] [--start DATE] [--phase \"PHASE=EFFORT\"]...\n"
         "           [--reschedule] [--save] [--export DIR] [--export-mspdi FILE] --json\n"
         "                           the phase and detailed schedule of project NAME as its window shows "
         "it\n",
         scheduleCommand},
        {"forecast",
         "  forecast NAME [--trials N] [--seed S] [--dist pert|triangular]\n"
         "           [--phase-range \"KEY=LOW,ML,HIGH\"]... [--size-range LOW,HIGH] [--by DATE] [--save] "
         "--json\n"
         "                           effort, cost and finish of project NAME at P10/P50/P80/P90 from a\n"
         "                           seeded Monte Carlo over its ranges; --save stores the ranges given\n",
         forecastCommand},
        {"migrate",
         "  migrate --to-ini FILE    copy every table of the current databases into the empty pair\n"
         "                           that the [database] section of FILE names\n",
         migrateCommand},
        {"help", "  help                     this text\n", helpCommand},
    };
    return table;
}

int initCommand(Invocation& inv) {
    const bool missingOnly = takeFlag(inv.args, QStringLiteral("--missing-only"));
    const InitResult result = initConfiguredDatabases(inv.ctx, missingOnly);
    if (!result.ok) {
        inv.err << "quorva-cli init: " << result.message << Qt::endl;
        return 1;
    }
    for (const QString& path : result.created)
        inv.out << "created " << path << Qt::endl;
    return 0;
}

int helpCommand(Invocation& inv) {
    inv.out << usageText();
    return 0;
}

bool needsGui(const QStringList& arguments) {
    QStringList args = arguments;
    takeOption(args, QStringLiteral("--data-dir"));
    if (args.isEmpty())
        return false;
    for (const Command& c : commandTable())
        if (args.first() == QLatin1String(c.name))
            return c.needsGui;
    return false;
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList args = arguments;
    bool missing = false;
    QString dir = takeOption(args, QStringLiteral("--data-dir"), &missing).value_or(QString());
    if (missing) {
        err << "quorva-cli: --data-dir needs a folder\n" << usageText();
        return 2;
    }
    if (dir.isEmpty())
        dir = AppContext::resolveProgramDir({QString()}, QCoreApplication::applicationDirPath());
    if (args.isEmpty()) {
        err << usageText();
        return 2;
    }
    QString command = args.takeFirst();
    if (command == QLatin1String("--help") || command == QLatin1String("-h"))
        command = QStringLiteral("help");
    StreamPrompter prompter(err);
    AppContext ctx;
    ctx.programDir = dir;
    ctx.today = [] { return QDate::currentDate(); };
    ctx.prompter = &prompter;
    ctx.endProgram = [](int) {}; // a failed open is reported and the command returns non-zero

    for (const Command& c : commandTable()) {
        if (command == QLatin1String(c.name)) {
            Invocation inv{dir, ctx, args, out, err};
            return c.run(inv);
        }
    }
    err << "quorva-cli: unknown command " << command << "\n" << usageText();
    return 2;
}

} // namespace quorva::cli
