// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The audio input of the recording chain: captures from a CaptureDevice and hands the sound
// on in whole buffers of BufferSize bytes, one by one and in order, first to OnBufferReady
// (the gate), then to Output (the file writer). No widgets. UI thread only.
//
// Notifications are direct calls. OnStart and OnStop run inside the Start() and Stop()
// that cause them; Close() of a started input stops it first, so OnStop runs inside
// Close(). Handlers may call back into the input: a Stop() or Close() made while a buffer
// is being handed on takes effect once that buffer has been handled.
#include "platform/CaptureDevice.h"
#include "platform/WaveFormat.h"
#include "recording/StreamEncoder.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>

enum class WaveInMode { Mono, Stereo };

class TMMWaveIn {
public:
    using Notify = std::function<void()>;
    using BufferNotify = std::function<void(const QByteArray &buffer)>;

    static constexpr int kMinSampleRate = 8000;    // Hz
    static constexpr int kMaxSampleRate = 100000;  // Hz

    explicit TMMWaveIn(CaptureDevice &device);
    ~TMMWaveIn();
    TMMWaveIn(const TMMWaveIn &) = delete;
    TMMWaveIn &operator=(const TMMWaveIn &) = delete;

    // PCM properties. A sample rate outside 8000..100000 Hz is raised or lowered to the
    // nearer bound; a width other than 16 bits means 8 bits. Each setter makes the
    // recording format the PCM format of the three.
    int SampleRate() const { return m_sampleRate; }
    void SetSampleRate(int hz);
    int BitLength() const { return m_bitLength; }
    void SetBitLength(int bits);
    WaveInMode Mode() const { return m_mode; }
    void SetMode(WaveInMode mode);
    int Channels() const { return m_mode == WaveInMode::Stereo ? 2 : 1; }

    // The recording format. A valid PCM format (8 or 16 bits, 1 or 2 channels) sets the
    // three properties; any other format is kept as it is for the file writer and the
    // properties stay. PCM is captured in the PCM properties; a format that is not PCM
    // is captured as 16-bit PCM at the format's rate and channels and encoded on the way
    // by a stage from EncoderFactory, so Output receives the format's blocks in buffers of
    // BufferSize rounded down to whole blocks (at least one block). Formats of frames that
    // vary in length (MPEG Layer-3) are handed on in buffers of whole frames, as many as fit
    // in BufferSize (at least one frame), so the gate keeps or leaves out whole frames.
    const WaveFormat &GetWaveFormat() const { return m_waveFormat; }
    void SetWaveFormat(const WaveFormat &format);

    // Bytes per buffer handed on (default 2004) and how many whole buffers may wait
    // (default 20), both at least 1. Changes take effect at the next Open(). Buffers wait
    // while a handler holds the input up (a slow write, a modal box); whatever NumBuffers
    // says, at least KeepMs of sound may wait, so that a window held up for minutes loses
    // nothing. Only beyond both is the oldest waiting sound dropped, and OnLost says so.
    static constexpr qint64 kKeepMs = 180000;
    int BufferSize() const { return m_bufferSize; }
    void SetBufferSize(int bytes);
    int NumBuffers() const { return m_numBuffers; }
    void SetNumBuffers(int count);

    // Each throws AppError "WaveInOpen:\n\r<system text>" (or "WaveInStart:...") when the
    // device refuses, or (Open) when a format that is not PCM has no encoding stage; the
    // input is then left as it was before the call.
    void Open();
    void Start();    // opens first when closed; nothing when started
    void Pause();    // while started: no buffers are handed on and the position holds
    void Restart();  // resumes a paused input; nothing otherwise
    void Stop();     // hands on what is left, then OnStop; nothing when not started
    void Close();    // stops first when started

    bool Opened() const { return m_opened; }
    bool Started() const { return m_started; }
    bool Paused() const { return m_paused; }

    // Milliseconds of sound captured since the input was started, pauses excluded;
    // 0 while closed.
    qint64 Position() const;
    // Milliseconds of captured sound waiting behind the buffer being handed on (or, between
    // buffers, not yet handed on). A whole buffer or more waits while the input works through
    // a backlog: sound that the device captured while the program was held up and handed over
    // at once. The buffer being handed on was then captured this long before now.
    qint64 WaitingMs() const;
    bool Backlogged() const { return m_pending.size() >= m_deliverSize; }
    // Buffers dropped because more were waiting than may wait, since the last Start().
    qint64 DroppedBuffers() const { return m_dropped; }
    // Milliseconds of captured sound lost since the last Start(): dropped here, or by the
    // device before it could hand the sound over. Not counted in Position().
    qint64 LostMs() const { return m_lostMs; }

    // ---- Encoding (formats that are not PCM) ----
    // Makes the encoding stage at each Open() and Start() of such a format.
    StreamEncoderFactory EncoderFactory;
    // True while the input is open in a format that it encodes.
    bool Encoding() const { return m_encoder != nullptr; }
    // The PCM layout the level displays receive: the PCM properties, or while encoding
    // 16 bits at the format's rate and channels.
    PcmFormat DisplayFormat() const;
    // A buffer handed on by Output, as PCM in DisplayFormat(): the buffer itself, or while
    // encoding its blocks decoded (call once per buffer, in order).
    QByteArray DisplayPcm(const QByteArray &buffer);

