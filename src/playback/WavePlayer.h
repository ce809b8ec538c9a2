// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TMMWavePlayer: plays a WAVE file on a PlaybackDevice. Any file the wave reader reads and the
// codec library decodes plays: PCM of 8 or 16 bits goes to the device as it is, every other
// format (other PCM widths, float, A-law, mu-law, ADPCM, GSM 6.10, MPEG) is decoded to 16-bit
// PCM on the way, more than two channels are mixed down to two, and rates above the sound
// server's highest (384 kHz) are converted down to it.
//
// Positions and lengths are in milliseconds of the file's audio. The position is what has
// been heard, not what has been handed to the device.
//
// UI thread only. Notifications are direct calls: OnStart, OnPause, OnRestart and OnStop run
// inside the Play(), Pause(), Restart() and Stop() that cause them; at the end of the file
// OnStop runs from the device's drained notification, once the last sound has been heard.
// Handlers may call back into the player.
#include "platform/CaptureDevice.h"  // PcmFormat
#include "recording/Wave.h"

#include <QByteArray>
#include <QString>
#include <QTimer>
#include <QtGlobal>
#include <deque>
#include <functional>
#include <memory>

class PlaybackDevice;

class TMMWavePlayer {
public:
    using Notify = std::function<void()>;
    // A buffer of the played sound in OutputFormat(), raised as it begins to be heard.
    using DataNotify = std::function<void(const QByteArray &pcm, const PcmFormat &format)>;

    enum class State { Stopped, Playing, Paused };

    // The sample rates the sound output takes, in Hz; a file declaring another rate is not
    // loaded.
    static constexpr quint32 kLowestRate = 1000;
    static constexpr quint32 kHighestRate = 768000;

    // Bytes of the output format per data notification.
    static constexpr int kBufferSize = 4096;
    // How often the heard position is compared with the buffers handed out.
    static constexpr int kPollIntervalMs = 20;

    // `device` must outlive the player.
    explicit TMMWavePlayer(PlaybackDevice &device);
    ~TMMWavePlayer();
    TMMWavePlayer(const TMMWavePlayer &) = delete;
    TMMWavePlayer &operator=(const TMMWavePlayer &) = delete;

    // --- The file ------------------------------------------------------------------------
    // Stops playback (OnStop runs), then reads the file's format and sizes; the position
    // goes to 0. A missing or unreadable file, or one whose sample rate the output cannot
    // take (CheckPlayable), throws AppError and the previous file stays. An empty name
    // unloads the file.
    void SetFileName(const QString &path);
    // Throws AppError with the text of an unreadable wave file ("Invalid wave file...") when
    // the read file's sample rate lies outside kLowestRate..kHighestRate.
    static void CheckPlayable(const TMMWave &wave);
    QString FileName() const { return m_wave.fileName(); }  // expanded to a full path
    const TMMWave &Wave() const { return m_wave; }
    bool HasFile() const { return m_wave.isValid(); }
    // True when a file is loaded and its audio is not empty.
    bool HasAudio() const;
    qint64 LengthMs() const;
    // The PCM the device gets for the loaded file (and that OnData carries).
    PcmFormat OutputFormat() const;

    // --- Transport -----------------------------------------------------------------------
    State state() const { return m_state; }
    bool IsPlaying() const { return m_state == State::Playing; }
    bool IsPaused() const { return m_state == State::Paused; }

    // Starts from the position, or from the beginning when the position is at the end.
    // Nothing while playing or paused, or without audio. Throws AppError when the sound
    // output cannot be opened or the format cannot be decoded; the player stays stopped.
    void Play();
    void Pause();    // while playing: holds the sound and the position
    void Restart();  // while paused: goes on from the position
    // Ends playback; the position returns to the beginning. Nothing while stopped.
    void Stop();

    qint64 Position() const;
    // Kept within 0..LengthMs(). While playing the sound goes on from there without a pause
    // or restart notification; while paused it stays paused there; while stopped the next
    // Play starts there.
    void SetPosition(qint64 ms);
    // Where playback ends short of the file's end; -1 (the default) is the file's end. Sound
    // that reaches it ends as at the end of the file (OnStop, position back to 0). It holds
    // until playback ends or the position is set; set it after SetPosition.
    void SetEndPosition(qint64 ms);
    qint64 EndPosition() const { return m_endMs; }

    Notify OnStart;
    Notify OnPause;
    Notify OnRestart;
    Notify OnStop;
    DataNotify OnData;
    // The device failed while playing (the sound server went away): raised after OnStop.
    std::function<void(const QString &message)> OnError;

private:
    class Stream;

    void startFrom(qint64 ms);
    qint64 outputBytesFor(qint64 ms) const;
    void stopDevice();
    void onPoll();
    void onDrained();
    void onDeviceError(const QString &message);
    void queueFed(const char *data, qint64 count);
    bool raiseDue(qint64 playedUs);
    void finish();

    PlaybackDevice &m_device;
    TMMWave m_wave;
    State m_state = State::Stopped;
    qint64 m_baseMs = 0;     // file position where the device's current run began
    qint64 m_pausedMs = 0;   // position while paused
    qint64 m_endMs = -1;     // where playback ends; -1: the file's end
    bool m_suspended = false;  // paused with the device suspended (not stopped by a move)
    quint64 m_run = 0;       // changes with every start and stop of the device
    qint64 m_usAtStart = 0;  // the device's played time when the current run began
    PcmFormat m_openFormat;
    std::shared_ptr<Stream> m_stream;

    // Buffers handed to the device and not yet announced, with the device time at which
    // each begins to be heard.
    struct Fed {
        qint64 startUs;
        QByteArray pcm;
    };
    std::deque<Fed> m_fed;
    QByteArray m_filling;    // the buffer being filled
    qint64 m_fedBytes = 0;   // bytes handed to the device in this run
    QTimer m_poll;
};
