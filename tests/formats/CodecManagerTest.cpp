// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/CodecManager.h"

#include <gtest/gtest.h>

#include <QSet>
#include <optional>
#include <ostream>

namespace {

// Pins down which recording formats CodecManager offers, the exact fields of their records and the
// text that describes them. Expected records are built with the two helpers, then looked up in the
// offered lists or passed to DescribeFormat. The plain tests cover the tag list, the PCM set and
// the line between recording and decoding, and call RecordableFormatGroups directly where an
// encoder has to be absent. The parameterised tests take one record or one description per case.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Stores the fields as given and derives nothing, so a case can state an inconsistent record, such
// as one without a rate, and the expected numbers do not depend on the code under test.
WaveFormat record(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avg, uint16_t align,
                  uint16_t bits, QByteArray extra = {}) {
    WaveFormat f;
    f.formatTag = tag;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.avgBytesPerSec = avg;
    f.blockAlign = align;
    f.bitsPerSample = bits;
    f.extra = extra;
    return f;
}

TEST(CodecManager, OffersTheRecordableTagsInOrder) {
    const CodecManager codecs;
    ASSERT_TRUE(codecs.ACMPresent());
    // List equality makes the order part of the check. It is not numeric: 0x0011 stands before
    // 0x0002.
    const QList<FormatTagInfo> expected = {
        {0x0001, "PCM"},       {0x0006, "CCITT A-Law"},     {0x0007, "CCITT mu-Law"},
        {0x0011, "IMA ADPCM"}, {0x0002, "Microsoft ADPCM"}, {0x0031, "GSM 6.10"},
        {0x0055, "MPEG Layer-3"}};
    EXPECT_EQ(codecs.formatTags(), expected);
    // 7 rates * 2 widths * 2 channel counts = 28. The next test looks only for missing
    // combinations, so this count is what shows an extra one.
    EXPECT_EQ(codecs.formats(WaveTag::Pcm).size(), 28);
    EXPECT_EQ(codecs.formats(WaveTag::Gsm610).size(), 1);
    EXPECT_TRUE(codecs.formats(0x1234).isEmpty());
}

TEST(CodecManager, PcmFormatsAreTheSevenRatesAtBothWidthsAndChannelCounts) {
    const CodecManager codecs;
    QSet<QString> seen;
    for (const WaveFormat &f : codecs.formats(WaveTag::Pcm)) {
        // Rebuilding the format from its rate, width and channels also checks the fields derived
        // from them.
        EXPECT_EQ(f, WaveFormat::pcm(f.samplesPerSec, f.bitsPerSample, f.channels));
        seen.insert(QStringLiteral("%1/%2/%3").arg(f.samplesPerSec).arg(f.bitsPerSample).arg(f.channels));
    }
    for (uint32_t rate : {8000, 11025, 16000, 22050, 32000, 44100, 48000})
        for (int bits : {8, 16})
            for (int ch : {1, 2})
                EXPECT_TRUE(seen.contains(QStringLiteral("%1/%2/%3").arg(rate).arg(bits).arg(ch)));
}

TEST(CodecManager, GroupsWithoutTheirEncoderAreLeftOut) {
    // The predicate says whether the named encoder is present. QByteArray makes this a comparison
    // of text; comparing name with the literal directly would compare pointers.
    const auto withoutMp3 = RecordableFormatGroups(
        [](const char *name) { return QByteArray(name) != "libmp3lame"; });
    ASSERT_EQ(withoutMp3.size(), 6);
    for (const FormatTagGroup &g : withoutMp3)
        EXPECT_NE(g.tag.tag, WaveTag::MpegLayer3);
    // With every encoder refused even the PCM group goes, so it is not exempt from the predicate.
    EXPECT_TRUE(RecordableFormatGroups([](const char *) { return false; }).isEmpty());
}

TEST(CodecManager, CanRecordOnlyTheExactRecords) {
    const CodecManager codecs;
    WaveFormat ima = codecs.formats(WaveTag::ImaAdpcm).value(0);
    EXPECT_TRUE(codecs.canRecord(ima));
    // One differing field is enough to refuse a record whose tag, rate and channels still match an
    // offered one.
    ima.blockAlign = 512;
    EXPECT_FALSE(codecs.canRecord(ima));
    // 96000 Hz is outside the seven offered rates, yet canDecode accepts it, even at 24 bits:
    // decoding covers more than recording.
    EXPECT_FALSE(codecs.canRecord(WaveFormat::pcm(96000, 16, 2)));
    EXPECT_TRUE(codecs.canDecode(WaveFormat::pcm(96000, 24, 2)));
}

// The records Windows defines for each tag, byte for byte.
struct RecordCase {
    const char *what;
    WaveFormat expected;
    uint32_t samplesPerBlock;
};
void PrintTo(const RecordCase &c, std::ostream *os) { *os << c.what; }

class Records : public testing::TestWithParam<RecordCase> {};

TEST_P(Records, OfferedAsWindowsDefinesThem) {
    const CodecManager codecs;
    const WaveFormat &want = GetParam().expected;
    const QList<WaveFormat> list = codecs.formats(want.formatTag);
    EXPECT_TRUE(list.contains(want)) << "not offered";
    EXPECT_EQ(SamplesPerBlock(want), GetParam().samplesPerBlock);
    // The check above answers only yes or no. This loop picks the offered records with the same
    // rate, channels and byte rate and shows whether the extra bytes or the block size differ; it
    // compares nothing when none matches.
    for (const WaveFormat &f : list)
        if (f.samplesPerSec == want.samplesPerSec && f.channels == want.channels &&
            f.avgBytesPerSec == want.avgBytesPerSec) {
            EXPECT_EQ(f.extra.toHex(' '), want.extra.toHex(' '));
            EXPECT_EQ(f.blockAlign, want.blockAlign);
        }
}

const QByteArray kMsCoefficients = bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0xFF,
                                          0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x40, 0x00,
                                          0xF0, 0x00, 0x00, 0x00, 0xCC, 0x01, 0x30, 0xFF,
                                          0x88, 0x01, 0x18, 0xFF});

