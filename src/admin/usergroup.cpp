#include "usergroup.h"

#include "core/appcontext.h"
#include "data/engine.h"

namespace quorva {

QString currentUserGroup(const AppContext& ctx) {
    const DatabaseSettings settings = databaseSettings(ctx);
    if (!settings.isPostgres())
        return kGroupAdministrator;
    // A team server has no roles of ours yet: whoever may connect owns the data, as on the local files.
    return kGroupAdministrator;
}

} // namespace quorva
