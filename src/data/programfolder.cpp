/*
 * Makes the user's program folder with fresh databases on the first start of an installed copy,
 * and tells the user the outcome through the prompter.
 */
#include "programfolder.h"

#include "schema.h"

#include <QDir>
#include <QFileInfo>

namespace quorva {

bool prepareProgramFolder(const ProgramDirChoice& choice, Prompter& prompter) {
    // True without doing anything for any other folder source, or when the folder is already
    // there.
    if (choice.source != ProgramDirSource::UserData || QFileInfo::exists(choice.dir))
        return true;
    const QString shown = QDir::toNativeSeparators(choice.dir);
    const InitResult result = initDatabases(choice.dir, false);
    if (!result.ok) {
        // Leave no half-made folder behind, or the next start would take it for a broken one.
        if (QFileInfo::exists(choice.dir))
            QDir(choice.dir).removeRecursively();
        prompter.inform(
            QStringLiteral("Quorva cannot create your databases in %1: %2").arg(shown, result.message),
            programTitle(), Prompter::Icon::Critical);
        // False tells the caller to stop; the reason has already been shown.
        return false;
    }
    prompter.inform(
        QStringLiteral("Quorva has created your databases in %1.").arg(shown), programTitle(),
        Prompter::Icon::Information,
        QStringLiteral("Your projects and estimates are kept there. A report template or "
                       "Export.xlsx copied into that folder is used instead of the installed one."));
    return true;
}

} // namespace quorva
