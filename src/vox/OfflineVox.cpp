// SPDX-License-Identifier: GPL-3.0-or-later
#include "vox/OfflineVox.h"

#include "log/ActivityLog.h"
#include "log/LogText.h"
#include "platform/AppError.h"
#include "platform/TimerGranularity.h"
#include "recording/BurstDetector.h"
#include "recording/LevelValue.h"
#include "recording/RecordingChain.h"
#include "recording/SteppedDetector.h"
#include "recording/VoxDecisions.h"
#include "recording/WaveFile.h"
#include "recording/WaveIn.h"
#include "shell/NumberText.h"
#include "shell/RegularFile.h"
#include "shell/Texts.h"
#include "vox/WaveInput.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <array>
#include <utility>

namespace {

// The input, handed to the audio input as a sound card hands over what it captured.
class FedCaptureDevice final : public CaptureDevice {
public:
    void open(const PcmFormat &) override { m_open = true; }
    void start() override { m_running = true; }
    void stop() override { m_running = false; }
    void close() override { m_open = m_running = false; }
    bool isOpen() const override { return m_open; }
    void deliver(const QByteArray &bytes) {
        if (m_running && m_data && !bytes.isEmpty())
            m_data(bytes);
    }

private:
    bool m_open = false;
    bool m_running = false;
};

// ceil(a / b) for a >= 0, b > 0.
qint64 ceilDiv(qint64 a, qint64 b) { return (a + b - 1) / b; }

class Run {
public:
    Run(const VoxOptions &o, const DiskSpace &disk, VoxCodecs &codecs,
        const std::function<void(const VoxProgress &)> &progress)
        : m_o(o), m_codecs(codecs), m_progress(progress), m_in(m_device), m_file(disk) {
        m_capture = VoxCaptureFormat(o.format);
        m_bytesPerSecond = qint64(m_capture.sampleRate) * m_capture.channels * (m_capture.bitsPerSample / 8);
        m_level.setDecay(o.decay);
        m_locale = QLocale();

        ConfigureRecordingChain(m_in, m_file);
        m_in.SetWaveFormat(o.format);
        m_in.EncoderFactory = [&codecs](const WaveFormat &f) { return codecs.encoder(f); };
        m_encoded = !o.format.isPcm();

        m_in.OnBufferReady = [this](const QByteArray &) { gate(); };
        ConnectRecordingChain(m_in, m_file, [](const std::function<void()> &stage) { stage(); });
        m_in.OnOpen = [this] { m_display = m_in.DisplayFormat(); };
        m_in.OnStop = [this] { m_recording = false; };
        m_file.Output = [this](const QByteArray &b) {
            m_level.feed(m_in.DisplayPcm(b), m_display.bitsPerSample, m_display.channels, m_display.sampleRate,
                         m_now);
            m_level.advance(m_now);
        };
        // The file closed itself (free space, a failed write): the recording ends here.
        m_file.OnClose = [this] {
            if (!m_closing) {
                m_result.diskFull = true;
                m_recording = false;
                m_in.Stop();
            }
        };

        m_log.LogPath = ChangeFileExt(o.output, QStringLiteral(".log"));
        // The run ends with its recording: the log's handle need not be opened for each write.
        m_log.HoldOpen = true;
        // An hour of input takes a few hundred buffers a millisecond: the drive's free space
        // is read again every 10 ms, and before every buffer near a full drive.
        m_file.FreeSpaceReuse = std::chrono::milliseconds(10);

        m_timer4.interval = 50;
        m_timers.reset(timerIntervalMs(1));
        m_detector.level = [this] { return level(); };
        m_detector.trigger = [this] { return m_o.trigger; };
        m_detector.armed = [this] { return m_recording; };
        m_detector.recording = [this] { return m_recording; };
        m_detector.logging = [this] { return m_o.logging; };
        m_detector.finishText = [this] { return m_log.BurstFinishText; };
        m_detector.burstStart = [this] {
            const BurstStartResult r =
                m_log.BurstStart(dateText(), timeText(), actualRecordTime(), m_recordedMs);
            ++m_bursts;
            if (!r.error.isEmpty())
                m_result.logErrors.append(r.error);
        };
        m_detector.burstEnd = [this] { burstEnd(); };
    }

