// SPDX-License-Identifier: GPL-3.0-or-later
// The chunk walk on hand-made files: what a crash, a cut or another program leaves.
#include "WaveTestUtil.h"
#include "recording/WaveReader.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace wavetest;

namespace {

// PCM at 8000 Hz with 2-byte blocks, so one second is 16000 bytes. The cases lean on the block
// size: k8 has 1-byte blocks, where any byte count is whole, and k16s has 4-byte blocks, where a
// count such as 1002 is not.
const WaveFormat k16 = WaveFormat::pcm(8000, 16, 1);
const WaveFormat k8 = WaveFormat::pcm(8000, 8, 1);
const WaveFormat k16s = WaveFormat::pcm(22050, 16, 2);

// Half a second of silence, then a tone: a never-finished 16-bit file starts like this.
QByteArray silenceThenTone() { return QByteArray(800, '\0') + tone(k16, 1200); }

// Only a format that isn't PCM gets the size field and extra bytes. A PCM body is thus 16 bytes,
// which puts the first audio byte of a plain file at 12 + 8 + 16 + 8 = 44.
QByteArray fmt(const WaveFormat &f) { return chunk("fmt ", fmtBody(f, !f.isPcm())); }

// The four letters INFO are part of the LIST body, so its size field counts them. The items must
// be complete chunks, already padded, because they are only appended here.
QByteArray listInfo(const QByteArray &items) { return chunk("LIST", QByteArray("INFO") + items); }

// One hand-made file and what the reader must say of it. The offset counts from the start of the
// file to the first audio byte, past the 8-byte chunk header.
struct ReadCase {
    const char *name;
    QByteArray file;
    qint64 dataOffset;
    qint64 dataSize;  // -1: no readable WAVE file
};

// GoogleTest finds this by its name and uses it when it prints a parameter. Without it, a failure
// would show a raw dump of the struct instead of the row's name.
void PrintTo(const ReadCase &c, std::ostream *os) { *os << c.name; }

class WaveReaderWalk : public ::testing::TestWithParam<ReadCase> {};

// Rows that expect no result return early, so the offset of 0 they carry is never compared.
TEST_P(WaveReaderWalk, FindsTheAudio) {
    const ReadCase &c = GetParam();
    const auto info = readWaveInfo(c.file);
    if (c.dataSize < 0) {
        EXPECT_FALSE(info.has_value());
        return;
    }
    // This has to be an ASSERT: the lines below dereference the optional, which must not happen
    // when it is empty.
    ASSERT_TRUE(info.has_value());
    // The file size is that of everything handed in, with chunks after the audio and appended junk
    // included, even where the RIFF size says less.
    EXPECT_EQ(info->fileSize, c.file.size());
    EXPECT_EQ(info->dataOffset, c.dataOffset);
    EXPECT_EQ(info->dataSize, c.dataSize);
}

// Built from k16, so it must stay below it: constants at namespace scope in one source file are
// initialised from top to bottom.
const QByteArray kAudio = silenceThenTone();  // 2000 bytes
const QByteArray kIsft = listInfo(chunk("ISFT", "Sentrel\0"_qba));

// Offsets follow from the chunks in front. The junk row has 8 + 27 + 1 pad = 36 bytes more, so 44
// becomes 80; with the data chunk first it is 12 + 8 = 20. Sizes are cut to whole blocks: 1002
// bytes in 4-byte frames leave 1000, and 999 bytes in 2-byte samples leave 998.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveReaderWalk,
    ::testing::Values(
        ReadCase{"finished_file", riffFile(fmt(k16) + chunk("data", kAudio) + kIsft), 44, 2000},
        ReadCase{"never_finished_sizes_zero", riffFile(fmt(k16) + chunk("data", kAudio, 0), 0), 44, 2000},
        ReadCase{"data_size_zero_in_finished_riff", riffFile(fmt(k16) + chunk("data", kAudio, 0)), 44, 2000},
        ReadCase{"data_size_zero_riff_all_ones", riffFile(fmt(k16) + chunk("data", kAudio, 0), 0xffffffff), 44, 2000},
        ReadCase{"data_size_past_end_of_file", riffFile(fmt(k16) + chunk("data", kAudio, 0x7fffffff)), 44, 2000},
        ReadCase{"riff_size_past_end_of_file", riffFile(fmt(k16) + chunk("data", kAudio) + kIsft, 1 << 30), 44, 2000},
        ReadCase{"odd_audio_pad_byte_is_not_audio",
                 riffFile(fmt(k8) + chunk("data", kAudio.left(1001)) + kIsft), 44, 1001},
        ReadCase{"partial_block_dropped", riffFile(fmt(k16s) + chunk("data", kAudio.left(1002))), 44, 1000},
        ReadCase{"junk_before_data_skipped",
                 riffFile(fmt(k16) + chunk("junk", QByteArray(27, 'j')) + chunk("data", kAudio)), 80, 2000},
        ReadCase{"data_before_fmt", riffFile(chunk("data", kAudio) + fmt(k16)), 20, 2000},
        ReadCase{"second_data_ends_audio_and_walk",
                 riffFile(fmt(k16) + chunk("data", kAudio) + chunk("data", kAudio)), 44, 2000},
        ReadCase{"cut_inside_chunk_header",
                 (riffFile(fmt(k16) + chunk("data", kAudio) + kIsft)).left(44 + 2000 + 5), 44, 2004},
        ReadCase{"cut_inside_audio", (riffFile(fmt(k16) + chunk("data", kAudio) + kIsft)).left(44 + 999), 44, 998},
        ReadCase{"junk_appended_after_finished_file",
                 riffFile(fmt(k16) + chunk("data", kAudio)) + chunk("ID3 ", QByteArray(64, 'x')), 44, 2000},
        ReadCase{"finishing_stopped_before_riff_size",
                 riffFile(fmt(k8) + chunk("data", kAudio.left(1001)) + chunk("fact", u32(1001)), 0), 44, 1001},
        ReadCase{"header_only_no_audio", riffFile(fmt(k16) + chunk("data", {})), 44, 0},
        ReadCase{"not_riff", QByteArray("RIFX") + riffFile(fmt(k16) + chunk("data", kAudio)).mid(4), 0, -1},
        ReadCase{"not_wave", QByteArray("RIFF\x10\0\0\0AVI ", 12) + fmt(k16), 0, -1},
        ReadCase{"no_data_chunk", riffFile(fmt(k16) + kIsft), 0, -1},
        ReadCase{"no_fmt_chunk", riffFile(chunk("data", kAudio)), 0, -1},
        ReadCase{"zero_channels", riffFile(fmt(WaveFormat::pcm(8000, 16, 0)) + chunk("data", kAudio)), 0, -1},
        ReadCase{"zero_rate", riffFile(fmt(WaveFormat::pcm(0, 16, 1)) + chunk("data", kAudio)), 0, -1},
        ReadCase{"too_short", QByteArray("RIFF\0\0\0\0WAV", 11), 0, -1},
        ReadCase{"empty", QByteArray(), 0, -1}));

