// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recorder without a window: records from a capture device through the same chain as the
// window (the audio input, the gate, the WAV writer, the level value, the burst detector, the
// log writers) into dated recordings in a folder, named as the window names them (dated or
// ISO, local time or UTC), a new one at every hour of the time they are named in.
//
// The burst detector runs on the captured sound's own clock: the input's buffers carry the
// time at which their sound was captured, and the detector's timers tick at their intervals on
// that clock, between buffers, before each buffer's gate; a backlog (the process was stopped,
// the machine busy) gives the rows the sound had. The log's date and time are the wall clock
// of the recording's start plus the sound's time.
//
// The recording's sizes are written into its header every second, so a process killed
// outright leaves a file that players read. A lost input (the sound server restarted, the
// input removed) closes the recording; the recorder opens a new one as soon as the server
// lets it, trying again every RetryMs.
//
// With limits, the folder is kept within them as the window keeps it (recording/Retention.h):
// when a recording starts (the first, the hourly one, one after a lost input) and once an
// hour while it goes on; the recording in progress and its log are never removed.
//
// Needs an event loop on the calling thread (the device's buffers, the retries).
#include "platform/CaptureDevice.h"
#include "platform/WaveFormat.h"
#include "recording/RecordingNames.h"
#include "recording/Retention.h"
#include "vox/VoxCodecs.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class Clock;
class DiskSpace;

struct LiveVoxOptions {
    QString folder;                                   // where the recordings and logs go
    int trigger = 10;                                 // 0..100
    int decay = 1;                                    // 1..16
    WaveFormat format = WaveFormat::pcm(8000, 8, 1);  // the recording format
    qint64 preRollMs = 0;                             // sound kept ahead of each burst; 0: none
    bool logging = true;
    RecordingNameOptions names;  // dated or ISO, local time or UTC; the log's rows in the same time
    RetentionLimits keep;        // none by default
};

// One burst, once its row is complete.
struct LiveBurst {
    QDateTime began;  // wall clock of its start, in the time the files are named in
    qint64 lengthMs = 0;
    QString file;  // the recording it is in
};

class LiveVox {
public:
    static constexpr int kRetryMs = 2000;
    static constexpr qint64 kKeepEveryMs = 3600 * 1000;  // the limits, while a recording goes on

    LiveVox(LiveVoxOptions options, CaptureDevice &device, const DiskSpace &disk, const Clock &clock,
            VoxCodecs &codecs);
    ~LiveVox();
    LiveVox(const LiveVox &) = delete;
    LiveVox &operator=(const LiveVox &) = delete;

    // Opens the first recording and starts the input. Throws AppError (with the system's
    // words) when it cannot record: no input, no sound server, a folder that cannot be written.
    void start();
    // Ends the recording as the window's Close does: the last sound goes in, the burst in
    // progress gets its end in the log, the file is finalised.
    void stop();

    // A burst's row is complete.
    std::function<void(const LiveBurst &)> onBurst;
    // Something the user should know (an input lost or moved, sound lost, a retry).
    std::function<void(const QString &)> onNotice;
    // The recorder cannot go on (a full disk, a failed write): the recording is finished.
    std::function<void(const QString &)> onFailed;
    // A file was removed to keep the folder within its limits (also in retention.log).
    std::function<void(const RetentionRemoval &)> onRemoved;

    QString fileName() const;  // the recording in progress, empty when none
    int bursts() const;

private:
    class Run;
    std::unique_ptr<Run> m_run;
};
