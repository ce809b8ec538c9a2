// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TMMWaveFile: the file component of the recording chain. It sits between the audio input
// and the displays: the input calls its chain entry points, it appends each capture buffer
// to the recording while it is enabled, and it hands every buffer on to `Output`.
//
// Chain entry points, called by the audio input on the UI thread, in this order:
//   open(format)    the input opened: with a file name, the recording is created
//                   (replacing any file of that name; AppError from TMMWave::create);
//                   without one (monitoring) the component stays closed.
//   start()         the input started; only an opened component becomes started.
//   BufferReady(b)  one capture buffer; written when started, enabled, named and not
//                   empty, then always passed on to Output.
//   stop()          the input stopped.
//   close()         the input closed: the recording is finalised (an empty one gets 4 zero
//                   bytes of audio) and OnClose is raised before this returns.
//
// Before each write the free space of the file's drive must be at least IOBufferSize +
// the buffer's size + 10240 bytes. When it is not, when it cannot be read, or when a write
// fails (which includes a recording that would pass the 4 GiB limit of WAV sizes), the
// component closes itself exactly as close() does: the file is finalised and playable and
// OnClose ends the recording.
#include "platform/WaveFormat.h"
#include "recording/Wave.h"

#include <QByteArray>
#include <chrono>
#include <functional>

class DiskSpace;

class TMMWaveFile {
public:
    // Bytes kept free on the drive beyond the write buffer and the buffer being written.
    static constexpr qint64 kSpareBytes = 10240;

    // `disk` must outlive the component.
    explicit TMMWaveFile(const DiskSpace &disk);

    TMMWave &Wave() { return m_wave; }
    const TMMWave &Wave() const { return m_wave; }

    // While false, arriving buffers are left out of the file; the next enabled buffer
    // follows the last written one directly. The gate switches it; false at first. The end
    // of a burst (true to false while a recording is open) brings the sizes on disk up to
    // date, so the file is readable to its last burst even if the program never closes it.
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool on);

    bool isOpened() const { return m_opened; }
    bool isStarted() const { return m_started; }

    // Why the component last closed: close() was called, or it closed itself because the
    // drive had too little free space (or its free space could not be read), or because a
    // write failed. Set before OnClose is raised.
    enum class CloseCause { Closed, NoRoom, WriteFailed };
    CloseCause closeCause() const { return m_closeCause; }
    // Bytes that must be free on the drive before a buffer of `count` bytes is written.
    qint64 bytesNeededFor(qint64 count) const { return m_wave.ioBufferSize() + count + kSpareBytes; }

    // For a writer far faster than real time (sentrel-vox's gate, a buffer every few
    // microseconds): a reading of the free space stands for this long, less what the
    // component wrote since, while that still leaves kReuseMargin beyond what a buffer needs;
    // nearer a full drive every buffer reads it again. Zero (the default): every buffer reads
    // it, as the window's recording must, whose buffers come in real time anyway.
    std::chrono::milliseconds FreeSpaceReuse{0};
    static constexpr qint64 kReuseMargin = qint64(16) << 20;

    // Raised synchronously, on the caller's thread, when an opened component closes.
    std::function<void()> OnClose;
    // The next component of the chain (the displays); receives every buffer.
    std::function<void(const QByteArray &buffer)> Output;

    // Sound that belongs in the recording ahead of the next buffer (the pre-roll of a burst):
    // written at once, under the same conditions and free-space check as a buffer, but not
    // passed on to Output, which had it when it arrived. A failed write closes the component
    // as it does for a buffer.
    void writeAhead(const QByteArray &sound);

    void open(const WaveFormat &format);
    void start();
    void BufferReady(const QByteArray &buffer);
    void stop();
    void close();

private:
    bool roomFor(qint64 count);
    void append(const QByteArray &sound);
    void closeFor(CloseCause cause);

    const DiskSpace &m_disk;
    // The last reading of the free space (FreeSpaceReuse), when, and what was written since.
    qint64 m_freeRead = -1;
    std::chrono::steady_clock::time_point m_readAt;
    qint64 m_writtenSinceRead = 0;
    TMMWave m_wave;
    bool m_enabled = false;
    bool m_opened = false;
    bool m_started = false;
    CloseCause m_closeCause = CloseCause::Closed;
};
