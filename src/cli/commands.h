#pragma once

#include <QStringList>
#include <QTextStream>

namespace quorva::cli {

// Runs one command line (without the program name); returns the exit code.
int run(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace quorva::cli
