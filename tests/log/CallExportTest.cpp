// SPDX-License-Identifier: GPL-3.0-or-later
// Export of a recording's calls, one WAV file per logged call: the cut of each format, the
// names, the index, what is never overwritten, cancelling, the refusals, and the same
// through `sentrel-vox --split`.
#include "log/ActivityLog.h"
#include "log/CallExport.h"
#include "log/LogText.h"
#include "platform/AppError.h"
#include "recording/WaveReader.h"
#include "support/AudioRig.h"
#include "support/LockedFolder.h"
#include "support/ProgramRun.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <sys/stat.h>

namespace {

QString voxProgram() {
    return qEnvironmentVariable("SENTREL_BINARY_DIR") + QStringLiteral("/bin/sentrel-vox");
}

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void writeLog(const QString &path, const QStringList &items) {
    QByteArray bytes = QByteArray(kLogHeader) + "\r\n\r\n";
    for (int i = 0; i < items.size(); ++i)
        bytes += items[i].toLatin1() + (i + 1 < items.size() || !items[i].endsWith(u' ') ? "\r\n" : "");
    writeBytes(path, bytes);
}

QString row(const char *time, const char *start, const char *finish) {
    return QStringLiteral("14/03/2026, %1,  %2,  %3,   0:00.000")
        .arg(QLatin1String(time), QLatin1String(start), QLatin1String(finish));
}

// Three calls: two in the same second (the second after a stamp with a comma), and the last
// row of a recording closed during its burst (no finish).
const QStringList kItems{row("09:26:53", "0:00.500", "0:01.250"), QStringLiteral("Activity: tower, north"),
                         row("09:26:53", "0:01.500", "0:02.000"),
                         QStringLiteral("14/03/2026, 09:30:00,  0:03.000,  ")};
const QStringList kNames{QStringLiteral("2026-03-14_092653.wav"), QStringLiteral("2026-03-14_092653-2.wav"),
                         QStringLiteral("2026-03-14_093000.wav")};
const qint64 kSpansMs[3][2] = {{500, 1250}, {1500, 2000}, {3000, 4000}};  // the recording is 4 s long

QByteArray noise(qint64 bytes, unsigned seed) {
    std::mt19937 gen(seed);
    QByteArray out(bytes, Qt::Uninitialized);
    for (char &c : out)
        c = char(gen() & 0xff);
    return out;
}

// A chunk's body in a RIFF file; empty when it has none.
QByteArray chunk(const QByteArray &file, const char *id) {
    for (qsizetype at = 12; at + 8 <= file.size();) {
        const quint32 size = quint32(uchar(file[at + 4])) | quint32(uchar(file[at + 5])) << 8
                             | quint32(uchar(file[at + 6])) << 16 | quint32(uchar(file[at + 7])) << 24;
        if (file.mid(at, 4) == id)
            return file.mid(at + 8, size);
        at += 8 + size + (size & 1);
    }
    return {};
}

QByteArray audioOf(const QString &path) {
    return chunk(fileBytes(path), "data");
}

// What sox and ffprobe make of a file: its length in samples (sox), its duration in
// seconds (ffprobe); -1 when they cannot read it.
qint64 soxSamples(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("soxi"), {QStringLiteral("-s"), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().trimmed().toLongLong();
}
double ffprobeSeconds(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
             QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const double s = p.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? s : -1;
}

bool runTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QStringList indexLines(const QString &path) {
    return QString::fromUtf8(fileBytes(path)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

class CallExport : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }
    QString out() const { return dir.filePath(QStringLiteral("calls")); }
    // A recording of 4 s of noise with the log of kItems beside it.
    QByteArray recording(const audiorig::Pcm &f, const QString &name = QStringLiteral("rec.wav")) {
        const QByteArray pcm = noise(qint64(f.bytesPerSecond()) * 4, 7);
        EXPECT_TRUE(audiorig::writeWav(path(name), f, pcm));
        writeLog(ChangeFileExt(path(name), QStringLiteral(".log")), kItems);
        return pcm;
    }
    // The names in a folder, sorted.
    static QStringList folderEntries(const QString &folder) {
        QStringList names =
            QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
        std::sort(names.begin(), names.end());
        return names;
    }
    static QStringList sorted(QStringList names) {
        std::sort(names.begin(), names.end());
        return names;
    }
};

// ---- PCM: byte for byte ----

class PcmExport : public CallExport, public ::testing::WithParamInterface<audiorig::Pcm> {};

TEST_P(PcmExport, EachCallGetsTheRowsSpanOfTheRecordingByteForByte) {
    const audiorig::Pcm f = GetParam();
    const QByteArray pcm = recording(f);
    const CallExportResult r = ExportCalls(path(QStringLiteral("rec.wav")), out(), QLocale::c());
    ASSERT_FALSE(r.cancelled);
    EXPECT_EQ(r.skipped, 0);
    ASSERT_EQ(r.files.size(), 3);
    const QByteArray sourceFmt = chunk(fileBytes(path(QStringLiteral("rec.wav"))), "fmt ");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.files[i].fileName, kNames[i]);
        const QString file = QDir(out()).filePath(kNames[i]);
        // Whole frames, the frame nearest to each offset.
        const qint64 from = (kSpansMs[i][0] * f.sampleRate + 500) / 1000 * f.bytesPerFrame();
        const qint64 to = (kSpansMs[i][1] * f.sampleRate + 500) / 1000 * f.bytesPerFrame();
        EXPECT_TRUE(audioOf(file) == pcm.mid(from, to - from));
        EXPECT_EQ(chunk(fileBytes(file), "fmt "), sourceFmt);
        EXPECT_EQ(soxSamples(file), (to - from) / f.bytesPerFrame());
        EXPECT_NEAR(ffprobeSeconds(file), (kSpansMs[i][1] - kSpansMs[i][0]) / 1000.0, 0.001);
    }
    EXPECT_EQ(r.indexPath, QDir(out()).filePath(QStringLiteral("calls.csv")));
    EXPECT_EQ(
        indexLines(r.indexPath),
        (QStringList{QStringLiteral("file,date,time,duration,stamp"),
                     QStringLiteral("2026-03-14_092653.wav,2026-03-14,09:26:53,0.750,"),
                     QStringLiteral("2026-03-14_092653-2.wav,2026-03-14,09:26:53,0.500,\"tower, north\""),
                     QStringLiteral("2026-03-14_093000.wav,2026-03-14,09:30:00,1.000,")}));
    EXPECT_EQ(folderEntries(out()), sorted({kNames[0], kNames[1], kNames[2], QStringLiteral("calls.csv")}));
}

