#pragma once

#include <QByteArray>
#include <QString>

namespace quorva {

// Writes `bytes` to `path` beside the old file and puts it in place only when complete, so a failed
// write never leaves half a file where a good one was. Returns an empty text, else the reason.
QString writeWholeFile(const QString& path, const QByteArray& bytes);

} // namespace quorva
