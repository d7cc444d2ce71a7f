/*
 * Writes a whole file in one step. Symbolic links are followed to the real target, which is
 * checked to be a regular file in an existing folder. The bytes then go to a mkstemp file in the
 * same folder, which gets its permissions set and is written, synced, closed and renamed over the
 * target. checkWritableTarget runs only the link and type checks, so a caller can refuse early;
 * writeWholeFile repeats those checks before it writes. Each failure is a cannotWrite message that
 * names the path as the caller gave it.
 */
#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorva {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString cannotWrite(const QString& path, const QString& reason) {
    return QStringLiteral("%1 cannot be written: %2").arg(shown(path), reason);
}

// The file a write to `path` really changes: a symbolic link is followed to the end of its chain (a
// dangling link names the file to create).
QString resolveLinks(const QString& path, QString* error) {
    QString current = QFileInfo(path).absoluteFilePath();
    // At most 40 links are followed. A longer chain, or a link whose target cannot be read,
    // returns an empty path with an ELOOP message.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // Any lstat failure, not only a missing file, ends the walk with the current path;
        // checkResolved then reports the real error.
        if (::lstat(QFile::encodeName(current).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        current = QFileInfo(current).symLinkTarget();
        if (current.isEmpty())
            break;
    }
    *error = cannotWrite(path, systemReason(ELOOP));
    return {};
}

QString checkResolved(const QString& original, const QString& target) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(target);
    if (::stat(name.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return cannotWrite(original, QStringLiteral("it exists and is not a regular file"));
    } else if (errno != ENOENT) {
        return cannotWrite(original, systemReason(errno));
    }
    const QString folder = QFileInfo(target).absolutePath();
    struct stat dir {};
    if (::stat(QFile::encodeName(folder).constData(), &dir) != 0)
        return cannotWrite(original, systemReason(errno));
    if (!S_ISDIR(dir.st_mode))
        return cannotWrite(original, systemReason(ENOTDIR));
    return {};
}

mode_t currentUmask() {
    // umask can only be read by setting it; the program sets it nowhere else.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

QString checkWritableTarget(const QString& path) {
    if (path.trimmed().isEmpty())
        return QStringLiteral("No file name was given.");
    QString error;
    const QString target = resolveLinks(path, &error);
    if (target.isEmpty())
        return error;
    return checkResolved(path, target);
}

QString writeWholeFile(const QString& path, const QByteArray& bytes) {
    if (path.trimmed().isEmpty())
        return QStringLiteral("No file name was given.");
    QString error;
    const QString target = resolveLinks(path, &error);
    if (target.isEmpty())
        return error;
    error = checkResolved(path, target);
    if (!error.isEmpty())
        return error;

    const QFileInfo info(target);
    // The temporary name starts with a dot and sits beside the target, so the rename stays within
    // one folder; mkstemp replaces the XXXXXX.
    QByteArray temp = QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                        QStringLiteral(".XXXXXX"));
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return cannotWrite(path, systemReason(errno));
    auto fail = [&](int err, bool open) {
        if (open)
            ::close(fd);
        ::unlink(temp.constData());
        return cannotWrite(path, systemReason(err));
    };
    // mkstemp creates the file with mode 0600; this gives it the mode a plain create would have,
    // for example 0644 under umask 022.
    if (::fchmod(fd, 0666 & ~currentUmask()) != 0)
        return fail(errno, true);
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        return fail(errno, true);
    if (::fsync(fd) != 0)
        return fail(errno, true);
    // Once close has run, the descriptor is gone, so fail must not close it again.
    if (::close(fd) != 0)
        return fail(errno, false);
    if (::rename(temp.constData(), QFile::encodeName(target).constData()) != 0)
        return fail(errno, false);
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    // A folder that cannot be opened is skipped silently, because the renamed file is already in
    // place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace quorva
