// SPDX-License-Identifier: GPL-3.0-or-later
// The audio input over a scripted capture device: buffering, order, notifications, pause,
// position, properties and error texts.
#include "platform/AppError.h"
#include "recording/WaveIn.h"

#include <gtest/gtest.h>

#include <memory>

#include <QStringList>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Capture device whose data and failures the test hands in; it records the calls made.
class FakeCapture final : public CaptureDevice {
public:
    void open(const PcmFormat &format) override {
        calls << "open";
        if (!openError.isEmpty())
            throw AppError(openError);
        opened = true;
        lastFormat = format;
    }
    void start() override {
        calls << "start";
        if (!startError.isEmpty())
            throw AppError(startError);
        running = true;
    }
    void stop() override {
        calls << "stop";
        running = false;
    }
    void close() override {
        calls << "close";
        opened = running = false;
    }
    bool isOpen() const override { return opened; }

    // What the event loop would deliver.
    void feed(const QByteArray &bytes) {
        if (running && m_data)
            m_data(bytes);
    }
    void fail(const QString &message) {
        running = false;
        if (m_error)
            m_error(message);
    }
    void lose(qint64 bytes) {
        if (running && m_loss)
            m_loss(bytes);
    }
    // Sound captured but not yet handed over; the input's stop takes it.
    void handOverWaiting() override {
        const QByteArray bytes = std::exchange(waiting, {});
        feed(bytes);
    }
    QByteArray waiting;

    QStringList calls;
    QString openError;
    QString startError;
    PcmFormat lastFormat;
    bool opened = false;
    bool running = false;
};

// Bytes 0, 1, 2, ... (mod 251) so that order and loss show in the delivered buffers.
QByteArray counting(qsizetype from, qsizetype count) {
    QByteArray b;
    for (qsizetype i = 0; i < count; ++i)
        b.append(static_cast<char>((from + i) % 251));
    return b;
}

class WaveInTest : public ::testing::Test {
protected:
    WaveInTest() {
        in.OnBufferReady = [this](const QByteArray &b) {
            events << QStringLiteral("ready %1").arg(b.size());
            delivered.append(b);
        };
        in.Output = [this](const QByteArray &b) { events << QStringLiteral("output %1").arg(b.size()); };
        in.OnOpen = [this] { events << "OnOpen"; };
        in.OnClose = [this] { events << "OnClose"; };
        in.OnStart = [this] { events << "OnStart"; };
        in.OnStop = [this] { events << "OnStop"; };
        in.OnError = [this](const QString &m) { events << "OnError " + m; };
    }

    QStringList readyEvents() const { return events.filter(QStringLiteral("ready ")); }

    FakeCapture device;
    TMMWaveIn in{device};
    QStringList events;
    QByteArray delivered;
};

TEST_F(WaveInTest, DefaultsAreTheRecordingChainsSettings) {
    EXPECT_EQ(in.SampleRate(), 8000);
    EXPECT_EQ(in.BitLength(), 8);
    EXPECT_EQ(in.Mode(), WaveInMode::Mono);
    EXPECT_EQ(in.BufferSize(), 2004);
    EXPECT_EQ(in.NumBuffers(), 20);
    EXPECT_EQ(in.GetWaveFormat(), WaveFormat::pcm(8000, 8, 1));
    EXPECT_FALSE(in.Opened());
    EXPECT_FALSE(in.Started());
}

// Chunk sizes as the device may hand them: tiny, odd, exactly a buffer, several at once.
struct ChunkCase {
    const char *name;
    std::vector<int> chunks;
};
void PrintTo(const ChunkCase &c, std::ostream *os) {
    *os << c.name;
}

