// SPDX-License-Identifier: GPL-3.0-or-later
// The wave object: recordings written byte for byte as laid out, read back, and judged by
// sox and ffprobe; file naming; errors; a failing disk; the 4 GiB limit of RIFF sizes.
#include "WaveTestUtil.h"
#include "platform/AppError.h"
#include "recording/Wave.h"
#include "recording/WaveUnits.h"

#include "support/HangGuard.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

using namespace wavetest;

namespace {

// The values are stored as given, with no check that they fit together. The number of channels is
// fixed at one.
WaveFormat compressed(uint16_t tag, uint32_t rate, uint32_t avg, uint16_t block, uint16_t bits,
                      QByteArray extra) {
    WaveFormat f;
    f.formatTag = tag;
    f.channels = 1;
    f.samplesPerSec = rate;
    f.avgBytesPerSec = avg;
    f.blockAlign = block;
    f.bitsPerSample = bits;
    f.extra = std::move(extra);
    return f;
}

// IMA ADPCM: 505 samples in blocks of 256 bytes; cbSize 2.
const WaveFormat kAdpcm = compressed(0x11, 8000, 4055, 256, 4, QByteArray("\xf9\x01", 2));
// GSM 6.10: 320 samples in blocks of 65 bytes; cbSize 2.
const WaveFormat kGsm = compressed(0x31, 8000, 1625, 65, 0, QByteArray("\x40\x01", 2));

// The layout of a recording, built from the table of chunks.
QByteArray expectedFile(const WaveFormat &f, const QByteArray &audio, const QByteArray &listItems) {
    // The order is part of what is tested: "data" comes straight after "fmt ", and the chunks
    // whose content is known only at the end follow it. The RIFF size is taken over all of them,
    // pad bytes included.
    QByteArray chunks = chunk("fmt ", fmtBody(f, !f.isPcm())) + chunk("data", audio);
    if (!f.isPcm())
        chunks += chunk("fact", u32(uint32_t(waveunits::bytesToSamples(audio.size(), f))));
    if (!listItems.isEmpty())
        chunks += chunk("LIST", QByteArray("INFO") + listItems);
    return riffFile(chunks);
}

// The length is given because a QByteArray made from a plain C string would stop at the zero, and
// the zero belongs to the item. The item takes 8 + 8 = 16 bytes.
const QByteArray kIsftItem = chunk("ISFT", QByteArray("Sentrel\0", 8));

// Each test gets its own fixture and so its own folder, which QTemporaryDir deletes with
// everything in it at the end.
class WaveDir : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // Writes a recording in pieces of `piece` bytes with the "ISFT" item set.
    void record(const QString &file, const WaveFormat &f, const QByteArray &audio, qint64 piece) {
        // create() must come before setInfo(), because an item set while no file is open is
        // dropped. `piece` must be above zero or the loop would not advance.
        TMMWave w;
        w.create(file, f);
        w.setInfo("ISFT", "Sentrel");
        w.setIOBufferSize(32768);
        // The last piece may be shorter: 2005 bytes in pieces of 2004 are written as 2004 and then
        // 1. A failed ASSERT leaves only this helper, and the calling test goes on.
        for (qint64 at = 0; at < audio.size(); at += piece)
            ASSERT_EQ(w.write(audio.mid(at, piece)), std::min(piece, audio.size() - at));
        EXPECT_EQ(w.dataSize(), audio.size());
        w.close();
        EXPECT_FALSE(w.isOpen());
        // Compared after close(), when the pad byte and the closing chunks are in the file and
        // counted.
        EXPECT_EQ(w.fileSize(), QFileInfo(file).size());
    }
};

// --- Round trips ----------------------------------------------------------------------

struct RoundTrip {
    const char *name;
    WaveFormat format;
    // Must be a whole number of blocks, since the tests expect this exact size back and a reader
    // drops a partial block.
    qint64 bytes;
    qint64 piece;  // bytes per write
};

void PrintTo(const RoundTrip &c, std::ostream *os) { *os << c.name; }