    VoxResult go() {
        const std::unique_ptr<VoxInput> reader = OpenVoxInput(m_o.input, m_capture, m_codecs);
        m_reader = reader.get();
        if (!m_o.start.isValid()) {
            // The input was finished when it was last written: it began its length before.
            const QDateTime modified = QFileInfo(m_o.input).lastModified();
            m_o.start = reader->durationMs() > 0 ? modified.addMSecs(-reader->durationMs()) : modified;
        }
        // The output and its log are replaced, never appended to; only regular files are.
        for (const QString &path : {m_o.output, m_log.LogPath}) {
            const QString why = ReplaceableOutput(path);
            if (!why.isEmpty())
                throw AppError(QStringLiteral("%1: %2; only a regular file is replaced").arg(path, why));
        }
        QFile::remove(m_o.output);
        QFile::remove(m_log.LogPath);
        // Record: the file is named, the input opens (creating the file) and starts.
        m_file.Wave().setFileName(m_o.output);
        m_in.Open();
        PrepareRecordingFile(m_file);
        m_in.Start();
        m_recording = true;
        // Running since start-up: the clock labels and the detector's first timer; started by
        // Record: the recorded length.
        m_timer4.start(0);
        m_timers.startRecording();

        m_result.start = m_o.start;
        feedAll();
        finish();
        m_reader = nullptr;
        m_result.inputMs = m_captured * 1000 / std::max<qint64>(1, m_bytesPerSecond);
        m_result.recordedMs = m_file.Wave().length();
        m_result.bursts = m_bursts;
        if (QFile::exists(m_log.LogPath) && m_o.logging)
            m_result.logPath = m_log.LogPath;
        return m_result;
    }

private:
    // ---- The input on the audio's clock ----

    // Bytes captured by the end of millisecond t.
    qint64 capturedBy(qint64 t) const { return t * m_bytesPerSecond / 1000; }

    // Makes sure `bytes` of input are waiting (fewer at the end of the input).
    void fill(qint64 bytes) {
        while (m_waiting.size() - m_waitingFrom < bytes && !m_inputEnded) {
            const QByteArray more = m_reader->read();
            if (more.isEmpty()) {
                m_inputEnded = true;
                break;
            }
            if (m_waitingFrom > 0) {
                m_waiting.remove(0, m_waitingFrom);
                m_waitingFrom = 0;
            }
            m_waiting.append(more);
        }
    }

    // Hands the sound captured up to the end of millisecond t to the input.
    void captureTo(qint64 t) {
        const qint64 want = capturedBy(t) - m_captured;
        if (want <= 0)
            return;
        fill(want);
        const qint64 n = std::min<qint64>(want, m_waiting.size() - m_waitingFrom);
        if (n <= 0)
            return;
        m_device.deliver(QByteArray(m_waiting.constData() + m_waitingFrom, n));
        m_waitingFrom += n;
        m_captured += n;
    }

    // The next millisecond at which something happens: a buffer is full (PCM; an encoded
    // recording's buffers fill as the encoder gives blocks, so every millisecond counts) or a
    // timer ticks.
    qint64 nextEvent() const {
        qint64 next = std::min(m_timer4.due(), m_timers.nextDue());
        if (m_encoded)
            return std::min(next, m_now + 1);
        return std::min(next, nextBufferMs());
    }

    // The millisecond at which the next buffer of the input is full.
    qint64 nextBufferMs() const {
        const qint64 bufferBytes = m_in.BufferSize();
        const qint64 filled = (m_captured / bufferBytes + 1) * bufferBytes;
        return std::max(m_now + 1, ceilDiv(filled * 1000, m_bytesPerSecond));
    }

    void feedAll() {
        qint64 reportAt = 1000;
        while (m_recording) {
            qint64 next = nextEvent();
            fill(capturedBy(next) - m_captured);
            const qint64 available = m_waiting.size() - m_waitingFrom;
            if (available <= 0)
                break;  // the input ended at m_now
            const bool ends = m_captured + available < capturedBy(next);
            if (ends)
                next = ceilDiv((m_captured + available) * 1000, m_bytesPerSecond);  // its last millisecond
            // Sound captured between buffers changes nothing until its buffer is full: it is
            // handed over when a buffer fills (every millisecond while encoding) and at the end.
            const bool bufferFull = m_encoded || ends || next >= nextBufferMs();
            m_now = next;
            if (bufferFull)
                captureTo(m_now);
            if (!m_recording)
                break;
            tickTimers();
            if (m_now >= reportAt && m_progress) {
                reportAt = m_now + 1000;
                m_progress({m_reader->progress(), m_now, m_bursts});
            }
        }
    }

    // The end of the input closes the recording as the end of a session does.
    void finish() {
        const bool rowOpen = m_recording && m_o.logging && m_log.RowInProgress();
        m_closing = true;
        m_in.Stop();
        m_recording = false;
        m_in.Close();
        if (rowOpen) {
            posTimerTick();
            burstEnd();
        }
        if (m_progress)
            m_progress({1.0, m_now, m_bursts});
    }

