// SPDX-License-Identifier: GPL-3.0-or-later
#include "vox/LiveVox.h"

#include "automation/HourlyRollover.h"
#include "log/ActivityLog.h"
#include "log/LogText.h"
#include "platform/AppError.h"
#include "platform/Clock.h"
#include "platform/DiskSpace.h"
#include "platform/TimerGranularity.h"
#include "recording/BurstDetector.h"
#include "recording/LevelValue.h"
#include "recording/RecordingChain.h"
#include "recording/RecordingNames.h"
#include "recording/Retention.h"
#include "recording/SteppedDetector.h"
#include "recording/VoxDecisions.h"
#include "recording/WaveFile.h"
#include "recording/WaveIn.h"
#include "shell/NumberText.h"
#include "shell/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>
#include <algorithm>

namespace {

constexpr qint64 kRefreshSizesMs = 1000;

}  // namespace

// Owns the whole chain and ties it together with callbacks. The input drives everything: a buffer
// reaches bufferReady, which runs the detector's due ticks and then sets the gate, while the
// file's Output callback feeds the level that both of them read. The callbacks hold `this`, so the
// object must stay where it was built.
class LiveVox::Run {
public:
    Run(LiveVoxOptions o, CaptureDevice &device, const DiskSpace &disk, const Clock &clock, VoxCodecs &codecs,
        LiveVox &owner)
        : m_o(std::move(o)), m_disk(disk), m_clock(clock), m_owner(owner), m_in(device), m_file(disk) {
        m_locale = QLocale();
        m_level.setDecay(m_o.decay);
        ConfigureRecordingChain(m_in, m_file);
        m_in.SetWaveFormat(m_o.format);
        m_in.EncoderFactory = [&codecs](const WaveFormat &f) { return codecs.encoder(f); };
        m_in.SetPreRollMs(m_o.preRollMs);
        // The chain hands over its stages as functions, and this one runs them on the spot instead
        // of queuing them.
        ConnectRecordingChain(m_in, m_file, [](const std::function<void()> &stage) { stage(); });
        m_in.OutputWriting = [this] { return m_file.isStarted() && m_file.Enabled(); };
        // Output below needs the display format to read its samples, and it is known only once the
        // input is open.
        m_in.OnOpen = [this] { m_display = m_in.DisplayFormat(); };
        m_in.OnBufferReady = [this](const QByteArray &) { bufferReady(); };
        m_in.OnError = [this](const QString &m) { inputLost(m); };
        m_in.OnLost = [this](qint64 ms) {
            notice(QStringLiteral("%1 of captured sound could not be kept and is missing from the recording: "
                                  "the program was held up for too long.")
                       .arg(FormatMilliseconds(ms)));
        };
        m_in.OnNotice = [this](const QString &m) { notice(m); };
        // The level is fed with the display PCM, not with the recording format, so a compressed
        // format can be metered too. Both calls use m_now, the same clock as the ticks.
        m_file.Output = [this](const QByteArray &b) {
            m_level.feed(m_in.DisplayPcm(b), m_display.bitsPerSample, m_display.channels,
                         m_display.sampleRate, m_now);
            m_level.advance(m_now);
        };
        // Also runs when this class closes the file itself. m_closing marks those cases, so that
        // only an unexpected close is reported as a failure.
        m_file.OnClose = [this] {
            if (m_closing)
                return;
            // The file closed itself: a full disk or a failed write.
            const QString why = m_file.closeCause() == TMMWaveFile::CloseCause::NoRoom
                                    ? QStringLiteral("the disk is full")
                                    : QStringLiteral("writing to the disk failed");
            const QString text =
                QStringLiteral("%1: %2; the recording was closed at %3, complete and playable")
                    .arg(m_path, why, FormatMilliseconds(m_file.Wave().length()));
            // finish() closes the input and the file, which must wait until the file has returned
            // from its own OnClose, hence the zero timer. With m_retry as the context, the call is
            // dropped if this object is destroyed first.
            QTimer::singleShot(0, &m_retry, [this, text] {
                finish();
                if (m_owner.onFailed)
                    m_owner.onFailed(text);
            });
        };

        m_detector.level = [this] { return level(); };
        m_detector.trigger = [this] { return m_o.trigger; };
        m_detector.armed = [this] { return m_recording; };
        m_detector.recording = [this] { return m_recording; };
        m_detector.logging = [this] { return m_o.logging; };
        m_detector.finishText = [this] { return m_log.BurstFinishText; };
        m_detector.burstStart = [this] { burstStart(); };
        m_detector.burstEnd = [this] { burstEnd(); };

        m_retry.setSingleShot(true);
        m_retry.setInterval(kRetryMs);
        QObject::connect(&m_retry, &QTimer::timeout, [this] { retry(); });
    }

