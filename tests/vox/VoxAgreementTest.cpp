// SPDX-License-Identifier: GPL-3.0-or-later
// Live and offline agree: the same sound fed to the main window through the capture device
// on the fake clock, with the window's timers running at their intervals, and gated by
// sentrel-vox, gives the same WAV file byte for byte and the same log row for row.
#include "app/Unit1.h"
#include "formats/CodecManager.h"
#include "formats/FormatByText.h"
#include "formats/SoundFileReader.h"
#include "log/LogText.h"
#include "playback/FakePlaybackDevice.h"
#include "playback/WavePlayer.h"
#include "recording/WaveReader.h"
#include "support/AudioRig.h"
#include "support/FormFixture.h"
#include "support/ProgramRun.h"
#include "support/WindowTimers.h"
#include "vox/VoxFiles.h"
#include "vox/VoxSignal.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using voxfiles::fileBytes;
using voxfiles::logLines;
using voxfiles::voxProgram;

// Unsigned 8-bit sound has its zero line at 128, so 128 is taken off before scaling by 256: 128
// gives 0, 200 gives 18432, 0 gives -32768 and 255 gives 32512, all within qint16. The result is
// stored low byte first, as WAV expects, and no two input values fall together, so the widening
// loses nothing.
QByteArray u8ToS16(const QByteArray &u8) {
    QByteArray out(u8.size() * 2, '\0');
    for (qsizetype i = 0; i < u8.size(); ++i) {
        const qint16 s = qint16((int(uchar(u8[i])) - 128) * 256);
        out[2 * i] = char(s & 0xFF);
        out[2 * i + 1] = char((s >> 8) & 0xFF);
    }
    return out;
}

// Repeats each sample so that left and right are identical. It steps by whole samples, because
// doubling single bytes would tear 16-bit values apart; the input's size must be a multiple of
// bytesPerSample.
QByteArray twice(const QByteArray &mono, int bytesPerSample) {
    QByteArray out;
    out.reserve(mono.size() * 2);
    for (qsizetype i = 0; i < mono.size(); i += bytesPerSample) {
        out.append(mono.mid(i, bytesPerSample));
        out.append(mono.mid(i, bytesPerSample));
    }
    return out;
}

// True only for a normal exit with code 0. A program that cannot be started or runs longer than 60
// seconds makes waitForFinished return false, and the exit status is tested before the code
// because a crashed process has no meaningful one.
bool runTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// How the input file is made from the 8 kHz 8-bit mono traffic.
enum class Input { WavU8, WavS16, WavS16Stereo, Flac, Mp3, Ogg };

// The WAV kinds are written directly. The compressed kinds go through a 16-bit source.wav in
// scratch, which ffmpeg encodes in the format it derives from the extension of path.
bool writeInput(Input kind, const QString &path, const QByteArray &traffic, const QString &scratch) {
    using audiorig::Pcm;
    switch (kind) {
    case Input::WavU8:
        return audiorig::writeWav(path, Pcm{8000, 8, 1}, traffic);
    case Input::WavS16:
        return audiorig::writeWav(path, Pcm{8000, 16, 1}, u8ToS16(traffic));
    case Input::WavS16Stereo:
        return audiorig::writeWav(path, Pcm{8000, 16, 2}, twice(u8ToS16(traffic), 2));
    case Input::Flac:
    case Input::Mp3:
    case Input::Ogg: {
        const QString wav = scratch + QStringLiteral("/source.wav");
        if (!audiorig::writeWav(wav, Pcm{8000, 16, 1}, u8ToS16(traffic)))
            return false;
        QStringList args{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                         QStringLiteral("-y"), QStringLiteral("-i"), wav};
        // Options placed after -i apply to the output file, so the bit rate comes here and the
        // output path is appended last.
        if (kind == Input::Mp3)
            args << QStringLiteral("-b:a") << QStringLiteral("32k");
        return runTool(QStringLiteral("ffmpeg"), args << path);
    }
    }
    return false;
}

