// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder on formats the recorder does not write but may be asked to play or convert,
// on damaged and chunked input, and the PCM converter.
#include "SweepSignal.h"
#include "formats/CodecManager.h"
#include "formats/CodecStreams.h"
#include "platform/AppError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace {

// Appends the raw bytes of v in the byte order of the machine, so the wave format fields built
// with it come out as the little-endian files expect only on a little-endian host. An explicit
// type argument fixes the field width: put<uint16_t>(b, 3) appends 03 00.
template <typename T>
void put(QByteArray &b, T v) {
    b.append(reinterpret_cast<const char *>(&v), sizeof v);
}

// The division rounds down, so an odd last byte is dropped without an error. Tests that care about
// the length must check the size themselves.
QVector<int16_t> samples(const QByteArray &pcm) {
    QVector<int16_t> out(pcm.size() / 2);
    // Copying avoids reading int16_t values through a char pointer that may not be aligned for
    // them.
    std::memcpy(out.data(), pcm.constData(), size_t(out.size()) * 2);
    return out;
}

// Builds the 22 extra bytes of an extensible record: two for the valid bits, four for the speaker
// mask and sixteen for the sub-format GUID. The order and widths of the puts are the layout
// itself.
WaveFormat extensible(uint16_t subTag, uint16_t bits, uint16_t channels, uint32_t mask) {
    WaveFormat f = WaveFormat::pcm(48000, bits, channels);
    f.formatTag = WaveTag::Extensible;
    f.extra.clear();
    put<uint16_t>(f.extra, bits);
    put<uint32_t>(f.extra, mask);
    // The 16-bit tag is widened to fill the first four bytes of the GUID; the twelve bytes after
    // it are the tail shared by GUIDs derived from wave format tags.
    put<uint32_t>(f.extra, subTag);
    f.extra += QByteArray::fromHex("000010008000" "00aa00389b71");
    return f;
}

