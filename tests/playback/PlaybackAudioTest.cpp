// SPDX-License-Identifier: GPL-3.0-or-later
// End to end through the private sound server: the real window plays a recording of five
// phrases of distinct pitch on the real output, and what the output's monitor hears is
// analysed. A double-click on the third row of the recording's log plays from the third
// phrase.
#include "PlaybackSignals.h"
#include "log/ActivityLog.h"
#include "devices/PulsePlaybackDevice.h"
#include "playback/WavePlayer.h"
#include "shell/Texts.h"
#include "support/AudioRig.h"
#include "support/Events.h"
#include "support/FormFixture.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMSlider.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kRate = 8000;
constexpr int kPhraseMs = 700;
constexpr int kGapMs = 300;  // phrase k starts at k * (kPhraseMs + kGapMs)
const int kPitches[] = {400, 600, 900, 1300, 1800};

struct Heard {
    int pitch = 0;         // the strongest of kPitches, 0 for silence
    double startMs = 0;    // of the 20 ms window
};

// The heard sound in 20 ms windows: which phrase pitch sounds in each.
std::vector<Heard> pitches(const QString &wav) {
    audiorig::Pcm f;
    QByteArray pcm;
    std::vector<Heard> out;
    if (!audiorig::readWav(wav, &f, &pcm))
        return out;
    const std::vector<double> x = audiorig::samples(f, pcm);
    const int win = f.sampleRate / 50;
    for (size_t at = 0; at + size_t(win) <= x.size(); at += size_t(win)) {
        const std::vector<double> w(x.begin() + long(at), x.begin() + long(at) + win);
        Heard h;
        h.startMs = double(at) * 1000 / f.sampleRate;
        double best = 0.15;
        for (int p : kPitches) {
            const double level = audiorig::toneLevel(w, f.sampleRate, p);
            if (level > best) {
                best = level;
                h.pitch = p;
            }
        }
        out.push_back(h);
    }
    return out;
}

// The pitches in the order heard, each run of one pitch once, with its length in ms.
struct PitchRun {
    int pitch;
    double ms;
};
std::vector<PitchRun> runs(const std::vector<Heard> &h) {
    std::vector<PitchRun> out;
    for (const Heard &w : h) {
        if (w.pitch == 0)
            continue;
        if (!out.empty() && out.back().pitch == w.pitch)
            out.back().ms += 20;
        else
            out.push_back({w.pitch, 20});
    }
    // Windows that straddle a phrase's edge may read as another pitch: drop slivers.
    std::vector<PitchRun> clean;
    for (const PitchRun &r : out)
        if (r.ms >= 60)
            clean.push_back(r);
    return clean;
}

// True once the listener's file holds sound: it is recording.
bool hearing(const QString &wavPath) {
    return runEventsUntil([&] { return QFileInfo(wavPath).size() > 44 + 1600; }, 10000, 5);
}

