// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `sentrel-vox --split RECORDING.wav FOLDER`: every call of the recording's activity log into
// a WAV file of its own in FOLDER, with the index calls.csv (log/CallExport.h). Messages go
// to `out` (one line per file written and a summary) and `err` (errors, notes; with
// `terminal` also the progress bar). No window and no event loop.
#include <QString>
#include <cstdio>

// 0 when the files and the index are written; 1, with a message naming the file and the
// reason, when the recording cannot be read, has no log or no calls, or the folder cannot
// be written (the folder is then as it was).
int RunSplitCommand(const QString &program, const QString &recording, const QString &folder, std::FILE *out,
                    std::FILE *err, bool terminal);