INSTANTIATE_TEST_SUITE_P(Formats, PcmExport,
                         ::testing::Values(audiorig::Pcm{8000, 8, 1}, audiorig::Pcm{22050, 16, 2},
                                           audiorig::Pcm{11025, 16, 1}),
                         [](const auto &info) {
                             return QStringLiteral("Hz%1_%2bit_%3ch")
                                 .arg(info.param.sampleRate)
                                 .arg(info.param.bits)
                                 .arg(info.param.channels)
                                 .toStdString();
                         });

// ---- Compressed recordings: whole blocks, whole MPEG frames ----

struct Coded {
    const char *name;
    QStringList tool;  // program and arguments before the output; %in is the PCM source
    bool soxReads;
};
void PrintTo(const Coded &c, std::ostream *os) {
    *os << c.name;
}

class CodedExport : public CallExport, public ::testing::WithParamInterface<Coded> {};

TEST_P(CodedExport, EachCallIsWholeBlocksOfTheRecordingInItsFormat) {
    const Coded c = GetParam();
    const QString pcm = path(QStringLiteral("pcm.wav"));
    ASSERT_TRUE(audiorig::writeWav(pcm, audiorig::Pcm{8000, 16, 1},
                                   audiorig::tone(audiorig::Pcm{8000, 16, 1}, 440, 4000)));
    const QString rec = path(QStringLiteral("rec.wav"));
    QStringList args = c.tool.mid(1);
    args.replaceInStrings(QStringLiteral("%in"), pcm);
    ASSERT_TRUE(runTool(c.tool.first(), args << rec)) << c.name;
    writeLog(path(QStringLiteral("rec.log")), kItems);

    QFile source(rec);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const auto info = readWaveInfo(source);
    ASSERT_TRUE(info);
    const QByteArray audio = audioOf(rec).left(info->dataSize);
    const bool mpeg = info->format.formatTag == 0x55;
    QBuffer buffer;
    buffer.setData(audio);
    buffer.open(QIODevice::ReadOnly);
    const QVector<qint64> frames = mpeg ? MpegFrameStarts(buffer, 0, audio.size()) : QVector<qint64>();
    if (mpeg) {
        ASSERT_GT(frames.size(), 10);
    }

    const CallExportResult r = ExportCalls(rec, out(), QLocale::c());
    ASSERT_EQ(r.files.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QString file = QDir(out()).filePath(kNames[i]);
        const AudioSpan span =
            CallAudioSpan(info->format, info->dataSize, kSpansMs[i][0], kSpansMs[i][1], frames);
        ASSERT_LT(span.begin, span.end);
        if (mpeg) {
            EXPECT_TRUE(frames.contains(span.begin));
            EXPECT_TRUE(span.end == audio.size() || frames.contains(span.end));
        } else {
            EXPECT_EQ(span.begin % info->format.blockAlign, 0);
            EXPECT_EQ(span.end % info->format.blockAlign, 0);
        }
        // The span covers the row: it starts no later and ends no earlier (but at the end of
        // the audio) than the row's offsets, by less than a block or frame more.
        const double bytesPerMs = info->format.avgBytesPerSec / 1000.0;
        const qint64 slack = mpeg ? frames[1] - frames[0] : info->format.blockAlign;
        EXPECT_LE(span.begin, kSpansMs[i][0] * bytesPerMs + 1);
        EXPECT_GT(span.begin + slack, kSpansMs[i][0] * bytesPerMs);
        EXPECT_TRUE(span.end == audio.size() || span.end >= kSpansMs[i][1] * bytesPerMs - 1);
        EXPECT_LT(span.end, kSpansMs[i][1] * bytesPerMs + slack);

        EXPECT_TRUE(audioOf(file) == audio.mid(span.begin, span.end - span.begin));
        EXPECT_EQ(chunk(fileBytes(file), "fmt "), chunk(fileBytes(rec), "fmt "));
        // Its length as ffprobe reads it: the row's, and at most a block or frame more at
        // either end.
        const double seconds = ffprobeSeconds(file);
        const double rowSeconds = (kSpansMs[i][1] - kSpansMs[i][0]) / 1000.0;
        EXPECT_GE(seconds, rowSeconds - 0.002) << c.name;
        EXPECT_LE(seconds, rowSeconds + 2.0 * slack / info->format.avgBytesPerSec + 0.002) << c.name;
        if (c.soxReads) {
            EXPECT_GT(soxSamples(file), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, CodedExport,
    ::testing::Values(Coded{"ImaAdpcm",
                            {QStringLiteral("sox"), QStringLiteral("%in"), QStringLiteral("-e"),
                             QStringLiteral("ima-adpcm")},
                            true},
                      Coded{"MsAdpcm",
                            {QStringLiteral("sox"), QStringLiteral("%in"), QStringLiteral("-e"),
                             QStringLiteral("ms-adpcm")},
                            true},
                      Coded{"Gsm610",
                            {QStringLiteral("sox"), QStringLiteral("%in"), QStringLiteral("-e"),
                             QStringLiteral("gsm-full-rate")},
                            true},
                      Coded{"ALaw",
                            {QStringLiteral("sox"), QStringLiteral("%in"), QStringLiteral("-e"),
                             QStringLiteral("a-law")},
                            true},
                      Coded{"MpegLayer3",
                            {QStringLiteral("ffmpeg"), QStringLiteral("-v"), QStringLiteral("error"),
                             QStringLiteral("-i"), QStringLiteral("%in"), QStringLiteral("-c:a"),
                             QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("16k")},
                            false}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- The cut, the frames and the names ----

TEST(CallAudioSpanTest, CutsOnFramesBlocksAndMpegFrames) {
    const WaveFormat stereo16 = WaveFormat::pcm(44100, 16, 2);
    WaveFormat ima;  // IMA ADPCM, 8 kHz mono: 505 samples in 256 bytes
    ima.formatTag = 0x11;
    ima.samplesPerSec = 8000;
    ima.avgBytesPerSec = 4055;
    ima.blockAlign = 256;
    ima.bitsPerSample = 4;
    WaveFormat mp3;
    mp3.formatTag = 0x55;
    mp3.samplesPerSec = 8000;
    mp3.avgBytesPerSec = 2000;
    mp3.blockAlign = 1;
    mp3.bitsPerSample = 0;
    const QVector<qint64> frames{0, 144, 288, 432, 576};
    struct Case {
        const char *what;
        WaveFormat format;
        qint64 dataSize, startMs, endMs;
        QVector<qint64> frames;
        AudioSpan span;
    } cases[] = {
        {"nearest frame", stereo16, 1 << 20, 10, 20, {}, {441 * 4, 882 * 4}},
        {"half a frame rounds up", stereo16, 1 << 20, 1, 3, {}, {44 * 4, 132 * 4}},  // 44.1 and 132.3
        {"clamped to the audio", stereo16, 3000, 10, 20, {}, {1764, 3000}},
        {"all past the end", stereo16, 400, 10, 20, {}, {400, 400}},
        {"a finish before the start is empty", stereo16, 1 << 20, 20, 10, {}, {3528, 3528}},
        {"block holding the start to block holding the end", ima, 256 * 100, 100, 200, {}, {256, 1024}},
        {"clamped to the audio's whole blocks", ima, 256 * 3, 100, 1000, {}, {256, 768}},
        {"mpeg: frame holding the start to the frame after the end", mp3, 700, 100, 200, frames, {144, 432}},
        {"mpeg: a frame boundary is kept", mp3, 700, 72, 144, frames, {144, 288}},
        {"mpeg: the end of the audio", mp3, 700, 200, 5000, frames, {288, 700}},
        {"mpeg without frames: byte rate", mp3, 700, 100, 200, {}, {200, 400}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CallAudioSpan(c.format, c.dataSize, c.startMs, c.endMs, c.frames), c.span) << c.what;
}

TEST(MpegFrameStartsTest, FindsTheFramesPastJunkAndStopsAtTheEnd) {
    // MPEG-2.5 Layer III, 8 kHz, 16 kbit/s: 144 bytes, 145 with the padding bit.
    const QByteArray plain = QByteArray::fromHex("ffe32800") + QByteArray(140, '\0');
    const QByteArray padded = QByteArray::fromHex("ffe32a00") + QByteArray(141, '\0');
    const QByteArray bytes =
        QByteArray("junk") + plain + padded + plain + QByteArray::fromHex("ff00ff") + plain + plain.left(100);
    QBuffer b;
    b.setData(bytes);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(MpegFrameStarts(b, 0, bytes.size()), (QVector<qint64>{4, 148, 293, 440, 584}));
    // From an offset, counted from it; a range that ends inside a header finds nothing there.
    EXPECT_EQ(MpegFrameStarts(b, 4, 152), (QVector<qint64>{0, 144}));
    EXPECT_EQ(MpegFrameStarts(b, 4, 147), (QVector<qint64>{0}));
    EXPECT_EQ(MpegFrameStarts(b, 0, 3), QVector<qint64>());
}

TEST(CallFileStemTest, DateAndTimeSortAndUnreadableRowsAreNumbered) {
    const QLocale c = QLocale::c();
    auto call = [](const char *date, const char *time) {
        LogCall l;
        l.date = QString::fromLatin1(date);
        l.time = QString::fromLatin1(time);
        return l;
    };
    EXPECT_EQ(CallFileStem(call("14/03/2026", "09:26:53"), 1, c), "2026-03-14_092653");
    EXPECT_EQ(CallFileStem(call("2026-12-15", "20:30:12"), 1, c), "2026-12-15_203012");
    EXPECT_EQ(CallFileStem(call("15.12.2026", "8:05:02"), 1, c), "2026-12-15_080502");
    EXPECT_EQ(CallFileStem(call("15/12/26", "8:05:02 PM"), 1, c), "2026-12-15_200502");
    EXPECT_EQ(CallFileStem(call("someday", "09:26:53"), 7, c), "call-007");
    EXPECT_EQ(CallFileStem(call("14/03/2026", "noon"), 12, c), "call-012");
}

// ---- Nothing is overwritten ----

TEST_F(CallExport, ExistingFilesAreKeptAndTheCallTakesTheNextFreeName) {
    const QByteArray pcm = recording({8000, 8, 1});
    ASSERT_TRUE(QDir().mkpath(out()));
    const QString taken = QDir(out()).filePath(kNames[0]);
    writeBytes(taken, "keep me");
    writeBytes(QDir(out()).filePath(QStringLiteral("calls.csv")), "keep me too");
    // A dangling link holds its name too: nothing is written through it.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")),
                            QDir(out()).filePath(QStringLiteral("2026-03-14_092653-3.wav"))));

    const CallExportResult r = ExportCalls(path(QStringLiteral("rec.wav")), out(), QLocale::c());
    EXPECT_EQ(fileBytes(taken), "keep me");
    EXPECT_EQ(fileBytes(QDir(out()).filePath(QStringLiteral("calls.csv"))), "keep me too");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("nowhere"))));
    ASSERT_EQ(r.files.size(), 3);
    EXPECT_EQ(r.files[0].fileName, "2026-03-14_092653-2.wav");
    EXPECT_EQ(r.files[1].fileName, "2026-03-14_092653-4.wav");
    EXPECT_EQ(r.files[2].fileName, kNames[2]);
    EXPECT_TRUE(audioOf(QDir(out()).filePath(r.files[0].fileName)) == pcm.mid(4000, 6000));
    EXPECT_EQ(r.indexPath, QDir(out()).filePath(QStringLiteral("calls-2.csv")));
    EXPECT_TRUE(indexLines(r.indexPath).value(1).startsWith(QStringLiteral("2026-03-14_092653-2.wav,")));

    // A second export into the same folder keeps the first one's files.
    const CallExportResult again = ExportCalls(path(QStringLiteral("rec.wav")), out(), QLocale::c());
    EXPECT_EQ(again.files[2].fileName, "2026-03-14_093000-2.wav");
    EXPECT_EQ(again.indexPath, QDir(out()).filePath(QStringLiteral("calls-3.csv")));
}

// ---- Cancelling and failing leave the folder as it was ----

TEST_F(CallExport, CancelTakesAwayWhatWasWritten) {
    recording({8000, 8, 1});
    ASSERT_TRUE(QDir().mkpath(out()));
    writeBytes(QDir(out()).filePath(QStringLiteral("mine.txt")), "mine");
    int calls = 0;
    qint64 lastTotal = -1;
    // Cancelled within the second call's file.
    const CallExportResult r =
        ExportCalls(path(QStringLiteral("rec.wav")), out(), QLocale::c(), [&](qint64 done, qint64 total) {
            ++calls;
            lastTotal = total;
            return done <= 6000;
        });
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(r.files.isEmpty());
    EXPECT_EQ(lastTotal, 6000 + 4000 + 8000);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(folderEntries(out()), QStringList{QStringLiteral("mine.txt")});

    // A folder the export made is taken away too.
    const QString fresh = path(QStringLiteral("new/deeper"));
    const CallExportResult r2 = ExportCalls(path(QStringLiteral("rec.wav")), fresh, QLocale::c(),
                                            [](qint64, qint64) { return false; });
    EXPECT_TRUE(r2.cancelled);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("new"))));
}