    // ---- Pre-roll ----
    // While PreRollMs() is above 0 the input keeps the most recent sound that Output left out
    // (OutputWriting() false once the buffer was handed on), up to PreRollMs() of it, so that
    // it can go into the recording ahead of a burst. What is kept is cut at its oldest end
    // where the format may be cut: a sample frame (PCM, A-law, mu-law), a block (ADPCM,
    // GSM) or a whole frame (MPEG Layer-3). The newest buffer left out, in which a sound rose,
    // is kept whole even where a buffer is longer than PreRollMs() (GSM at 8000 Hz).
    // A buffer that Output writes empties it, and so do Start(), Pause(), Restart(), Stop(),
    // Close() and lost sound, so that what is kept always ends directly before the next
    // buffer. 0, the default, keeps nothing.
    qint64 PreRollMs() const { return m_preRollMs; }
    void SetPreRollMs(qint64 ms);
    // Whether Output writes the buffers it is handed now; asked once per buffer, after
    // OnBufferReady and Output. Unset: it writes, and nothing is kept.
    std::function<bool()> OutputWriting;
    // The sound kept, oldest first, in the recording format; it is forgotten here.
    QByteArray TakePreRoll();
    qsizetype PreRollBytes() const { return m_preRollBytes; }

    Notify OnOpen;
    Notify OnClose;
    Notify OnStart;
    Notify OnStop;
    BufferNotify OnBufferReady;
    // Sound came from the device, so Position() moved: raised for every piece the device
    // hands over while the input runs, before the piece is handed on. It must not call back
    // into the input.
    Notify OnCaptured;
    // The device failed during capture (for instance it was removed): raised after the
    // stop path has run, with the system's text. The input is then stopped, still open.
    std::function<void(const QString &message)> OnError;
    // Captured sound was lost (see LostMs()): raised with the milliseconds lost this time,
    // once the buffers that were kept have been handed on, never inside a buffer's handling.
    std::function<void(qint64 ms)> OnLost;
    // The device has something to say that does not stop it (it now captures from another
    // input): raised from the event loop with the device's sentence, while the input runs.
    std::function<void(const QString &message)> OnNotice;

    // The next component of the chain, which follows the input's open, start, stop and
    // close and receives each buffer after OnBufferReady. Each part is optional.
    BufferNotify Output;
    std::function<void(const WaveFormat &format)> OutputOpen;
    Notify OutputStart;
    Notify OutputStop;
    Notify OutputClose;

private:
    void rebuildPcmFormat();
    PcmFormat captureFormat() const;
    qint64 capturedBytesPerBuffer(const PcmFormat &capture) const;
    void onData(const QByteArray &bytes);
    void onDeviceError(const QString &message);
    void onDeviceLoss(qint64 bytes);
    void appendEncoded(const QByteArray &encoded, const QList<qsizetype> &frames);
    qsizetype nextBufferBytes() const;
    QByteArray takeBuffer();
    void dropOldest(qsizetype bytes);
    qint64 outputBytesPerSecond() const;
    void reportLoss();
    void takeLastSound();
    void deliverWholeBuffers();
    void deliver(const QByteArray &buffer);
    void keepForPreRoll(const QByteArray &buffer);
    void trimPreRoll();
    void forgetPreRoll();
    void runPendingRequests();
    void doStop(bool flush);
    void doClose(bool flush);

    CaptureDevice &m_device;
    int m_sampleRate = 8000;
    int m_bitLength = 8;
    WaveInMode m_mode = WaveInMode::Mono;
    WaveFormat m_waveFormat = WaveFormat::pcm(8000, 8, 1);
    int m_bufferSize = 2004;
    int m_numBuffers = 20;

    bool m_opened = false;
    bool m_started = false;
    bool m_paused = false;
    PcmFormat m_openFormat;     // what the device captures while open
    QByteArray m_pending;       // captured, not yet handed on
    qint64 m_capturedBytes = 0; // since Start(), pauses excluded
    qint64 m_dropped = 0;
    qint64 m_lostMs = 0;
    qint64 m_unreportedLostMs = 0;
    bool m_frameMode = false;       // buffers of whole variable-length frames
    std::deque<qsizetype> m_frames; // lengths of the frames waiting in m_pending
    bool m_delivering = false;
    bool m_stopRequested = false;
    bool m_closeRequested = false;
    QString m_pendingError;     // a device failure noticed while a buffer was handed on
    std::unique_ptr<StreamEncoder> m_encoder;  // while open in a format that is encoded
    bool m_encoderUsed = false; // it has taken sound since it was made
    int m_deliverSize = 2004;   // bytes per buffer handed on while open
    qint64 m_preRollMs = 0;
    std::deque<QByteArray> m_preRoll;       // left-out buffers kept, oldest first
    qsizetype m_preRollCut = 0;             // bytes of the oldest one that are no longer kept
    qsizetype m_preRollBytes = 0;           // bytes kept
    std::deque<qsizetype> m_preRollFrames;  // in frame mode, the lengths of its frames
    QList<qsizetype> m_takenFrames;         // frame lengths of the buffer last taken
    qsizetype m_lastKept = 0;               // size of the newest buffer kept, always kept whole
};
