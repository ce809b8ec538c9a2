// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The command line of sentrel-vox:
//   sentrel-vox INPUT OUTPUT.wav [--trigger 0..100] [--decay 1..16] [--format TEXT]
//               [--start "YYYY-MM-DD HH:MM:SS"] [--no-log] [--force]
// It gates INPUT into OUTPUT.wav and its log OUTPUT.log with the offline gate (OfflineVox).
// Without --trigger and --decay it takes the recorder's stored values, or 10 and 1 when
// none are stored. No window and no event loop.
#include "platform/CaptureDevice.h"
#include "vox/VoxCodecs.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <memory>

class Clock;
class DiskSpace;

namespace VoxExit {
constexpr int Done = 0;
constexpr int Failed = 1;        // the input could not be read, the output exists or could
                                 // not be written, the disk filled up
constexpr int BadArguments = 2;  // a wrong command line
}  // namespace VoxExit

struct VoxCommandSeams {
    const DiskSpace *disk = nullptr;     // required
    VoxCodecs *codecs = nullptr;         // required: the formats --format may name, the encoders
                                         // of formats that are not PCM, inputs other than PCM WAV
    QString settingsPath;                // the recorder's settings store; empty: none
    // --live: the wall clock, and the sound server's input, made when a run records (after
    // --source has chosen the input).
    const Clock *clock = nullptr;
    std::function<std::unique_ptr<CaptureDevice>()> captureDevice;
};

// `arguments`: as the process got them, the program's name first. Messages go to `out`
// (the summary, --help, --version) and `err` (errors; with `terminal` also the progress bar).
int RunVoxCommand(const QStringList &arguments, const VoxCommandSeams &seams, std::FILE *out, std::FILE *err,
                  bool terminal);
