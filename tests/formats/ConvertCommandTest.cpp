// SPDX-License-Identifier: GPL-3.0-or-later
// `Sentrel --convert SOURCE TARGET --format TEXT`, run as a program: it converts without a
// display, says why it fails with the window's texts, and ends with a non-zero status then.
#include "formats/BadSources.h"
#include "support/AudioRig.h"
#include "support/LockedFolder.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <memory>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Tests the program from outside by starting it as a child process and judging its exit code, its
// two output streams and the files it leaves behind. The fixture writes a short tone into a
// temporary folder as the source, and sentrel() runs the program on it and hands back a Result.
// Finished targets are read by ffprobe through probe(), so the codec is confirmed by something
// other than the program under test. The failure tests first put known text where the target goes
// and look for that text, or for an unchanged folder, after the runs.
struct Result {
    // Stays -1 when there is no usable exit code: the program did not start, did not end in time,
    // or crashed. The tests expect 0, 1 or 2, so -1 cannot pass for any of them.
    int status = -1;
    QString out;
    QString err;
};

// Runs the program with no display at all, so that only a window-free path can succeed.
Result sentrel(const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // An inherited value such as offscreen would let window code start without a display, so it
    // has to go as well.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SENTREL_PROGRAM), args);
    Result r;
    // False for a failed start as well as for two minutes gone by. Both texts are then empty, and
    // a program still running is killed when p is destroyed.
    if (!p.waitForFinished(120000))
        return r;
    // exitCode() means something only after a normal exit, so a crash is mapped to -1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Gives codec, rate and channels of the stream as one line, such as "gsm_ms,8000,1"; csv=p=0 drops
// the section name that would otherwise stand in front. If ffprobe cannot be started the text is
// empty and the caller's comparison fails.
QString probe(const QString &path) {
    QProcess p;
    p.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                        QStringLiteral("stream=codec_name,sample_rate,channels"), QStringLiteral("-of"),
                                        QStringLiteral("csv=p=0"), path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

class ConvertCommand : public testing::Test {
protected:
    void SetUp() override {
        // 8000 Hz, 8 bit, mono, and 2500 ms of a 440 Hz tone. Targets at 16000 or 22050 Hz or in
        // stereo therefore need the rate or the channels changed too, not just the coding.
        const audiorig::Pcm f{8000, 8, 1};
        ASSERT_TRUE(audiorig::writeWav(source, f, audiorig::tone(f, 440, 2500)));
    }
    // Must stay above the two paths: members are initialised in the order they are declared, and
    // both paths are built from it.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("night.wav"));
    const QString target = dir.filePath(QStringLiteral("small.wav"));
};

TEST_F(ConvertCommand, ConvertsByEitherTextOfTheFormatWithoutADisplay) {
    const struct {
        const char *format;
        const char *probed;
    } cases[] = {
        {"IMA ADPCM 8.000 kHz, 4 Bit, Mono", "adpcm_ima_wav,8000,1"},
        {"gsm", "gsm_ms,8000,1"},
        {"mp3,22050,stereo,32kbps", "mp3,22050,2"},
        {"CCITT A-Law 16.000 kHz, 8 Bit, Stereo, 256 kbit/s", "pcm_alaw,16000,2"},
    };
    // The cases share one target, so from the second on a file is already there and is replaced
    // without a question. Neighbouring cases differ in codec, so a file left over from the case
    // before would fail the probe.
    for (const auto &c : cases) {
        const Result r = sentrel({QStringLiteral("--convert"), source, target, QStringLiteral("--format"),
                               QString::fromLatin1(c.format)});
        EXPECT_EQ(r.status, 0) << c.format << ": " << r.err.toStdString();
        // The whole output is this one line because no night.log lies beside the source; with one
        // there, a line about the log follows.
        EXPECT_EQ(r.out, u"File Conversion Complete\n") << c.format;
        // Not a terminal: no progress on the error stream.
        EXPECT_EQ(r.err, QString()) << c.format;
        EXPECT_EQ(probe(target), QLatin1String(c.probed)) << c.format;
    }
}

TEST_F(ConvertCommand, FailsWithTheWindowsTextsAndTouchesNothing) {
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    QFile bad(dir.filePath(QStringLiteral("bad.wav")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(100, 'z'));
    bad.close();
    const audiorig::Pcm f{8000, 8, 1};
    ASSERT_TRUE(audiorig::writeWav(dir.filePath(QStringLiteral("empty.wav")), f, {}));

    const struct {
        QStringList args;
        // 1 is for a source or target that cannot be converted, 2 for a command line that is not
        // understood: an unknown format or a missing argument.
        int status;
        const char *error;  // in the error stream
    } cases[] = {
        {{"--convert", dir.filePath("bad.wav"), target, "--format", "ima"}, 1, "Unable to convert wave file\n"},
        {{"--convert", dir.filePath("missing.wav"), target, "--format", "ima"}, 1, "Unable to convert wave file\n"},
        {{"--convert", dir.filePath("empty.wav"), target, "--format", "ima"}, 1, "Nothing was converted"},
        {{"--convert", source, dir.filePath("no/such/folder.wav"), "--format", "ima"}, 1, "Unable to convert wave file\n"},
        {{"--convert", source, target, "--format", "flac"}, 2, "Unknown format:"},
        {{"--convert", source, target, "--format", "MPEG Layer-3 22.050 kHz, Stereo"}, 2, "Unknown format:"},
        {{"--convert", source, target, "--format", "mp3,12345"}, 2, "Unknown format:"},
        {{"--convert", source, target}, 2, "Usage:"},
        {{"--convert", source, "--format", "ima"}, 2, "Usage:"},
    };
    for (const auto &c : cases) {
        const Result r = sentrel(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.join(u' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.error))) << c.args.join(u' ').toStdString() << ": "
                                                              << r.err.toStdString();
        // Read again after each run, so the first case that damages the target is the one that
        // fails.
        QFile t(target);
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        EXPECT_EQ(t.readAll(), "keep me");
    }
    // entryList() sorts by name, and the expected list follows that order. Neither the missing
    // source nor the target in a folder that does not exist may have added a file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("bad.wav"), QStringLiteral("empty.wav"), QStringLiteral("night.wav"),
                           QStringLiteral("small.wav")}));
}

TEST_F(ConvertCommand, ListsEveryFormatWithBothTexts) {
    // "list" stands where a format would, and no target is given.
    const Result r = sentrel({QStringLiteral("--convert"), source, QStringLiteral("--format"), QStringLiteral("list")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    // Short text, tab, long text. The rate follows from 4 bits × 8000 Hz = 32 kbit/s. It may be
    // left off for this format, as the first conversion case does, while the MPEG Layer-3 text
    // without one is refused.
    EXPECT_TRUE(lines.contains(QStringLiteral("ima,8000,mono\tIMA ADPCM 8.000 kHz, 4 Bit, Mono, 32 kbit/s")));
    EXPECT_TRUE(lines.contains(QStringLiteral("pcm,8000,8bit,mono\tPCM 8.000 kHz, 8 Bit, Mono")));
}

// Every way a conversion can fail before or while it writes, through the real program under
// a memory limit and a time limit (against hanging only): the status, the texts on both
// lines, and the source, the target and the folder exactly as they were.
TEST_F(ConvertCommand, RefusalsAndFailuresLeaveEverythingAsItWas) {
    using namespace badsources;
    const auto in = [&](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("keep me");
    old.close();
    ASSERT_TRUE(writeMp3Garbage(in("mp3garb.wav")));
    ASSERT_TRUE(writePcmAtRate(in("rate1.wav"), 1));
    ASSERT_TRUE(writePcmAtRate(in("rate10.wav"), 10));
    ASSERT_TRUE(writePcmAtRate(in("rate889200448.wav"), 889200448));
    ASSERT_TRUE(writePcmOfWidth(in("pcm12.wav"), 12));
    QFile bad(in("bad.wav"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(QByteArray(100, 'z'));
    bad.close();
    // Nobody opens the other end of these, so a plain blocking open would wait forever. The time
    // limit below turns such a wait into a failed check.
    ASSERT_TRUE(makeFifo(in("fifo-in.wav")));
    ASSERT_TRUE(makeFifo(in("fifo-out.wav")));
    // A hard link is the same file under a second name with no link to follow, so comparing
    // resolved paths would not reveal that it is the source.
    ASSERT_EQ(
        ::link(QFile::encodeName(source).constData(), QFile::encodeName(in("hardlink.wav")).constData()), 0);
    ASSERT_TRUE(QFile::link(source, in("symlink.wav")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("locked")));
    const QString locked = in("locked/small.wav");
    QFile lockedOld(locked);
    ASSERT_TRUE(lockedOld.open(QIODevice::WriteOnly));
    lockedOld.write("keep me too");
    lockedOld.close();
    // The old target must be written before the lock, which would refuse it afterwards. The guard
    // below works with a null pointer because std::shared_ptr runs its deleter even then, which
    // std::unique_ptr would not.
    const bool isLocked = lockFolder(in("locked"));
    // Unlocked however the test ends, so that the temporary folder can go.
    const std::shared_ptr<void> unlock(nullptr, [&](void *) { unlockFolder(in("locked")); });
    // Permission bits do not stop root, so a lock that holds for root answers with EPERM, while an
    // ordinary user gets EACCES.
    const QString denied = QString::fromLocal8Bit(std::strerror(geteuid() == 0 ? EPERM : EACCES));

    const struct {
        const char *label;
        QString from, to, format;
        const char *headline;  // the first line
        QString reason;        // in the second line
    } cases[] = {
        {"undecodable source", in("mp3garb.wav"), target, "pcm,8000,16bit,mono",
         "Unable to convert wave file", "no audio could be decoded"},
        {"onto itself", source, source, "ima,8000,mono", "Unable to convert wave file",
         "is the file being converted"},
        {"onto itself, another spelling", source, dir.path() + "/./night.wav", "ima,8000,mono",
         "Unable to convert wave file", "is the file being converted"},
        {"onto a hard link of itself", source, in("hardlink.wav"), "ima,8000,mono",
         "Unable to convert wave file", "is the file being converted"},
        {"onto a symbolic link to itself", source, in("symlink.wav"), "ima,8000,mono",
         "Unable to convert wave file", "is the file being converted"},
        {"damaged source", in("bad.wav"), target, "ima", "Unable to convert wave file",
         "not a readable WAVE file"},
        {"12-bit PCM", in("pcm12.wav"), target, "ima", "This format is not valid for conversion",
         "12-bit PCM is not supported"},
        {"declares 1 Hz", in("rate1.wav"), target, "ima", "Unable to convert wave file",
         "The sample rate of 1 Hz is not one a sound card can have (1000 to 768000 Hz)"},
        {"declares 10 Hz", in("rate10.wav"), target, "ima", "Unable to convert wave file",
         "The sample rate of 10 Hz is not"},
        {"declares 889200448 Hz", in("rate889200448.wav"), target, "ima", "Unable to convert wave file",
         "The sample rate of 889200448 Hz is not"},
        {"FIFO as the source", in("fifo-in.wav"), target, "ima", "Unable to convert wave file",
         "fifo-in.wav: Not a regular file"},
        {"FIFO as the target", source, in("fifo-out.wav"), "ima", "Unable to convert wave file",
         "fifo-out.wav: Not a regular file; only a regular file is replaced"},
        {"read-only folder", source, locked, "ima", "Unable to convert wave file", denied},
    };
    for (const auto &c : cases) {
        if (QString::fromLatin1(c.label) == u"read-only folder" && !isLocked)
            continue;
        // Taken anew for each case, so that a difference belongs to this run alone. The locked
        // folder has its own snapshot.
        const auto before = folderState(dir.path());
        const auto lockedBefore = folderState(in("locked"));
        // 30000 is the time limit in milliseconds; 1536 << 20 is the memory limit, 1,610,612,736
        // bytes or 1.5 GiB.
        const programrun::Result r = programrun::runBounded(
            QStringLiteral(SENTREL_PROGRAM), {"--convert", c.from, c.to, "--format", c.format},
            programrun::withoutDisplay(), dir.path(), 30000, 1536LL << 20);
        EXPECT_TRUE(r.finished) << c.label << ": did not end";
        EXPECT_EQ(r.exitCode, 1) << c.label << ": " << r.err.toStdString();
        // (The codec library may have logged lines of its own before.)
        const QStringList lines = r.err.split(u'\n');
        // Log lines may come before the headline but nothing after the reason.
        // "x\nheadline\nreason\n" splits into four parts, the last one empty: at is 1, the reason
        // is part 2, and mid(3) must be just the empty part. value() gives an empty text instead
        // of reading past the end when the reason is absent.
        const qsizetype at = lines.indexOf(QLatin1String(c.headline));
        EXPECT_GE(at, 0) << c.label << ": " << r.err.toStdString();
        EXPECT_TRUE(lines.value(at + 1).contains(c.reason)) << c.label << ": " << r.err.toStdString();
        EXPECT_EQ(lines.mid(at + 2), QStringList{QString()}) << c.label << ": " << r.err.toStdString();
        EXPECT_EQ(r.out, QString()) << c.label;
        EXPECT_EQ(folderState(dir.path()), before) << c.label;
        EXPECT_EQ(folderState(in("locked")), lockedBefore) << c.label;
    }
    // Writing a new file and renaming it over the FIFO would have left a regular file here.
    EXPECT_TRUE(isFifo(in("fifo-out.wav")));
    // Comes last so that the other cases have run by now; a failure among them still counts as a
    // failure, not as a skip.
    if (!isLocked)
        GTEST_SKIP() << "the folder could not be made read-only here";
}

// The source's activity log goes beside the target, byte for byte; a log already there is
// left alone and the output says so.
TEST_F(ConvertCommand, CopiesTheLogUnlessOneIsThere) {
    const QByteArray rows =
        "Date,Time,Start,Finish,Duration\r\n\r\n14/03/2026,09:30:00,0:00.000,0:01.000,0:01.000\r\n";
    QFile log(dir.filePath(QStringLiteral("night.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write(rows);
    log.close();
    // A file that cannot be opened gives an empty array, which differs from the contents expected
    // below.
    const auto bytes = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };

    Result r = sentrel(
        {QStringLiteral("--convert"), source, target, QStringLiteral("--format"), QStringLiteral("ima")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The log's name follows the target's: night.log beside night.wav becomes small.log beside
    // small.wav.
    EXPECT_EQ(r.out, u"File Conversion Complete\nLog copied to small.log\n");
    EXPECT_EQ(bytes(dir.filePath(QStringLiteral("small.log"))), rows);

    QFile theirs(dir.filePath(QStringLiteral("other.log")));
    ASSERT_TRUE(theirs.open(QIODevice::WriteOnly));
    theirs.write("their own notes");
    theirs.close();
    r = sentrel({QStringLiteral("--convert"), source, dir.filePath(QStringLiteral("other.wav")),
                 QStringLiteral("--format"), QStringLiteral("gsm")});
    // An occupied log name is no failure: the audio is converted and the status stays 0.
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, u"File Conversion Complete\nother.log already exists and was left as it was\n");
    EXPECT_EQ(bytes(dir.filePath(QStringLiteral("other.log"))), "their own notes");
    EXPECT_EQ(probe(dir.filePath(QStringLiteral("other.wav"))), u"gsm_ms,8000,1");
}

}  // namespace