class PlaybackAudio : public ::testing::Test {
protected:
    void SetUp() override {
        if (!audiorig::rigAvailable())
            GTEST_SKIP() << "needs the private sound server (AUDIO test)";
        fx.seams.playbackDevice = &device;
        form = &fx.make();
        // The recording: the five phrases with gaps, written by the recorder's writer, and its
        // log with one row per phrase.
        const WaveFormat format = WaveFormat::pcm(kRate, 16, 1);
        QByteArray audio;
        QStringList log{QString::fromLatin1(kLogHeader), QString()};
        const double pi = 3.14159265358979323846;
        for (int k = 0; k < 5; ++k) {
            const int startMs = k * (kPhraseMs + kGapMs);
            for (int i = 0; i < kRate * kPhraseMs / 1000; ++i) {
                const auto s = qint16(std::lround(16000 * std::sin(2 * pi * kPitches[k] * i / kRate)));
                audio.append(reinterpret_cast<const char *>(&s), 2);
            }
            if (k < 4)  // the file ends with the last phrase, so a cut end shows
                audio.append(QByteArray(kRate * kGapMs / 1000 * 2, '\0'));
            log << QStringLiteral("14/03/2026, 09:26:%1,  %2,  %3,  %4")
                       .arg(10 + k)
                       .arg(FormatMilliseconds(startMs), FormatMilliseconds(startMs + kPhraseMs),
                            FormatMilliseconds(kPhraseMs));
        }
        wav = fx.dir.filePath("phrases.wav");
        ASSERT_TRUE(playbacksignals::writeWave(wav, format, audio));
        QFile f(fx.dir.filePath("phrases.log"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(log.join("\r\n").toLatin1() + "\r\n");
        f.close();
        fx.dialogs.fileNames.enqueue(wav);
        form->btnfile->click();
        ASSERT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
        ASSERT_EQ(form->LogWin->count(), 5);
    }

    // Listens to the output while `act` runs and until playback ends.
    std::vector<Heard> listenTo(const std::function<void()> &act) {
        audiorig::Listener listener;
        const QString heard = fx.dir.filePath("heard.wav");
        EXPECT_TRUE(listener.start(heard, audiorig::Pcm{kRate, 16, 1}));
        EXPECT_TRUE(hearing(heard)) << "the listener records nothing";
        act();
        EXPECT_TRUE(runEventsUntil([&] { return !form->WavePlayer->IsPlaying(); }, 15000)) << "playback did not end";
        listener.stop();
        return pitches(heard);
    }

    PulsePlaybackDevice device;
    FormFixture fx;
    TForm1 *form = nullptr;
    QString wav;
};

TEST_F(PlaybackAudio, PlayIsHeardWholeAndInOrder) {
    double loudestDb = -100;
    QTimer meterWatch;
    QObject::connect(&meterWatch, &QTimer::timeout, [&] { loudestDb = std::max(loudestDb, form->MMMeter1->levelDb()); });
    meterWatch.start(20);
    const std::vector<PitchRun> heard = runs(listenTo([&] { form->btnplay->click(); }));
    meterWatch.stop();
    ASSERT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
    std::vector<int> order;
    for (const PitchRun &r : heard)
        order.push_back(r.pitch);
    EXPECT_EQ(order, std::vector<int>(std::begin(kPitches), std::end(kPitches)));
    for (const PitchRun &r : heard) {
        std::printf("heard %d Hz for %.0f ms\n", r.pitch, r.ms);
        EXPECT_GE(r.ms, kPhraseMs - 60) << r.pitch << " Hz was cut";
    }
    EXPECT_GT(loudestDb, -20) << "the needle meter followed the played sound";
    EXPECT_TRUE(form->btnplay->isEnabled());
    EXPECT_TRUE(form->ReadyBtn->isEnabled());
    EXPECT_EQ(form->WavePlayer->Position(), 0);
}

TEST_F(PlaybackAudio, DoubleClickOnTheThirdRowPlaysFromTheThirdPhrase) {
    const std::vector<PitchRun> heard = runs(listenTo([&] {
        form->LogWin->setCurrentRow(2);
        form->LogWinDblClick(form->LogWin);
    }));
    ASSERT_TRUE(fx.dialogs.messages.isEmpty());
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].pitch, kPitches[2]) << "the first sound heard is the third phrase";
    EXPECT_EQ(heard[1].pitch, kPitches[3]);
    EXPECT_EQ(heard[2].pitch, kPitches[4]);
    EXPECT_GE(heard[0].ms, kPhraseMs - 60) << "the third phrase is heard from its start";
}

TEST_F(PlaybackAudio, DoubleClickWhilePlayingMovesThePlayback) {
    const std::vector<PitchRun> heard = runs(listenTo([&] {
        form->btnplay->click();
        // The sound server takes its time to start a stream: wait for sound, not for a time.
        runEventsUntil([&] { return form->WavePlayer->Position() >= 300; }, 5000);
        form->LogWin->setCurrentRow(3);
        form->LogWinDblClick(form->LogWin);
        const qint64 at = form->WavePlayer->Position();
        EXPECT_GE(at, 3000);
        EXPECT_LT(at, 3100);
    }));
    ASSERT_TRUE(fx.dialogs.messages.isEmpty());
    for (const PitchRun &r : heard)
        std::printf("heard %d Hz for %.0f ms\n", r.pitch, r.ms);
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].pitch, kPitches[0]);
    EXPECT_LT(heard[0].ms, kPhraseMs - 200) << "the first phrase was left early";
    EXPECT_EQ(heard[1].pitch, kPitches[3]);
    EXPECT_GE(heard[1].ms, kPhraseMs - 60);
    EXPECT_EQ(heard[2].pitch, kPitches[4]);
}

