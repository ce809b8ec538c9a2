// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opening the program's own files (settings, activity logs, recordings) only when they are
// regular files. A FIFO, a device such as /dev/zero, a socket or a folder in their place is
// refused at once with a clear reason, never waited on: the path is looked at without
// opening it, then opened non-blocking and looked at again through the open handle, and
// only then handed to QFile. Reads of whole files are bounded, so no file can take the
// machine's memory. Any thread; no state.
#include <QByteArray>
#include <QFile>
#include <QString>

// The reason given for a path that is not a regular file.
inline constexpr char kNotARegularFile[] = "Not a regular file";

// Opens `path` into `file` (which must not be open) with `mode`: ReadOnly; WriteOnly or
// ReadWrite, creating the file unless ExistingOnly is given, emptying it with Truncate,
// appending with Append; Unbuffered as QFile has it. Returns an empty text on success, else
// the reason: kNotARegularFile, or the system's text for the failure ("No such file or
// directory", "Permission denied", ...). `error`, when given, receives errno (0 on success
// and for a path that is not a regular file).
QString OpenRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode,
                        int *error = nullptr);

struct RegularFileRead {
    QByteArray bytes;
    QString reason;     // empty on success
    int error = 0;      // errno of a failed open or read
    bool tooLarge = false;
    bool ok() const { return reason.isEmpty(); }
};

// The whole content of the regular file at `path` when it holds at most maxBytes bytes;
// a larger file is refused (tooLarge, reason "The file is larger than N bytes") without
// reading it.
RegularFileRead ReadRegularFile(const QString &path, qint64 maxBytes);

// True when both paths name one file: the same device and inode, so a hard link or a
// symbolic link to the file counts as the file. False when either cannot be looked at.
bool SameFile(const QString &a, const QString &b);

// Whether an output may be written at `path`, replacing what is there: empty when nothing
// is there (a dangling symbolic link counts as nothing) or a regular file is (directly or
// through a symbolic link); else the reason (kNotARegularFile for a FIFO, a device, a
// socket or a folder). Never opens the path.
QString ReplaceableOutput(const QString &path);
