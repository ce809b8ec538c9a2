// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text of the activity log on disk: its single-byte encoding, its line ends and the naming
// of a log after its recording. Pure functions.
#include <QByteArray>
#include <QString>
#include <QStringList>

// The log is written in Windows-1252, the code page the log format was made with: it keeps
// logs byte-compatible with existing ones, and it covers Latin-1 plus the euro sign and the
// typographic quotes that users type in stamps. A character outside it becomes '?', as the
// desktop's own conversion does.
QByteArray EncodeLogText(const QString &text);
// Reverse of EncodeLogText; every byte maps to one character (the five bytes that
// Windows-1252 leaves unassigned read as the control characters of the same value).
QString DecodeLogText(const QByteArray &bytes);
QString DecodeLogText(const char *bytes, qsizetype size);

// `path` with its extension (from the last '.' after the last '/') replaced by `ext`, or
// `ext` appended when it has none: "rec" -> "rec.log", "a/b.wav" -> "a/b.log".
QString ChangeFileExt(const QString &path, const QString &ext);

// True when something other than a folder exists at `path` (a file, or a link to one).
bool LogFileExists(const QString &path);

// Splits text into lines at CR LF, LF or a lone CR; a final line end adds no empty line,
// a last line without a line end is kept.
QStringList SplitLogLines(const QString &text);