// Every move while playing starts the sound output afresh; a run of moves must leave the
// output playing and heard, not silent with a window that still says it plays.
TEST_F(PlaybackAudio, TenJumpsAndAHeldRewindLeaveTheSoundPlaying) {
    constexpr int kToneHz = 600;
    constexpr int kLengthMs = 40000;
    QByteArray audio;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < kRate * kLengthMs / 1000; ++i) {
        const auto s = qint16(std::lround(16000 * std::sin(2 * pi * kToneHz * i / kRate)));
        audio.append(reinterpret_cast<const char *>(&s), 2);
    }
    const QString tonePath = fx.dir.filePath("tone.wav");
    ASSERT_TRUE(playbacksignals::writeWave(tonePath, WaveFormat::pcm(kRate, 16, 1), audio));
    fx.dialogs.fileNames.enqueue(tonePath);
    form->btnfile->click();
    ASSERT_EQ(form->WavePlayer->LengthMs(), kLengthMs);

    form->btnplay->click();
    ASSERT_TRUE(runEventsUntil([&] { return form->WavePlayer->Position() >= 300; }, 5000));
    for (int i = 0; i < 10; ++i) {
        form->PlaySliderTrack(form->PlaySlider);
        form->PlaySlider->setPosition(i % 2 ? 30000 : 20000);
        form->PlaySliderTrackEnd(form->PlaySlider);
        runEventsFor(150);
    }
    QTest::mousePress(form->btnback, Qt::LeftButton);
    runEventsFor(500);
    QTest::mouseRelease(form->btnback, Qt::LeftButton);
    ASSERT_TRUE(form->WavePlayer->IsPlaying());
    ASSERT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();

    audiorig::Listener listener;
    const QString heard = fx.dir.filePath("after-moves.wav");
    ASSERT_TRUE(listener.start(heard, audiorig::Pcm{kRate, 16, 1}));
    ASSERT_TRUE(hearing(heard)) << "the listener records nothing";
    const qint64 from = form->WavePlayer->Position();
    const bool moving = runEventsUntil([&] { return form->WavePlayer->Position() >= from + 1500; }, 15000);
    listener.stop();
    form->BtnStop->click();

    EXPECT_TRUE(moving) << "the position stands still after the moves";
    audiorig::Pcm f;
    QByteArray pcm;
    ASSERT_TRUE(audiorig::readWav(heard, &f, &pcm));
    const std::vector<double> x = audiorig::samples(f, pcm);
    const size_t win = size_t(f.sampleRate / 50);
    int windows = 0, toneWindows = 0;
    for (size_t at = 0; at + win <= x.size(); at += win, ++windows) {
        const std::vector<double> w(x.begin() + long(at), x.begin() + long(at + win));
        if (audiorig::toneLevel(w, f.sampleRate, kToneHz) > 0.2)
            ++toneWindows;
    }
    std::printf("the tone is heard in %d of %d windows of 20 ms after the moves\n", toneWindows, windows);
    ASSERT_GT(windows, 50);
    EXPECT_GT(toneWindows, windows * 8 / 10) << "the output went silent";
}

// Runs of exact zeros in the heard sound between its first and last sound: silence the
// output put into it. The played sound has none (it is offset from zero).
struct ZeroRuns {
    int longerThan1Ms = 0;
    int longerThan5Ms = 0;
    long longest = 0;  // samples
};
ZeroRuns insertedZeroRuns(const QByteArray &pcm16, int rate) {
    const auto *p = reinterpret_cast<const qint16 *>(pcm16.constData());
    const long n = long(pcm16.size() / 2);
    long first = 0, last = n - 1;
    while (first < n && p[first] == 0)
        ++first;
    while (last > first && p[last] == 0)
        --last;
    ZeroRuns z;
    long run = 0;
    auto close = [&] {
        if (run * 1000 > long(rate))
            ++z.longerThan1Ms;
        if (run * 1000 > 5L * rate)
            ++z.longerThan5Ms;
        z.longest = std::max(z.longest, run);
        run = 0;
    };
    for (long i = first; i <= last; ++i) {
        if (p[i] == 0)
            ++run;
        else if (run > 0)
            close();
    }
    return z;
}

