#pragma once

#include "prompter.h"

#include <QDate>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <functional>

namespace quorva {

// What every window needs from its surroundings. The application fills it with the real folder,
// clock and message boxes; tests fill it with a temporary folder, a pinned date and scripted answers.
struct AppContext {
    QString programDir;
    std::function<QDate()> today;
    Prompter* prompter = nullptr;
    // Ends the program with the given exit code; the application exits, a test records it.
    std::function<void(int)> endProgram;
    // Opens an address in the desktop's browser.
    std::function<bool(const QUrl&)> openUrl;

    QString path(const QString& fileName) const;
    QString mainDatabasePath() const { return path(QStringLiteral("kvtmain.db")); }
    QString reportsDatabasePath() const { return path(QStringLiteral("kvtreps.db")); }
    // The user guide of the program folder, else the one installed beside the executable.
    QString helpPath() const;

    // Settings live in quorva.ini beside the program; a missing key gives the default.
    QVariant setting(const QString& key, const QVariant& fallback) const;

    // The program folder from the command line (--data-dir DIR), else QUORVA_HOME, else `exeDir`.
    static QString resolveProgramDir(const QStringList& arguments, const QString& exeDir);
};

} // namespace quorva
