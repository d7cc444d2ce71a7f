#include "commands.h"
#include "core/appcontext.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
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
