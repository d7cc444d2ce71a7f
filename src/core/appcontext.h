#pragma once

#include "prompter.h"

#include <QDate>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

namespace quorva {

// Where the program folder came from: an installed copy keeps its databases in the user's data folder,
// a development build beside its executable.
enum class ProgramDirSource { CommandLine, Environment, BesideExecutable, UserData };

struct ProgramDirChoice {
    QString dir;
    ProgramDirSource source = ProgramDirSource::BesideExecutable;
};

// What every window needs from its surroundings. The application fills it with the real folder,
// clock and message boxes; tests fill it with a temporary folder, a pinned date and scripted answers.
struct AppContext {
    QString programDir;
    // The folder of the executable; empty means the running program's own.
    QString executableDir;
    std::function<QDate()> today;
    Prompter* prompter = nullptr;
    // Ends the program with the given exit code; the application exits, a test records it.
    std::function<void(int)> endProgram;
    // Opens an address in the desktop's browser.
    std::function<bool(const QUrl&)> openUrl;
    // The user's group on a team server as asked at connection, and the server and login it belongs to
    // (filled by currentUserGroup, so the question is asked once, not on every button).
    mutable QString userGroup;
    mutable QString userGroupSource;

    QString path(const QString& fileName) const;
    QString mainDatabasePath() const { return path(QStringLiteral("kvtmain.db")); }
    QString reportsDatabasePath() const { return path(QStringLiteral("kvtreps.db")); }

    // A file the program reads but never writes (report templates, Export.xlsx, the user guide), named
    // relative to a program folder. The program folder comes first, so a user can keep an edited copy
    // there; then the share folder of an installed copy; then the executable's folder. When none holds
    // it, the program folder's path, so a message names where it was looked for.
    QString resourcePath(const QString& name) const;
    QString helpPath() const { return resourcePath(QStringLiteral("help/quorva.html")); }

    // Settings live in quorva.ini beside the program; a missing key gives the default.
    QVariant setting(const QString& key, const QVariant& fallback) const;

    // The program folder from the command line (--data-dir DIR), else QUORVA_HOME, else the user's data
    // folder for an installed copy, else `exeDir`.
    static ProgramDirChoice chooseProgramDir(const QStringList& arguments, const QString& exeDir);
    static QString resolveProgramDir(const QStringList& arguments, const QString& exeDir) {
        return chooseProgramDir(arguments, exeDir).dir;
    }
    // `<prefix>/share/quorva` when the executable sits in `<prefix>/bin` and that folder exists, else empty.
    static QString installedShareDir(const QString& exeDir);
    // An installed copy has its share folder and no database beside the executable (a build folder has).
    static bool isInstalledCopy(const QString& exeDir);
    // The user's own program folder of an installed copy (QStandardPaths::AppDataLocation).
    static QString userDataDir();
};

// The names the user's data folder and the settings are filed under; both executables set them, so the
// command-line tool finds the same folder as the program.
void setProgramIdentity();
// "x.y.z", as `--version` and the About box show it.
QString programVersion();

} // namespace quorva
