#pragma once

#include <QByteArray>
#include <QString>

namespace quorva {

// The one way the program writes a whole file (PDF, calendar, Project XML, workbook):
//
//     if (const QString error = writeWholeFile(path, bytes); !error.isEmpty())
//         tell the user `error`
//
// The bytes go to a temporary file beside the target; every write is checked, the file is flushed to
// the disk (fsync) and only then renamed over the target. On any failure the temporary file is removed
// and the old target stays byte-identical. A target that exists and is not a regular file (a folder,
// a FIFO, a device) is refused untouched; a symbolic link has the file it points to rewritten. The new
// file gets the permissions the user's umask gives. Returns an empty text, else the reason, naming the
// file and carrying the system's own words ("No space left on device").
QString writeWholeFile(const QString& path, const QByteArray& bytes);

// Empty when `path` may be written by writeWholeFile (its folder exists and the target, if present, is a
// regular file), else the reason. Lets a command refuse before it stores anything.
QString checkWritableTarget(const QString& path);

} // namespace quorva
