// SPDX-License-Identifier: GPL-3.0-or-later
// Pre-roll through the main window, with a capture device the test feeds and the fake clock:
// the sound that the gate left out just before a burst goes into the recording ahead of it,
// the burst's log row starts where that sound does, and the switch is a stored setting on
// the Settings menu.
#include "support/CaptureBuffers.h"
#include "support/AudioRig.h"
#include "support/FormFixture.h"

#include "log/LogCalls.h"
#include "log/LogReading.h"
#include "recording/Wave.h"
#include "recording/WaveIn.h"

#include <QDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using capturebuffers::kBuffer;
using capturebuffers::quiet;

constexpr int kPreRoll = 4000;   // 500 ms at 8000 bytes a second
constexpr int kToneFrom = 1002;  // the tone starts in the middle of its first buffer

QByteArray tone() {
    return audiorig::tone(audiorig::Pcm{}, 1000, 251, 0.5).left(kBuffer);
}
// Silence, then from the middle of the buffer the tone.
QByteArray toneStarting() {
    return quiet().left(kToneFrom) + tone().left(kBuffer - kToneFrom);
}

class PreRollWindow : public WindowTest<> {
protected:
    // One capture buffer arriving a buffer's time after the last, then the recorded-time
    // refresh and the clock fields, as their timers would do before the next one.
    void arrive(const QByteArray &b) {
        f.clock.advanceMs(250);
        f.capture.deliver(b);
        w->PosTimerTimer(w->PosTimer);
        w->Timer4Timer(w->Timer4);
    }
    void switchPreRollOn() {
        w->PreRoll1->trigger();
        ASSERT_EQ(w->PreRoll, u"1");
    }
    QByteArray recordedData() const {
        TMMWave wave;
        wave.setFileName(w->EditRecFilename);
        EXPECT_TRUE(wave.isValid());
        return wave.readData(0, wave.dataSize());
    }
    QVector<LogCall> loggedCalls() const {
        return CallsOfLog(LogWindowItems(QDir(f.dir.path()).absoluteFilePath(w->Logfilename)));
    }
};

struct ToneCase {
    const char *name;
    bool preRoll;
    QByteArray expected;  // the recording's audio
};
void PrintTo(const ToneCase &c, std::ostream *os) {
    *os << c.name;
}

class PreRollTone : public PreRollWindow, public ::testing::WithParamInterface<ToneCase> {};

// The gate judges each buffer on the sound before it, so the buffer in which the tone rises
// is left out; with pre-roll it goes in ahead of the burst, with the silence before it.
TEST_P(PreRollTone, ToneIsInTheFileFromItsFirstBufferOnlyWithPreRoll) {
    if (GetParam().preRoll)
        switchPreRollOn();
    w->ReadyBtn->click();
    for (const QByteArray &b :
         {quiet(), quiet(), quiet(), toneStarting(), tone(), tone(), quiet(), quiet(), quiet()})
        arrive(b);
    w->StopBtn->click();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    EXPECT_EQ(recordedData(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Switch, PreRollTone,
                         ::testing::Values(ToneCase{"Off", false, tone() + tone() + quiet()},
                                           ToneCase{"On", true,
                                                    quiet().right(kPreRoll - kBuffer) + toneStarting()
                                                        + tone() + tone() + quiet()}),
                         [](const auto &info) { return std::string(info.param.name); });

// The row of a burst starts at its first pre-roll byte, whether the burst detector sees the
// rise before the gate opens or only after the pre-roll has been written; later rows stay
// exact.
TEST_F(PreRollWindow, LogRowsStartAtTheFirstPreRollByte) {
    switchPreRollOn();
    w->ReadyBtn->click();
    arrive(quiet());
    arrive(quiet());
    arrive(toneStarting());
    f.clock.advanceMs(130);             // the meter has measured the second half of the buffer
    w->StartTime1Timer(w->StartTime1);  // the detector first: the gate opens after it
    ASSERT_TRUE(w->EndTime1->isActive());
    arrive(tone());   // the gate opens: pre-roll, then this buffer
    arrive(quiet());  // judged on the tone: written
    arrive(quiet());  // the gate closes
    w->EndTime1Timer(w->EndTime1);
    ASSERT_TRUE(w->StartTime1->isActive());
    const qint64 firstBurst = kPreRoll + 2 * kBuffer;  // 8008 bytes, 1001 ms

    arrive(quiet());
    arrive(quiet());
    arrive(toneStarting());
    arrive(tone());  // the gate opens; the recorded time now lies past the pre-roll
    EXPECT_GT(w->RecordedMs, firstBurst / 8);
    w->StartTime1Timer(w->StartTime1);  // the detector after the gate
    arrive(quiet());
    arrive(quiet());
    w->EndTime1Timer(w->EndTime1);
    w->StopBtn->click();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();

    const QVector<LogCall> calls = loggedCalls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].startMs, 0);
    EXPECT_EQ(calls[0].finishMs, firstBurst / 8);
    EXPECT_EQ(calls[1].startMs, firstBurst / 8)
        << "the second burst's pre-roll starts where the first burst ends";
    EXPECT_EQ(calls[1].finishMs, 2 * firstBurst / 8);
    const QByteArray data = recordedData();
    ASSERT_EQ(data.size(), 2 * firstBurst);
    EXPECT_EQ(data.mid(calls[1].startMs * 8, kPreRoll), quiet().right(kPreRoll - kBuffer) + toneStarting());
}

