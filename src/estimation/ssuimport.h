#pragma once

#include "estimation/ssucalc.h"

#include <QList>
#include <QString>

namespace quorva {

// The process elements of a CSV file with the header "module,element,nature,nde,ade,cde", every row
// checked as the element save checks it. On the first wrong row nothing is returned but a message
// that names the file and the row's line.
struct SsuCsv {
    bool ok = false;
    QList<SsuElement> elements;
    QString message;
};

SsuCsv readSsuCsv(const QString& path, const QString& project);

} // namespace quorva
