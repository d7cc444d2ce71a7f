#include "appcontext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace quorva {

QString AppContext::path(const QString& fileName) const {
    return QDir(programDir).filePath(fileName);
}

QString AppContext::helpPath() const {
    const QString guide = QStringLiteral("help/quorva.html");
    const QString local = path(guide);
    if (QFileInfo::exists(local) || !QCoreApplication::instance())
        return local;
    const QString installed = QDir(QCoreApplication::applicationDirPath()).filePath(guide);
    return QFileInfo::exists(installed) ? installed : local;
}

QVariant AppContext::setting(const QString& key, const QVariant& fallback) const {
    QSettings settings(path(QStringLiteral("quorva.ini")), QSettings::IniFormat);
    return settings.value(key, fallback);
}

QString AppContext::resolveProgramDir(const QStringList& arguments, const QString& exeDir) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return QDir(arguments.at(i + 1)).absolutePath();
        if (arg.startsWith(QLatin1String("--data-dir=")))
            return QDir(arg.mid(11)).absolutePath();
    }
    const QString home = qEnvironmentVariable("QUORVA_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return exeDir;
}

} // namespace quorva
