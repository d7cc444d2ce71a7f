/*
 * Gives one project the estimate of another, following the checks of the copy window. The command
 * checks in turn that the target exists, has no estimate yet, and that the source is another
 * project of the target's technique. It looks both projects up again by id, then calls
 * EstimateCopy::copy. Every refusal is printed on stderr and exits with 1; only a saved copy
 * prints "Project saved".
 */
#include "admin/projectstore.h"
#include "cliutil.h"
#include "data/connection.h"
#include "data/sql.h"
#include "estimation/estimatecopy.h"

namespace quorva::cli {

// What "Save" of the copy window does with NEW and EXISTING chosen in its two lists. A name the
// lists would not offer is refused before anything is written.
int copyCommand(Invocation& inv) {
    bool missing = false;
    const std::optional<QString> from = takeOption(inv.args, QStringLiteral("--from"), &missing);
    const std::optional<QString> to = takeOption(inv.args, QStringLiteral("--to"), &missing);
    // Both options are required and share one `missing` flag; a stray extra argument is also a
    // usage error.
    if (missing || !from || !to || !inv.args.isEmpty())
        return usageError(inv, QStringLiteral("copy: give --from EXISTING and --to NEW"));
    Timeconnectionclass connection(inv.ctx);
    if (!connection.openIfClosed())
        return 1;
    auto refuse = [&inv](const QString& message) {
        inv.err << "quorva-cli copy: " << message << Qt::endl;
        return 1;
    };
    try {
        const QSqlDatabase& db = connection.cn();
        const std::optional<ProjectHeader> target = ProjectStore::findByName(db, *to);
        if (!target)
            return refuse(QStringLiteral("no project is named \"%1\"").arg(*to));
        // candidates are the projects that may still receive a copy, so a target that is not among
        // them already has an estimate.
        if (!EstimateCopy::candidates(db).contains(*to))
            return refuse(QStringLiteral("\"%1\" already has an estimate").arg(*to));
        // The allowed sources depend on the target's technique and name, so a project of a
        // different technique is refused.
        if (!EstimateCopy::existingChoices(db, target->technique, *to).contains(*from))
            return refuse(QStringLiteral("\"%1\" is not another project of the technique \"%2\"")
                              .arg(*from, target->technique));
        const std::optional<ProjectHeader> source = ProjectStore::findByName(db, *from);
        // Both ids are looked up again after the name lookups; if either is missing, the copy is
        // not attempted.
        if (!source || !ProjectStore::findById(db, source->id) || !ProjectStore::findById(db, target->id))
            return refuse(EstimateCopy::notCopiedMessage());
        const CopyParties parties{source->id, *from, target->id, *to};
        // The copy runs under the source's technique. AlreadyEstimated gets its own message, and
        // any other outcome that is not Saved gets the general one.
        const EstimateCopy::Outcome outcome = EstimateCopy::copy(db, parties, source->technique);
        if (outcome == EstimateCopy::Outcome::AlreadyEstimated)
            return refuse(QStringLiteral("\"%1\" already has an estimate").arg(*to));
        if (outcome != EstimateCopy::Outcome::Saved)
            return refuse(EstimateCopy::notCopiedMessage());
    } catch (const DbError& e) {
        return refuse(e.text());
    }
    inv.out << "Project saved" << Qt::endl;
    return 0;
}

} // namespace quorva::cli
