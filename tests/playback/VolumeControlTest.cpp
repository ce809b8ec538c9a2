// SPDX-License-Identifier: GPL-3.0-or-later
// The output volume component over a fake mixer: its arithmetic, its track bars, and the
// main window's slider VolAdjust coupled with it by Timer5.
#include "support/FormFixture.h"
#include "support/WindowTimers.h"

#include "playback/MixerVolumes.h"
#include "playback/ui/Volumes.h"
#include "widgets/TMMSlider.h"

#include <QMetaObject>
#include <QSlider>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace {

// Tests the volume component on mixers that only remember what they are told, from the packed
// volume word up to the main window's slider. A word carries the left channel in its low 16 bits
// and the right in its high 16 bits, and is read as one volume from 0 to 255. The device and bar
// tests drive TVolumeControl directly. The window tests set the mixer's word, fire Timer5 by hand
// and look at both the slider and the writes that come back.
constexpr quint32 word(quint16 left, quint16 right) { return quint32(left) | (quint32(right) << 16); }

struct WordCase {
    quint32 word;
    int volume;
};

void PrintTo(const WordCase &c, std::ostream *os) {
    *os << "left " << (c.word & 0xFFFF) << " right " << (c.word >> 16) << " reads " << c.volume;
}

class VolumeWords : public ::testing::TestWithParam<WordCase> {};

TEST_P(VolumeWords, ReadAsTheMeanOfTheChannelsShiftedByNine) {
    EXPECT_EQ(VolumeFromWord(GetParam().word), GetParam().volume);
}

// The two channels are added and shifted right by nine, which halves the sum and drops the low
// eight bits. For 65535 and 0 that is 65535 >> 9 = 127, and 511 is the largest sum that still
// reads 0.
INSTANTIATE_TEST_SUITE_P(Cases, VolumeWords,
                         ::testing::Values(WordCase{word(65535, 65535), 255}, WordCase{word(65280, 65280), 255},
                                           WordCase{word(65535, 0), 127}, WordCase{word(0, 65535), 127},
                                           WordCase{word(32512, 32512), 127}, WordCase{word(32768, 32768), 128},
                                           WordCase{word(511, 0), 0}, WordCase{word(512, 0), 1},
                                           WordCase{word(0, 0), 0}));

TEST(VolumeWords, WrittenAsEqualChannelsOfTheValueTimes256AndReadBackTheSame) {
    EXPECT_EQ(WordFromVolume(255), word(65280, 65280));
    EXPECT_EQ(WordFromVolume(128), word(32768, 32768));
    EXPECT_EQ(WordFromVolume(0), 0u);
    // The round trip must be exact for each value, since the window writes back what it reads: v *
    // 256 in both channels sums to v * 512, and the shift by nine gives v again. A loss here would
    // make the volume creep from tick to tick.
    for (int v = 0; v <= 255; ++v)
        EXPECT_EQ(VolumeFromWord(WordFromVolume(quint8(v))), v);
}

// Devices of every kind; only those listed in `controls` can change their volume.
class TableMixer final : public MixerBackend {
public:
    // Indexed by the numeric value of MixerKind, then by device, so the order of the three lists
    // has to match the enum.
    std::array<std::vector<bool>, 3> controls;
    // One word per kind, shared by its devices; which device was addressed shows only in written.
    std::array<quint32, 3> words{};
    std::vector<std::pair<int, int>> written;  // kind, device
    int deviceCount(MixerKind k) const override { return int(controls[int(k)].size()); }
    bool hasVolumeControl(MixerKind k, int d) const override { return controls[int(k)][std::size_t(d)]; }
    quint32 volumeWord(MixerKind k, int) const override { return words[int(k)]; }
    void setVolumeWord(MixerKind k, int d, quint32 w) override {
        words[int(k)] = w;
        written.emplace_back(int(k), d);
    }
};

TEST(VolumeDevices, TheFirstDeviceThatCanChangeItsVolumeIsChosenNoneIsMinusOne) {
    TableMixer mixer;
    // The auxiliary list begins with a device that has no control, so device 1 must be picked
    // there, while the MIDI list has a device but none that can be used.
    mixer.controls = {std::vector<bool>{false, true, true}, std::vector<bool>{true}, std::vector<bool>{false}};
    // The MIDI word is at full volume on purpose: the 0 read below can then come only from the
    // missing device, not from the mixer.
    mixer.words = {word(65535, 65535), word(32768, 32768), word(65535, 65535)};
    TVolumeControl vol(mixer);
    EXPECT_EQ(vol.device(MixerKind::Auxiliary), 1);
    EXPECT_EQ(vol.device(MixerKind::WaveOut), 0);
    EXPECT_EQ(vol.device(MixerKind::MidiOut), -1);
    EXPECT_EQ(vol.CDVolume(), 255);
    EXPECT_EQ(vol.WaveVolume(), 128);
    EXPECT_EQ(vol.MidiVolume(), 0) << "no device reads 0";
    vol.setMidiVolume(200);
    vol.setCDVolume(7);
    // Exactly one entry, kind 0 and device 1, also shows that building the component and reading
    // from it write nothing.
    EXPECT_EQ(mixer.written, (std::vector<std::pair<int, int>>{{0, 1}})) << "no device: the write is ignored";
    EXPECT_EQ(mixer.words[0], word(7 * 256, 7 * 256));
    EXPECT_EQ(vol.Interval(), 500);
}

