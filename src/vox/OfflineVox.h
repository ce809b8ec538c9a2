// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The offline gate: a recording made elsewhere goes through the recorder's own chain as if it
// arrived through the sound card, and comes out as the short WAV file and the activity log
// that live recording would have written from it.
//
// The same engines run as in the window: the audio input's slicing into 2004-byte buffers,
// the level value, the gate's and the burst detector's decisions, the WAV writer and the log
// writers. Time is the audio's own: the input's first sample is captured at `start`, a
// buffer is handed on at the first millisecond at which its last byte has been captured, and
// the window's timers that the recording depends on tick at their intervals from the moment
// they were started (the clock labels every 50 ms, the recorded length every 100 ms, the
// detector's timers at the desktop's fastest rate), in the window's order, after the sound of
// that millisecond. The run is that of a recorder started at `start` that records at once:
// the detector is armed by its start-up timer. At the end of the input the recording is
// closed as at the end of a session: the burst in progress gets its end in the log.
//
// Runs on the caller's thread; no event loop is needed.
#include "platform/CaptureDevice.h"
#include "platform/WaveFormat.h"
#include "vox/VoxCodecs.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

class DiskSpace;

struct VoxOptions {
    QString input;
    QString output;                                 // the WAV file; the log is beside it (".log")
    int trigger = 10;                               // 0..100: sound above it is written
    int decay = 1;                                  // 1..16: the level meter's decay
    WaveFormat format = WaveFormat::pcm(8000, 8, 1); // the recording format
    // Wall clock of the input's first sample; invalid: the input's modification time less
    // its length (the file was finished when it was last written).
    QDateTime start;
    bool logging = true;                            // false: no log is written
};

struct VoxProgress {
    double share = 0;     // of the input read, 0..1
    qint64 audioMs = 0;   // of input gone through the gate
    int bursts = 0;       // bursts begun so far
};

struct VoxResult {
    qint64 inputMs = 0;       // input gone through the gate
    qint64 recordedMs = 0;    // length of the output's audio
    int bursts = 0;           // bursts begun (rows in the log)
    bool diskFull = false;    // the output was closed early: too little free space or a failed write
    QString logPath;          // the log written, empty when none
    QStringList logErrors;    // log writes that failed (each burst event once)
    QDateTime start;          // the wall clock the log counted from
};

// The capture layout the input is read in for a recording format: the format itself when it
// is PCM, else 16-bit PCM at its rate and channels (what the encoder takes).
PcmFormat VoxCaptureFormat(const WaveFormat &format);

class OfflineVox {
public:
    // `disk` is asked before each buffer is written, as in live recording; `codecs` read an
    // input that is not a WAV file of plain PCM in the capture layout (vox/WaveInput.h) and
    // make the encoding stage of a recording format that is not PCM. Both must outlive the run.
    OfflineVox(VoxOptions options, const DiskSpace &disk, VoxCodecs &codecs);

    // Called now and then during the run (about every second of input).
    std::function<void(const VoxProgress &)> onProgress;

    // Reads the whole input and writes the output (replacing a file of that name) and its
    // log. Throws AppError when the input cannot be read or the output cannot be created;
    // a full disk ends the run early with a finished, readable output (diskFull).
    VoxResult run();

private:
    VoxOptions m_options;
    const DiskSpace &m_disk;
    VoxCodecs &m_codecs;
};