// Both cores busy with other programs while speech plays: the output is kept fed, so no
// silence is put into the sound.
TEST_F(PlaybackAudio, SpeechPlayedWhileTheMachineIsBusyHasNoGaps) {
    const QString speech = fx.dir.filePath("speech.wav");
    const QString text = QStringLiteral(
        "Unit four two, respond to the north gate. Copy that, four two on the way. "
        "Control to all units, the road is closed at the bridge. Say again the last message.");
    if (!audiorig::speechWav(speech, text, audiorig::Pcm{kRate, 16, 1}))
        GTEST_SKIP() << "espeak-ng or sox missing";
    audiorig::Pcm f;
    QByteArray pcm;
    ASSERT_TRUE(audiorig::readWav(speech, &f, &pcm));
    // Offset from zero, so that only silence the output inserts is exact zeros.
    auto *p = reinterpret_cast<qint16 *>(pcm.data());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i) {
        const int v = std::min(int(p[i]) + 300, 32767);
        p[i] = qint16(v == 0 ? 1 : v);
    }
    const QString played = fx.dir.filePath("speech-offset.wav");
    ASSERT_TRUE(playbacksignals::writeWave(played, WaveFormat::pcm(kRate, 16, 1), pcm));
    fx.dialogs.fileNames.enqueue(played);
    form->btnfile->click();
    ASSERT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();

    std::vector<std::unique_ptr<QProcess>> busy;
    for (int i = 0; i < 2; ++i) {
        auto b = std::make_unique<QProcess>();
        b->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        ASSERT_TRUE(b->waitForStarted(5000));
        busy.push_back(std::move(b));
    }
    audiorig::Listener listener;
    const QString heardPath = fx.dir.filePath("heard-busy.wav");
    ASSERT_TRUE(listener.start(heardPath, audiorig::Pcm{kRate, 16, 1}));
    const bool recording = hearing(heardPath);
    form->btnplay->click();
    const bool ended = runEventsUntil([&] { return !form->WavePlayer->IsPlaying(); }, 60000);
    listener.stop();
    for (auto &b : busy) {
        b->kill();
        b->waitForFinished(5000);
    }
    ASSERT_TRUE(recording) << "the listener records nothing";
    ASSERT_TRUE(ended) << "playback did not end";
    ASSERT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();

    audiorig::Pcm got;
    QByteArray heard;
    ASSERT_TRUE(audiorig::readWav(heardPath, &got, &heard));
    ASSERT_EQ(got.bits, 16);
    const ZeroRuns z = insertedZeroRuns(heard, got.sampleRate);
    std::printf(
        "%.1f s of speech played with both cores busy: %d runs of exact zeros over 5 ms, %d over 1 ms, "
        "longest %.1f ms\n",
        double(pcm.size()) / 2 / kRate, z.longerThan5Ms, z.longerThan1Ms,
        z.longest * 1000.0 / got.sampleRate);
    EXPECT_EQ(z.longerThan5Ms, 0) << "the output inserted silence into the sound";
}

// Through the real output: a file declaring a rate the output cannot take is refused when it
// is opened, as an unreadable file is, and the program goes on; the lowest and highest rates
// it takes play to their end.
struct AudioRateCase {
    int rate;
    bool playable;
};

class PlaybackAudioRates : public PlaybackAudio, public ::testing::WithParamInterface<AudioRateCase> {};