    // ---- The window's timers ----

    void tickTimers() {
        // The clock labels' timer comes first, as in the window.
        if (m_timer4.due() <= m_now) {
            m_timer4.last = m_now;
            m_clockAt = m_now;
        }
        m_timers.tickDue();
    }

    int level() {
        m_level.advance(m_now);
        return m_level.value();
    }

    void posTimerTick() {
        const qint32 recordedMs = ClampToInt32(m_file.Wave().position());
        // The caption is made again only when it changes: between bursts every buffer asks for it.
        if (recordedMs != m_recordedMs || !m_recordTimeTicked)
            m_recordTimeText.clear();
        m_recordTimeTicked = true;
        m_recordedMs = recordedMs;
    }
    const QString &actualRecordTime() {
        if (m_recordTimeText.isEmpty())
            m_recordTimeText = m_recordedMs < 0 ? QStringLiteral("00:00.000") : FormatMilliseconds(m_recordedMs);
        return m_recordTimeText;
    }

    // The clock labels as their last refresh left them.
    QString dateText() {
        if (m_clockAt < 0)
            return QStringLiteral("Datelbl2");
        return m_locale.toString(clock().date(), QLocale::ShortFormat);
    }
    QString timeText() {
        if (m_clockAt < 0)
            return QStringLiteral("Timelbl2");
        return LongTimeText(clock().time(), m_locale);
    }
    // The local date and time of the last refresh, worked out once for both labels: each
    // conversion to local time has the C library look at the time zone file again.
    const QDateTime &clock() {
        if (m_clockTimeAt != m_clockAt) {
            m_clockTime = m_o.start.addMSecs(m_clockAt);
            m_clockTimeAt = m_clockAt;
        }
        return m_clockTime;
    }

    void gate() {
        switch (GateStepFor(level(), m_o.trigger, m_recording)) {
        case GateStep::Write:
            m_file.setEnabled(true);
            break;
        case GateStep::Standby:
            m_log.BurstFinishText = actualRecordTime().left(kBurstTextMaxLength);
            m_file.setEnabled(false);
            break;
        case GateStep::Keep:
            break;
        }
    }

    void burstEnd() {
        // No log window to reload: the log is not read back.
        const BurstEndResult r = m_log.BurstEnd(actualRecordTime(), m_recordedMs, 0, false);
        if (!r.error.isEmpty())
            m_result.logErrors.append(r.error);
    }

    VoxOptions m_o;
    VoxCodecs &m_codecs;
    const std::function<void(const VoxProgress &)> &m_progress;
    FedCaptureDevice m_device;
    TMMWaveIn m_in;
    TMMWaveFile m_file;
    TMMLevelValue m_level;
    BurstDetector m_detector;
    ActivityLog m_log;
    QLocale m_locale;
    PcmFormat m_capture;
    PcmFormat m_display;
    qint64 m_bytesPerSecond = 8000;
    bool m_encoded = false;

    VoxInput *m_reader = nullptr;
    QByteArray m_waiting;       // input read, not yet captured
    qsizetype m_waitingFrom = 0;
    bool m_inputEnded = false;
    qint64 m_captured = 0;      // bytes handed to the input

    qint64 m_now = 0;           // ms since the input's first sample
    bool m_recording = false;   // the window's Close button is enabled
    bool m_closing = false;
    SteppedDetector::Timer m_timer4;
    SteppedDetector m_timers{m_detector, m_now, [this] { posTimerTick(); }};
    qint64 m_clockAt = -1;      // ms of the clock labels' last refresh
    qint64 m_clockTimeAt = -1;  // the refresh m_clockTime is of
    QDateTime m_clockTime;
    qint32 m_recordedMs = 0;
    QString m_recordTimeText = QStringLiteral("00:00.000");
    bool m_recordTimeTicked = false;  // the caption is still the one before the first tick
    int m_bursts = 0;
    VoxResult m_result;
};

}  // namespace

PcmFormat VoxCaptureFormat(const WaveFormat &format) {
    PcmFormat f;
    f.sampleRate = int(format.samplesPerSec);
    f.channels = format.channels;
    f.bitsPerSample = format.isPcm() ? format.bitsPerSample : 16;
    return f;
}

OfflineVox::OfflineVox(VoxOptions options, const DiskSpace &disk, VoxCodecs &codecs)
    : m_options(std::move(options)), m_disk(disk), m_codecs(codecs) {}

VoxResult OfflineVox::run() {
    Run r(m_options, m_disk, m_codecs, onProgress);
    return r.go();
}
