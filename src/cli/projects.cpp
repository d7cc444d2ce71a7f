#include "admin/projectstore.h"
#include "cliutil.h"
#include "core/numbers.h"
#include "data/connection.h"
#include "data/sql.h"

#include <QJsonArray>
#include <QJsonObject>

namespace quorva::cli {

namespace {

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
    Timeconnectionclass connection(inv.ctx);
    if (!inv.args.isEmpty() && inv.args.first() == QLatin1String("delete")) {
        inv.args.removeFirst();
        return deleteProject(inv, connection);
    }
    if (!connection.openIfClosed())
        return 1;
    QList<ProjectHeader> projects;
    try {
        projects = ProjectStore::listByName(connection.cn());
    } catch (const DbError& e) {
        inv.err << "quorva-cli projects: " << e.text() << Qt::endl;
        return 1;
    }
    if (takeFlag(inv.args, QStringLiteral("--json"))) {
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