TEST_P(PlaybackAudioRates, RefusedOrPlayedToTheEnd) {
    const AudioRateCase c = GetParam();
    const QString file = fx.dir.filePath(QStringLiteral("rate-%1.wav").arg(c.rate));
    const int samples = std::max(8, c.rate * 3 / 10);  // 0.3 s, or a few samples
    QByteArray audio;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < samples; ++i) {
        const auto s = qint16(std::lround(8000 * std::sin(2 * pi * 440 * i / std::max(c.rate, 1000))));
        audio.append(reinterpret_cast<const char *>(&s), 2);
    }
    ASSERT_TRUE(playbacksignals::writeWave(file, WaveFormat::pcm(quint32(c.rate), 16, 1), audio));
    fx.dialogs.errors.clear();
    fx.dialogs.fileNames.enqueue(file);
    form->btnfile->click();
    if (!c.playable) {
        EXPECT_EQ(fx.dialogs.errors, QStringList{QStringLiteral("Invalid wave file...")});
        EXPECT_EQ(form->WavePlayer->FileName(), QFileInfo(wav).absoluteFilePath()) << "the file kept";
        return;
    }
    ASSERT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
    form->btnplay->click();
    EXPECT_TRUE(runEventsUntil([&] { return !form->WavePlayer->IsPlaying(); }, 15000))
        << "playback did not end";
    EXPECT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Rates, PlaybackAudioRates,
                         ::testing::Values(AudioRateCase{1, false}, AudioRateCase{10, false},
                                           AudioRateCase{100, false}, AudioRateCase{1000, true},
                                           AudioRateCase{768000, true}, AudioRateCase{768001, false}),
                         [](const ::testing::TestParamInfo<AudioRateCase> &i) {
                             return std::to_string(i.param.rate) + "Hz";
                         });

}  // namespace

// How long the sound server stays away: a restart, a short outage, a long one (the client
// library gives a connection up some seconds after losing it).
class PlaybackServerAway : public PlaybackAudio, public ::testing::WithParamInterface<int> {
protected:
    // Stops the server, keeps it away for awayMs while the program goes on, starts it again.
    void serverAway() {
        ASSERT_TRUE(audiorig::stopServer());
        runEventsFor(GetParam());
        ASSERT_TRUE(audiorig::startServer());
    }
    // The first Play after the server is back is heard whole and in order, without an error.
    void expectPlayHeard() {
        fx.dialogs.errors.clear();
        fx.dialogs.messages.clear();
        const std::vector<PitchRun> heard = runs(listenTo([&] { form->btnplay->click(); }));
        std::vector<int> order;
        for (const PitchRun &r : heard) {
            std::printf("heard %d Hz for %.0f ms\n", r.pitch, r.ms);
            order.push_back(r.pitch);
        }
        EXPECT_TRUE(fx.dialogs.errors.isEmpty()) << fx.dialogs.errors.join(' ').toStdString();
        EXPECT_EQ(order, std::vector<int>(std::begin(kPitches), std::end(kPitches)));
    }
};

// A sound server that went away and came back (a restart, a crash, a new login session) is
// found again by the next Play, without restarting the program, however long it was away.
TEST_P(PlaybackServerAway, PlayIsHeardAfterTheServerIsBack) {
    // The output was in use before the server went away.
    form->btnplay->click();
    ASSERT_TRUE(runEventsUntil([&] { return form->WavePlayer->Position() >= 300; }, 15000));
    form->BtnStop->click();
    serverAway();
    expectPlayHeard();
}

// The server goes away while a recording plays: the window must not go on saying it plays
// with nothing heard; once the server is back, Play is heard again.
TEST_P(PlaybackServerAway, ServerLostWhilePlayingEndsThePlaybackAndPlayWorksWhenItIsBack) {
    form->btnplay->click();
    ASSERT_TRUE(runEventsUntil([&] { return form->WavePlayer->Position() >= 300; }, 15000));
    ASSERT_TRUE(audiorig::stopServer());
    const bool ended = runEventsUntil([&] { return !form->WavePlayer->IsPlaying(); }, 15000);
    std::printf("after the server went: playing=%d position=%lld errors=[%s] messages=%d\n",
                int(form->WavePlayer->IsPlaying()), qint64(form->WavePlayer->Position()),
                qPrintable(fx.dialogs.errors.join('|')), int(fx.dialogs.messages.size()));
    EXPECT_TRUE(ended) << "the window still says it plays with no server";
    EXPECT_FALSE(fx.dialogs.errors.isEmpty()) << "the lost output is told to the user";
    if (!ended)
        form->BtnStop->click();
    runEventsFor(GetParam());
    ASSERT_TRUE(audiorig::startServer());
    expectPlayHeard();
}

INSTANTIATE_TEST_SUITE_P(Away, PlaybackServerAway, ::testing::Values(0, 1000, 10000),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return std::to_string(i.param) + "ms";
                         });
