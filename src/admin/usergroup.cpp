/*
 * Works out the user's group: Administrator whenever the database is not Postgres; otherwise it
 * asks the server and caches the answer in the context, keyed by the login and the main database.
 */
#include "usergroup.h"

#include "core/appcontext.h"
#include "data/engine.h"
#include "server/roles.h"

namespace quorva {

QString currentUserGroup(const AppContext& ctx) {
    const DatabaseSettings settings = databaseSettings(ctx);
    if (!settings.isPostgres())
        return kGroupAdministrator;
    const QString source = settings.user + QLatin1Char('@') + settings.describe(DatabaseFile::Main);
    // An empty cached group also makes it ask the server again.
    if (ctx.userGroupSource != source || ctx.userGroup.isEmpty()) {
        ctx.userGroup = server::userGroupOf(settings);
        ctx.userGroupSource = source;
    }
    return ctx.userGroup;
}

void refreshUserGroup(const AppContext& ctx) {
    ctx.userGroupSource.clear();
    currentUserGroup(ctx);
}

} // namespace quorva