// WaveDir already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class WaveRoundTrip : public WaveDir, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(WaveRoundTrip, WrittenAsLaidOutAndReadBack) {
    const RoundTrip &c = GetParam();
    const QByteArray audio = tone(c.format, c.bytes);
    const QString file = path("round.wav");
    record(file, c.format, audio, c.piece);

    // The whole file is compared, so a wrong size field, a missing pad or chunks in another order
    // all show here.
    EXPECT_EQ(readAll(file), expectedFile(c.format, audio, kIsftItem));

    // A second object reads the file, so nothing the writer still holds in memory can make the
    // checks pass.
    TMMWave r;
    r.setFileName(file);
    ASSERT_TRUE(r.isValid());
    EXPECT_EQ(r.format(), c.format);
    EXPECT_EQ(r.dataSize(), c.bytes);
    EXPECT_EQ(r.sampleCount(), waveunits::bytesToSamples(c.bytes, c.format));
    EXPECT_EQ(r.info("ISFT"), "Sentrel");
    // Asking for 100 bytes too many must stop at the end of the audio and not run into the pad
    // byte or the LIST chunk behind it.
    EXPECT_EQ(r.readData(0, c.bytes + 100), audio);
    // Positions count from the first audio byte, not from the start of the file. This reads the
    // second and third block.
    EXPECT_EQ(r.readData(c.format.blockAlign, 2 * c.format.blockAlign),
              audio.mid(c.format.blockAlign, 2 * c.format.blockAlign));
    EXPECT_EQ(r.readData(c.bytes, 10), QByteArray());
}

// Both tools must be installed. When one can't be started its output is empty or an error text, so
// the comparison fails and the test isn't skipped.
TEST_P(WaveRoundTrip, OutsideReadersAgree) {
    const RoundTrip &c = GetParam();
    const QString file = path("judged.wav");
    record(file, c.format, tone(c.format, c.bytes), c.piece);
    const auto &f = c.format;

    EXPECT_EQ(ffprobeField(file, "sample_rate"), QString::number(f.samplesPerSec));
    EXPECT_EQ(ffprobeField(file, "channels"), QString::number(f.channels));
    if (!f.isPcm()) {
        // ffprobe prints the tag with four hex digits, so 0x31 has to be formatted as "0x0031".
        EXPECT_EQ(ffprobeField(file, "codec_tag"), QStringLiteral("0x%1").arg(f.formatTag, 4, 16, QChar('0')));
        return;
    }
    // Counted per channel: 176400 bytes of 16-bit stereo are 176400 / 4 = 44100 samples.
    const qint64 samples = c.bytes / f.blockAlign;
    EXPECT_EQ(ffprobeField(file, "bits_per_sample"), QString::number(f.bitsPerSample));
    EXPECT_EQ(ffprobeField(file, "duration_ts"), QString::number(samples));
    EXPECT_EQ(runTool("soxi", {"-r", file}).out, QString::number(f.samplesPerSec));
    EXPECT_EQ(runTool("soxi", {"-c", file}).out, QString::number(f.channels));
    EXPECT_EQ(runTool("soxi", {"-b", file}).out, QString::number(f.bitsPerSample));
    EXPECT_EQ(runTool("soxi", {"-s", file}).out, QString::number(samples));
}

// The byte counts choose the path. 2005 bytes and 65 * 3 = 195 bytes are odd and need a pad, while
// 65 * 32 = 2080 are even. Writes of 40000 bytes are larger than the 32768-byte buffer that
// record() sets.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveRoundTrip,
    ::testing::Values(RoundTrip{"pcm8_mono_even", WaveFormat::pcm(8000, 8, 1), 2004 * 3, 2004},
                      RoundTrip{"pcm8_mono_odd", WaveFormat::pcm(8000, 8, 1), 2005, 2004},
                      RoundTrip{"pcm8_stereo", WaveFormat::pcm(11025, 8, 2), 4000, 2004},
                      RoundTrip{"pcm16_mono", WaveFormat::pcm(8000, 16, 1), 2004 * 20, 2004},
                      RoundTrip{"pcm16_stereo_big_writes", WaveFormat::pcm(44100, 16, 2), 176400, 40000},
                      RoundTrip{"adpcm_cbsize2_fmt20", kAdpcm, 256 * 4, 256},
                      RoundTrip{"gsm_odd_blocks_padded", kGsm, 65 * 3, 65},
                      RoundTrip{"gsm_even_blocks", kGsm, 65 * 32, 65 * 4},
                      // Long enough for the sizes on disk to be refreshed several times on
                      // the way: the closed file is the same.
                      RoundTrip{"pcm8_mono_ten_seconds", WaveFormat::pcm(8000, 8, 1), 2004 * 40, 2004},
                      RoundTrip{"adpcm_refreshed", kAdpcm, 256 * 80, 256},
                      RoundTrip{"gsm_refreshed_odd", kGsm, 65 * 201, 65}));