    void start() {
        const QString folder = QDir(m_o.folder).absolutePath();
        if (!QDir(folder).exists())
            throw AppError(QStringLiteral("%1: no such folder").arg(folder));
        openRecording();
    }

    // May be called again after a stop, since finish() returns at once when nothing is open. The
    // timer is stopped first so that no retry opens a new recording afterwards.
    void stop() {
        m_retry.stop();
        finish();
    }

    QString fileName() const { return m_recording ? m_path : QString(); }
    int bursts() const { return m_bursts; }

private:
    // ---- A recording ----

    QString newBase() const {
        return FreeRecordingBase(
            QDir(m_o.folder).absoluteFilePath(RecordingBaseName(m_clock.now(), m_o.names, m_locale)));
    }

    // A new log for the recording of `base`, its rows in the time the files are named in.
    void newLog(const QString &base) {
        m_log = ActivityLog();
        m_log.UtcTimes = m_o.names.utc;
        m_log.LogPath = base + QStringLiteral(".log");
    }

    // The folder within its limits: the recording in progress and its log stay.
    void keepWithinLimits() {
        if (!m_o.keep.active() || !m_recording)
            return;
        const QDateTime now = m_clock.now();
        // Noted before the removal runs, so the next pass falls due an hour after this one began.
        m_keptAt = now;
        const QList<RetentionRemoval> removed =
            Retention(QFileInfo(m_path).absolutePath(), m_o.keep, {m_path, m_log.LogPath}, m_locale).run(now);
        if (m_owner.onRemoved)
            for (const RetentionRemoval &r : removed)
                m_owner.onRemoved(r);
    }

    // Used for the first recording and for each retry. When it throws, the input is closed, the
    // new file is removed and m_recording is still false, so it can simply be called again.
    void openRecording() {
        const QString base = newBase();
        m_path = base + QStringLiteral(".wav");
        m_file.Wave().setFileName(m_path);
        // The gate starts shut; nothing is written until gate() finds a level that opens it.
        m_file.setEnabled(false);
        newLog(base);
        m_level.reset();
        // The sound's clock starts again at zero with each opening of the input, and so does
        // everything measured on it.
        m_now = 0;
        m_lastRefresh = 0;
        m_gateOpenedAt = 0;
        m_recordedMs = 0;
        m_recordTimeText = QStringLiteral("00:00.000");
        m_timers.reset(kFastTimerIntervalMs);
        m_closing = false;
        try {
            m_in.Open();  // the file is created
            PrepareRecordingFile(m_file);
            m_in.Start();
        } catch (...) {
            // Keeps OnClose from reporting this cleanup as a disk failure. The exception goes on
            // to start() or retry().
            m_closing = true;
            if (m_in.Opened())
                m_in.Close();
            m_closing = false;
            QFile::remove(m_path);
            throw;
        }
        // Read just after the input has started, so that m_started plus m_now gives the wall clock
        // of a sound.
        m_started = m_clock.now();
        m_hourFrom = m_started;
        m_recording = true;
        m_timers.startRecording();
        // Must come after m_recording is set, or keepWithinLimits would return without doing
        // anything.
        keepWithinLimits();
    }

    // The recording ends: the last sound goes in, the burst in progress gets its end.
    void finish() {
        if (!m_recording && !m_in.Opened())
            return;
        // Noted before Stop, together with the flag for recording and logging, to know whether a
        // row needs its end written below.
        const bool rowOpen = m_recording && m_o.logging && m_log.RowInProgress();
        m_closing = true;
        m_in.Stop();
        m_in.Close();
        // The position is taken again after the last sound has gone in, so the row ends where the
        // recording ends. m_recording is still true here, which lets an error from burstEnd reach
        // the log as a notice.
        if (rowOpen) {
            posTimerTick();
            burstEnd();
        }
        m_recording = false;
        m_closing = false;
        // The recording is already closed, so a log that cannot be written is let go. This also
        // runs from the destructor, where an escaping exception would end the program.
        try {
            m_log.FlushNotices();
        } catch (const AppError &) {
        }
    }

    // Since finish() comes first, m_recording is false when notice() runs, so this message goes to
    // the user and not into the log.
    void inputLost(const QString &message) {
        finish();
        notice(QStringLiteral("%1; recording again as soon as there is an input").arg(message));
        m_retry.start();
    }