// For ADPCM and GSM the byte rate is rate * block size / samples per block, cut to a whole number:
// 8000 * 256 / 505 = 4055, 44100 * 2048 / 2036 = 44359 and 8000 * 65 / 320 = 1625. A-law and
// mu-law expect 0 samples per block.
INSTANTIATE_TEST_SUITE_P(
    Tags, Records,
    testing::Values(
        RecordCase{"alaw", record(6, 1, 8000, 8000, 1, 8), 0},
        RecordCase{"mulaw stereo", record(7, 2, 44100, 88200, 2, 8), 0},
        RecordCase{"ima 8k", record(0x11, 1, 8000, 4055, 256, 4, bytes({0xF9, 0x01})), 505},
        RecordCase{"ima 22k stereo", record(0x11, 2, 22050, 22201, 1024, 4, bytes({0xF9, 0x03})),
                   1017},
        RecordCase{"ms adpcm 8k",
                   record(2, 1, 8000, 4096, 256, 4, bytes({0xF4, 0x01, 0x07, 0x00}) + kMsCoefficients),
                   500},
        RecordCase{"ms adpcm 44k stereo",
                   record(2, 2, 44100, 44359, 2048, 4, bytes({0xF4, 0x07, 0x07, 0x00}) + kMsCoefficients),
                   2036},
        RecordCase{"gsm", record(0x31, 1, 8000, 1625, 65, 0, bytes({0x40, 0x01})), 320},
        RecordCase{"mp3 8k 8kbit",
                   record(0x55, 1, 8000, 1000, 1, 0,
                          bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x48, 0x00, 0x01, 0x00, 0x71, 0x05})),
                   576},
        RecordCase{"mp3 44k 128kbit",
                   record(0x55, 2, 44100, 16000, 1, 0,
                          bytes({0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xA1, 0x01, 0x01, 0x00, 0x71, 0x05})),
                   1152}));

// --- descriptions ----------------------------------------------------------------------------

struct DescribeCase {
    const char *what;
    WaveFormat format;
    // nullopt means that DescribeFormat must give no name at all, which is not the same as an
    // empty one.
    std::optional<const char *> name;
    std::optional<const char *> details;
};
void PrintTo(const DescribeCase &c, std::ostream *os) { *os << c.what; }

class Describe : public testing::TestWithParam<DescribeCase> {};

TEST_P(Describe, NameAndDetails) {
    const CodecManager codecs;
    const FormatDescription d = codecs.DescribeFormat(GetParam().format);
    // Presence is compared first and with ASSERT, so the expected name is dereferenced only when
    // both sides hold one.
    ASSERT_EQ(d.tagName.has_value(), GetParam().name.has_value());
    if (d.tagName) {
        EXPECT_EQ(*d.tagName, QString::fromUtf8(*GetParam().name));
    }
    ASSERT_EQ(d.details.has_value(), GetParam().details.has_value());
    if (d.details) {
        EXPECT_EQ(*d.details, QString::fromUtf8(*GetParam().details));
    }
}

// The bit rate is the byte rate times 8, in thousands: 4055 * 8 = 32440 shows as 32 kbit/s. PCM
// and float show none, and a width of 0 bits is left out, as for GSM and MP3. An unknown tag,
// 12-bit PCM, a zero rate or zero channels leaves both texts absent.
INSTANTIATE_TEST_SUITE_P(
    Formats, Describe,
    testing::Values(
        DescribeCase{"pcm", WaveFormat::pcm(8000, 8, 1), "PCM", "8.000 kHz, 8 Bit, Mono"},
        DescribeCase{"pcm stereo", WaveFormat::pcm(44100, 16, 2), "PCM", "44.100 kHz, 16 Bit, Stereo"},
        DescribeCase{"pcm 6 ch", WaveFormat::pcm(48000, 24, 6), "PCM", "48.000 kHz, 24 Bit, 6 Channels"},
        DescribeCase{"float", record(3, 2, 48000, 384000, 8, 32), "IEEE Float", "48.000 kHz, 32 Bit, Stereo"},
        DescribeCase{"alaw", record(6, 1, 8000, 8000, 1, 8), "CCITT A-Law", "8.000 kHz, 8 Bit, Mono, 64 kbit/s"},
        DescribeCase{"ima", record(0x11, 1, 8000, 4055, 256, 4, bytes({0xF9, 0x01})), "IMA ADPCM",
                     "8.000 kHz, 4 Bit, Mono, 32 kbit/s"},
        DescribeCase{"gsm", record(0x31, 1, 8000, 1625, 65, 0, bytes({0x40, 0x01})), "GSM 6.10",
                     "8.000 kHz, Mono, 13 kbit/s"},
        DescribeCase{"mp3", record(0x55, 2, 44100, 16000, 1, 0), "MPEG Layer-3",
                     "44.100 kHz, Stereo, 128 kbit/s"},
        DescribeCase{"unknown tag", record(0x1234, 1, 8000, 1000, 1, 0), std::nullopt, std::nullopt},
        DescribeCase{"pcm of 12 bits", record(1, 1, 8000, 16000, 2, 12), std::nullopt, std::nullopt},
        DescribeCase{"no rate", record(1, 1, 0, 0, 1, 8), std::nullopt, std::nullopt},
        DescribeCase{"no channels", record(6, 0, 8000, 8000, 1, 8), std::nullopt, std::nullopt}));

}  // namespace