// --- Sizes on disk while recording ------------------------------------------------------

struct GrowCase {
    const char *name;
    WaveFormat format;
    // Need not be a multiple of the block size; the row with 3001 bytes splits 4-byte frames on
    // purpose.
    qint64 piece;
};

void PrintTo(const GrowCase &c, std::ostream *os) { *os << c.name; }

class WaveGrowing : public WaveDir, public ::testing::WithParamInterface<GrowCase> {};

// While the recording grows, the header on disk always describes a WAVE file whose audio
// is really there, in whole blocks, and is never more than a couple of seconds behind what
// was written; a refresh asked for brings it up to the last byte.
TEST_P(WaveGrowing, HeaderOnDiskKeepsUpWithTheAudio) {
    const GrowCase &c = GetParam();
    const WaveFormat &f = c.format;
    const QString file = path("growing.wav");
    TMMWave w;
    w.create(file, f);
    w.setInfo("ISFT", "Sentrel");
    w.setIOBufferSize(32768);
    const qint64 total = qint64(f.avgBytesPerSec) * 7;  // seven seconds
    const QByteArray audio = tone(f, total);
    // The refresh interval in bytes, plus slack for the write that has just been made and for one
    // block held back because it is not yet whole.
    const qint64 behind = qint64(f.avgBytesPerSec) * TMMWave::kSizeRefreshSeconds + c.piece + f.blockAlign;
    for (qint64 at = 0; at < total; at += c.piece) {
        ASSERT_GT(w.write(audio.mid(at, c.piece)), 0);
        // Read through a separate handle, so only what the writer has passed on from its own
        // buffer is seen. This is what would be left if the program died after this write.
        const QByteArray disk = readAll(file);
        // The size field of "data" is the four bytes right before the audio, wherever the length
        // of the "fmt " chunk puts it.
        const qint64 dataField = riff::getU32(disk.constData() + w.dataOffset() - 4);
        const qint64 riffField = riff::getU32(disk.constData() + 4);
        ASSERT_LE(w.dataOffset() + dataField, disk.size());
        ASSERT_EQ(dataField % f.blockAlign, 0);
        // Until the first refresh the header is the one Create wrote, with zero sizes.
        if (riffField != 0 || dataField != 0) {
            // A RIFF size leaves out its own first 8 bytes. During recording it ends with the
            // declared audio: no pad byte or LIST chunk is counted yet.
            ASSERT_EQ(riffField, w.dataOffset() + dataField - 8);
        }
        ASSERT_LT(w.dataSize() - dataField, behind) << "after " << w.dataSize() << " bytes";
        // Sizes alone could be right over bytes that were not yet written, so the declared audio
        // is compared too.
        ASSERT_EQ(disk.mid(w.dataOffset(), dataField), audio.left(dataField));
    }
    ASSERT_TRUE(w.refreshSizes());
    // The declared size leaves out a partial block at the end, though its bytes are on disk. For
    // ADPCM, seven seconds are 4055 * 7 = 28385 bytes: 110 blocks of 256 make 28160, and 225 bytes
    // remain.
    const qint64 whole = w.dataSize() - w.dataSize() % f.blockAlign;
    // The file size, unlike the header, does count the bytes of a partial block.
    EXPECT_EQ(readAll(file).size(), w.dataOffset() + w.dataSize());
    if (f.isPcm()) {
        EXPECT_EQ(runTool("soxi", {"-s", file}).out, QString::number(whole / f.blockAlign));
        EXPECT_EQ(ffprobeField(file, "duration_ts"), QString::number(whole / f.blockAlign));
    }
    // The writer is still open here, so the file is read as it stands without the work of close().
    TMMWave r;
    r.setFileName(file);
    EXPECT_EQ(r.dataSize(), whole);
}