    // The timer is single-shot, so a failed attempt has to start it again. Failures are not
    // reported, which avoids a message every two seconds while the input is away.
    void retry() {
        try {
            openRecording();
            // Said to the user only: the new recording's log begins with its first burst.
            if (m_owner.onNotice)
                m_owner.onNotice(QStringLiteral("recording again into %1").arg(m_path));
        } catch (const AppError &) {
            m_retry.start();
        }
    }

    // A new file at the hour: the input goes on, the file is finished and a new one begun;
    // a burst in progress ends in the old log and begins again in the new one.
    void nextHour() {
        const bool rowOpen = m_o.logging && m_log.RowInProgress();
        if (rowOpen) {
            posTimerTick();
            burstEnd();
        }
        // This close is intended, and the flag keeps OnClose from treating it as a failed write.
        m_closing = true;
        m_file.close();
        m_closing = false;
        const QString base = newBase();
        m_path = base + QStringLiteral(".wav");
        m_file.Wave().setFileName(m_path);
        newLog(base);
        // The input stays open throughout, so the new file takes the format that is already
        // running.
        m_file.open(m_in.GetWaveFormat());
        PrepareRecordingFile(m_file);
        m_file.start();
        m_hourFrom = m_clock.now();
        // m_now goes on counting from the input's start, so the start time is moved to fit. With
        // 1800000 ms at 21:00:00, m_started becomes 20:30:00 and the sum is 21:00:00 again. This
        // also takes up any drift between the sound's clock and the wall clock.
        m_started = m_hourFrom.addMSecs(-m_now);
        m_lastRefresh = m_now;
        // Takes the position in the new file before burstStart uses it; otherwise the new log's
        // first row could carry a position from the old file.
        posTimerTick();
        if (rowOpen)
            burstStart();
        keepWithinLimits();
    }

    // An hour of the time the files are named in has begun since the file was opened.
    bool hourBegun(const QDateTime &now) const {
        // Both times are converted to the time used in the names first, because the hours need not
        // turn together: in a zone at +05:30, the UTC hour begins at half past the local one.
        return HourlyChangeDue(RecordingNameTime(m_hourFrom, m_o.names), RecordingNameTime(now, m_o.names));
    }

    // ---- The sound's clock ----

    void bufferReady() {
        // The moment this buffer's last sound was captured.
        const qint64 at = std::max(m_now, m_in.Position() - m_in.WaitingMs());
        // `at` is never below m_now, so the clock cannot run backwards. The ticks due before it
        // see the gate as the previous buffer left it.
        tickUntil(at);
        m_now = at;
        gate();
        if (m_recording && m_now - m_lastRefresh >= kRefreshSizesMs) {
            m_lastRefresh = m_now;
            m_file.Wave().refreshSizes();
        }
        if (!m_recording)
            return;
        const QDateTime now = m_clock.now();
        // During a backlog the change waits for a later buffer; m_hourFrom has not moved, so the
        // hour stays due. The limits are also applied when m_keptAt lies in the future, as after
        // the clock was set back, which would otherwise hold them off for longer than an hour.
        if (hourBegun(now) && !m_in.Backlogged())
            nextHour();
        else if (m_o.keep.active() && !(m_keptAt <= now && m_keptAt.msecsTo(now) < kKeepEveryMs))
            keepWithinLimits();
    }

    // Each tick sees its own due time in m_now. With ticks due at 100 and 200 and a buffer ending
    // at 250, the detector runs at 100 and at 200, and the caller then sets 250.
    void tickUntil(qint64 at) {
        for (qint64 next = m_timers.nextDue(); next <= at; next = m_timers.nextDue()) {
            m_now = next;
            m_timers.tickDue();
        }
    }

    // Brings the meter up to m_now before reading it, so the detector and the gate judge the same
    // moment.
    int level() {
        m_level.advance(m_now);
        return m_level.value();
    }

    // Only clears the text; actualRecordTime formats it when it is next asked for. This runs on
    // fast ticks, and few of them need the text.
    void posTimerTick() {
        m_recordedMs = ClampToInt32(m_file.Wave().position());
        m_recordTimeText.clear();
    }
    const QString &actualRecordTime() {
        if (m_recordTimeText.isEmpty())
            m_recordTimeText = FormatMilliseconds(m_recordedMs);
        return m_recordTimeText;
    }