class WaveInChunks : public WaveInTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(WaveInChunks, HandsOnWholeBuffersInOrderThenTheRestAtStop) {
    in.Start();
    qsizetype total = 0;
    for (int n : GetParam().chunks) {
        device.feed(counting(total, n));
        total += n;
        // Everything whole is handed on at once; only a part-filled buffer waits.
        EXPECT_EQ(delivered.size(), total / 2004 * 2004);
    }
    in.Stop();
    EXPECT_EQ(delivered, counting(0, total)) << "nothing lost, nothing repeated, in order";
    const QStringList ready = readyEvents();
    for (int i = 0; i + 1 < ready.size(); ++i)
        EXPECT_EQ(ready[i], "ready 2004");
    if (total % 2004) {
        EXPECT_EQ(ready.last(), QStringLiteral("ready %1").arg(total % 2004));
    }
    EXPECT_EQ(ready.size(), (total + 2003) / 2004);
    EXPECT_EQ(in.DroppedBuffers(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, WaveInChunks,
    ::testing::Values(ChunkCase{"OneByteAtATime", std::vector<int>(4100, 1)},
                      ChunkCase{"ExactBuffers", {2004, 2004, 2004}},
                      ChunkCase{"OddSizes", {1000, 1003, 1, 2005, 7, 4000}},
                      ChunkCase{"SeveralBuffersInOneChunk", {2004 * 5 + 17}},
                      ChunkCase{"LessThanOneBuffer", {100}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WaveInTest, EachBufferGoesToTheGateThenToTheOutput) {
    in.Start();
    device.feed(counting(0, 2004 * 2));
    EXPECT_EQ(events.mid(events.indexOf("OnStart") + 1),
              (QStringList{"ready 2004", "output 2004", "ready 2004", "output 2004"}));
}

TEST_F(WaveInTest, StartOpensAndNotifiesInsideTheCall) {
    in.Start();
    EXPECT_TRUE(in.Opened());
    EXPECT_TRUE(in.Started());
    EXPECT_EQ(events, (QStringList{"OnOpen", "OnStart"}));
    EXPECT_EQ(device.calls, (QStringList{"open", "start"}));
    in.Start();  // already running
    EXPECT_EQ(events, (QStringList{"OnOpen", "OnStart"}));
}

TEST_F(WaveInTest, StopNotifiesInsideTheCallAndLeavesTheInputOpen) {
    in.Start();
    events.clear();
    in.Stop();
    EXPECT_EQ(events, QStringList{"OnStop"});
    EXPECT_FALSE(in.Started());
    EXPECT_TRUE(in.Opened());
    in.Stop();  // not running: nothing
    EXPECT_EQ(events, QStringList{"OnStop"});
}

TEST_F(WaveInTest, CloseOfAStartedInputStopsItFirst) {
    in.Start();
    device.feed(counting(0, 300));
    events.clear();
    in.Close();
    EXPECT_EQ(events, (QStringList{"ready 300", "output 300", "OnStop", "OnClose"}));
    EXPECT_EQ(device.calls, (QStringList{"open", "start", "stop", "close"}));
    EXPECT_FALSE(in.Opened());
}

// The window's handling: the stop notification closes the input, whose chain closes the file,
// whose close notification runs Close again; all of it nested inside the first call.
TEST_F(WaveInTest, NestedCloseFromTheStopNotificationRunsOnce) {
    int closes = 0;
    in.OnStop = [&] {
        events << "OnStop";
        in.Close();
    };
    in.OutputClose = [&] {
        events << "OutputClose";
        in.Stop();   // the file's close notification runs the Close command...
        in.Close();  // ...which finds the input stopped and closing
    };
    in.OnClose = [&] {
        ++closes;
        events << "OnClose";
    };
    in.Start();
    events.clear();
    in.Close();
    EXPECT_EQ(events, (QStringList{"OnStop", "OutputClose", "OnClose"}));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(device.calls.count("close"), 1);
}

TEST_F(WaveInTest, ChainFollowsOpenStartStopClose) {
    QStringList chain;
    in.OutputOpen = [&](const WaveFormat &f) { chain << QStringLiteral("open %1").arg(f.samplesPerSec); };
    in.OutputStart = [&] { chain << "start"; };
    in.OutputStop = [&] { chain << "stop"; };
    in.OutputClose = [&] { chain << "close"; };
    in.SetSampleRate(11025);
    in.Start();
    in.Close();
    EXPECT_EQ(chain, (QStringList{"open 11025", "start", "stop", "close"}));
}

TEST_F(WaveInTest, AChainThatCannotOpenLeavesTheInputClosed) {
    in.OutputOpen = [](const WaveFormat &) { throw AppError("Unable to create wave file"); };
    try {
        in.Start();
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), "Unable to create wave file");
    }
    EXPECT_FALSE(in.Opened());
    EXPECT_EQ(device.calls, (QStringList{"open", "close"}));
}

// Stop asked for while a buffer is handed on (the file closed itself for low disk space)
// takes effect after that buffer: its output still gets it, the next buffers do not.
TEST_F(WaveInTest, StopDuringABufferTakesEffectAfterIt) {
    int seen = 0;
    in.OnBufferReady = [&](const QByteArray &) {
        events << "ready";
        if (++seen == 2)
            in.Stop();
    };
    in.Output = [&](const QByteArray &) { events << "output"; };
    in.Start();
    events.clear();
    device.feed(counting(0, 2004 * 4 + 10));
    EXPECT_EQ(events, (QStringList{"ready", "output", "ready", "output", "OnStop"}));
    EXPECT_FALSE(in.Started());
    device.feed(counting(0, 5000));  // late data from the device changes nothing
    EXPECT_EQ(seen, 2);
}

TEST_F(WaveInTest, CloseDuringABufferTakesEffectAfterIt) {
    in.Output = [&](const QByteArray &) {
        events << "output";
        in.Close();
    };
    in.Start();
    events.clear();
    device.feed(counting(0, 2004 * 3));
    EXPECT_EQ(events, (QStringList{"ready 2004", "output", "OnStop", "OnClose"}));
    EXPECT_FALSE(in.Opened());
}

TEST_F(WaveInTest, PauseHoldsBackBuffersAndPositionUntilRestart) {
    in.Start();
    device.feed(counting(0, 1500));
    in.Pause();
    EXPECT_TRUE(in.Paused());
    device.feed(QByteArray(8000, '\x7f'));  // captured while paused: not kept
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(in.Position(), 188);  // 1500 samples at 8000 Hz = 187.5 ms, rounded up
    in.Restart();
    EXPECT_FALSE(in.Paused());
    device.feed(counting(1500, 600));
    EXPECT_EQ(delivered, counting(0, 2004)) << "the part-filled buffer goes on after the pause";
    EXPECT_EQ(in.Position(), 263);  // 2100 samples = 262.5 ms
}

TEST_F(WaveInTest, RestartOfARunningInputChangesNothing) {
    in.Start();
    in.Restart();
    EXPECT_FALSE(in.Paused());
    device.feed(counting(0, 2004));
    EXPECT_EQ(delivered.size(), 2004);
    in.Pause();
    in.Pause();
    in.Restart();
    EXPECT_FALSE(in.Paused());
}

TEST_F(WaveInTest, StopWhilePausedStillHandsOnWhatWasCapturedBefore) {
    in.Start();
    device.feed(counting(0, 700));
    in.Pause();
    in.Stop();
    EXPECT_EQ(delivered, counting(0, 700));
    EXPECT_FALSE(in.Paused());
}

struct PositionCase {
    const char *name;
    int rate;
    int bits;
    WaveInMode mode;
    int bytes;
    qint64 ms;
};
void PrintTo(const PositionCase &c, std::ostream *os) {
    *os << c.name;
}
class WaveInPosition : public WaveInTest, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(WaveInPosition, IsCapturedSamplesInMilliseconds) {
    const PositionCase &c = GetParam();
    in.SetSampleRate(c.rate);
    in.SetBitLength(c.bits);
    in.SetMode(c.mode);
    EXPECT_EQ(in.Position(), 0) << "closed";
    in.Start();
    EXPECT_EQ(in.Position(), 0);
    device.feed(QByteArray(c.bytes, '\x80'));
    EXPECT_EQ(in.Position(), c.ms);
    in.Stop();
    EXPECT_EQ(in.Position(), c.ms) << "stopped, still open";
    in.Close();
    EXPECT_EQ(in.Position(), 0) << "closed";
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WaveInPosition,
    ::testing::Values(PositionCase{"OneBuffer8kMono8", 8000, 8, WaveInMode::Mono, 2004, 251},  // 250.5
                      PositionCase{"OneBuffer8kMono16", 8000, 16, WaveInMode::Mono, 2004, 125},  // 125.25
                      PositionCase{"Second44kStereo16", 44100, 16, WaveInMode::Stereo, 176400, 1000},
                      PositionCase{"HalfSample", 8000, 16, WaveInMode::Mono, 3, 0},
                      PositionCase{"TenMinutes8k", 8000, 8, WaveInMode::Mono, 4800000, 600000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WaveInTest, PositionStartsAgainAtEachStart) {
    in.Start();
    device.feed(QByteArray(8000, '\x80'));
    in.Stop();
    in.Start();
    EXPECT_EQ(in.Position(), 0);
}

struct RateCase {
    int set;
    int expected;
};
void PrintTo(const RateCase &c, std::ostream *os) {
    *os << c.set << "->" << c.expected;
}
class WaveInRate : public WaveInTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(WaveInRate, SampleRateIsKeptWithinTheBounds) {
    in.SetSampleRate(GetParam().set);
    EXPECT_EQ(in.SampleRate(), GetParam().expected);
    EXPECT_EQ(in.GetWaveFormat().samplesPerSec, uint32_t(GetParam().expected));
    in.Open();
    EXPECT_EQ(device.lastFormat.sampleRate, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rates, WaveInRate,
                         ::testing::Values(RateCase{-5, 8000}, RateCase{0, 8000}, RateCase{4000, 8000},
                                           RateCase{7999, 8000}, RateCase{8000, 8000}, RateCase{11025, 11025},
                                           RateCase{44100, 44100}, RateCase{100000, 100000},
                                           RateCase{100001, 100000}, RateCase{192000, 100000}),
                         [](const auto &info) {
                             return "From" + std::to_string(info.param.set < 0 ? 0 : info.param.set)
                                    + (info.param.set < 0 ? "Negative" : "");
                         });

TEST_F(WaveInTest, WidthIsEightBitsUnlessSetToSixteen) {
    for (int bits : {16, 8, 24, 0, 16, 12}) {
        in.SetBitLength(bits);
        EXPECT_EQ(in.BitLength(), bits == 16 ? 16 : 8) << bits;
    }
}

TEST_F(WaveInTest, PcmFormatSetsTheThreePropertiesAndOpensTheDeviceInIt) {
    in.SetWaveFormat(WaveFormat::pcm(22050, 16, 2));
    EXPECT_EQ(in.SampleRate(), 22050);
    EXPECT_EQ(in.BitLength(), 16);
    EXPECT_EQ(in.Mode(), WaveInMode::Stereo);
    in.Open();
    EXPECT_EQ(device.lastFormat.sampleRate, 22050);
    EXPECT_EQ(device.lastFormat.bitsPerSample, 16);
    EXPECT_EQ(device.lastFormat.channels, 2);

    // A rate outside the bounds is clamped in the format too, so the format says what is
    // captured.
    in.SetWaveFormat(WaveFormat::pcm(4000, 8, 1));
    EXPECT_EQ(in.GetWaveFormat(), WaveFormat::pcm(8000, 8, 1));
}

TEST_F(WaveInTest, OtherFormatsAreKeptAndLeaveThePropertiesAlone) {
    in.SetWaveFormat(WaveFormat::pcm(16000, 16, 1));
    WaveFormat adpcm;
    adpcm.formatTag = 0x0011;
    adpcm.samplesPerSec = 8000;
    adpcm.bitsPerSample = 4;
    adpcm.blockAlign = 256;
    adpcm.avgBytesPerSec = 4055;
    adpcm.extra = QByteArray("\xf9\x01", 2);
    in.SetWaveFormat(adpcm);
    EXPECT_EQ(in.GetWaveFormat(), adpcm);
    EXPECT_EQ(in.SampleRate(), 16000);
    EXPECT_EQ(in.BitLength(), 16);
    // Setting a property returns to PCM.
    in.SetMode(WaveInMode::Stereo);
    EXPECT_EQ(in.GetWaveFormat(), WaveFormat::pcm(16000, 16, 2));
}

struct ErrorCase {
    const char *name;
    bool failOpen;
    QString expected;
};
void PrintTo(const ErrorCase &c, std::ostream *os) {
    *os << c.name;
}
class WaveInErrors : public WaveInTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(WaveInErrors, NameTheFailingStepThenTheSystemsText) {
    (GetParam().failOpen ? device.openError : device.startError) = "No recording device is available.";
    try {
        in.Start();
        FAIL() << "no error";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), GetParam().expected);
    }
    EXPECT_FALSE(in.Started());
    EXPECT_EQ(in.Opened(), !GetParam().failOpen);
    EXPECT_FALSE(events.contains("OnStart"));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WaveInErrors,
    ::testing::Values(ErrorCase{"Open", true, "WaveInOpen:\n\rNo recording device is available."},
                      ErrorCase{"Start", false, "WaveInStart:\n\rNo recording device is available."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WaveInTest, ARefusedStartCanBeTriedAgain) {
    device.startError = "busy";
    EXPECT_THROW(in.Start(), AppError);
    device.startError.clear();
    in.Start();
    EXPECT_TRUE(in.Started());
}

TEST_F(WaveInTest, ALostDeviceStopsTheRunKeepingWhatWasCaptured) {
    in.Start();
    device.feed(counting(0, 2004 + 900));
    events.clear();
    device.fail("The sound device stopped working or was removed.");
    EXPECT_EQ(events, (QStringList{"ready 900", "output 900", "OnStop",
                                   "OnError The sound device stopped working or was removed."}));
    EXPECT_EQ(delivered, counting(0, 2004 + 900));
    EXPECT_FALSE(in.Started());
    EXPECT_TRUE(in.Opened());
}

TEST_F(WaveInTest, ALostDeviceDuringABufferStopsAfterIt) {
    in.OnBufferReady = [&](const QByteArray &) {
        events << "ready";
        if (events.count("ready") == 1)
            device.fail("gone");
    };
    in.Start();
    events.clear();
    device.feed(counting(0, 2004 * 3));
    EXPECT_EQ(events, (QStringList{"ready", "output 2004", "OnStop", "OnError gone"}));
}

// Sound piles up while a handler holds the input up (a slow write, a modal box). However few
// buffers NumBuffers allows, three minutes of sound may wait; only beyond that is the oldest
// dropped, and the loss is reported once, after the kept buffers, and not counted as time.
struct HeldUp {
    const char *name;
    int numBuffers;
    qint64 arrivingBuffers;  // while the first buffer is handed on
    qint64 dropped;
};
void PrintTo(const HeldUp &c, std::ostream *os) { *os << c.name; }

class WaveInHeldUp : public WaveInTest, public ::testing::WithParamInterface<HeldUp> {};

// Buffers of three minutes at 8000 bytes a second: 1440000 / 2004, rounded up.
constexpr qint64 kThreeMinutesOfBuffers = 719;

TEST_P(WaveInHeldUp, KeepsThreeMinutesThenDropsTheOldestAndSaysSo) {
    const HeldUp &c = GetParam();
    in.SetNumBuffers(c.numBuffers);
    QList<qint64> lost;
    in.OnLost = [&](qint64 ms) {
        lost.append(ms);
        events << "OnLost";
    };
    in.OnBufferReady = [&](const QByteArray &b) {
        delivered.append(b);
        events << "ready";
        if (delivered.size() == 2004)
            device.feed(counting(2004, 2004 * c.arrivingBuffers));
    };
    in.Start();
    device.feed(counting(0, 2004));
    const qint64 kept = c.arrivingBuffers - c.dropped;
    EXPECT_EQ(in.DroppedBuffers(), c.dropped);
    ASSERT_EQ(delivered.size(), 2004 * (1 + kept));
    EXPECT_EQ(delivered, counting(0, 2004) + counting(2004 * (1 + c.dropped), 2004 * kept));
    const qint64 lostMs = c.dropped * 2004 * 1000 / 8000;
    EXPECT_EQ(in.LostMs(), lostMs);
    if (c.dropped == 0) {
        EXPECT_TRUE(lost.isEmpty());
    } else {
        EXPECT_EQ(lost, QList<qint64>{lostMs});
        EXPECT_EQ(events.last(), "OnLost") << "reported after the kept buffers";
    }
    EXPECT_NEAR(double(in.Position()), (1 + kept) * 2004 / 8.0, 1.0) << "lost sound is no recording time";
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, WaveInHeldUp,
    ::testing::Values(HeldUp{"TenSecondsUnderThreeBuffers", 3, 40, 0},
                      HeldUp{"ThreeMinutesKept", 20, kThreeMinutesOfBuffers, 0},
                      HeldUp{"BeyondThreeMinutesOldestDropped", 3, kThreeMinutesOfBuffers + 6, 6},
                      HeldUp{"NumBuffersAboveThreeMinutesRules", 1000, 1006, 6}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WaveInTest, SoundLostByTheDeviceIsReportedAndNotCountedAsTime) {
    qint64 lostMs = 0;
    in.OnLost = [&](qint64 ms) { lostMs += ms; };
    in.Start();
    device.feed(counting(0, 4008));
    device.lose(8000);
    device.feed(counting(4008, 2004));
    EXPECT_EQ(lostMs, 1000);
    EXPECT_EQ(in.LostMs(), 1000);
    EXPECT_EQ(in.Position(), 752);
    EXPECT_EQ(delivered, counting(0, 6012));
}

TEST_F(WaveInTest, StopTakesTheSoundStillWaitingInTheDevice) {
    in.Start();
    device.feed(counting(0, 2004));
    device.waiting = counting(2004, 3000);
    in.Stop();
    EXPECT_EQ(delivered, counting(0, 5004));
    EXPECT_EQ(readyEvents(), (QStringList{"ready 2004", "ready 2004", "ready 996"}));
}

// ---- Pre-roll ----------------------------------------------------------------------------

// Stands in for a codec: 16-bit mono PCM in, units of a fixed number of samples out, each
// unit filled with its running number so that the kept units can be told apart. Blocks are
// all `unitBytes` long; frames (variable length, as MPEG Layer-3) add a byte to every third.
class NumberedEncoder final : public StreamEncoder {
public:
    NumberedEncoder(int samplesPerUnit, int unitBytes, bool frames)
        : m_pcmPerUnit(samplesPerUnit * 2), m_unitBytes(unitBytes), m_frames(frames) {}
    QByteArray encode(const QByteArray &pcm) override {
        m_waiting += pcm.size();
        QByteArray out;
        for (; m_waiting >= m_pcmPerUnit; m_waiting -= m_pcmPerUnit) {
            const int size = m_unitBytes + (m_frames && m_made % 3 == 2 ? 1 : 0);
            out.append(QByteArray(size, static_cast<char>(m_made % 251)));
            m_sizes.append(size);
            ++m_made;
        }
        return out;
    }
    QByteArray flush() override { return {}; }
    QByteArray decodeToPcm(const QByteArray &) override { return {}; }
    QList<qsizetype> takeFrameSizes() override {
        QList<qsizetype> sizes = std::exchange(m_sizes, {});
        return m_frames ? sizes : QList<qsizetype>();
    }

private:
    int m_pcmPerUnit, m_unitBytes;
    bool m_frames;
    qsizetype m_waiting = 0;
    int m_made = 0;
    QList<qsizetype> m_sizes;
};

struct PreRollCase {
    const char *name;
    WaveFormat format;
    int samplesPerUnit;  // encoded formats: samples per block or frame; 0 for PCM
    bool frames;
    qint64 preRollMs;
    qsizetype expectedBytes;  // what is kept after the sound below
};
void PrintTo(const PreRollCase &c, std::ostream *os) {
    *os << c.name;
}

WaveFormat encodedFormat(uint16_t tag, uint32_t bytesPerSecond, uint16_t blockAlign) {
    WaveFormat f;
    f.formatTag = tag;
    f.samplesPerSec = 8000;
    f.avgBytesPerSec = bytesPerSecond;
    f.blockAlign = blockAlign;
    f.bitsPerSample = 0;
    return f;
}

class WaveInPreRoll : public WaveInTest, public ::testing::WithParamInterface<PreRollCase> {
protected:
    void SetUp() override {
        const PreRollCase &c = GetParam();
        in.SetWaveFormat(c.format);
        if (c.samplesPerUnit > 0) {
            in.EncoderFactory = [c](const WaveFormat &) -> std::unique_ptr<StreamEncoder> {
                return std::make_unique<NumberedEncoder>(
                    c.samplesPerUnit, int(c.format.blockAlign > 1 ? c.format.blockAlign : 288), c.frames);
            };
        }
        in.Output = [this](const QByteArray &b) {
            handedOn.append(b);
            if (writing)
                written.append(b);
        };
        in.OutputWriting = [this] { return writing; };
        in.SetPreRollMs(c.preRollMs);
    }
    // Three seconds of capture, in 100 ms pieces.
    void capture(int seconds = 3) {
        const PcmFormat pcm = in.DisplayFormat();
        const qsizetype piece = qsizetype(pcm.sampleRate / 10) * pcm.channels * (pcm.bitsPerSample / 8);
        for (int i = 0; i < seconds * 10; ++i)
            device.feed(counting(fed += piece, piece));
    }
    bool writing = false;
    QByteArray handedOn, written;
    qsizetype fed = 0;
};

// The newest sound left out, as much of it as the length allows, cut where the format may
// be cut; the newest buffer always whole.
TEST_P(WaveInPreRoll, KeepsTheNewestLeftOutSoundCutOnTheFormatsBoundaries) {
    const PreRollCase &c = GetParam();
    in.Start();
    capture();
    ASSERT_GT(handedOn.size(), c.expectedBytes);
    EXPECT_EQ(in.PreRollBytes(), c.expectedBytes);
    const QByteArray kept = in.TakePreRoll();
    EXPECT_EQ(kept, handedOn.right(c.expectedBytes)) << "the newest sound, in order";
    EXPECT_EQ(in.PreRollBytes(), 0) << "taken once";
    in.Stop();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, WaveInPreRoll,
    ::testing::Values(
        // 500 ms at 8000 bytes a second: two buffers less 8 bytes.
        PreRollCase{"Pcm8Mono", WaveFormat::pcm(8000, 8, 1), 0, false, 500, 4000},
        // 100 ms at 44100 bytes a second is 4410 bytes: 4408, whole 4-byte sample frames.
        PreRollCase{"Pcm16StereoCutOnSampleFrames", WaveFormat::pcm(11025, 16, 2), 0, false, 100, 4408},
        // Blocks of 256 bytes (505 samples) at 4055 bytes a second: 1000 ms is 4055 bytes,
        // so 15 whole blocks.
        PreRollCase{"AdpcmWholeBlocks", encodedFormat(0x11, 4055, 256), 505, false, 1000, 15 * 256},
        // Blocks of 65 bytes at 1625 bytes a second; a buffer holds 30 of them (1.2 s),
        // more than 500 ms: the newest buffer is kept whole.
        PreRollCase{"GsmNewestBufferWhole", encodedFormat(0x31, 1625, 65), 320, false, 500, 30 * 65},
        PreRollCase{"GsmTwoSecondsWholeBlocks", encodedFormat(0x31, 1625, 65), 320, false, 2000, 3250},
        // Frames of 576 samples, 288 or 289 bytes, at 4000 bytes a second: 1500 ms is 6000
        // bytes, so whole frames totalling no more: 20 frames, 7 of them of 289 bytes.
        PreRollCase{"Mp3WholeFrames", encodedFormat(0x55, 4000, 1), 576, true, 1500, 20 * 288 + 7}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(WaveInTest, PreRollEndsDirectlyBeforeTheNextBuffer) {
    bool writing = false;
    QByteArray handedOn;
    in.Output = [&](const QByteArray &b) { handedOn.append(b); };
    in.OutputWriting = [&] { return writing; };
    in.SetPreRollMs(500);
    in.Start();
    device.feed(counting(0, 2004 * 3));
    EXPECT_EQ(in.PreRollBytes(), 4000);
    writing = true;  // a burst: what it writes is not kept
    device.feed(counting(2004 * 3, 2004));
    EXPECT_EQ(in.PreRollBytes(), 0);
    writing = false;
    device.feed(counting(2004 * 4, 2004));
    EXPECT_EQ(in.TakePreRoll(), counting(2004 * 4, 2004)) << "only what was left out since the burst";

    // A pause, a resume and lost sound each break the sound: what was kept is forgotten.
    for (const char *step : {"pause", "restart", "loss"}) {
        device.feed(counting(0, 2004));
        ASSERT_EQ(in.PreRollBytes(), 2004) << step;
        if (QByteArray(step) == "pause")
            in.Pause();
        else if (QByteArray(step) == "restart")
            in.Restart();
        else
            device.lose(800);
        EXPECT_EQ(in.PreRollBytes(), 0) << step;
        in.Restart();
    }

    // Shortened: cut at once; off: nothing kept.
    device.feed(counting(0, 2004 * 2));
    in.SetPreRollMs(100);
    EXPECT_EQ(in.TakePreRoll(), counting(2004 * 2 - 2004, 2004)) << "the newest buffer stays whole";
    in.SetPreRollMs(0);
    device.feed(counting(0, 2004 * 2));
    EXPECT_EQ(in.PreRollBytes(), 0);
    in.SetPreRollMs(500);
    in.Stop();
    EXPECT_EQ(in.PreRollBytes(), 0) << "a stopped run keeps nothing";
}

TEST_F(WaveInTest, WithoutAWritingQueryNothingIsKept) {
    in.SetPreRollMs(500);
    in.Start();
    device.feed(counting(0, 2004 * 3));
    EXPECT_EQ(in.PreRollBytes(), 0);
}

// The device is asked for one buffer's worth of captured sound at a time, so that it wakes
// the program once per buffer: the buffer itself for PCM; for an encoded format, the 16-bit
// PCM that one buffer of the format takes to capture, in whole sample frames.
TEST_F(WaveInTest, AsksTheDeviceForOneBufferOfCapturedSoundAtATime) {
    struct Case {
        const char *name;
        WaveFormat format;
        qint64 expected;
    };
    const Case cases[] = {
        {"PCM at the defaults", WaveFormat::pcm(8000, 8, 1), 2004},
        {"PCM 16-bit stereo", WaveFormat::pcm(22050, 16, 2), 2004},
        // 1625 bytes a second of blocks; 2004 of them take 1.233 s, 19731 bytes of 16-bit PCM
        {"GSM 6.10", encodedFormat(0x0031, 1625, 65), 19730},
        // 16 kbit/s: 2004 bytes take 1.002 s
        {"MPEG Layer-3 16 kbit/s", encodedFormat(0x0055, 2000, 1), 16032},
    };
    in.EncoderFactory = [](const WaveFormat &) -> std::unique_ptr<StreamEncoder> {
        return std::make_unique<NumberedEncoder>(320, 65, false);
    };
    for (const Case &c : cases) {
        in.SetWaveFormat(c.format);
        in.Open();
        EXPECT_EQ(device.deliveryBytes(), c.expected) << c.name;
        in.Close();
    }
}

}  // namespace
