#pragma once

#include <QStringList>
#include <QTextStream>

namespace quorva::cli {

// Runs one command line (without the program name); returns the exit code.
// Whether the command line's command lays out text, so main() must build a QGuiApplication.
bool needsGui(const QStringList& arguments);

int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace quorva::cli
