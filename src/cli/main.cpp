/*
 * Picks a QGuiApplication on the offscreen platform when quorva::cli::needsGui asks for one,
 * otherwise a plain QCoreApplication, then passes the arguments without the program name to
 * quorva::cli::run and returns its exit code.
 */
#include "commands.h"
#include "core/appcontext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

int main(int argc, char* argv[]) {
    QStringList raw;
    for (int i = 1; i < argc; ++i)
        raw << QString::fromLocal8Bit(argv[i]);
    // Text layout needs a GUI application; the offscreen platform gives one without a display.
    std::unique_ptr<QCoreApplication> application;
    if (quorva::cli::needsGui(raw)) {
        // Set before the application is built, because Qt reads the platform name when
        // QGuiApplication starts.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    quorva::setProgramIdentity();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    const int code = quorva::cli::run(arguments, out, err);
    out.flush();
    err.flush();
    return code;
}