struct Case {
    const char *name;
    Input input;
    const char *extension;
    bool lossless;        // decodes back to the traffic itself
    // Given to the program as --trigger and to the window as the stored Trigger, so both gates
    // work from one number; decay travels the same way, as --decay and Delay.
    int trigger;
    int decay;
    int bits;             // recording format's width (8 kHz mono)
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class VoxAgreementTest : public ::testing::TestWithParam<Case> {};

// Runs the offline program first and the window second on one input, then compares their files.
// The PCM delivered to the window is decoded from that same input file, so even for lossy formats
// both sides start from the same sound.
TEST_P(VoxAgreementTest, WindowAndOfflineGateWriteTheSameFileAndLog) {
    const Case &c = GetParam();
    FormFixture f;
    const QString dir = f.dir.path();
    const QByteArray traffic = voxsignal::halfMinute();
    const QString input = dir + QStringLiteral("/input.") + QLatin1String(c.extension);
    ASSERT_TRUE(writeInput(c.input, input, traffic, dir));

    // The sound the recorder captures: what the decoders make of the file in the recording's
    // layout; for a lossless file, the traffic itself.
    const PcmFormat capture{8000, c.bits, 1};
    QByteArray pcm;
    {
        SoundFileReader reader(input, capture);
        // An empty piece marks the end of the input.
        for (QByteArray piece = reader.read(); !piece.isEmpty(); piece = reader.read())
            pcm += piece;
    }
    // Holds for the stereo file too: its channels are equal, so mixing them down to mono gives the
    // traffic back. Lossy files have no exact expectation and only get the length check below.
    if (c.lossless) {
        ASSERT_EQ(pcm, c.bits == 8 ? traffic : u8ToS16(traffic));
    }
    // At least 20 seconds must have been decoded: 160,000 bytes at 8 bits, 320,000 at 16.
    ASSERT_GT(pcm.size(), 8000 * c.bits / 8 * 20);

    // Offline.
    const QString offline = dir + QStringLiteral("/offline.wav");
    const QString format = QStringLiteral("pcm,8000,%1bit,mono").arg(c.bits);
    // The start time is read from the fake clock before the loop below advances it, so the dates
    // and times in the two logs can match.
    const programrun::Result run = programrun::run(
        voxProgram(),
        {input, offline, QStringLiteral("--trigger"), QString::number(c.trigger), QStringLiteral("--decay"),
         QString::number(c.decay), QStringLiteral("--format"), format, QStringLiteral("--start"),
         f.clock.current.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        programrun::withoutDisplay());
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    // Live: the window records the same sound, arriving millisecond by millisecond.
    const QString liveDir = dir + QStringLiteral("/live");
    ASSERT_TRUE(QDir().mkpath(liveDir));
    CurrentFolder cwd(liveDir);
    ASSERT_TRUE(cwd.entered());
    // Written before the window is made, so that the values are in place when it starts.
    f.writeSettings(QStringLiteral("[Software\\Sentrel]\nTrigger=%1\nDelay=%2\nBit Rate=b%3Bit\n")
                        .arg(c.trigger)
                        .arg(c.decay)
                        .arg(c.bits));
    TForm1 &w = f.make();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    WindowTimers timers(w, f.clock);
    w.ReadyBtn->click();
    ASSERT_TRUE(w.StopBtn->isEnabled());
    // 8000 bytes at 8 bits and 16,000 at 16 bits.
    const qint64 perSecond = 8000LL * c.bits / 8;
    const qint64 total = pcm.size();
    qint64 sent = 0;
    // t counts the milliseconds since the start. Each turn moves the clock first, then delivers
    // the sound that belongs to that millisecond, then fires the timers that have come due, so a
    // timer sees all the sound up to its own time.
    for (qint64 t = 1; sent < total; ++t) {
        f.clock.advanceMs(1);
        // The position is worked out from the whole elapsed time, not added up piece by piece. At
        // 8 bits it is 8 after the first millisecond and 8000 after a second; min shortens the
        // last piece to what is left.
        const qint64 upTo = std::min(total, t * perSecond / 1000);
        f.capture.deliver(pcm.mid(sent, upTo - sent));
        sent = upTo;
        timers.fireDue();
    }
    // The session is ended before the files are read, so that the comparison sees a finished
    // recording.
    w.EndSession();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    // The test chose no name for the recording, so it asks the window for it.
    const QString live = w.EditRecFilename;

    const QByteArray liveWav = fileBytes(live);
    const QByteArray offlineWav = fileBytes(offline);
    // 44 bytes is the size of a plain PCM WAV header, so a larger file holds some audio.
    ASSERT_GT(liveWav.size(), 44);
    EXPECT_LT(liveWav.size(), pcm.size()) << "the silences were left out";
    EXPECT_EQ(liveWav.size(), offlineWav.size());
    // Compared inside EXPECT_TRUE so that a mismatch prints the short message instead of both
    // files' bytes.
    EXPECT_TRUE(liveWav == offlineWav) << "the WAV files differ";

    const QStringList liveLog = logLines(ChangeFileExt(live, QStringLiteral(".log")));
    const QStringList offlineLog = logLines(ChangeFileExt(offline, QStringLiteral(".log")));
    ASSERT_GE(liveLog.size(), 2 + 4) << "header, empty line and a row per burst";
    EXPECT_EQ(liveLog, offlineLog);
}

// Trigger and decay vary with the file: the default, a higher trigger with a slow decay that
// holds the gate open over short pauses, and a low trigger.
INSTANTIATE_TEST_SUITE_P(
    Inputs, VoxAgreementTest,
    ::testing::Values(Case{"Wav8Bit", Input::WavU8, "wav", true, 10, 1, 8},
                      Case{"Wav16BitIntoA16BitRecording", Input::WavS16, "wav", true, 20, 4, 16},
                      Case{"Wav16BitStereo", Input::WavS16Stereo, "wav", true, 10, 1, 8},
                      Case{"Flac", Input::Flac, "flac", true, 30, 6, 8},
                      Case{"Mp3", Input::Mp3, "mp3", false, 10, 2, 8},
                      Case{"Ogg", Input::Ogg, "ogg", false, 5, 1, 16}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

// The recorder's Open Audio file shows the output with its log, and a double-click on a row
// plays the output from that burst.
TEST(VoxOutputInTheRecorder, OpensWithItsLogAndPlaysABurst) {
    FakePlaybackDevice device;  // outlives the window
    FormFixture f;
    // Set before f.make(), so that the window is built with the fake device.
    f.seams.playbackDevice = &device;
    const QString input = f.dir.filePath(QStringLiteral("input.wav"));
    ASSERT_TRUE(audiorig::writeWav(input, audiorig::Pcm{8000, 8, 1}, voxsignal::halfMinute()));
    const QString output = f.dir.filePath(QStringLiteral("gated.wav"));
    const programrun::Result run = programrun::run(voxProgram(), {input, output}, programrun::withoutDisplay());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Drops the header and the empty line, leaving one entry per burst.
    const QStringList rows = logLines(ChangeFileExt(output, QStringLiteral(".log"))).mid(2);
    ASSERT_GE(rows.size(), 4);
    QByteArray audio;
    {
        QFile wav(output);
        ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
        const auto info = readWaveInfo(wav);
        ASSERT_TRUE(info && wav.seek(info->dataOffset));
        audio = wav.read(info->dataSize);
    }

    TForm1 &w = f.make();
    // The answer is queued before the click, because the file dialog is answered from this queue
    // while the click is handled.
    f.dialogs.fileNames.enqueue(output);
    w.btnfile->click();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    ASSERT_EQ(w.LogWin->count(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(w.LogWin->item(i)->text(), rows[i]);

    // The first burst starts at 0:00.000 in the output, where playback from the beginning would
    // look right as well. A later row proves that the position comes from the log.
    const int item = 2;
    const QString start = rows[item].split(u',')[2].trimmed();  // "m:ss.zzz"
    // For "0:07.250" this gives 0 * 60000 + 7250. Rounding keeps a product that falls just below a
    // whole number from losing a millisecond.
    const qint64 startMs = start.section(u':', 0, 0).toLongLong() * 60000
                           + qint64(std::lround(start.section(u':', 1).toDouble() * 1000));
    ASSERT_GT(startMs, 0);
    w.LogWin->setCurrentRow(item);
    w.LogWinDblClick(w.LogWin);
    ASSERT_TRUE(w.WavePlayer->IsPlaying());
    EXPECT_EQ(w.WavePlayer->Position(), startMs);
    // At 8000 Hz, 8 bits and mono a millisecond is 8 bytes: a start of 7250 ms is offset 58,000,
    // and 200 ms are 1600 bytes.
    EXPECT_EQ(device.play(200), audio.mid(startMs * 8, 200 * 8));
}

// A recording format that is encoded on the way (IMA ADPCM): the input's encoding stage cuts
// the buffers, and the level is measured on the blocks decoded back. The window records it
// as the new-file command sets it up.
TEST(VoxEncodedRecording, WindowAndOfflineGateAgree) {
    const CodecManager codecs;
    WaveFormat format;
    for (const WaveFormat &candidate : codecs.formats(WaveTag::ImaAdpcm))
        if (candidate.samplesPerSec == 8000 && candidate.channels == 1) {
            format = candidate;
            break;
        }
    // The loop may end without a match and leave format as it was constructed, so the tag is
    // checked before use.
    ASSERT_EQ(format.formatTag, WaveTag::ImaAdpcm);

    FormFixture f;
    const QByteArray pcm = u8ToS16(voxsignal::halfMinute());
    const QString input = f.dir.filePath(QStringLiteral("input.wav"));
    ASSERT_TRUE(audiorig::writeWav(input, audiorig::Pcm{8000, 16, 1}, pcm));

    const QString offline = f.dir.filePath(QStringLiteral("offline.wav"));
    // The format goes to the program as text and to the window as the chooser's answer, both made
    // from the same value. Neither side is given a trigger or decay.
    const programrun::Result run = programrun::run(
        voxProgram(),
        {input, offline, QStringLiteral("--format"), ShortFormatText(format), QStringLiteral("--start"),
         f.clock.current.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
        programrun::withoutDisplay());
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

    const QString base = f.dir.filePath(QStringLiteral("live"));
    TForm1 &w = f.make();
    WindowTimers timers(w, f.clock);
    // Both the file name and the format must be queued before NewBtn is clicked, since the
    // new-file command asks for them during the click.
    f.dialogs.fileNames.enqueue(base);
    f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, format});
    w.NewBtn->click();
    w.ReadyBtn->click();
    ASSERT_TRUE(w.StopBtn->isEnabled());
    qint64 sent = 0;
    for (qint64 t = 1; sent < pcm.size(); ++t) {
        f.clock.advanceMs(1);
        // 16 bytes, or 8 samples, per millisecond, so no sample is split. The template argument is
        // spelled out because size() returns qsizetype, which need not be the same type as qint64.
        const qint64 upTo = std::min<qint64>(pcm.size(), t * 16000 / 1000);
        f.capture.deliver(pcm.mid(sent, upTo - sent));
        sent = upTo;
        timers.fireDue();
    }
    w.EndSession();
    ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();

    const QByteArray live = fileBytes(base + QStringLiteral(".wav"));
    ASSERT_GT(live.size(), 60);
    // In a WAV file that begins with its fmt chunk, bytes 20 and 21 hold the format tag, low byte
    // first. The length 2 is passed because the second byte is zero and would otherwise end the
    // string.
    EXPECT_EQ(live.mid(20, 2), QByteArray("\x11\x00", 2)) << "an IMA ADPCM file";
    EXPECT_TRUE(live == fileBytes(offline)) << "the WAV files differ";
    const QStringList liveLog = logLines(base + QStringLiteral(".log"));
    ASSERT_GE(liveLog.size(), 2 + 4);
    EXPECT_EQ(liveLog, logLines(ChangeFileExt(offline, QStringLiteral(".log"))));
}

}  // namespace
