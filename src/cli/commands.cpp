/*
 * Holds the table of commands, dispatches command lines to them, and implements init and help. run
 * takes --data-dir, resolves the program folder, handles --version and help requests, then builds
 * an AppContext around a StreamPrompter, today's date and an endProgram that does nothing. It then
 * finds the command in the table, rejects any option its synopses do not name, and calls the
 * command's run function. needsGui reads the same table, so main() can choose its application type
 * before run is called.
 */
#include "commands.h"

#include "cliutil.h"
#include "core/appcontext.h"
#include "data/connection.h"
#include "data/schema.h"
#include "data/sql.h"
#include "history/baselinestore.h"

#include <QCoreApplication>

namespace quorva::cli {

// Each command group lives in its own file; this table is the only place that names them all.
int initCommand(Invocation& inv);
// These are declared here and defined in the per-group files, so that the table below can point at
// them.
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
int baselineCommand(Invocation& inv);
int actualsCommand(Invocation& inv);
int accuracyCommand(Invocation& inv);
int calibrateCommand(Invocation& inv);
int serverCommand(Invocation& inv);
int auditCommand(Invocation& inv);
int helpCommand(Invocation& inv);

// One entry per command: its name, its forms (synopsis and description) and the function that runs
// it. The synopses name every option; help, the manual page, the bash completion and the check for
// unknown options all come from them.
const QList<Command>& commandTable() {
    // Built once, on the first call, and shared after that. The order of the entries is the order
    // in which the usage lists them. Each form's synopsis decides which options that command
    // accepts. Only "report" sets needsGui.
    static const QList<Command> table{
        {"init",
         {{"init [--missing-only]",
           "create kvtmain.db and kvtreps.db with their tables and seed data (refuses if either exists), or "
           "the tables on the server quorva.ini names; --missing-only creates only what is missing"}},
         initCommand},
        {"migrate",
         {{"migrate --to-ini FILE", "copy every table of the current databases into the empty pair that the "
                                    "[database] section of FILE names"}},
         migrateCommand},
        {"projects",
         {{"projects [--json]", "the project register, sorted by name (ISO dates)"},
          {"projects add --id ID --name NAME --type TYPE [--start DATE] [--end DATE] [--hours H] "
           "[--leader TEXT] [--technique SSU]",
           "register a project as the register's \"Save\" does (dates YYYY-MM-DD, today when left out); "
           "an id already registered is refused"},
          {"projects edit ID [--name NAME] [--type TYPE] [--start DATE] [--end DATE] [--hours H] "
           "[--leader TEXT] [--technique SSU]",
           "change the header of project ID; what is left out keeps its stored value"},
          {"projects delete ID", "delete the project with that id and every row tied to it"}},
         projectsCommand},
        {"ssu",
         {{"ssu NAME [--save] --json", "the SSU estimate of project NAME as its window shows it on opening; "
                                       "--save stores it as \"Save Project\" does"},
          {"ssu NAME add --module M --element E --nature Associated|Input|Output [--nde N] [--ade N] "
           "[--cde N]",
           "save a process element as the SSU window's \"Save\" does (the counts of an existing module, "
           "element and nature are replaced)"},
          {"ssu NAME import FILE.csv",
           "save the process elements of a CSV file with the header module,element,nature,nde,ade,cde: "
           "every row or, when one is wrong, none"},
          {"ssu NAME remove SNO", "delete the element numbered SNO in the element list (sno in --json)"}},
         ssuCommand},
        {"copy",
         {{"copy --from EXISTING --to NEW",
           "give project NEW (without an estimate) the estimate of EXISTING as the copy window's \"Save\" "
           "does"}},
         copyCommand},
        {"summary",
         {{"summary [--json]",
           "rebuild the estimation summary of every project and print it in table order"}},
         summaryCommand},
        {"report",
         {{"report summary --pdf FILE",
           "the summary of all estimates (rebuilt first) as a PDF file (\"-\": standard output)"},
          {"report ssu NAME --pdf FILE",
           "the SSU estimate of project NAME as a PDF file (\"-\": standard output)"},
          {"report cost NAME --pdf FILE",
           "the stored costing of project NAME as a PDF file (\"-\": standard output)"},
          {"report schedule NAME --pdf FILE",
           "the schedule of project NAME as a PDF file (\"-\": standard output)"},
          {"report baseline NAME A B --pdf FILE",
           "baselines A and B of project NAME compared, as a PDF file (\"-\": standard output)"},
          {"report accuracy --pdf FILE",
           "the accuracy of the estimates of finished projects as a PDF file (\"-\": standard output)"},
          {"report forecast NAME --pdf FILE", "the forecast of project NAME (ranges, percentiles, charts) as "
                                              "a PDF file (\"-\": standard output)"}},
         reportCommand,
         true},
        {"cost-items",
         {{"cost-items [--json]", "the cost item catalogue in table order"},
          {"cost-items add DESC RATE", "add a cost item, or change the unit cost of DESC"},
          {"cost-items delete DESC", "delete the cost item DESC"}},
         costItemsCommand},
        {"cost",
         {{"cost NAME [--cost-per-pd X] [--add ITEM=QTY]... [--save] --json",
           "price project NAME as its cost window does; --save stores the costing"}},
         costCommand},
        {"holidays",
         {{"holidays [--json]", "the holidays in table order"},
          {"holidays add DATE", "add a holiday (YYYY-MM-DD)"},
          {"holidays delete DATE", "delete a holiday (YYYY-MM-DD)"},
          {"holidays import FILE.ics [--from YEAR] [--to YEAR]",
           "add the days of a calendar file within the years (this year and the next when left out)"},
          {"holidays export FILE.ics",
           "write the holidays as a calendar file; \"-\" writes to standard output"}},
         holidaysCommand},
        {"schedule",
         {{"schedule NAME [--analysts N] [--programmers N] [--start DATE] [--phase \"PHASE=EFFORT\"]... "
           "[--reschedule] [--save] [--export DIR] [--export-mspdi FILE] --json",
           "the phase and detailed schedule of project NAME as its window shows it; --save stores it, "
           "--export writes the workbook into DIR, --export-mspdi the Project XML file"}},
         scheduleCommand},
        {"server",
         {{"server setup-roles",
           "on a team server: create the group roles quorva_admin, quorva_estimator and "
           "quorva_viewer, grant their rights and install the audit trail"},
          {"server grant LOGIN ROLE",
           "add LOGIN to the group ROLE (quorva_admin, quorva_estimator, quorva_viewer)"},
          {"server revoke LOGIN ROLE", "take LOGIN out of the group ROLE"}},
         serverCommand},
        {"audit",
         {{"audit [--since DATE] [--user LOGIN] [--table TABLE] [--json]",
           "who changed what on the team server, newest first"}},
         auditCommand},
        {"actuals",
         {{"actuals NAME [--phase \"KEY=PD\"]... [--start DATE] [--finish DATE] [--cost X] [--complete] "
           "[--json]",
           "record what project NAME really took (KEY: req, design, construction, testing; KEY= clears a "
           "phase); without options show what is stored"}},
         actualsCommand},
        {"accuracy",
         {{"accuracy [--json]", "MRE, MMRE, MdMRE, PRED(25), PRED(30) and bias of the completed projects"}},
         accuracyCommand},
        {"calibrate",
         {{"calibrate [--json]", "productivity achieved per phase (PH per SSU: P25, median, P75) and the fit "
                                 "effort = a * size^b over the completed SSU projects"}},
         calibrateCommand},
        {"baseline",
         {{"baseline NAME save LABEL", "freeze the estimate, costing and schedule of project NAME"},
          {"baseline NAME list [--json]", "its baselines, oldest first"},
          {"baseline NAME delete LABEL", "remove one baseline"},
          {"baseline NAME compare A B [--json]", "two baselines side by side; A or B may be \"current\""}},
         baselineCommand},
        {"forecast",
         {{"forecast NAME [--trials N] [--seed S] [--dist pert|triangular] "
           "[--phase-range \"KEY=LOW,ML,HIGH\"]... [--size-range LOW,HIGH] [--by DATE] [--save] [--json]",
           "effort, cost and finish of project NAME at P10/P50/P80/P90 from a seeded Monte Carlo over its "
           "ranges; --save stores the ranges given"}},
         forecastCommand},
        {"help",
         {{"help", "this text (also --help)"},
          {"help --man", "the manual page's list of commands, in roff"},
          {"help --bash-completion", "the bash completion script for quorva-cli"}},
         helpCommand},
    };
    // A reference to the one static table; findCommand and the usage builders read it.
    return table;
}

int initCommand(Invocation& inv) {
    // --missing-only is the only thing init accepts; any argument left after it is a usage error.
    const bool missingOnly = takeFlag(inv.args, QStringLiteral("--missing-only"));
    if (!inv.args.isEmpty())
        return usageError(inv, QStringLiteral("init: unexpected argument ") + inv.args.first());
    // Creates the databases the settings describe. On success, result.created lists the paths
    // made, and each one is printed.
    const InitResult result = initConfiguredDatabases(inv.ctx, missingOnly);
    if (!result.ok) {
        inv.err << "quorva-cli init: " << result.message << Qt::endl;
        return 1;
    }
    for (const QString& path : result.created)
        inv.out << "created " << path << Qt::endl;
    // The tables beyond the estimate's own, on whichever engine the settings name.
    Timeconnectionclass connection(inv.ctx);
    // Opens the configured connection after creation, so the baseline table is made on whichever
    // engine was just set up.
    if (!connection.openIfClosed())
        return 1;
    try {
        // ensureTable also runs when nothing new was created, so a --missing-only run gives an
        // existing database its baseline table too.
        BaselineStore::ensureTable(connection.cn());
    } catch (const DbError& e) {
        inv.err << "quorva-cli init: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

int helpCommand(Invocation& inv) {
    const bool man = takeFlag(inv.args, QStringLiteral("--man"));
    const bool completion = takeFlag(inv.args, QStringLiteral("--bash-completion"));
    // Any leftover argument, or both --man and --bash-completion together, is a usage error with
    // exit code 2.
    if (!inv.args.isEmpty() || (man && completion))
        return usageError(inv, QStringLiteral("help: give at most one of --man and --bash-completion"));
    // --man gives the roff list of commands, --bash-completion gives the completion script, and no
    // flag gives the ordinary usage text.
    inv.out << (man ? manCommands() : completion ? bashCompletion() : usageText());
    return 0;
}

bool needsGui(const QStringList& arguments) {
    // Works on a copy, so the caller's arguments stay unchanged for run.
    QStringList args = arguments;
    // Removes --data-dir and its value so the command word comes first. A --data-dir without a
    // value is only dropped here; run reports it.
    takeOption(args, QStringLiteral("--data-dir"));
    if (args.isEmpty())
        return false;
    // Only the first remaining word is compared with the command names. An unknown word, or
    // "--help", gives false.
    for (const Command& c : commandTable())
        if (args.first() == QLatin1String(c.name))
            return c.needsGui;
    return false;
}

int run(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    QStringList args = arguments;
    bool missing = false;
    // Gives an empty string when --data-dir is absent, and sets `missing` when it has no value.
    QString dir = takeOption(args, QStringLiteral("--data-dir"), &missing).value_or(QString());
    if (missing) {
        err << "quorva-cli: --data-dir needs a folder\n" << usageText();
        return 2;
    }
    // Without --data-dir, the folder is resolved from the application's own directory.
    if (dir.isEmpty())
        dir = AppContext::resolveProgramDir({QString()}, QCoreApplication::applicationDirPath());
    if (args.isEmpty()) {
        err << "quorva-cli: say which command\n" << usageText();
        return 2;
    }
    // The command word is taken off, so inv.args holds only the command's own arguments.
    QString command = args.takeFirst();
    // --version is recognised only in the command position and with nothing after it; "--version
    // x" exits with 2.
    if (command == QLatin1String("--version")) {
        if (!args.isEmpty()) {
            err << "quorva-cli: --version takes no arguments\n";
            return 2;
        }
        out << "quorva-cli " << programVersion() << '\n';
        return 0;
    }
    // --help and -h in the command position become the help command, so they print the whole usage
    // text.
    if (command == QLatin1String("--help") || command == QLatin1String("-h"))
        command = QStringLiteral("help");
    // The prompter lives on this stack frame for the whole run, which covers every use of
    // ctx.prompter by the command.
    StreamPrompter prompter(err);
    AppContext ctx;
    ctx.programDir = dir;
    // today is a function, so each call reads the current date rather than the date the program
    // started.
    ctx.today = [] { return QDate::currentDate(); };
    ctx.prompter = &prompter;
    ctx.endProgram = [](int) {}; // a failed open is reported and the command returns non-zero

    if (const Command* c = findCommand(command)) {
        Invocation inv{dir, ctx, args, out, err, c};
        // Asking for help does nothing else: no database is opened or created.
        if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
            out << commandUsage(*c);
            return 0;
        }
        // Compares every option-like argument with the options named in this command's synopses;
        // the first one not named is refused with exit code 2.
        const QString unknown = unknownOption(*c, args);
        if (!unknown.isEmpty())
            return usageError(inv, QStringLiteral("%1: unknown option %2").arg(command, unknown));
        // The command's own exit code becomes the program's exit code.
        return c->run(inv);
    }
    // A word that names no command prints the whole usage text and exits with 2.
    err << "quorva-cli: unknown command " << command << "\n" << usageText();
    return 2;
}

} // namespace quorva::cli
