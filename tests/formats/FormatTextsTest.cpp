// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/CodecManager.h"
#include "formats/FormatTexts.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace {

// The values are stored as given, without a check that they fit together, so that the tests can
// build records with no channels, no rate or an absurd byte rate. The extra bytes stay at their
// default.
WaveFormat record(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avg, uint16_t align,
                  uint16_t bits) {
    WaveFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.avgBytesPerSec = avg;
    f.blockAlign = align;
    f.bitsPerSample = bits;
    return f;
}

// Fixed locales keep the expected texts independent of the settings of the machine.
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);
const QLocale kGerman(QLocale::German, QLocale::Germany);

// --- tag names -------------------------------------------------------------------------------

struct TagCase {
    uint16_t tag;
    const char *name;
};
// Without this, googletest would not show the tag in hexadecimal, the form in which the table
// below lists it.
void PrintTo(const TagCase &c, std::ostream *os) { *os << "0x" << std::hex << c.tag; }

class TagNames : public testing::TestWithParam<TagCase> {};

TEST_P(TagNames, FirstRowOfTheTableWins) {
    EXPECT_EQ(FormatTagNameOf(GetParam().tag), QString::fromLatin1(GetParam().name));
    // The overload taking a record must give the same name as the one taking a bare tag; the other
    // fields are fillers.
    const WaveFormat f = record(GetParam().tag, 1, 8000, 8000, 1, 8);
    EXPECT_EQ(FormatTagNameOf(&f), QString::fromLatin1(GetParam().name));
}

// Names are not unique: 0x0030 and 0x0209 are both Dolby AC2, so a tag cannot be found back from
// its name. The extensible tag 0xFFFE has no name of its own here.
INSTANTIATE_TEST_SUITE_P(
    Table, TagNames,
    testing::Values(TagCase{0x0011, "IMA ADPCM"}, TagCase{0x0030, "Dolby AC2"},
                    TagCase{0x0209, "Dolby AC2"}, TagCase{0x0045, "Unknown"},
                    TagCase{0x0000, "Unknown"}, TagCase{0x0001, "PCM"},
                    TagCase{0x020C, "PCM 32"}, TagCase{0x0031, "GSM 6.10"},
                    TagCase{0x0055, "MPEG Layer-3"}, TagCase{0x1001, "Olivetti's ADPCM"},
                    TagCase{0xFFFF, "*DEVELOPMENT ONLY TAG*"}, TagCase{0xFFFE, "Unknown"},
                    TagCase{0x1234, "Unknown"}));

// nullptr does not convert to an integer, so this picks the overload that takes a record.
TEST(TagNames, MissingFormatIsUnknown) { EXPECT_EQ(FormatTagNameOf(nullptr), "Unknown"); }

// --- details without a codec manager ---------------------------------------------------------

struct DetailsCase {
    const char *what;
    WaveFormat format;
    // Points at one of the constants above and does not own it.
    const QLocale *locale;
    const char *text;
};
void PrintTo(const DetailsCase &c, std::ostream *os) { *os << c.what; }

class Fallback : public testing::TestWithParam<DetailsCase> {};

TEST_P(Fallback, Details) {
    EXPECT_EQ(FallbackFormatDetails(&GetParam().format, *GetParam().locale),
              QString::fromUtf8(GetParam().text));
}

