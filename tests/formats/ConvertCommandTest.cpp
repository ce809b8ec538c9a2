// `Sentrel --convert SOURCE TARGET --format TEXT`, run as a program: it converts without a
// display, says why it fails with the window's texts, and ends with a non-zero status then.
#include "support/AudioRig.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Result {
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
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(SENTREL_PROGRAM), args);
    Result r;
    if (!p.waitForFinished(120000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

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
        const audiorig::Pcm f{8000, 8, 1};
        ASSERT_TRUE(audiorig::writeWav(source, f, audiorig::tone(f, 440, 2500)));
    }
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
    for (const auto &c : cases) {
        const Result r = sentrel({QStringLiteral("--convert"), source, target, QStringLiteral("--format"),
                               QString::fromLatin1(c.format)});
        EXPECT_EQ(r.status, 0) << c.format << ": " << r.err.toStdString();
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
        QFile t(target);
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        EXPECT_EQ(t.readAll(), "keep me");
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("bad.wav"), QStringLiteral("empty.wav"), QStringLiteral("night.wav"),
                           QStringLiteral("small.wav")}));
}

TEST_F(ConvertCommand, ListsEveryFormatWithBothTexts) {
    const Result r = sentrel({QStringLiteral("--convert"), source, QStringLiteral("--format"), QStringLiteral("list")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("ima,8000,mono\tIMA ADPCM 8.000 kHz, 4 Bit, Mono, 32 kbit/s")));
    EXPECT_TRUE(lines.contains(QStringLiteral("pcm,8000,8bit,mono\tPCM 8.000 kHz, 8 Bit, Mono")));
}

}  // namespace