    void gate() {
        switch (GateStepFor(level(), m_o.trigger, m_recording)) {
        case GateStep::Write:
            // Only the step from shut to open does this work; later loud buffers find the gate
            // open. The position is read before the pre-roll is written, so m_gateOpenedAt points
            // at the first sound of the pre-roll.
            if (!m_file.Enabled()) {
                m_file.setEnabled(true);
                // The sound left out just before this buffer goes in first.
                m_gateOpenedAt = ClampToInt32(m_file.Wave().position());
                m_file.writeAhead(m_in.TakePreRoll());
            }
            break;
        case GateStep::Standby:
            // Saved as the gate shuts, because the detector ends the burst later and reads this
            // text through finishText.
            m_log.BurstFinishText = actualRecordTime().left(kBurstTextMaxLength);
            m_file.setEnabled(false);
            break;
        case GateStep::Keep:
            break;
        }
    }

    void burstStart() {
        const QDateTime at = RecordingNameTime(m_started.addMSecs(m_now), m_o.names);
        const QString date = m_locale.toString(at.date(), QLocale::ShortFormat);
        const QString time = LongTimeText(at.time(), m_locale);
        BurstStartResult r;
        // With pre-roll, the row points at where the kept sound begins. If the gate opened at
        // 12000 ms and 500 ms went in ahead, the row says 12000 and not 12500. With the gate still
        // shut, the current position is where the next sound will go.
        if (m_o.preRollMs > 0) {
            const qint32 startMs = m_file.Enabled() ? m_gateOpenedAt : ClampToInt32(m_file.Wave().position());
            r = m_log.BurstStart(date, time, FormatMilliseconds(startMs), startMs);
        } else {
            r = m_log.BurstStart(date, time, actualRecordTime(), m_recordedMs);
        }
        m_burstBegan = at;
        // A burst that runs across the hour is counted twice, since nextHour begins it again in
        // the new log.
        ++m_bursts;
        if (!r.error.isEmpty())
            notice(QStringLiteral("log: ") + r.error);
    }

    void burstEnd() {
        // A row that could not be completed is reported as a notice and onBurst is not called for
        // it.
        const BurstEndResult r = m_log.BurstEnd(actualRecordTime(), m_recordedMs, 0, false);
        if (!r.error.isEmpty()) {
            notice(QStringLiteral("log: ") + r.error);
            return;
        }
        // Widened before the subtraction so that it is done in 64 bits. nextHour calls this before
        // it changes m_path, so the burst is given the file it was recorded in.
        if (m_owner.onBurst)
            m_owner.onBurst({m_burstBegan, qint64(m_log.BurstEndMs) - m_log.BurstStartMs, m_path});
    }

    void notice(const QString &text) {
        if (m_recording && m_o.logging) {
            // A notice that cannot be logged must still reach the user, so the error stops here.
            try {
                m_log.AddNotice(text);
            } catch (const AppError &) {
            }
        }
        if (m_owner.onNotice)
            m_owner.onNotice(text);
    }

    LiveVoxOptions m_o;
    // This, the clock, the device and the codecs are held by reference and must outlive the
    // recorder.
    const DiskSpace &m_disk;
    const Clock &m_clock;
    LiveVox &m_owner;
    TMMWaveIn m_in;
    TMMWaveFile m_file;
    TMMLevelValue m_level;
    BurstDetector m_detector;
    ActivityLog m_log;
    QLocale m_locale;
    PcmFormat m_display;
    QTimer m_retry;

    QString m_path;
    QDateTime m_started;  // wall clock of the recording's first sound
    QDateTime m_hourFrom;  // when the file was opened, for the hourly change
    QDateTime m_keptAt;    // when the folder was last kept within its limits
    qint64 m_now = 0;  // ms of sound since the recording's start
    qint64 m_lastRefresh = 0;
    bool m_recording = false;
    bool m_closing = false;
    // Refers to m_detector and m_now, and so is declared after both.
    SteppedDetector m_timers{m_detector, m_now, [this] { posTimerTick(); }};
    qint32 m_recordedMs = 0;
    qint32 m_gateOpenedAt = 0;
    QString m_recordTimeText = QStringLiteral("00:00.000");
    QDateTime m_burstBegan;
    int m_bursts = 0;
};

LiveVox::LiveVox(LiveVoxOptions options, CaptureDevice &device, const DiskSpace &disk, const Clock &clock,
                 VoxCodecs &codecs)
    : m_run(std::make_unique<Run>(std::move(options), device, disk, clock, codecs, *this)) {}

// Completes the recording if stop() was not called. The callbacks can still run here, so what they
// capture has to be alive.
LiveVox::~LiveVox() {
    if (m_run)
        m_run->stop();
}

void LiveVox::start() {
    m_run->start();
}
void LiveVox::stop() {
    m_run->stop();
}
QString LiveVox::fileName() const {
    return m_run->fileName();
}
int LiveVox::bursts() const {
    return m_run->bursts();
}