// The last argument names each test after its row instead of its index. Names must therefore be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveGrowing,
    ::testing::Values(GrowCase{"pcm8_mono_capture_buffers", WaveFormat::pcm(8000, 8, 1), 2004},
                      GrowCase{"pcm16_stereo_odd_pieces", WaveFormat::pcm(22050, 16, 2), 3001},
                      GrowCase{"pcm16_mono_big_writes", WaveFormat::pcm(48000, 16, 1), 40000},
                      GrowCase{"adpcm_blocks", kAdpcm, 256},
                      GrowCase{"gsm_odd_blocks", kGsm, 65 * 3}),
    [](const auto &info) { return std::string(info.param.name); });

// A FIFO or a device named as a recording to read is refused at once.
TEST_F(WaveDir, NamingSomethingThatIsNotAFileIsRefusedAtOnce) {
    const QString fifo = path("fifo.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = path("zero.wav");
    // Reading /dev/zero never reaches an end, so a reader that looks for the end of the file would
    // not return. Going through a link shows that the target is what counts.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    for (const QString &name : {fifo, zero}) {
        // The guard has to exist before the call. Opening a FIFO for reading normally blocks until
        // someone opens it for writing, and nobody does here.
        HangGuard guard(10000, "naming " + name.toStdString());
        TMMWave w;
        try {
            w.setFileName(name);
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid wave file..."));
        }
    }
}

