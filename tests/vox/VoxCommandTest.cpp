// SPDX-License-Identifier: GPL-3.0-or-later
// sentrel-vox from the command line: its refusals and failures, and what it writes for
// inputs at the ends of the range (only silence, loud throughout, triggers 0 and 100).
#include "formats/BadSources.h"
#include "formats/SoundFileReader.h"
#include "log/ActivityLog.h"
#include "log/LogText.h"
#include "platform/DiskSpace.h"
#include "shell/Texts.h"
#include "recording/WaveReader.h"
#include "support/AudioRig.h"
#include "support/FillingDrive.h"
#include "support/ProgramRun.h"
#include "support/SmallDrive.h"
#include "vox/FfmpegVoxCodecs.h"
#include "vox/VoxCommand.h"
#include "vox/WaveInput.h"
#include "vox/VoxFiles.h"
#include "vox/VoxSignal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QLocale>
#include <cstdio>
#include <random>
#include <gtest/gtest.h>

namespace {

using voxfiles::fileBytes;
using voxfiles::logLines;
using voxfiles::voxProgram;

// The audio of a WAV file as our reader finds it; empty when it is no readable WAV file.
QByteArray audioOf(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const auto info = readWaveInfo(f);
    if (!info || !f.seek(info->dataOffset))
        return {};
    return f.read(info->dataSize);
}

// What sox makes of a WAV file: its length in samples, -1 when it cannot read it.
qint64 soxSamples(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("soxi"), {QStringLiteral("-s"), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    return p.readAllStandardOutput().trimmed().toLongLong();
}

class VoxCommandTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString input(const char *name, const QByteArray &pcm) const {
        const QString p = path(name);
        EXPECT_TRUE(audiorig::writeWav(p, audiorig::Pcm{8000, 8, 1}, pcm));
        return p;
    }
    programrun::Result vox(QStringList args) const {
        return programrun::run(voxProgram(), args, programrun::withoutDisplay(), dir.path());
    }
};

TEST_F(VoxCommandTest, HelpAndVersionNeedNoFiles) {
    const auto help = vox({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    for (const char *option : {"--trigger", "--decay", "--format", "--start", "--no-log", "--force"})
        EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
    const auto version = vox({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("sentrel-vox 2.0"))) << version.out.toStdString();
}

// Wrong command lines: exit 2, a message naming the problem, nothing written.
TEST_F(VoxCommandTest, WrongCommandLinesAreRefusedBeforeAnythingIsWritten) {
    const QString in = input("in.wav", voxsignal::halfMinute());
    struct Wrong {
        QStringList args;
        const char *says;
    } cases[] = {
        {{in}, "an INPUT and an OUTPUT.wav"},
        {{in, QStringLiteral("out.wav"), QStringLiteral("--trigger"), QStringLiteral("101")}, "--trigger"},
        {{in, QStringLiteral("out.wav"), QStringLiteral("--trigger"), QStringLiteral("-1")}, "--trigger"},
        {{in, QStringLiteral("out.wav"), QStringLiteral("--decay"), QStringLiteral("0")}, "--decay"},
        {{in, QStringLiteral("out.wav"), QStringLiteral("--decay"), QStringLiteral("17")}, "--decay"},
        {{in, QStringLiteral("out.wav"), QStringLiteral("--start"), QStringLiteral("yesterday")}, "--start"},
        {{in, QStringLiteral("out.wav"), QStringLiteral("--format"), QStringLiteral("pcm,4000")}, "--format list"},
        {{in, QStringLiteral("out.wav"), QStringLiteral("--format"), QStringLiteral("opus")}, "--format"},
        {{in, QStringLiteral("out.wav"), QStringLiteral("--frobnicate")}, "frobnicate"},
    };
    for (const Wrong &w : cases) {
        const auto r = vox(w.args);
        EXPECT_EQ(r.exitCode, 2) << w.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(w.says))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(path("out.wav")));
    }
}

// Failures: exit 1 with the file's name and the reason; an output that was there is untouched.
TEST_F(VoxCommandTest, MissingUnreadableAndExistingFilesFail) {
    const QString in = input("in.wav", voxsignal::halfMinute());
    QFile junk(path("notes.txt"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("these are not sounds\n");
    junk.close();
    QFile kept(path("kept.wav"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("keep me");
    kept.close();
    QFile keptLog(path("keptlog.log"));
    ASSERT_TRUE(keptLog.open(QIODevice::WriteOnly));
    keptLog.write("keep me too");
    keptLog.close();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    struct Failure {
        QStringList args;
        QString says;
    } cases[] = {
        {{path("missing.wav"), path("a.wav")}, QStringLiteral("missing.wav: no such file")},
        {{path("notes.txt"), path("a.wav")}, QStringLiteral("notes.txt: not a sound file")},
        {{path("folder"), path("a.wav")}, QStringLiteral("is a folder")},
        {{in, path("kept.wav")}, QStringLiteral("kept.wav: exists; use --force")},
        {{in, path("keptlog.wav")}, QStringLiteral("keptlog.log: exists; use --force")},
        {{in, in, QStringLiteral("--force")}, QStringLiteral("is the input")},
        {{in, path("nofolder/a.wav")}, QStringLiteral("Unable to create wave file")},
        {{in, path("a.log")}, QStringLiteral("a.log: is the name of its own log")},
    };
    for (const Failure &f : cases) {
        const auto r = vox(f.args);
        EXPECT_EQ(r.exitCode, 1) << f.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(f.says)) << r.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(path("a.wav")));
    EXPECT_FALSE(QFile::exists(path("a.log")));
    EXPECT_EQ(fileBytes(path("kept.wav")), "keep me");
    EXPECT_EQ(fileBytes(path("keptlog.log")), "keep me too");
    EXPECT_FALSE(audioOf(in).isEmpty()) << "the input is never overwritten";

    // --force replaces both.
    const auto forced = vox({in, path("kept.wav"), QStringLiteral("--force")});
    EXPECT_EQ(forced.exitCode, 0) << forced.err.toStdString();
    EXPECT_FALSE(audioOf(path("kept.wav")).isEmpty());
    const auto forcedLog = vox({in, path("keptlog.wav"), QStringLiteral("--force")});
    EXPECT_EQ(forcedLog.exitCode, 0) << forcedLog.err.toStdString();
    EXPECT_EQ(logLines(path("keptlog.log")).value(0), QLatin1String(kLogHeader));
}

// The ends of the range. The first buffer is never written (the gate reads the level of the
// sound before it); a burst still running at the end of the input gets its end in the log.
TEST_F(VoxCommandTest, SilenceLoudnessAndTheTriggersEnds) {
    std::mt19937 rng(3);
    QByteArray hiss;    // quiet, but above the lowest level: the meter reads 1
    {
        std::uniform_int_distribution<int> noise(-4, 4);
        for (int i = 0; i < 8000 * 12; ++i)
            hiss.append(char(128 + noise(rng)));
    }
    const QByteArray digitalSilence(8000 * 12, char(128));
    const QByteArray quiet = voxsignal::traffic({{12000, 0}});
    const QByteArray loud = voxsignal::traffic({{12000, 100}});
    const QByteArray nothing(4, '\0');  // an empty recording's 4 zero bytes of audio

    struct Range {
        const char *name;
        QByteArray pcm;
        int trigger;
        QByteArray audio;  // expected
        int rows;          // log rows; 0: no log at all
    } cases[] = {
        {"only silence", quiet, 10, nothing, 0},
        {"loud throughout", loud, 10, loud.mid(2004), 1},
        {"trigger 100 never opens", loud, 100, nothing, 0},
        {"trigger 0 opens for any sound", hiss, 0, hiss.mid(2004), 1},
        {"the same sound under trigger 10", hiss, 10, nothing, 0},
        {"trigger 0 and digital silence", digitalSilence, 0, nothing, 0},
    };
    int n = 0;
    for (const Range &c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = input(QStringLiteral("in%1.wav").arg(n).toLatin1().constData(), c.pcm);
        const QString out = path(QStringLiteral("out%1.wav").arg(n).toLatin1().constData());
        const QString log = ChangeFileExt(out, QStringLiteral(".log"));
        ++n;
        const auto r = vox({in, out, QStringLiteral("--trigger"), QString::number(c.trigger)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(audioOf(out), c.audio);
        EXPECT_EQ(soxSamples(out), c.audio.size()) << "sox reads the file";
        if (c.rows == 0) {
            EXPECT_FALSE(QFile::exists(log));
            continue;
        }
        const QStringList lines = logLines(log);
        ASSERT_EQ(lines.size(), 2 + c.rows);
        EXPECT_EQ(lines[0], QLatin1String(kLogHeader));
        const QStringList fields = lines[2].split(u',');
        ASSERT_EQ(fields.size(), 5) << lines[2].toStdString();
        const QString length = FormatMilliseconds((c.audio.size() * 1000 + 4000) / 8000);
        EXPECT_EQ(fields[2].trimmed(), QStringLiteral("0:00.000"));
        EXPECT_EQ(fields[3].trimmed(), length);
        EXPECT_EQ(fields[4].trimmed(), length);
    }
}

QString readAll(std::FILE *f) {
    std::rewind(f);
    QByteArray bytes;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        bytes.append(buf, qsizetype(n));
    return QString::fromLocal8Bit(bytes);
}

struct CommandRun {
    int exitCode;
    QString out, err;
};

CommandRun runInProcess(const QStringList &args, const VoxCommandSeams &seams) {
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    CommandRun r;
    r.exitCode = RunVoxCommand(QStringList{QStringLiteral("sentrel-vox")} + args, seams, out, err, false);
    r.out = readAll(out);
    r.err = readAll(err);
    std::fclose(out);
    std::fclose(err);
    return r;
}

// A drive with room for part of the output only, filled by what the gate writes: the output
// is finished, readable and holds what was written before the space ran out; the command says
// so and fails.
TEST_F(VoxCommandTest, AFullDiskLeavesAFinishedReadableFile) {
    const QByteArray loud = voxsignal::traffic({{20000, 100}});
    const QString in = input("in.wav", loud);
    const qint64 room = 100000;  // the input's 160,000 bytes do not fit
    FillingDrive disk;
    disk.capacity = room;
    FfmpegVoxCodecs codecs;
    VoxCommandSeams seams;
    seams.disk = &disk;
    seams.codecs = &codecs;
    const CommandRun r = runInProcess({in, path("out.wav")}, seams);
    EXPECT_EQ(r.exitCode, VoxExit::Failed);
    EXPECT_TRUE(r.err.contains(QStringLiteral("the disk is full"))) << r.err.toStdString();
    // The first buffer is left out by the gate; whole buffers follow it until the drive is
    // nearly full, never past what it holds.
    const QByteArray audio = audioOf(path("out.wav"));
    EXPECT_GT(audio.size(), 0);
    EXPECT_EQ(audio.size() % 2004, 0);
    EXPECT_EQ(audio, loud.mid(2004, audio.size()));
    EXPECT_EQ(soxSamples(path("out.wav")), audio.size());
    EXPECT_LE(QFileInfo(path("out.wav")).size(), room);
}

// The real program on a real drive of one megabyte: an input of three megabytes of sound fills
// it. The output is closed playable before the drive is full and the command says so.
TEST_F(VoxCommandTest, ARealDriveFillingUpEndsTheOutputPlayable) {
    const QString drive = path("drive");
    const SmallDrive mounted(drive, "1m");
    if (!mounted.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    const QByteArray loud = voxsignal::traffic({{360000, 100}});  // six minutes, 2.9 MB
    const QString in = input("in.wav", loud);
    const QString out = drive + QStringLiteral("/out.wav");
    const auto r = vox({in, out});
    EXPECT_EQ(r.exitCode, VoxExit::Failed) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("the disk is full"))) << r.err.toStdString();
    const QByteArray audio = audioOf(out);
    EXPECT_GT(audio.size(), 500000);
    EXPECT_EQ(audio, loud.mid(2004, audio.size()));
    EXPECT_EQ(soxSamples(out), audio.size());
}

// Without --trigger and --decay the recorder's stored values count; without a store, 10 and 1.
TEST_F(VoxCommandTest, StoredTriggerIsTheDefault) {
    const QByteArray traffic = voxsignal::halfMinute();
    const QString in = input("in.wav", traffic);
    SystemDiskSpace disk;
    FfmpegVoxCodecs codecs;
    VoxCommandSeams seams;
    seams.disk = &disk;
    seams.codecs = &codecs;

    seams.settingsPath = path("none.ini");
    EXPECT_EQ(runInProcess({in, path("design.wav")}, seams).exitCode, 0);
    const auto explicitTen =
        runInProcess({in, path("ten.wav"), QStringLiteral("--trigger"), QStringLiteral("10")}, seams);
    EXPECT_EQ(explicitTen.exitCode, 0);
    EXPECT_EQ(fileBytes(path("design.wav")), fileBytes(path("ten.wav")));

    QFile ini(path("Sentrel.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Software\\Sentrel]\nTrigger=100\nDelay=3\n");
    ini.close();
    seams.settingsPath = ini.fileName();
    EXPECT_EQ(runInProcess({in, path("stored.wav")}, seams).exitCode, 0);
    EXPECT_EQ(audioOf(path("stored.wav")), QByteArray(4, '\0'));
    // An option beats the store.
    EXPECT_EQ(runInProcess({in, path("option.wav"), QStringLiteral("--trigger"), QStringLiteral("10"),
                            QStringLiteral("--decay"), QStringLiteral("1")},
                           seams)
                  .exitCode,
              0);
    EXPECT_EQ(fileBytes(path("option.wav")), fileBytes(path("ten.wav")));
}

// --no-log writes the same sound and no log; --start sets the log's date and time.
TEST_F(VoxCommandTest, NoLogAndStart) {
    const QString in = input("in.wav", voxsignal::halfMinute());
    ASSERT_EQ(vox({in, path("a.wav"), QStringLiteral("--start"), QStringLiteral("2026-07-04 23:59:58")}).exitCode,
              0);
    ASSERT_EQ(vox({in, path("b.wav"), QStringLiteral("--no-log")}).exitCode, 0);
    EXPECT_EQ(fileBytes(path("a.wav")), fileBytes(path("b.wav")));
    EXPECT_FALSE(QFile::exists(path("b.log")));
    const QStringList rows = logLines(path("a.log")).mid(2);
    ASSERT_GE(rows.size(), 4);
    // The first burst begins at the start of the input, the later ones after midnight.
    const QLocale locale;
    EXPECT_TRUE(rows.first().startsWith(locale.toString(QDate(2026, 7, 4), QLocale::ShortFormat) + u','))
        << rows.first().toStdString();
    EXPECT_TRUE(rows.last().startsWith(locale.toString(QDate(2026, 7, 5), QLocale::ShortFormat) + u','))
        << rows.last().toStdString();
}

// Files that must be refused at once, through the real program under a memory limit and a
// time limit (against hanging only): absurd declared rates (12 KB declaring 889,200,448 Hz
// once took the program to a gigabyte; 1 Hz became hours of input), a FIFO as the input
// (once opened and waited on for ever), and a FIFO in the place of the output or its log
// (once removed by --force).
TEST_F(VoxCommandTest, BadFilesAreRefusedAtOnce) {
    using namespace badsources;
    ASSERT_TRUE(writePcmAtRate(path("rate1.wav"), 1));
    ASSERT_TRUE(writePcmAtRate(path("rate10.wav"), 10));
    ASSERT_TRUE(writePcmAtRate(path("rate889200448.wav"), 889200448));
    ASSERT_TRUE(makeFifo(path("fifo-in.wav")));
    ASSERT_TRUE(makeFifo(path("fifo-out.wav")));
    ASSERT_TRUE(makeFifo(path("fifo-log.log")));
    const QString in = input("in.wav", voxsignal::halfMinute());

    const struct {
        const char *label;
        QStringList args;
        QString says;
    } cases[] = {
        {"declares 1 Hz",
         {path("rate1.wav"), path("out1.wav")},
         "rate1.wav: The sample rate of 1 Hz is not one a sound card can have (1000 to 768000 Hz)"},
        {"declares 10 Hz", {path("rate10.wav"), path("out10.wav")}, "The sample rate of 10 Hz is not"},
        {"declares 889200448 Hz",
         {path("rate889200448.wav"), path("outbig.wav")},
         "The sample rate of 889200448 Hz is not"},
        {"FIFO as the input", {path("fifo-in.wav"), path("outfifo.wav")}, "fifo-in.wav: Not a regular file"},
        {"FIFO as the output",
         {in, path("fifo-out.wav"), "--force"},
         "fifo-out.wav: Not a regular file; only a regular file is replaced"},
        {"FIFO as the output, no --force",
         {in, path("fifo-out.wav")},
         "fifo-out.wav: Not a regular file; only a regular file is replaced"},
        {"FIFO as the log",
         {in, path("fifo-log.wav"), "--force"},
         "fifo-log.log: Not a regular file; only a regular file is replaced"},
    };
    for (const auto &c : cases) {
        const auto before = folderState(dir.path());
        const programrun::Result r = programrun::runBounded(
            voxProgram(), c.args, programrun::withoutDisplay(), dir.path(), 30000, 1536LL << 20);
        EXPECT_TRUE(r.finished) << c.label << ": did not end";
        EXPECT_EQ(r.exitCode, 1) << c.label << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.says)) << c.label << ": " << r.err.toStdString();
        EXPECT_EQ(folderState(dir.path()), before) << c.label;
    }
    for (const char *fifo : {"fifo-in.wav", "fifo-out.wav", "fifo-log.log"})
        EXPECT_TRUE(isFifo(path(fifo))) << fifo;
}

}  // namespace

namespace {

QByteArray readAllOf(VoxInput &in) {
    QByteArray all;
    for (QByteArray more = in.read(); !more.isEmpty(); more = in.read())
        all += more;
    return all;
}

QByteArray readAllOf(SoundFileReader &in) {
    QByteArray all;
    for (QByteArray more = in.read(); !more.isEmpty(); more = in.read())
        all += more;
    return all;
}

}  // namespace

// A WAV file of plain PCM at the capture's rate and channels is read without the codec
// library, and gives the bytes the codec library's reader gives (the width changed as
// libswresample changes it); every other file is left to the codecs.
TEST_F(VoxCommandTest, PlainWaveInputReadsAsTheCodecReader) {
    std::mt19937 random(7);
    QByteArray noise(3 * 8000 * 2 * 2 + 6, Qt::Uninitialized);  // odd length: a partial last chunk
    for (char &c : noise)
        c = char(random());
    struct Case {
        int fileBits, channels, outBits;
    } cases[] = {{8, 1, 8}, {8, 1, 16}, {16, 1, 8}, {16, 1, 16}, {8, 2, 16}, {16, 2, 8}};
    for (const Case &c : cases) {
        const QString in = path("plain.wav");
        const qsizetype frame = c.fileBits / 8 * c.channels;
        ASSERT_TRUE(audiorig::writeWav(in, audiorig::Pcm{8000, c.fileBits, c.channels},
                                       noise.left(noise.size() / frame * frame)));
        const PcmFormat out{8000, c.outBits, c.channels};
        const std::unique_ptr<VoxInput> plain = OpenPlainWaveInput(in, out);
        ASSERT_TRUE(plain) << c.fileBits << " to " << c.outBits;
        SoundFileReader reader(in, out);
        EXPECT_EQ(plain->durationMs(), reader.durationMs());
        const QByteArray expected = readAllOf(reader);
        EXPECT_EQ(readAllOf(*plain), expected)
            << c.fileBits << " to " << c.outBits << ", " << c.channels << " ch";
        EXPECT_EQ(plain->progress(), 1.0);
        EXPECT_FALSE(expected.isEmpty());
    }
    // Another rate or channel count, another coding, no WAV at all: the codecs read it.
    const QString rate = path("rate.wav");
    ASSERT_TRUE(audiorig::writeWav(rate, audiorig::Pcm{11025, 8, 1}, noise.left(8000)));
    const QString stereo = path("stereo.wav");
    ASSERT_TRUE(audiorig::writeWav(stereo, audiorig::Pcm{8000, 8, 2}, noise.left(8000)));
    QFile text(path("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("RIFF and nothing else\n");
    text.close();
    for (const QString &other : {rate, stereo, text.fileName(), path("missing.wav"), dir.path()})
        EXPECT_FALSE(OpenPlainWaveInput(other, PcmFormat{8000, 8, 1})) << other.toStdString();
}

// The program links none of FFmpeg nor Qt's GUI: it loads the codec module beside it only
// for an input that needs it. Without the module a WAV input is gated as before, and a FLAC
// input fails with a message naming the module.
TEST_F(VoxCommandTest, TheCodecLibraryIsLoadedOnlyForInputsThatNeedIt) {
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {voxProgram()});
    ASSERT_TRUE(ldd.waitForFinished(30000));
    const QString libraries = QString::fromLocal8Bit(ldd.readAllStandardOutput());
    ASSERT_TRUE(libraries.contains(QStringLiteral("libQt6Core"))) << libraries.toStdString();
    for (const char *lib : {"libavcodec", "libavformat", "libavutil", "libswresample", "libQt6Gui",
                            "libQt6Widgets", "libQt6Multimedia", "libpulse"})
        EXPECT_FALSE(libraries.contains(QLatin1String(lib))) << lib;

    const QString in = input("in.wav", voxsignal::traffic({{2000, 0}, {3000, 100}, {2000, 0}}));
    QProcess sox;
    sox.start(QStringLiteral("sox"), {in, path("in.flac")});
    ASSERT_TRUE(sox.waitForFinished(30000));
    ASSERT_EQ(sox.exitCode(), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("bin")));
    const QString alone = path("bin/sentrel-vox");
    ASSERT_TRUE(QFile::copy(voxProgram(), alone));

    const auto withModule = vox({in, path("with.wav")});
    ASSERT_EQ(withModule.exitCode, 0) << withModule.err.toStdString();
    const auto flac = vox({path("in.flac"), path("flac.wav")});
    ASSERT_EQ(flac.exitCode, 0) << flac.err.toStdString();
    EXPECT_EQ(fileBytes(path("flac.wav")), fileBytes(path("with.wav")));

    const auto wave =
        programrun::run(alone, {in, path("alone.wav")}, programrun::withoutDisplay(), dir.path());
    ASSERT_EQ(wave.exitCode, 0) << wave.err.toStdString();
    EXPECT_EQ(fileBytes(path("alone.wav")), fileBytes(path("with.wav")));
    const auto noModule = programrun::run(alone, {path("in.flac"), path("alone2.wav")},
                                          programrun::withoutDisplay(), dir.path());
    EXPECT_EQ(noModule.exitCode, VoxExit::Failed);
    EXPECT_TRUE(noModule.err.contains(QStringLiteral("codec module"))) << noModule.err.toStdString();
}