// The header carries values that contradict the channels and bits. The reader must derive them
// anew as 2 * 16 / 8 = 4, and the sample count shows that the derived value is used: 2000 / 4 =
// 500.
TEST(WaveReader, RecomputesPcmBlockAlignAndByteRate) {
    WaveFormat wrong = k16s;
    wrong.blockAlign = 3;
    wrong.avgBytesPerSec = 12345;
    const auto info = readWaveInfo(riffFile(fmt(wrong) + chunk("data", kAudio)));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format.blockAlign, 4);
    EXPECT_EQ(info->format.avgBytesPerSec, 22050u * 4);
    EXPECT_EQ(info->sampleCount, 500);
}

// The body is the bare 16 bytes without a size field, and the comparison with g holds only if the
// extra bytes come back empty. The count follows from the stored numbers: 130 * 8000 / 1625 = 640.
TEST(WaveReader, ShortFormatChunkOfCompressedFileReadsWithNoExtraBytes) {
    WaveFormat g;
    g.formatTag = 0x31;
    g.samplesPerSec = 8000;
    g.avgBytesPerSec = 1625;
    g.blockAlign = 65;
    g.bitsPerSample = 0;
    const auto info = readWaveInfo(riffFile(chunk("fmt ", fmtBody(g, false)) + chunk("data", QByteArray(130, 'g'))));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format, g);
    EXPECT_EQ(info->sampleCount, 640);
}

TEST(WaveReader, ExtraBytesCutToTheFormatChunk) {
    WaveFormat a;
    a.formatTag = 0x11;
    a.extra = QByteArray("\xf9\x01", 2);
    QByteArray body = fmtBody(a, true);
    // The fixed fields take 16 bytes, so index 16 is the low byte of the little-endian size field.
    body[16] = 9;  // cbSize claims 9 bytes; the chunk holds 2
    const auto info = readWaveInfo(riffFile(chunk("fmt ", body) + chunk("data", QByteArray(4, 'a'))));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format.extra, a.extra);
}

TEST(WaveReader, ReadsInfoTextsAndDisp) {
    // "skip" with its zero is 5 bytes and gets a pad byte. The walk must step over both the
    // unknown item and its pad, or it would miss the items behind it. DISP stands before the audio
    // and LIST after it, so both sides are covered.
    const QByteArray items = chunk("INAM", "Tower\0"_qba) + chunk("ZZZZ", "skip\0"_qba) +
                             chunk("ICMT", "odd\0"_qba) + chunk("ISFT", "Sentrel\0"_qba);
    const auto info = readWaveInfo(riffFile(fmt(k8) + chunk("DISP", "\x01\0\0\0Title\0"_qba) +
                                            chunk("data", kAudio.left(10)) + listInfo(items)));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->info[riff::infoIndex("INAM")], "Tower");
    EXPECT_EQ(info->info[riff::infoIndex("ICMT")], "odd");
    EXPECT_EQ(info->info[riff::infoIndex("ISFT")], "Sentrel");
    // Unlike the INFO texts, which come back without their closing zero, the DISP body is kept
    // byte for byte.
    EXPECT_EQ(info->disp, "\x01\0\0\0Title\0"_qba);
    EXPECT_EQ(info->dataSize, 10);
}

}  // namespace