// The bit figure fits byte rate * 8 / (rate * channels), rounded down: 4055 * 8 / 8000 gives 4,
// 1625 * 8 / 8000 gives 1, and 16000 * 8 / 88200 gives 1. With no rate or no channels it is 0, not
// a division by zero. The huge byte rate needs more than 32 bits on the way: 34359738360 / 16000
// gives 2147483.
INSTANTIATE_TEST_SUITE_P(
    Formats, Fallback,
    testing::Values(
        DetailsCase{"pcm 8k", WaveFormat::pcm(8000, 8, 1), &kEnglish, "8.000 kHz, 8 Bit, Mono"},
        DetailsCase{"pcm 44k stereo", WaveFormat::pcm(44100, 16, 2), &kEnglish,
                    "44.100 kHz, 16 Bit, Stereo"},
        DetailsCase{"pcm german", WaveFormat::pcm(11025, 16, 2), &kGerman,
                    "11,025 kHz; 16 Bit; Stereo"},
        // Compressed formats show their bit rate per sample, not their sample size.
        DetailsCase{"ima adpcm", record(0x11, 1, 8000, 4055, 256, 4), &kEnglish,
                    "8.000 kHz, 4 Bit, Mono"},
        DetailsCase{"gsm german", record(0x31, 1, 8000, 1625, 65, 0), &kGerman,
                    "8,000 kHz; 1 Bit; Mono"},
        DetailsCase{"mp3 stereo", record(0x55, 2, 44100, 16000, 1, 0), &kEnglish,
                    "44.100 kHz, 1 Bit, Stereo"},
        DetailsCase{"odd rate", WaveFormat::pcm(8001, 8, 1), &kEnglish, "8.001 kHz, 8 Bit, Mono"},
        DetailsCase{"six channels", WaveFormat::pcm(48000, 16, 6), &kEnglish,
                    "48.000 kHz, 16 Bit, 6 Channels"},
        DetailsCase{"no channels", record(1, 0, 8000, 8000, 1, 8), &kEnglish,
                    "8.000 kHz, 0 Bit, 0 Channels"},
        DetailsCase{"no rate", record(1, 1, 0, 8000, 1, 8), &kEnglish, "0.000 kHz, 0 Bit, Mono"},
        DetailsCase{"huge byte rate", record(3, 2, 8000, 0xFFFFFFFFu, 8, 32), &kEnglish,
                    "8.000 kHz, 2147483 Bit, Stereo"}));

TEST(Fallback, MissingFormatIsUnknown) {
    EXPECT_EQ(FallbackFormatDetails(nullptr, kEnglish), "Unknown");
}

// German uses the comma as decimal sign, so its list needs the semicolon to stay readable.
TEST(Fallback, SeparatorsFollowTheLocale) {
    EXPECT_EQ(SeparatorsOf(kEnglish).decimal, u'.');
    EXPECT_EQ(SeparatorsOf(kEnglish).list, u',');
    EXPECT_EQ(SeparatorsOf(kGerman).decimal, u',');
    EXPECT_EQ(SeparatorsOf(kGerman).list, u';');
    const WaveFormat f = WaveFormat::pcm(8000, 8, 1);
    // Signs that no locale uses show where each separator goes: the decimal sign once inside the
    // rate, the list sign before the width and before the channels.
    EXPECT_EQ(FallbackFormatDetails(&f, FormatSeparators{u'#', u'|'}), "8#000 kHz| 8 Bit| Mono");
}

// --- playback text ---------------------------------------------------------------------------

struct PlayCase {
    const char *what;
    // Empty stands for a missing format, which the test passes on as a null pointer.
    std::optional<WaveFormat> format;
    // The channel word left by the file shown before; an empty string means there was none.
    const char *previousWord;
    const char *text;
    const char *word;
};
void PrintTo(const PlayCase &c, std::ostream *os) { *os << c.what; }

class PlayText : public testing::TestWithParam<PlayCase> {};

TEST_P(PlayText, TextAndChannelWord) {
    const PlayCase &c = GetParam();
    // The pointer leads into the test parameter, which outlives the call.
    const PlayFormatText t =
        ShowPlayFormatText(c.format ? &*c.format : nullptr, QString::fromLatin1(c.previousWord));
    EXPECT_EQ(t.text, QString::fromLatin1(c.text));
    EXPECT_EQ(t.channelWord, QString::fromLatin1(c.word));
}