// Samples of full scale, half, minus half and silence in each width, and what they become.
struct WidthCase {
    const char *what;
    WaveFormat format;
    QByteArray data;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WidthCase. Failures then show the name of the case instead of a byte dump.
void PrintTo(const WidthCase &c, std::ostream *os) { *os << c.what; }

QByteArray s24(std::initializer_list<int32_t> v) {
    QByteArray b;
    // The first three bytes of an int32_t are its low ones on a little-endian host. 4194304 is
    // 0x400000 and gives 00 00 40, while -8388608 gives 00 00 80, with the sign kept in the top
    // bit of the third byte.
    for (int32_t x : v)
        b.append(reinterpret_cast<const char *>(&x), 3);
    return b;
}
QByteArray f32(std::initializer_list<float> v) {
    QByteArray b;
    for (float x : v)
        put(b, x);
    return b;
}

class Widths : public testing::TestWithParam<WidthCase> {};

// One expected list serves each width because the inputs are the same fractions of full scale. In
// 8 bits, 0xC0 is 192, and (192 - 128) * 256 = 16384; in 24 bits, 4194304 / 256 = 16384; as a
// float, 0.5 * 32768 = 16384.
TEST_P(Widths, DecodeTo16Bit) {
    FormatDecoder decoder(GetParam().format);
    QByteArray pcm = decoder.decode(GetParam().data);
    pcm += decoder.flush();
    EXPECT_EQ(samples(pcm), (QVector<int16_t>{-32768, 16384, -16384, 0}));
}

WaveFormat floatFormat() {
    WaveFormat f = WaveFormat::pcm(48000, 32, 2);
    f.formatTag = WaveTag::IeeeFloat;
    return f;
}

// The stereo cases hold the four values as two frames, so a swap of left and right would also
// fail. fromHex skips the space in the 8-bit data.
INSTANTIATE_TEST_SUITE_P(
    Pcm, Widths,
    testing::Values(
        WidthCase{"u8", WaveFormat::pcm(8000, 8, 1), QByteArray::fromHex("00c0 4080")},
        WidthCase{"s24", WaveFormat::pcm(48000, 24, 2), s24({-8388608, 4194304, -4194304, 0})},
        WidthCase{"float", floatFormat(), f32({-1.0f, 0.5f, -0.5f, 0.0f})},
        WidthCase{"extensible s24", extensible(1, 24, 2, 0x3), s24({-8388608, 4194304, -4194304, 0})},
        WidthCase{"extensible float", extensible(3, 32, 2, 0x3), f32({-1.0f, 0.5f, -0.5f, 0.0f})}));

TEST(Decoder, KeepsAllChannelsOfAMultichannelFile) {
    // Six channels, each with its own value, must not be remixed into each other.
    FormatDecoder decoder(extensible(1, 16, 6, 0x3F));
    QByteArray data;
    for (int frame = 0; frame < 100; ++frame)
        for (int16_t c = 0; c < 6; ++c)
            put<int16_t>(data, int16_t(1000 * (c + 1)));
    QByteArray pcm = decoder.decode(data);
    pcm += decoder.flush();
    const QVector<int16_t> out = samples(pcm);
    // Has to be an ASSERT, since the loop below indexes 600 values: 100 frames of six channels.
    ASSERT_EQ(out.size(), 600);
    // The remainder gives the channel: value 7 is the second channel of the second frame, and 7 %
    // 6 + 1 = 2 expects 2000.
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(out[i], 1000 * (i % 6 + 1)) << i;
}

TEST(Decoder, ChunkSizeDoesNotChangeTheResult) {
    const CodecManager codecs;
    for (uint16_t tag : {WaveTag::ImaAdpcm, WaveTag::MsAdpcm, WaveTag::Gsm610, WaveTag::MpegLayer3}) {
        // value(0) gives a default record when the list is empty, instead of reading out of range.
        const WaveFormat f = codecs.formats(tag).value(0);
        FormatEncoder encoder(f);
        QByteArray encoded =
            encoder.encode(sweep::toPcm(sweep::signal(int(f.samplesPerSec), f.channels, 1.0), 16));
        encoded += encoder.flush();
        FormatDecoder whole(f);
        QByteArray expected = whole.decode(encoded);
        expected += whole.flush();
        // Needs a decoder of its own, as bytes left over from an earlier stream would shift the
        // block boundaries.
        FormatDecoder bytewise(f);
        QByteArray got;
        // The view points at the loop variable, which changes with the next byte. Whatever the
        // decoder holds back until a block or frame is complete must therefore be its own copy.
        for (char c : encoded)
            got += bytewise.decode(QByteArrayView(&c, 1));
        got += bytewise.flush();
        EXPECT_EQ(got, expected) << "tag " << tag;
    }
}

TEST(Decoder, DamagedBlocksAreSkippedNotFatal) {
    const CodecManager codecs;
    const WaveFormat mp3 = codecs.formats(WaveTag::MpegLayer3).value(0);
    // The bytes come from a formula, so a failure repeats on the next run. The cast keeps the low
    // eight bits: index 8 gives 0xF778 ^ 1, stored as 0x79.
    QByteArray junk(5000, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = char((i * 7919) ^ (i >> 3));
    FormatDecoder decoder(mp3);
    EXPECT_NO_THROW(decoder.decode(junk));
    // flush is tried as well because it handles whatever decode kept of the junk.
    EXPECT_NO_THROW(decoder.flush());
}

TEST(Decoder, UnknownTagsAndUnusableRecordsAreRefused) {
    WaveFormat unknown = WaveFormat::pcm(8000, 8, 1);
    unknown.formatTag = 0x1234;
    EXPECT_FALSE(FormatDecoder::canDecode(unknown));
    // The braces matter: with parentheses the statement would declare a new variable called
    // unknown instead of building a decoder from the record.
    EXPECT_THROW(FormatDecoder{unknown}, AppError);
    WaveFormat noAlign = WaveFormat::pcm(8000, 16, 1);
    noAlign.formatTag = WaveTag::ImaAdpcm;
    noAlign.blockAlign = 0;
    EXPECT_THROW(FormatDecoder{noAlign}, AppError);
    // The tag and width are ordinary PCM here, which leaves the zero rate as the reason to refuse.
    EXPECT_THROW(FormatDecoder{WaveFormat::pcm(0, 16, 1)}, AppError);
}

// A width the decoders do not take is named, so that the message does not read as "PCM is
// not supported".
TEST(Decoder, RefusalNamesTheWidthOfPcm) {
    // The last two rows show that an extensible record is described by its sub-format: the same
    // outer tag reads as PCM in one and as floating-point audio in the other.
    const struct {
        WaveFormat format;
        const char *says;
    } cases[] = {
        {WaveFormat::pcm(8000, 5, 1), "5-bit PCM is not supported"},
        {WaveFormat::pcm(8000, 12, 1), "12-bit PCM is not supported"},
        {WaveFormat::pcm(44100, 20, 2), "20-bit PCM is not supported"},
        {WaveFormat::pcm(8000, 64, 1), "64-bit PCM is not supported"},
        {extensible(WaveTag::Pcm, 12, 2, 3), "12-bit PCM is not supported"},
        {extensible(WaveTag::IeeeFloat, 16, 1, 4), "16-bit floating-point audio is not supported"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(FormatDecoder::canDecode(c.format)) << c.says;
        EXPECT_EQ(FormatDecoder::unsupportedText(c.format), QLatin1String(c.says));
        try {
            FormatDecoder decoder(c.format);
            // Reached only if the constructor did not throw. ADD_FAILURE records that and lets the
            // remaining cases run.
            ADD_FAILURE() << "decodes " << c.says;
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QLatin1String(c.says));
        }
    }
    // With an unknown tag the text names the tag, not the width, even though 8 bits would be fine
    // for PCM.
    WaveFormat unknown = WaveFormat::pcm(8000, 8, 1);
    unknown.formatTag = 0x1234;
    EXPECT_EQ(FormatDecoder::unsupportedText(unknown), u"No decoder for wave format tag 0x1234");
}

TEST(Encoder, RefusesFormatsItCannotMake) {
    WaveFormat f = WaveFormat::pcm(8000, 16, 1);
    f.formatTag = 0x0022;
    EXPECT_THROW(FormatEncoder{f}, AppError);
    // An ADPCM record whose block does not match what the codec makes.
    const CodecManager codecs;
    WaveFormat ima = codecs.formats(WaveTag::ImaAdpcm).value(0);
    // Read as a little-endian number, these two bytes say 256 samples a block, where the codec
    // makes 505.
    ima.extra = QByteArray::fromHex("0001");
    EXPECT_THROW(FormatEncoder{ima}, AppError);
    // The extra parentheses keep the preprocessor from taking the comma inside the braces as the
    // end of a macro argument.
    EXPECT_THROW((FormatEncoder{WaveFormat::pcm(8000, 8, 1), 12}), AppError);
}

TEST(Encoder, EightBitInputAndSilencePadding) {
    const CodecManager codecs;
    const WaveFormat ima = codecs.formats(WaveTag::ImaAdpcm).value(0);  // 505 samples a block
    FormatEncoder encoder(ima, 8);
    // 600 samples of 8-bit silence: one block now, the second padded at the end.
    EXPECT_EQ(encoder.encode(QByteArray(600, char(0x80))).size(), 256);
    // 600 - 505 leaves 95 samples, so flush adds 410 of padding to fill the block.
    EXPECT_EQ(encoder.flush().size(), 256);
    // The count covers the samples put in, not the 1010 that the two blocks hold.
    EXPECT_EQ(encoder.samplesEncoded(), 600);
    EXPECT_TRUE(encoder.flush().isEmpty());
    // flush ends the stream, and encoding after it is an error.
    EXPECT_THROW(encoder.encode(QByteArray(10, char(0x80))), AppError);
}

TEST(Encoder, PcmWidthIsConverted) {
    FormatEncoder to8(WaveFormat::pcm(8000, 8, 1), 16);
    QByteArray in;
    for (int16_t v : {int16_t(-32768), int16_t(0), int16_t(32767), int16_t(256)})
        put(in, v);
    // The high byte is kept and moved by 128: 256 is 0x0100, so 0x01 + 0x80 = 0x81.
    EXPECT_EQ(to8.encode(in).toHex(), "0080ff81");
    // Going up, the largest 8-bit value becomes (255 - 128) * 256 = 32512 and does not reach
    // 32767.
    FormatEncoder to16(WaveFormat::pcm(8000, 16, 1), 8);
    EXPECT_EQ(samples(to16.encode(QByteArray::fromHex("0080ff"))),
              (QVector<int16_t>{-32768, 0, 32512}));
    // A half sample frame waits for its other half.
    FormatEncoder stereo(WaveFormat::pcm(8000, 16, 2), 16);
    EXPECT_TRUE(stereo.encode(QByteArray(3, '\1')).isEmpty());
    // Three waiting bytes and five new ones make two whole frames of four bytes. The count below
    // is in frames, so it is 2 and not 4.
    EXPECT_EQ(stereo.encode(QByteArray(5, '\1')).size(), 8);
    EXPECT_EQ(stereo.samplesEncoded(), 2);
}

TEST(PcmConverter, ChangesRateChannelsAndWidth) {
    // One second of a tone at 8 kHz mono 8 bit to 16 kHz stereo 16 bit.
    const QVector<double> tone = sweep::signal(8000, 1, 1.0);
    PcmConverter conv(8000, 1, 8, 16000, 2, 16);
    QByteArray out = conv.convert(sweep::toPcm(tone, 8));
    out += conv.flush();
    const QVector<int16_t> s = samples(out);
    // The size counts both channels, so the margin of 64 values is 32 frames.
    EXPECT_NEAR(s.size(), 2 * 16000, 64);
    for (int i = 0; i + 1 < s.size(); i += 2)
        ASSERT_EQ(s[i], s[i + 1]) << "left and right differ at " << i;
    // Downsampled back to 8 kHz mono the sound is the same.
    PcmConverter back(16000, 2, 16, 8000, 1, 16);
    QByteArray down = back.convert(out);
    down += back.flush();
    const QVector<double> again = sweep::fromS16(down);
    EXPECT_GT(sweep::bestMatch(tone, again, 1, 64).left, 0.99);
}

TEST(PcmConverter, RefusesNonsense) {
    EXPECT_THROW(PcmConverter(0, 1, 16, 8000, 1, 16), AppError);
    // The converter refuses 24-bit input, although the decoder above accepts it.
    EXPECT_THROW(PcmConverter(8000, 1, 24, 8000, 1, 16), AppError);
}

}  // namespace
