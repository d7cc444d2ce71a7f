#pragma once

#include "core/appcontext.h"

namespace quorva {

// The user's program folder of an installed copy on its very first start: when the folder does not exist
// yet it is made with fresh databases (the same code as `quorva-cli init`) and the user is told where.
// A folder that exists is left exactly as it is, even with a database missing: opening it then fails as
// any failed open does. Other program folders (--data-dir, QUORVA_HOME, a build folder) are never made.
// False when the folder could not be made; the user has been told why.
bool prepareProgramFolder(const ProgramDirChoice& choice, Prompter& prompter);

} // namespace quorva
