/*
 * Works out where the program keeps its data and where it finds the files it only reads, and reads
 * settings from the ini file in the program folder. chooseProgramDir picks the folder from the
 * command line, the environment, or whether the executable is an installed copy. resourcePath then
 * searches the program folder, the installed share folder and the executable's folder in turn.
 */
#include "appcontext.h"

#include "core/installdirs.h"
#include "core/version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace quorva {

QString AppContext::path(const QString& fileName) const {
    return QDir(programDir).filePath(fileName);
}

QString AppContext::resourcePath(const QString& name) const {
    const QString local = path(name);
    if (QFileInfo::exists(local))
        return local;
    QString exeDir = executableDir;
    // An empty executableDir falls back to the running application's folder, but only when a
    // QCoreApplication exists; with neither, the program folder's path is returned.
    if (exeDir.isEmpty() && QCoreApplication::instance())
        exeDir = QCoreApplication::applicationDirPath();
    if (exeDir.isEmpty())
        return local;
    if (const QString share = installedShareDir(exeDir); !share.isEmpty()) {
        const QString installed = QDir(share).filePath(name);
        if (QFileInfo::exists(installed))
            return installed;
    }
    const QString beside = QDir(exeDir).filePath(name);
    return QFileInfo::exists(beside) ? beside : local;
}

QVariant AppContext::setting(const QString& key, const QVariant& fallback) const {
    // The ini file is opened on each call, so edits to it show on the next lookup.
    QSettings settings(path(QStringLiteral("quorva.ini")), QSettings::IniFormat);
    return settings.value(key, fallback);
}

ProgramDirChoice AppContext::chooseProgramDir(const QStringList& arguments, const QString& exeDir) {
    // Index 0, the program itself, is skipped. The first --data-dir wins, and one with no word
    // after it is passed over.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return {QDir(arguments.at(i + 1)).absolutePath(), ProgramDirSource::CommandLine};
        if (arg.startsWith(QLatin1String("--data-dir=")))
            return {QDir(arg.mid(11)).absolutePath(), ProgramDirSource::CommandLine};
    }
    const QString home = qEnvironmentVariable("QUORVA_HOME");
    if (!home.isEmpty())
        return {QDir(home).absolutePath(), ProgramDirSource::Environment};
    if (isInstalledCopy(exeDir))
        return {userDataDir(), ProgramDirSource::UserData};
    return {exeDir, ProgramDirSource::BesideExecutable};
}

QString AppContext::installedShareDir(const QString& exeDir) {
    const QDir bin(exeDir);
    // Only an executable folder named like the install's bin folder can have the share folder
    // relative to it.
    if (bin.dirName() != QLatin1String(QUORVA_INSTALL_BINDIR_NAME))
        return {};
    const QString share = QDir::cleanPath(bin.absoluteFilePath(QStringLiteral(QUORVA_SHARE_FROM_BIN)));
    return QFileInfo(share).isDir() ? share : QString();
}

bool AppContext::isInstalledCopy(const QString& exeDir) {
    // kvtmain.db beside the executable marks a build folder even when a share folder exists.
    return !installedShareDir(exeDir).isEmpty() &&
           !QFileInfo::exists(QDir(exeDir).filePath(QStringLiteral("kvtmain.db")));
}

QString AppContext::userDataDir() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString programVersion() {
    return QStringLiteral("%1.%2.%3")
        .arg(QUORVA_VERSION_MAJOR)
        .arg(QUORVA_VERSION_MINOR)
        .arg(QUORVA_VERSION_PATCH);
}

void setProgramIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora Dudorovazud"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorva"));
}

} // namespace quorva
