// SPDX-License-Identifier: GPL-3.0-or-later
// Formats named by text on the command line: the chooser's texts, with or without the bit
// rate, and the short form with its defaults.
#include "formats/CodecManager.h"
#include "formats/FormatByText.h"

#include <gtest/gtest.h>

namespace {

struct Named {
    const char *text;
    const char *shortForm;  // the format found, as its full short form; nullptr: none
};

TEST(FormatByText, FindsTheFormatTheTextNames) {
    const CodecManager codecs;
    const Named cases[] = {
        // The chooser's texts.
        {"IMA ADPCM 8.000 kHz, 4 Bit, Mono, 32 kbit/s", "ima,8000,mono"},
        {"IMA ADPCM 8.000 kHz, 4 Bit, Mono", "ima,8000,mono"},
        {"  ima adpcm 8.000 KHZ,   4 bit, mono ", "ima,8000,mono"},
        {"PCM 44.100 kHz, 16 Bit, Stereo", "pcm,44100,16bit,stereo"},
        {"GSM 6.10 8.000 kHz, Mono", "gsm,8000,mono"},
        {"MPEG Layer-3 22.050 kHz, Stereo, 48 kbit/s", "mp3,22050,stereo,48kbps"},
        {"MPEG Layer-3 22.050 kHz, Stereo", nullptr},  // four bit rates fit
        {"IMA ADPCM 9.000 kHz, 4 Bit, Mono", nullptr},
        // Short forms; what is left out is taken from the first format that fits.
        {"ima", "ima,8000,mono"},
        {"IMA, 16000, Stereo", "ima,16000,stereo"},
        {"pcm,22050", "pcm,22050,8bit,mono"},
        {"pcm,16bit,stereo", "pcm,8000,16bit,stereo"},
        {"mp3,44100,192kbps", "mp3,44100,mono,192kbps"},
        {"mp3,stereo", "mp3,8000,stereo,8kbps"},
        {"alaw,48000,stereo", "alaw,48000,stereo"},
        {"mulaw", "mulaw,8000,mono"},
        {"msadpcm,11025", "msadpcm,11025,mono"},
        {"gsm,16000", nullptr},
        {"mp3,8000,64kbps", nullptr},
        {"ima,fast", nullptr},
        {"flac", nullptr},
        {"", nullptr},
    };
    for (const Named &c : cases) {
        QString why;
        const std::optional<WaveFormat> f = FormatFromText(codecs, QString::fromLatin1(c.text), &why);
        if (!c.shortForm) {
            EXPECT_FALSE(f) << c.text << " gave " << ShortFormatText(*f).toStdString();
            EXPECT_FALSE(why.isEmpty()) << c.text;
            continue;
        }
        ASSERT_TRUE(f) << c.text << ": " << why.toStdString();
        EXPECT_EQ(ShortFormatText(*f), QLatin1String(c.shortForm)) << c.text;
        EXPECT_TRUE(codecs.canRecord(*f)) << c.text;
    }
}

// Each recordable format's own texts name that format and no other.
TEST(FormatByText, EveryRecordableFormatIsFoundByBothOfItsTexts) {
    const CodecManager codecs;
    for (const FormatTagGroup &g : codecs.formatGroups())
        for (const WaveFormat &f : g.formats) {
            EXPECT_EQ(FormatFromText(codecs, ChooserFormatText(codecs, f)), f) << ChooserFormatText(codecs, f).toStdString();
            EXPECT_EQ(FormatFromText(codecs, ShortFormatText(f)), f) << ShortFormatText(f).toStdString();
        }
}

}  // namespace
