/*
 * Implements `server setup-roles|grant|revoke` and `audit`, which refuse to run unless the
 * settings name a PostgreSQL server. Arguments are checked before that test, and connections are
 * opened only after it. setup-roles works on both the main and the reports database, while grant
 * and revoke use the main one only. audit streams the trail read from both databases as a JSON
 * array.
 */
#include "cliutil.h"
#include "data/connection.h"
#include "data/sql.h"
#include "server/audit.h"
#include "server/roles.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quorva::cli {

namespace {

// Main first, then reports: a DbError on the second leaves the first already set up, with its line
// printed.
int setupRolesOn(Invocation& inv, Timeconnectionclass& main, AccessClass& reports) {
    server::setupRoles(main.cn(), DatabaseFile::Main);
    inv.out << "roles and audit trail set up on " << main.settings().describe(DatabaseFile::Main) << Qt::endl;
    server::setupRoles(reports.acn(), DatabaseFile::Reports);
    inv.out << "roles and audit trail set up on " << reports.settings().describe(DatabaseFile::Reports)
            << Qt::endl;
    return 0;
}

// Expects args to hold exactly LOGIN and ROLE, which serverCommand has checked.
int changeMembership(Invocation& inv, Timeconnectionclass& main, bool grant) {
    const QString& login = inv.args.at(0);
    const QString& role = inv.args.at(1);
    if (grant) {
        server::grantRole(main.cn(), login, role);
        inv.out << login << " is now in " << role << Qt::endl;
    } else {
        server::revokeRole(main.cn(), login, role);
        inv.out << login << " is no longer in " << role << Qt::endl;
    }
    return 0;
}

} // namespace

// The team server's rights: group roles, memberships and the audit trail (PostgreSQL only).
int serverCommand(Invocation& inv) {
    // An empty argument list gives an empty sub, which falls through to the usage message.
    const QString sub = inv.args.isEmpty() ? QString() : inv.args.takeFirst();
    const bool membership = sub == QLatin1String("grant") || sub == QLatin1String("revoke");
    if (sub == QLatin1String("setup-roles")) {
        if (!inv.args.isEmpty())
            return usageError(inv, QStringLiteral("server setup-roles: unexpected ") + inv.args.first());
    } else if (membership) {
        if (inv.args.size() != 2)
            return usageError(inv, QStringLiteral("server %1: give LOGIN ROLE").arg(sub));
        // ROLE must be one of server::groupRoles(); the login is not checked here.
        if (!server::groupRoles().contains(inv.args.at(1)))
            return usageError(inv, QStringLiteral("server %1: ROLE is one of %2")
                                       .arg(sub, server::groupRoles().join(QStringLiteral(", "))));
    } else {
        return usageError(inv, QStringLiteral("server: give setup-roles, grant or revoke"));
    }
    // This test follows the argument checks, so a usage error is reported first even when the
    // settings do not name PostgreSQL.
    if (!databaseSettings(inv.ctx).isPostgres()) {
        inv.err << "quorva-cli server: " << server::kOnlyOnServer << Qt::endl;
        return 1;
    }
    Timeconnectionclass main(inv.ctx);
    if (!main.openIfClosed())
        return 1;
    try {
        // Grant and revoke need only the main connection; the reports connection is opened just
        // for setup-roles.
        if (membership)
            return changeMembership(inv, main, sub == QLatin1String("grant"));
        AccessClass reports(inv.ctx);
        if (!reports.openIfClosed())
            return 1;
        return setupRolesOn(inv, main, reports);
    } catch (const DbError& e) {
        inv.err << "quorva-cli server: " << e.text() << Qt::endl;
        return 1;
    }
}

int auditCommand(Invocation& inv) {
    // Without --json the command is a usage error, because JSON is its only output.
    const bool json = takeFlag(inv.args, QStringLiteral("--json"));
    bool missing = false;
    const std::optional<QString> since = takeOption(inv.args, QStringLiteral("--since"), &missing);
    const std::optional<QString> user = takeOption(inv.args, QStringLiteral("--user"), &missing);
    const std::optional<QString> table = takeOption(inv.args, QStringLiteral("--table"), &missing);
    if (missing || !inv.args.isEmpty())
        return usageError(inv, QStringLiteral("audit: [--since DATE] [--user LOGIN] [--table TABLE] --json"));
    if (!json)
        return usageError(inv, QStringLiteral("audit: give --json"));
    server::AuditFilter filter;
    // An option that was left out becomes an empty string in the filter, and since stays unset.
    filter.user = user.value_or(QString());
    filter.table = table.value_or(QString());
    if (since) {
        const std::optional<QDate> day = parseIsoDate(*since);
        if (!day)
            return usageError(inv, QStringLiteral("audit: --since takes a date YYYY-MM-DD"));
        filter.since = *day;
    }
    if (!databaseSettings(inv.ctx).isPostgres()) {
        inv.err << "quorva-cli audit: " << server::kOnlyOnServer << Qt::endl;
        return 1;
    }
    Timeconnectionclass main(inv.ctx);
    AccessClass reports(inv.ctx);
    if (!main.openIfClosed() || !reports.openIfClosed())
        return 1;
    try {
        // Written row by row as read: a long trail is never held whole.
        bool first = true;
        server::readAudit({main.cn(), reports.acn()}, filter, [&](const server::AuditEntry& e) {
            // A null key is written as JSON null rather than as an empty string.
            const QJsonObject row{{QStringLiteral("at"), e.at},
                                  {QStringLiteral("user"), e.user},
                                  {QStringLiteral("table"), e.table},
                                  {QStringLiteral("action"), e.action},
                                  {QStringLiteral("key"), e.keyIsNull ? QJsonValue() : QJsonValue(e.key)}};
            // The first row opens the array and each later row starts with a comma, so the output
            // stays valid JSON without knowing the row count.
            inv.out << (first ? "[\n  " : ",\n  ")
                    << QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
            first = false;
        });
        // If no row arrived, first is still true and an empty array is printed; otherwise the
        // closing bracket goes on its own line.
        inv.out << (first ? "[]\n" : "\n]\n");
        inv.out.flush();
    } catch (const DbError& e) {
        inv.err << "quorva-cli audit: " << e.text() << Qt::endl;
        return 1;
    }
    return 0;
}

} // namespace quorva::cli
