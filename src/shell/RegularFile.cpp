// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens, reads and compares files by path while keeping anything but regular files out.
// ReadRegularFile relies on OpenRegularFile, which checks the path, opens it, checks the handle
// and then passes that handle to QFile. SameFile and ReplaceableOutput only call stat and open
// nothing. Reasons are returned as text, empty for success, with errno beside them where a caller
// may need to tell failures apart.
QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Sets the caller's error, which may be null, and hands the reason back, so that a failure is one
// return statement.
QString fail(int *error, int value, const QString &reason) {
    if (error)
        *error = value;
    return reason;
}

}  // namespace

QString OpenRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode, int *error) {
    if (error)
        *error = 0;
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return fail(error, ENOENT, systemText(ENOENT));
    // A look at the path first: stat never blocks, and it tells a FIFO from a missing file
    // with a clearer reason than the open's own error would.
    struct stat st {};
    // A failing stat is not refused here: the file may be about to be created, and otherwise the
    // open gives the errno.
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return fail(error, 0, QString::fromLatin1(kNotARegularFile));

    // Non-blocking, because a FIFO put there after the stat would make a read-only open wait for a
    // writer.
    int flags = O_CLOEXEC | O_NONBLOCK;
    const bool writes = mode & QIODevice::WriteOnly;
    if (writes) {
        // ReadWrite holds both bits, so it arrives in this branch and gets O_RDWR.
        flags |= (mode & QIODevice::ReadOnly) ? O_RDWR : O_WRONLY;
        if (!(mode & QIODevice::ExistingOnly))
            flags |= O_CREAT;
        if (mode & QIODevice::NewOnly)
            flags |= O_EXCL;
        if (mode & QIODevice::Truncate)
            flags |= O_TRUNC;
        if (mode & QIODevice::Append)
            flags |= O_APPEND;
    } else {
        flags |= O_RDONLY;
    }
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, since later calls may change errno.
        const int e = errno;
        return fail(error, e, systemText(e));
    }
    // The path may have been replaced between the two looks: the handle decides.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(error, 0, QString::fromLatin1(kNotARegularFile));
    }
    // A regular file: reads and writes block as they normally do.
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0)
        ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    // The open above has already carried out these three flags; QFile receives a handle, not a
    // path.
    const QIODevice::OpenMode qtMode =
        mode & ~(QIODevice::Truncate | QIODevice::ExistingOnly | QIODevice::NewOnly);
    // On success `file` owns the handle and closes it; on failure it is still ours to close.
    if (!file.open(fd, qtMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(error, EIO, file.errorString());
    }
    return {};
}

RegularFileRead ReadRegularFile(const QString &path, qint64 maxBytes) {
    RegularFileRead r;
    QFile file;
    r.reason = OpenRegularFile(file, path, QIODevice::ReadOnly, &r.error);
    if (!r.ok())
        return r;
    // Refuses by size before any content is read into memory.
    if (file.size() > maxBytes) {
        r.tooLarge = true;
        r.reason = QStringLiteral("The file is larger than %1 bytes").arg(maxBytes);
        return r;
    }
    // The file may grow while it is read: never take more than the bound.
    r.bytes = file.read(maxBytes + 1);
    // A partial read is discarded, so `bytes` never holds half a file.
    if (file.error() != QFileDevice::NoError) {
        r.error = EIO;
        r.reason = file.errorString();
        r.bytes.clear();
    } else if (r.bytes.size() > maxBytes) {
        // One byte beyond the bound was requested: with maxBytes 100, getting 101 shows that the
        // file grew.
        r.tooLarge = true;
        r.reason = QStringLiteral("The file is larger than %1 bytes").arg(maxBytes);
        r.bytes.clear();
    }
    return r;
}

bool SameFile(const QString &a, const QString &b) {
    const QByteArray na = QFile::encodeName(a);
    const QByteArray nb = QFile::encodeName(b);
    struct stat sa {};
    struct stat sb {};
    if (na.isEmpty() || nb.isEmpty() || ::stat(na.constData(), &sa) != 0 || ::stat(nb.constData(), &sb) != 0)
        return false;
    // Inode numbers are unique only within one device, so both must match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString ReplaceableOutput(const QString &path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (name.isEmpty() || ::stat(name.constData(), &st) != 0)
        return {};
    return S_ISREG(st.st_mode) ? QString() : QString::fromLatin1(kNotARegularFile);
}