// What cannot be exported: a message naming the file and the reason, nothing written.
TEST_F(CallExport, BadInputsAreRefusedWithTheirMessages) {
    recording({8000, 8, 1});
    writeBytes(path(QStringLiteral("alone.wav")), fileBytes(path(QStringLiteral("rec.wav"))));
    writeBytes(path(QStringLiteral("notes.wav")), "these are not sounds\n");
    writeLog(path(QStringLiteral("notes.log")), kItems);
    writeBytes(path(QStringLiteral("quiet.wav")), fileBytes(path(QStringLiteral("rec.wav"))));
    writeLog(path(QStringLiteral("quiet.log")), {QStringLiteral("Activity: nothing happened")});
    writeBytes(path(QStringLiteral("short.wav")), fileBytes(path(QStringLiteral("rec.wav"))).left(44 + 2000));
    writeLog(path(QStringLiteral("short.log")), {row("09:30:00", "0:03.000", "0:03.500")});
    writeBytes(path(QStringLiteral("afile")), "a file");
    // A FIFO in the recording's place is refused at once, never waited on.
    ASSERT_EQ(mkfifo(QFile::encodeName(path(QStringLiteral("fifo.wav"))).constData(), 0600), 0);
    writeLog(path(QStringLiteral("fifo.log")), kItems);
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const bool canLock = lockFolder(locked);

    struct Bad {
        QString recording, folder;
        const char *says;
    } cases[] = {
        {path(QStringLiteral("missing.wav")), out(), "missing.wav: No such file"},
        {path(QStringLiteral("fifo.wav")), out(), "fifo.wav: Not a regular file"},
        {path(QStringLiteral("alone.wav")), out(), "no activity log beside the recording (alone.log)"},
        {path(QStringLiteral("notes.wav")), out(), "notes.wav: not a readable WAV file"},
        {path(QStringLiteral("quiet.wav")), out(), "quiet.log: the log has no calls"},
        {path(QStringLiteral("short.wav")), out(),
         "none of the log's 1 call(s) lies within the recording's 250 ms"},
        {path(QStringLiteral("rec.wav")), path(QStringLiteral("afile")), "afile: is not a folder"},
        {path(QStringLiteral("rec.wav")), locked, "locked: cannot write into this folder"},
    };
    for (const Bad &b : cases) {
        if (b.folder == locked && !canLock)
            continue;
        try {
            ExportCalls(b.recording, b.folder, QLocale::c());
            ADD_FAILURE() << "no refusal: " << b.says;
        } catch (const AppError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(b.says))) << e.message().toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(out())) << b.says;
    }
    unlockFolder(locked);
    EXPECT_TRUE(folderEntries(locked).isEmpty());
}