// A new recording replaces only a regular file: a FIFO in its place, or a link to one, is
// refused at once and left where it is.
TEST_F(WaveDir, CreatingOverSomethingThatIsNotARegularFileIsRefused) {
    const QString fifo = path("fifo.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = path("link.wav");
    ASSERT_TRUE(QFile::link(fifo, link));
    for (const QString &name : {fifo, link}) {
        // Opening a FIFO for writing normally waits for a reader as well, so this too could hang.
        HangGuard guard(10000, "creating " + name.toStdString());
        TMMWave w;
        try {
            w.create(name, WaveFormat::pcm(8000, 8, 1));
            ADD_FAILURE() << "created " << name.toStdString();
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unable to create wave file"));
        }
        EXPECT_FALSE(w.isOpen());
    }
    // lstat() looks at the link itself. stat() would follow it and report the FIFO, and a replaced
    // link could go unnoticed.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// --- Layout edge cases ----------------------------------------------------------------

TEST_F(WaveDir, CompressedFormatHasFactAfterDataThenList) {
    const QString file = path("gsm.wav");
    const QByteArray audio = tone(kGsm, 65);
    record(file, kGsm, audio, 65);
    const QByteArray bytes = readAll(file);
    // fmt size 20, "data" at 40, 65 bytes of audio + pad, "fact" = 320 samples, then "LIST".
    EXPECT_EQ(bytes.mid(16, 4), u32(20));
    // "data" starts at 12 + 8 + 20 = 40. Its size field says 65: the pad byte is in the file but
    // is not counted.
    EXPECT_EQ(bytes.mid(40, 8), QByteArray("data") + u32(65));
    EXPECT_EQ(bytes.mid(48, 65), audio);
    // The audio ends at 48 + 65 = 113, which is odd. The pad moves the next chunk to the even
    // offset 114.
    EXPECT_EQ(bytes.at(113), '\0');
    EXPECT_EQ(bytes.mid(114, 12), QByteArray("fact") + u32(4) + u32(320));
    EXPECT_EQ(bytes.mid(126, 4), QByteArray("LIST"));
    // The LIST chunk takes 28 bytes: its header 8, "INFO" 4, the item's header 8 and the text with
    // its zero 8.
    EXPECT_EQ(bytes.size(), 126 + 28);
}

TEST_F(WaveDir, NoListWhenEveryInfoItemIsEmpty) {
    const QString file = path("bare.wav");
    TMMWave w;
    w.create(file, WaveFormat::pcm(8000, 8, 1));
    // No item is set before this, so the file must end with the audio and not with an empty LIST.
    w.write(QByteArray(10, 'x'));
    w.close();
    EXPECT_EQ(readAll(file), riffFile(chunk("fmt ", fmtBody(WaveFormat::pcm(8000, 8, 1), false)) +
                                      chunk("data", QByteArray(10, 'x'))));
}

TEST_F(WaveDir, AllInfoItemsInTheirOrderWithPads) {
    const QString file = path("info.wav");
    TMMWave w;
    w.create(file, WaveFormat::pcm(8000, 8, 1));
    // Texts have one to three letters and a closing zero. Two letters make 3 bytes, which need a
    // pad; one or three letters make an even size.
    QByteArray items;
    // Set in reverse order; written in the standard order. Odd and even text sizes.
    for (int i = int(riff::kInfoIds.size()) - 1; i >= 0; --i)
        w.setInfo(riff::kInfoIds[i], QString(i % 3 + 1, QChar('a' + i)));
    for (size_t i = 0; i < riff::kInfoIds.size(); ++i)
        items += chunk(riff::kInfoIds[i], QByteArray(int(i % 3 + 1), char('a' + i)) + '\0');
    w.write(QByteArray(4, 'x'));
    w.close();
    EXPECT_EQ(readAll(file), expectedFile(WaveFormat::pcm(8000, 8, 1), QByteArray(4, 'x'), items));

    TMMWave r;
    r.setFileName(file);
    EXPECT_EQ(r.info("IARL"), "a");
    // The text tells the position in the table: 'w' is 'a' + 22, and 22 % 3 + 1 = 2 letters.
    EXPECT_EQ(r.info("ITCH"), "ww");
}

TEST_F(WaveDir, InfoErrorsAndClosedWave) {
    TMMWave w;
    try {
        // The id is checked even while no file is open, so a wrong one throws where the valid one
        // below is silently dropped.
        w.setInfo("ABCD", "x");
        FAIL() << "unknown id accepted";
    } catch (const AppError &e) {
        EXPECT_EQ(e.message(), "InfoChunk ABCD not found");
    }
    w.setInfo("ISFT", "ignored while no file is open");
    EXPECT_EQ(w.info("ISFT"), "");
    // -1 means that no file is open. It differs from 0, which an open wave returns when it refuses
    // the bytes.
    EXPECT_EQ(w.write(QByteArray(4, 'x')), -1);
}

TEST_F(WaveDir, IOBufferSizeNeverBelow8192) {
    TMMWave w;
    EXPECT_EQ(w.ioBufferSize(), 32768);
    // A smaller request is raised to the lower limit and not refused, so callers get 8192 here
    // without an error.
    w.setIOBufferSize(100);
    EXPECT_EQ(w.ioBufferSize(), 8192);
    w.setIOBufferSize(65536);
    EXPECT_EQ(w.ioBufferSize(), 65536);
}

TEST_F(WaveDir, CreateReplacesAnExistingFileNeverAppends) {
    const QString file = path("again.wav");
    // The first file is much longer than the second, so anything left over from it would show
    // behind the new 10 bytes.
    record(file, WaveFormat::pcm(8000, 8, 1), QByteArray(50000, 'o'), 2004);
    record(file, WaveFormat::pcm(8000, 8, 1), QByteArray(10, 'n'), 2004);
    EXPECT_EQ(readAll(file), expectedFile(WaveFormat::pcm(8000, 8, 1), QByteArray(10, 'n'), kIsftItem));
}

TEST_F(WaveDir, CreateErrorsLeaveNothingBehind) {
    TMMWave w;
    // Three ways to fail: a folder that doesn't exist, a name that is itself a folder, and no name
    // at all. The same object is used for all three, so a failed create() must leave it closed and
    // ready for the next.
    for (const QString &bad : {path("missing/folder/x.wav"), dir.path(), QString()}) {
        try {
            w.create(bad, WaveFormat::pcm(8000, 8, 1));
            FAIL() << "created " << bad.toStdString();
        } catch (const AppError &e) {
            EXPECT_EQ(e.message(), "Unable to create wave file");
        }
        EXPECT_FALSE(w.isOpen());
    }
    // The missing parent folder must not be made on the way to the failure.
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
}

TEST_F(WaveDir, PositionAndLengthInEachTimeFormat) {
    TMMWave w;
    w.create(path("t.wav"), WaveFormat::pcm(8000, 16, 1));
    w.write(QByteArray(2004, '\0'));
    // Milliseconds are the time format when none is set, and the fraction is dropped: 1002 * 1000
    // / 8000 = 125.25 becomes 125.
    EXPECT_EQ(w.position(), 125);  // 1002 samples = 125.25 ms
    w.setTimeFormat(WaveTimeFormat::Samples);
    EXPECT_EQ(w.position(), 1002);
    w.setTimeFormat(WaveTimeFormat::Bytes);
    EXPECT_EQ(w.length(), 2004);
    w.close();
    EXPECT_EQ(w.length(), 2004);  // stays known after close
}

// --- File naming ----------------------------------------------------------------------

class WaveNaming : public WaveDir {
protected:
    // The two recordings differ in rate and size, so a test can tell from the wave's values which
    // file it holds.
    void SetUp() override {
        record(path("a.wav"), WaveFormat::pcm(8000, 8, 1), QByteArray(100, 'a'), 100);
        record(path("b.wav"), WaveFormat::pcm(16000, 16, 1), QByteArray(400, 'b'), 400);
        writeAll(path("text.wav"), "not a wave file at all, just some words");
    }
    // Returns an empty text when the name is accepted. Other exceptions than AppError are let
    // through and fail the test.
    static QString errorOf(TMMWave &w, const QString &name) {
        try {
            w.setFileName(name);
        } catch (const AppError &e) {
            return e.message();
        }
        return {};
    }
};

TEST_F(WaveNaming, RelativeNameIsExpandedAgainstTheCurrentFolder) {
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    TMMWave w;
    w.setFileName("a.wav");
    // The folder is changed back before the checks, so they hold only if the name was made
    // absolute when it was set. It must be restored in any case, since the current folder belongs
    // to the whole process.
    QDir::setCurrent(before);
    EXPECT_EQ(w.fileName(), QFileInfo(path("a.wav")).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(w.fileName()).isAbsolute());
    EXPECT_EQ(w.dataSize(), 100);
}

TEST_F(WaveNaming, MissingFileIsOnlyRememberedUnlessItMustExist) {
    TMMWave w;
    // A valid file is named first so that the zero size below proves its data was dropped.
    w.setFileName(path("a.wav"));
    w.setFileName(path("new.wav"));
    EXPECT_EQ(w.fileName(), path("new.wav"));
    EXPECT_FALSE(w.isValid());
    EXPECT_EQ(w.dataSize(), 0);
    EXPECT_FALSE(QFileInfo::exists(path("new.wav")));
    TMMWave strict;
    strict.setFileMustExist(true);
    EXPECT_EQ(errorOf(strict, path("new.wav")), "Invalid wave file...");
}

TEST_F(WaveNaming, EmptyNameForgetsTheFile) {
    TMMWave w;
    w.setFileName(path("b.wav"));
    w.setFileName("");
    EXPECT_EQ(w.fileName(), "");
    EXPECT_FALSE(w.isValid());
    EXPECT_EQ(w.length(), 0);
}

TEST_F(WaveNaming, InvalidFileTextDependsOnThePreviousFile) {
    TMMWave w;
    EXPECT_EQ(errorOf(w, path("text.wav")), "Invalid wave file...");
    EXPECT_EQ(errorOf(w, dir.path()), "Invalid wave file...");
    w.setFileName(path("b.wav"));
    EXPECT_EQ(errorOf(w, path("text.wav")), "Error reading wave file");
    // The rejected name leaves the wave as it was.
    EXPECT_EQ(w.fileName(), path("b.wav"));
    // 16000 Hz and 400 bytes are the values of b.wav, so the failed call neither cleared nor
    // replaced them.
    EXPECT_EQ(w.format().samplesPerSec, 16000u);
    EXPECT_EQ(w.dataSize(), 400);
}

TEST_F(WaveNaming, SameNameAndSizeDoesNothingChangedSizeRereads) {
    TMMWave w;
    w.setFileName(path("a.wav"));
    const QByteArray original = readAll(path("a.wav"));
    // If the file were read again, this content would raise an error. The empty error text below
    // shows that an equal name and size end the call early.
    writeAll(path("a.wav"), QByteArray(original.size(), 'z'));  // same size, no longer a wave
    EXPECT_EQ(errorOf(w, path("a.wav")), "");
    EXPECT_EQ(w.dataSize(), 100);
    // The added bytes lie beyond the RIFF size, which is unchanged. Only the size of the file on
    // disk tells that it must be read again.
    writeAll(path("a.wav"), original + QByteArray(64, '\0'));  // grown: read again
    EXPECT_EQ(errorOf(w, path("a.wav")), "");
    EXPECT_EQ(w.fileSize(), original.size() + 64);
}

TEST_F(WaveNaming, NamingAnotherFileFinalisesTheOpenRecording) {
    TMMWave w;
    w.create(path("open.wav"), WaveFormat::pcm(8000, 8, 1));
    w.write(QByteArray(300, 'r'));
    w.setFileName(path("a.wav"));
    // Setting the name has to close the open recording first. No item was set, so no LIST chunk is
    // expected.
    EXPECT_EQ(readAll(path("open.wav")), expectedFile(WaveFormat::pcm(8000, 8, 1), QByteArray(300, 'r'), {}));
    EXPECT_EQ(w.dataSize(), 100);
}

// --- Recovery of a file that was never finished -----------------------------------------

TEST_F(WaveDir, FileLeftByACrashIsReadToItsEnd) {
    const WaveFormat f = WaveFormat::pcm(8000, 16, 1);
    // The audio starts with zeros on purpose: a reader must not take them for the end of the data.
    // With zero sizes in the header, the 8000 bytes can only come from the length of the file.
    const QByteArray audio = QByteArray(1000, '\0') + tone(f, 7000);
    // What the writer leaves on disk before close: header with zero sizes, then audio.
    writeAll(path("crash.wav"), riffFile(chunk("fmt ", fmtBody(f, false)) + chunk("data", audio, 0), 0));
    TMMWave r;
    r.setFileName(path("crash.wav"));
    EXPECT_EQ(r.dataSize(), 8000);
    EXPECT_EQ(r.sampleCount(), 4000);
    EXPECT_EQ(r.length(), 500);
    EXPECT_EQ(r.readData(0, 8000), audio);
}

// --- Failing disk -----------------------------------------------------------------------

struct FailCase {
    const char *name;
    WaveFormat format;
    // The largest size the whole file may reach, with the 44 bytes in front of the audio included.
    rlim_t limit;
};

void PrintTo(const FailCase &c, std::ostream *os) { *os << c.name; }

class WaveWriteFailure : public WaveDir, public ::testing::WithParamInterface<FailCase> {};

TEST_P(WaveWriteFailure, HeaderTellsOnlyWhatReachedTheDisk) {
    const FailCase &c = GetParam();
    const QString file = path("full.wav");
    // More than every limit in the table, so each case is sure to run into it.
    const QByteArray audio = tone(c.format, 200000);
    qint64 accepted = 0;
    TMMWave w;
    {
        // The limit must still hold during close(), where the rest of the buffer and the final
        // chunks are written. It must be gone before the tools run, since child processes inherit
        // it.
        FileSizeLimit limit(c.limit);
        ASSERT_TRUE(limit.ok());
        w.create(file, c.format);
        w.setInfo("ISFT", "Sentrel");
        for (qint64 at = 0; at < audio.size(); at += 2004) {
            const qint64 n = w.write(audio.mid(at, 2004));
            if (n <= 0)
                break;
            // Counts what write() took, which includes bytes that are still in the buffer and may
            // never reach the disk.
            accepted += n;
        }
        EXPECT_EQ(w.write(audio.left(2)), 0) << "writes after a failure are refused";
        w.close();
    }
    const QByteArray bytes = readAll(file);
    // Stops the test here if the header is incomplete, as the fields at offsets 4 and 40 are read
    // directly below.
    ASSERT_GE(bytes.size(), 44);
    EXPECT_LE(bytes.size(), qint64(c.limit));
    const qint64 declared = riff::getU32(bytes.constData() + 40);
    EXPECT_LT(declared, accepted) << "the buffered tail could not reach the disk";
    EXPECT_GT(declared, 0);
    EXPECT_EQ(declared % c.format.blockAlign, 0);
    EXPECT_EQ(bytes.mid(44, declared), audio.left(declared));
    // Nothing may lie behind what the RIFF size covers, so a partly written sample or chunk must
    // not stay at the end of the file.
    EXPECT_EQ(riff::getU32(bytes.constData() + 4), uint32_t(bytes.size() - 8));
    // After close() the object must report the declared size too, not the larger number of bytes
    // it had accepted.
    EXPECT_EQ(w.dataSize(), declared);

    TMMWave r;
    r.setFileName(file);
    EXPECT_EQ(r.dataSize(), declared);
    EXPECT_EQ(runTool("soxi", {"-s", file}).out, QString::number(declared / c.format.blockAlign));
}

// Each limit leaves a different remainder after the 44-byte header: 50001 is odd and splits a
// 2-byte sample, 50002 % 4 = 2 splits a frame. 40000 bytes can be filled with audio and leave
// nothing for LIST, and 39999 is odd with no byte left for the pad.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveWriteFailure,
    ::testing::Values(FailCase{"limit_cuts_a_16bit_sample", WaveFormat::pcm(8000, 16, 1), 44 + 50001},
                      FailCase{"limit_cuts_a_stereo_frame", WaveFormat::pcm(8000, 16, 2), 44 + 50002},
                      FailCase{"no_room_for_list", WaveFormat::pcm(8000, 8, 1), 44 + 40000},
                      FailCase{"no_room_for_pad", WaveFormat::pcm(8000, 8, 1), 44 + 39999}));

// --- The 4 GiB limit of RIFF sizes ---------------------------------------------------------

TEST_F(WaveDir, RecordingStopsBeforeItsSizesWouldOverflow) {
    const qint64 needed = qint64(4) << 30;
    SystemDiskSpace disk;
    if (disk.freeBytes(dir.path()) < needed + (qint64(2) << 30))
        GTEST_SKIP() << "needs 6 GiB free in " << dir.path().toStdString();
    const QString file = path("huge.wav");
    // 0x80 is the middle of the range of unsigned 8-bit samples, so the pieces are silence. With
    // 1-byte blocks, any number of bytes up to the limit is a whole number of samples.
    const QByteArray piece(4 << 20, '\x80');
    const WaveFormat f = WaveFormat::pcm(8000, 8, 1);
    TMMWave w;
    w.create(file, f);
    w.setInfo("ISFT", "Sentrel");
    qint64 accepted = 0;
    // A piece that doesn't fit is refused as a whole, and this ends the loop. It is no failure of
    // the disk: a smaller piece must still be taken afterwards.
    while (w.write(piece) == piece.size())
        accepted += piece.size();
    // The rest up to the limit still fits; one byte more does not.
    const qint64 room = TMMWave::kMaxFileSize - 44 - 28 - accepted;
    // What is left after the header, the 28 bytes kept free for LIST and the accepted audio. It
    // must be less than one piece, or the loop would have stopped too early.
    ASSERT_GT(room, 0);
    ASSERT_LT(room, piece.size());
    const qint64 fits = room - (room & 1);  // an odd count would need a pad byte too
    EXPECT_EQ(w.write(piece.left(fits)), fits);
    // Two bytes are too many in both cases: nothing is left when the room was even, and one byte
    // when it was odd.
    EXPECT_EQ(w.write(piece.left(2)), 0);
    accepted += fits;
    w.close();

    const QFileInfo fi(file);
    EXPECT_LE(fi.size(), TMMWave::kMaxFileSize);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // Only the header is read, since loading the whole file would take gigabytes of memory.
    const QByteArray head = in.read(44);
    EXPECT_EQ(riff::getU32(head.constData() + 4), uint32_t(fi.size() - 8));
    EXPECT_EQ(riff::getU32(head.constData() + 40), uint32_t(accepted));
    in.close();
    TMMWave r;
    r.setFileName(file);
    // The size must survive the way through the 32-bit field, where a signed reading would turn it
    // negative.
    EXPECT_EQ(r.dataSize(), accepted);
    EXPECT_EQ(r.info("ISFT"), "Sentrel");
    QFile::remove(file);
}

}  // namespace