// The switch and its length as the settings store holds them; a store without them keeps
// pre-roll off at 500 ms.
struct StoredCase {
    const char *name;
    const char *values;  // lines of the settings key, besides the usual ones
    bool on;
    qint64 inputMs;      // what the audio input keeps
    const char *length;  // PreRollLength as loaded
};
void PrintTo(const StoredCase &c, std::ostream *os) {
    *os << c.name;
}

class PreRollStored : public ::testing::TestWithParam<StoredCase> {};

TEST_P(PreRollStored, LoadsIntoTheMenuTickAndTheInput) {
    const StoredCase &c = GetParam();
    FormFixture f;
    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nTrigger=10\nDelay=1\nLogging=1\nSample Rate=8000\n"
                                   "Bit Rate=b8Bit\nROS=0\nFOH=0\n")
                    + QString::fromUtf8(c.values));
    TForm1 &w = f.make();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    EXPECT_EQ(w.PreRoll, c.on ? u"1" : u"0");
    EXPECT_EQ(w.PreRoll1->isChecked(), c.on);
    EXPECT_EQ(w.WaveIn1->PreRollMs(), c.inputMs);
    EXPECT_EQ(w.PreRollLength, QString::fromUtf8(c.length));
}

INSTANTIATE_TEST_SUITE_P(
    Store, PreRollStored,
    ::testing::Values(StoredCase{"Missing", "", false, 0, "500"},
                      StoredCase{"On", "PreRoll=1\n", true, 500, "500"},
                      StoredCase{"OnWithLength", "PreRoll=1\nPreRoll Length=1250\n", true, 1250, "1250"},
                      StoredCase{"OffWithLength", "PreRoll=0\nPreRoll Length=1250\n", false, 0, "1250"},
                      StoredCase{"NotASwitch", "PreRoll=yes\n", false, 0, "500"},
                      StoredCase{"LengthNotANumber", "PreRoll=1\nPreRoll Length=half\n", true, 500, "half"},
                      StoredCase{"LengthTooLong", "PreRoll=1\nPreRoll Length=60000\n", true, 10000, "60000"},
                      StoredCase{"LengthZero", "PreRoll=1\nPreRoll Length=0\n", true, 1, "0"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PreRollSwitch, MenuTickIsStoredAtExitAndRestoreDefaultsTurnsItOff) {
    FormFixture f;
    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nPreRoll Length=750\n"));
    TForm1 &w = f.make();
    EXPECT_FALSE(w.PreRoll1->isChecked());
    EXPECT_TRUE(w.PreRoll1->isCheckable());
    EXPECT_EQ(w.PreRoll1->text(), u"Pre-roll");
    EXPECT_TRUE(w.ools1->actions().contains(w.PreRoll1));

    w.PreRoll1->trigger();
    EXPECT_TRUE(w.PreRoll1->isChecked());
    EXPECT_EQ(w.WaveIn1->PreRollMs(), 750);
    w.Exit1Click(w.Exit1);
    const QString stored = f.settingsText();
    EXPECT_TRUE(stored.contains(u"PreRoll=1")) << stored.toStdString();
    EXPECT_TRUE(stored.contains(u"PreRoll Length=750")) << stored.toStdString();

    w.PreRoll1->trigger();
    EXPECT_FALSE(w.PreRoll1->isChecked());
    EXPECT_EQ(w.WaveIn1->PreRollMs(), 0);
    w.PreRoll1->trigger();

    f.dialogs.answers.enqueue(MsgResult::No);
    w.Restoreprogramdefaults1->trigger();
    EXPECT_TRUE(w.PreRoll1->isChecked());
    f.dialogs.answers.enqueue(MsgResult::Yes);
    w.Restoreprogramdefaults1->trigger();
    EXPECT_EQ(w.PreRoll, u"0");
    EXPECT_FALSE(w.PreRoll1->isChecked());
    EXPECT_EQ(w.PreRollLength, u"500");
    EXPECT_EQ(w.WaveIn1->PreRollMs(), 0);
}

}  // namespace
