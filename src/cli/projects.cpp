/*
 * Implements `projects`. With no subcommand it lists the register's headers by name, as
 * tab-separated lines or as JSON; `add` and `edit` write a header, and `delete` removes one.
 * writeProject checks every option before it opens the database. It then builds a ProjectEntry
 * from a blank frame or from the stored header, lays the given options over it, checks it with
 * checkProjectEntry and stores it through ProjectStore. A DbError from any step becomes one
 * message and exit code 1.
 */
#include "admin/projectstore.h"
#include "cliutil.h"
#include "core/numbers.h"
#include "data/connection.h"
#include "data/sql.h"

#include <QJsonArray>
#include <QJsonObject>
#include <tuple>

namespace quorva::cli {

namespace {

// The register's header options of `projects add` and `projects edit`, as given (absent when left out).
struct HeaderOptions {
    // nullopt marks an option that was left out, so an edit changes only the fields named on the
    // command line.
    std::optional<QString> id, name, type, start, end, hours, leader, technique;
};

// When adding is true it handles `add`, which needs --id, --name and --type and no other word.
// Otherwise it handles `edit`, which takes the id as its single positional word. It returns 0 when
// the header is stored, 1 on a refused entry, an unknown id or a database error, or whatever
// usageError returns.
int writeProject(Invocation& inv, bool adding) {
    const QString verb = adding ? QStringLiteral("projects add") : QStringLiteral("projects edit");
    // One flag is shared by every takeOption call, so an option without a value is reported once,
    // after all options have been taken.
    bool missing = false;
    HeaderOptions o;
    o.id = takeOption(inv.args, QStringLiteral("--id"), &missing);
    o.name = takeOption(inv.args, QStringLiteral("--name"), &missing);
    o.type = takeOption(inv.args, QStringLiteral("--type"), &missing);
    o.start = takeOption(inv.args, QStringLiteral("--start"), &missing);
    o.end = takeOption(inv.args, QStringLiteral("--end"), &missing);
    o.hours = takeOption(inv.args, QStringLiteral("--hours"), &missing);
    o.leader = takeOption(inv.args, QStringLiteral("--leader"), &missing);
    o.technique = takeOption(inv.args, QStringLiteral("--technique"), &missing);
    if (missing)
        return usageError(inv, verb + QStringLiteral(": an option lacks its value"));
    if (adding && (!o.id || !o.name || !o.type || !inv.args.isEmpty()))
        return usageError(inv, verb + QStringLiteral(": give --id, --name and --type"));
    // Edit keeps the stored id, so --id is refused; the one leftover word is the id to look up.
    if (!adding && (o.id || inv.args.size() != 1))
        return usageError(inv, verb + QStringLiteral(": give the project id after \"edit\""));
    std::optional<QDate> start, end;
    // Both date options go through one check. Each tuple pairs the option's text with the QDate it
    // fills and the option name for the message, so `--end tomorrow` fails parseIsoDate and is
    // refused with "--end" named.
    for (const auto& [text, date, option] :
         {std::tuple{&o.start, &start, "--start"}, std::tuple{&o.end, &end, "--end"}}) {
        if (!*text)
            continue;
        *date = parseIsoDate(**text);
        if (!*date)
            return usageError(
                inv, QStringLiteral("%1: %2 needs a date as YYYY-MM-DD").arg(verb, QLatin1String(option)));
    }
    // The register offers one technique; the other tools record theirs themselves.
    if (o.technique && *o.technique != QLatin1String("SSU"))
        return usageError(inv,
                          verb + QStringLiteral(": --technique takes SSU, the technique of this program"));
    // Checked here, before any connection, so a value such as 40000 is refused without opening the
    // database.
    if (o.hours && !parseEstimatedHours(*o.hours))
        return usageError(
            inv, QStringLiteral("%1: --hours: Estimated Hours must be a whole number no larger than 32767")
                     .arg(verb));

    // The connection opens only after every option has passed. If openIfClosed returns false, the
    // command ends with 1 and prints no further message here.
    Timeconnectionclass connection(inv.ctx);
    if (!connection.openIfClosed())
        return 1;
    try {
        const QSqlDatabase& db = connection.cn();
        const QDate today = inv.ctx.today();
        // A new project starts from the register's empty frame, an edited one from its stored header.
        ProjectEntry entry;
        QVariant storedEstimate;
        // A new entry starts with technique SSU and today for both dates, which --start and --end
        // can then replace.
        if (adding) {
            entry.id = *o.id;
            entry.technique = QStringLiteral("SSU");
            entry.start = today;
            entry.end = today;
        } else {
            const std::optional<ProjectHeader> stored = ProjectStore::findById(db, inv.args.first());
            if (!stored) {
                inv.err << "quorva-cli " << verb << ": no project has the id \"" << inv.args.first() << "\""
                        << Qt::endl;
                return 1;
            }
            entry.id = stored->id;
            entry.name = stored->name;
            entry.type = stored->type;
            entry.technique = stored->technique;
            entry.leader = stored->incharge;
            entry.groupLeader = stored->groupLeader;
            entry.manager = stored->manager;
            // An invalid stored date is replaced by today.
            entry.start = stored->start.isValid() ? stored->start : today;
            entry.end = stored->end.isValid() ? stored->end : today;
            storedEstimate = stored->estimate;
        }
        // Only the options that were given override the frame; --leader lands in the field the
        // header calls incharge.
        if (o.name)
            entry.name = *o.name;
        if (o.type)
            entry.type = *o.type;
        if (o.technique)
            entry.technique = *o.technique;
        if (o.leader)
            entry.leader = *o.leader;
        if (start)
            entry.start = *start;
        if (end)
            entry.end = *end;
        if (o.hours)
            entry.estimate = *o.hours;
        // A refusal message is printed as it comes, without the quorva-cli prefix, and nothing is
        // stored.
        if (const std::optional<ProjectRefusal> refusal = checkProjectEntry(entry, today)) {
            inv.err << refusal->message << Qt::endl;
            return 1;
        }
        ProjectHeader header = headerOf(entry);
        // An estimate left out keeps what the SSU window or the summary wrote there.
        if (!adding && !o.hours)
            header.estimate = storedEstimate;
        // If ProjectStore::add returns false, the id is reported as already registered.
        if (adding && !ProjectStore::add(db, header)) {
            inv.err << "quorva-cli " << verb << ": a project with the id \"" << header.id
                    << "\" is registered already" << Qt::endl;
            return 1;
        }
        // Edits are saved over the header found above.
        if (!adding)
            ProjectStore::save(db, header);
    } catch (const DbError& e) {
        inv.err << "quorva-cli " << verb << ": " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

// projectsCommand builds the connection, and it is opened here only after the argument count is
// checked. If remove returns false, the id is reported as unknown.
int deleteProject(Invocation& inv, Timeconnectionclass& connection) {
    if (inv.args.size() != 1)
        return usageError(inv, QStringLiteral("projects delete: give one project id"));
    if (!connection.openIfClosed())
        return 1;
    try {
        if (!ProjectStore::remove(connection.cn(), inv.args.first())) {
            inv.err << "quorva-cli projects delete: no project has the id \"" << inv.args.first() << "\""
                    << Qt::endl;
            return 1;
        }
    } catch (const DbError& e) {
        inv.err << "quorva-cli projects delete: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace

int projectsCommand(Invocation& inv) {
    // takeFirst both removes the subcommand word and decides between adding and editing;
    // writeProject makes its own connection.
    if (!inv.args.isEmpty() &&
        (inv.args.first() == QLatin1String("add") || inv.args.first() == QLatin1String("edit")))
        return writeProject(inv, inv.args.takeFirst() == QLatin1String("add"));
    // Shared by the delete and listing paths, each of which opens it with openIfClosed.
    Timeconnectionclass connection(inv.ctx);
    if (!inv.args.isEmpty() && inv.args.first() == QLatin1String("delete")) {
        inv.args.removeFirst();
        return deleteProject(inv, connection);
    }
    // --json may stand anywhere. Once it is taken, any leftover word, as in `projects foo`, is a
    // usage error.
    const bool json = takeFlag(inv.args, QStringLiteral("--json"));
    if (!inv.args.isEmpty())
        return usageError(inv, QStringLiteral("projects: unexpected argument ") + inv.args.first());
    if (!connection.openIfClosed())
        return 1;
    QList<ProjectHeader> projects;
    try {
        projects = ProjectStore::listByName(connection.cn());
    } catch (const DbError& e) {
        inv.err << "quorva-cli projects: " << e.text() << Qt::endl;
        return 1;
    }
    // Each JSON row holds the same eight fields as the text line, with dates through jsonDate and
    // the estimate through numberOf.
    if (json) {
        QJsonArray rows;
        for (const ProjectHeader& p : projects) {
            rows.append(QJsonObject{{QStringLiteral("id"), p.id},
                                    {QStringLiteral("name"), p.name},
                                    {QStringLiteral("type"), p.type},
                                    {QStringLiteral("leader"), p.incharge},
                                    {QStringLiteral("start"), jsonDate(p.start)},
                                    {QStringLiteral("end"), jsonDate(p.end)},
                                    {QStringLiteral("estimate"), numberOf(p.estimate)},
                                    {QStringLiteral("technique"), p.technique}});
        }
        printJson(inv.out, rows);
        return 0;
    }
    // One tab-separated line per project, in the order id, name, type, leader, start, end,
    // estimate, technique. An invalid QDate gives an empty field, because its ISO string is empty.
    for (const ProjectHeader& p : projects) {
        inv.out << QStringList{p.id,
                               p.name,
                               p.type,
                               p.incharge,
                               p.start.toString(Qt::ISODate),
                               p.end.toString(Qt::ISODate),
                               generalText(numberOf(p.estimate)),
                               p.technique}
                       .join(QLatin1Char('\t'))
                << '\n';
    }
    return 0;
}

} // namespace quorva::cli
