// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Export of a recording's calls: every call of the activity log beside a recording (a row,
// see CallsOfLog) is cut out of the recording into a WAV file of its own, in the
// recording's format, named by the call's date and time ("2026-12-15_203012.wav"), with an
// index "calls.csv" beside the files. Used by the window's "Export Calls" and by
// `sentrel-vox --split`. Nothing is ever overwritten: a name that is taken gets the next
// free suffix ("-2", "-3"...), as two calls of the same second do. A cancelled or failed
// export removes what it wrote, so the folder is left as it was. UI thread (or a program
// without window); no state.
#include "log/LogCalls.h"
#include "platform/WaveFormat.h"

#include <QIODevice>
#include <QLocale>
#include <QString>
#include <QVector>
#include <functional>

inline constexpr char kCallIndexStem[] = "calls";  // the index: calls.csv, calls-2.csv...
inline constexpr char kCallIndexHeader[] = "file,date,time,duration,stamp";
inline constexpr char kNoRecordingForExportText[] =
    "There is no recording with an activity log in the Playback area to export calls from.";

// The log of a recording: the file of the same folder and name with the extension ".log".
QString LogBesideRecording(const QString &recordingPath);

// A call's file name without suffix and extension: its date and time as
// "yyyy-MM-dd_HHmmss", so that names sort by time; "call-007" (its number among the log's
// calls, from 1) when the row's date or time cannot be read in `locale` or the usual forms.
QString CallFileStem(const LogCall &call, int number, const QLocale &locale);

// Where a span of the recording's audio lies, in bytes of its data chunk: [begin, end).
struct AudioSpan {
    qint64 begin = 0;
    qint64 end = 0;
    friend bool operator==(const AudioSpan &, const AudioSpan &) = default;
};
// The bytes of the audio from startMs to endMs: whole sample frames for PCM and the other
// formats of a fixed size per sample (a millisecond is rounded to the nearest frame), whole
// blocks for block codecs (the block holding the start to the block holding the end), and
// for MPEG audio whole frames, given the offsets of its frames (`frameStarts`, ascending;
// empty when they are not known: then the bytes are cut where the byte rate puts them).
// Clamped to the audio's `dataSize`.
AudioSpan CallAudioSpan(const WaveFormat &format, qint64 dataSize, qint64 startMs, qint64 endMs,
                        const QVector<qint64> &frameStarts = {});

// The offsets of the MPEG audio frames (Layer III) in the `size` bytes from `offset` of
// `device`, counted from `offset`; bytes that start no frame are skipped over until a frame
// header follows. Empty when no frame is found. Reads the bytes once, a chunk at a time.
QVector<qint64> MpegFrameStarts(QIODevice &device, qint64 offset, qint64 size);

struct ExportedCall {
    QString fileName;  // in the folder
    LogCall call;
    qint64 startMs = 0;  // the span cut, in the recording
    qint64 endMs = 0;
    qint64 audioBytes = 0;
};

struct CallExportResult {
    QVector<ExportedCall> files;  // in the log's order
    QString indexPath;
    int skipped = 0;         // rows whose span lies outside the recording's audio: no file
    bool cancelled = false;  // then nothing of this export is left in the folder
};

// (bytes copied, bytes to copy); return false to cancel.
using CallExportProgress = std::function<bool(qint64 done, qint64 total)>;

// Exports the calls of the recording at `recordingPath` into `folder` (made when it does not
// exist). Throws AppError with a message for the user, naming the file, when the recording
// is no readable WAV file, has no log beside it or its log no calls, when none of the calls
// lies within the audio, or when the folder cannot be written; the folder is then as it was.
CallExportResult ExportCalls(const QString &recordingPath, const QString &folder, const QLocale &locale,
                             const CallExportProgress &progress = {});