// ---- sentrel-vox --split ----

class SplitCommand : public CallExport {
protected:
    programrun::Result vox(const QStringList &args) const {
        return programrun::run(voxProgram(), args, programrun::withoutDisplay(), dir.path());
    }
};

TEST_F(SplitCommand, WritesEveryCallAndTheIndex) {
    const QByteArray pcm = recording({8000, 8, 1});
    const auto r = vox({QStringLiteral("--split"), QStringLiteral("rec.wav"), QStringLiteral("calls")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(r.out.contains(kNames[i])) << r.out.toStdString();
        EXPECT_TRUE(audioOf(QDir(out()).filePath(kNames[i]))
                    == pcm.mid(kSpansMs[i][0] * 8, (kSpansMs[i][1] - kSpansMs[i][0]) * 8));
    }
    EXPECT_TRUE(r.out.contains(QStringLiteral("3 call(s) written"))) << r.out.toStdString();
    EXPECT_EQ(indexLines(QDir(out()).filePath(QStringLiteral("calls.csv"))).size(), 4);
}

TEST_F(SplitCommand, BadInputFailsWithItsMessageAndAWrongCommandLineWithTwo) {
    recording({8000, 8, 1});
    writeBytes(path(QStringLiteral("alone.wav")), fileBytes(path(QStringLiteral("rec.wav"))));
    writeBytes(path(QStringLiteral("notes.wav")), "these are not sounds\n");
    writeLog(path(QStringLiteral("notes.log")), kItems);
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    const bool canLock = lockFolder(locked);
    struct Case {
        QStringList args;
        int exitCode;
        const char *says;
    } cases[] = {
        {{QStringLiteral("--split"), QStringLiteral("alone.wav"), QStringLiteral("calls")},
         1,
         "no activity log beside the recording"},
        {{QStringLiteral("--split"), QStringLiteral("notes.wav"), QStringLiteral("calls")},
         1,
         "notes.wav: not a readable WAV file"},
        {{QStringLiteral("--split"), QStringLiteral("rec.wav"), locked}, 1, "cannot write into this folder"},
        {{QStringLiteral("--split"), QStringLiteral("rec.wav")},
         2,
         "--split needs a RECORDING.wav and a FOLDER"},
        {{QStringLiteral("--split"), QStringLiteral("--force"), QStringLiteral("rec.wav"),
          QStringLiteral("calls")},
         2,
         "--split takes no --force"},
    };
    for (const Case &c : cases) {
        if (c.args.contains(locked) && !canLock)
            continue;
        const auto r = vox(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.says;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out())) << c.says;
    }
    unlockFolder(locked);
    EXPECT_TRUE(folderEntries(locked).isEmpty());
    const auto help = vox({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QStringLiteral("--split RECORDING.wav FOLDER"))) << help.out.toStdString();
}

}  // namespace