TEST(VolumeBars, AVerticalBarShowsTheVolumeUpsideDownAndSetsItWhenMoved) {
    FakeMixer mixer;
    mixer.word = word(32768, 32768);
    TVolumeControl vol(mixer);
    auto vertical = std::make_unique<QSlider>(Qt::Vertical);
    auto horizontal = std::make_unique<QSlider>(Qt::Horizontal);
    vol.setWaveTrackBar(vertical.get());
    EXPECT_EQ(vertical->minimum(), 0);
    EXPECT_EQ(vertical->maximum(), 255);
    EXPECT_EQ(vertical->value(), 255 - 128);
    // Moving a vertical bar to 55 means 255 - 55 = 200, so both channels become 51200.
    vertical->setValue(55);
    EXPECT_EQ(mixer.word, word(200 * 256, 200 * 256));

    vol.setWaveTrackBar(horizontal.get());
    // Attaching a bar refreshes it from the mixer, so the new bar takes over the 200 set through
    // the old one.
    EXPECT_EQ(horizontal->value(), 200);
    horizontal->setValue(10);
    EXPECT_EQ(mixer.word, word(2560, 2560));
    // The vertical bar stood at 55, so this is a real change and its signal is emitted, yet it
    // must no longer reach the mixer.
    vertical->setValue(0);
    EXPECT_EQ(mixer.word, word(2560, 2560)) << "a bar no longer attached sets nothing";

    mixer.word = word(65535, 0);  // changed elsewhere: the next refresh shows it
    vol.Refresh();
    EXPECT_EQ(horizontal->value(), 127);
}

TEST(VolumeBars, AttachingABarReplacesItsChangeHandlers) {
    FakeMixer mixer;
    TVolumeControl vol(mixer);
    QSlider bar(Qt::Horizontal);
    int before = 0;
    QObject::connect(&bar, &QSlider::valueChanged, [&] { ++before; });
    vol.setWaveTrackBar(&bar);  // full volume: the refresh moves the bar, then takes its event
    EXPECT_EQ(bar.value(), 255);
    bar.setValue(99);
    // The count shows the order of the steps: detaching the old handler before the refresh would
    // give 0, and leaving it connected would give 2.
    EXPECT_EQ(before, 1) << "only the refresh's own move reached the old handler";
    EXPECT_EQ(mixer.word, word(99 * 256, 99 * 256));
}

TEST(VolumeBars, ADestroyedBarIsForgottenAndTheDestroyedComponentDetachesItsBars) {
    FakeMixer mixer;
    auto bar = std::make_unique<QSlider>(Qt::Vertical);
    {
        TVolumeControl vol(mixer);
        vol.setWaveTrackBar(bar.get());
        auto gone = std::make_unique<QSlider>(Qt::Vertical);
        vol.setCDTrackBar(gone.get());
        // The bar dies while still attached. The component does not own its bars, so it has to
        // drop the pointer or the Refresh below would use a dead widget.
        gone.reset();
        EXPECT_EQ(vol.CDTrackBar(), nullptr);
        vol.Refresh();  // nothing to refresh for the CD kind
        EXPECT_EQ(vol.WaveTrackBar(), bar.get());
    }
    // Clears whatever was written while the component lived, so that only a write caused by the
    // move below can be seen.
    mixer.writes.clear();
    bar->setValue(3);
    EXPECT_TRUE(mixer.writes.isEmpty());
}

// ---- The main window's slider and Timer5 ------------------------------------------------

class VolumeWindow : public ::testing::Test {
protected:
    static void fire(BeatTimer *t) { WindowTimers::fire(t); }
    FormFixture f;
};

TEST_F(VolumeWindow, LeftFullRightSilentReads127AndIsWrittenBackAsEqualChannels) {
    f.mixer.word = word(65535, 0);
    TForm1 &w = f.make();
    EXPECT_EQ(w.VolAdjust->position(), 10) << "the design position until the first tick";
    fire(w.Timer5);
    EXPECT_EQ(w.VolAdjust->position(), 127);
    // The tick moves the slider to 127, and that move writes 127 * 256 = 32512 to both channels.
    // This reads as 127 again, so later ticks move nothing and the coupling comes to rest.
    EXPECT_EQ(f.mixer.writes, QList<quint32>{word(32512, 32512)});
    fire(w.Timer5);
    fire(w.Timer5);
    EXPECT_EQ(f.mixer.writes.size(), 1) << "after the one write the reading is stable";
}

TEST_F(VolumeWindow, FullVolumeReads255AndIsWrittenBackAs65280) {
    f.mixer.word = word(65535, 65535);
    TForm1 &w = f.make();
    fire(w.Timer5);
    EXPECT_EQ(w.VolAdjust->position(), 255);
    EXPECT_EQ(f.mixer.word, word(65280, 65280));
}

TEST_F(VolumeWindow, MovingTheSliderSetsTheOutput) {
    TForm1 &w = f.make();
    w.VolAdjust->setPosition(128);
    // The write happens with the move itself, before any tick. The tick after it must read 128 and
    // leave the slider alone.
    EXPECT_EQ(f.mixer.word, word(32768, 32768));
    fire(w.Timer5);
    EXPECT_EQ(w.VolAdjust->position(), 128);
}

TEST_F(VolumeWindow, WithoutAVolumeDeviceTheSliderGoesToZeroAndNothingIsWritten) {
    NoMixer none;
    f.seams.mixer = &none;
    TForm1 &w = f.make();
    fire(w.Timer5);
    EXPECT_EQ(w.VolAdjust->position(), 0);
    // With no device the move has nowhere to go, so the next tick reads 0 and pulls the slider
    // back.
    w.VolAdjust->setPosition(200);
    fire(w.Timer5);
    EXPECT_EQ(w.VolAdjust->position(), 0);
}

}  // namespace
