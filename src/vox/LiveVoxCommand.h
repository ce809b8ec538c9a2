// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of the recorder without a window:
//   sentrel-vox --live [--source NAME] [--trigger 0..100] [--decay 1..16] [--format TEXT]
//               [--pre-roll MS] [--no-log] OUTPUT_FOLDER
// It records from the sound server into dated recordings and logs in OUTPUT_FOLDER (vox/LiveVox.h)
// until SIGTERM, SIGINT or SIGHUP, and then finishes the recording. The recorder's stored
// settings (read, never written) give the defaults. On a terminal it prints a line per burst.
// Runs an event loop; a QCoreApplication must exist.
#include "vox/VoxCommand.h"

int RunLiveVoxCommand(const QStringList &arguments, const VoxCommandSeams &seams, std::FILE *out,
                      std::FILE *err, bool terminal);