// Unlike the fallback details, this text shows the stored sample size, so GSM reads 0 Bit here and
// 1 Bit there. Six channels have no word of their own: the previous one stays, and with none the
// text ends in a comma and a space. Zero channels read as Mono, and a missing format as 11025 Hz,
// 0 Bit, Mono.
INSTANTIATE_TEST_SUITE_P(
    Files, PlayText,
    testing::Values(
        PlayCase{"pcm", WaveFormat::pcm(8000, 8, 1), "Stereo", "PCM 8000 Hz, 8 Bit, Mono", "Mono"},
        PlayCase{"stereo", WaveFormat::pcm(44100, 16, 2), "", "PCM 44100 Hz, 16 Bit, Stereo",
                 "Stereo"},
        PlayCase{"gsm stores no bits", record(0x31, 1, 8000, 1625, 65, 0), "",
                 "GSM 6.10 8000 Hz, 0 Bit, Mono", "Mono"},
        PlayCase{"tag name from the table", record(0x45, 1, 8000, 4000, 1, 4), "",
                 "Unknown 8000 Hz, 4 Bit, Mono", "Mono"},
        PlayCase{"six channels keep the word", WaveFormat::pcm(48000, 16, 6), "Stereo",
                 "PCM 48000 Hz, 16 Bit, Stereo", "Stereo"},
        PlayCase{"six channels first file", WaveFormat::pcm(48000, 16, 6), "",
                 "PCM 48000 Hz, 16 Bit, ", ""},
        PlayCase{"no channels", record(1, 0, 8000, 8000, 1, 8), "Stereo",
                 "PCM 8000 Hz, 8 Bit, Mono", "Mono"},
        PlayCase{"no format", std::nullopt, "Stereo", "Unknown 11025 Hz, 0 Bit, Mono", "Mono"}));

// --- recording text --------------------------------------------------------------------------

TEST(RecordText, WithoutCodecManagerTableAndFallback) {
    // With a null codec manager, the text is the tag name from the table, a space and the fallback
    // details.
    const WaveFormat pcm = WaveFormat::pcm(8000, 8, 1);
    EXPECT_EQ(ShowRecordFormatText(&pcm, nullptr, kEnglish), "PCM 8.000 kHz, 8 Bit, Mono");
    // The same file in the playback window reads differently.
    EXPECT_EQ(ShowPlayFormatText(&pcm, {}).text, "PCM 8000 Hz, 8 Bit, Mono");
    const WaveFormat ima = record(0x11, 1, 8000, 4055, 256, 4);
    // The locale reaches the details but not the tag name.
    EXPECT_EQ(ShowRecordFormatText(&ima, nullptr, kGerman), "IMA ADPCM 8,000 kHz; 4 Bit; Mono");
}

TEST(RecordText, CodecManagerWordsComeFirst) {
    const CodecManager codecs;
    // Stops here if the codecs are not available, since the texts below depend on them.
    ASSERT_TRUE(codecs.ACMPresent());
    const WaveFormat ima = codecs.formats(WaveTag::ImaAdpcm).value(0);
    // The German locale has no effect on the codec manager's words: the decimal point and the
    // commas stay, and the bit rate is added. The fallback would have given "8,000 kHz; 4 Bit;
    // Mono".
    EXPECT_EQ(ShowRecordFormatText(&ima, &codecs, kGerman),
              "IMA ADPCM 8.000 kHz, 4 Bit, Mono, 32 kbit/s");
    const WaveFormat pcm = WaveFormat::pcm(22050, 16, 2);
    EXPECT_EQ(ShowRecordFormatText(&pcm, &codecs, kEnglish), "PCM 22.050 kHz, 16 Bit, Stereo");
    // A tag the codecs do not know falls back to the table and the fallback details.
    const WaveFormat odd = record(0x1234, 1, 8000, 2000, 4, 2);
    // Here the locale does count again, as the fallback writes the details: 2000 * 8 / 8000 gives
    // 2 Bit.
    EXPECT_EQ(ShowRecordFormatText(&odd, &codecs, kGerman), "Unknown 8,000 kHz; 2 Bit; Mono");
}

TEST(RecordText, NoFormat) {
    const CodecManager codecs;
    // A missing format gets one fixed text, with or without a codec manager.
    EXPECT_EQ(UpdateFormatStringText(nullptr, &codecs, kEnglish), "Unknown Format");
    EXPECT_EQ(UpdateFormatStringText(nullptr, nullptr, kEnglish), "Unknown Format");
    // This function has no such fixed text: it joins the tag name and the details, and each of
    // them is "Unknown" for a null record.
    EXPECT_EQ(ShowRecordFormatText(nullptr, &codecs, kEnglish), "Unknown Unknown");
    const WaveFormat pcm = WaveFormat::pcm(8000, 8, 1);
    // With a format present, the result is the same as that of ShowRecordFormatText for this
    // record.
    EXPECT_EQ(UpdateFormatStringText(&pcm, nullptr, kEnglish), "PCM 8.000 kHz, 8 Bit, Mono");
}

}  // namespace
