#pragma once

#include "estimation/ssucalc.h"

#include <QJsonObject>
#include <QTextStream>

namespace quorva::cli {

// Prints an estimate as `ssu --json` does: `head` holds every field but the elements, which are written
// as they are computed instead of becoming a second, larger copy of the list in a QJsonDocument.
// The text is the same as the indented QJsonDocument of the whole object.
void printSsuJson(QTextStream& out, QJsonObject head, const QList<SsuElement>& elements,
                  std::pair<double, double> weights);

} // namespace quorva::cli
