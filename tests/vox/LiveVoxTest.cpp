// SPDX-License-Identifier: GPL-3.0-or-later
// sentrel-vox --live, the recorder without a window, run as its own process on the rig's sound
// server: bursts played into the microphone give one log row each and a file sox reads;
// SIGTERM in the middle of a burst finishes the file and the row; kill -9 leaves a file sox
// reads; a server restarted between two bursts does not end the recording.
#include "support/AudioRig.h"
#include "support/LogRows.h"
#include "support/ProgramRun.h"
#include "vox/VoxFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <csignal>
#include <memory>

namespace {

using namespace audiorig;

constexpr int kWaitMs = 20000;  // only against hanging

class LiveVoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!rigAvailable())
            GTEST_SKIP() << "needs the sound server of the test rig (run through ctest)";
        ASSERT_TRUE(dir.isValid());
        out = dir.filePath(QStringLiteral("out"));
        ASSERT_TRUE(QDir().mkpath(out));
        // A burst: a second of tone, loud against the trigger; then quiet.
        burstWav = dir.filePath(QStringLiteral("burst.wav"));
        ASSERT_TRUE(writeWav(burstWav, Pcm{}, tone(Pcm{}, 1000, 1500, 0.5) + silence(Pcm{}, 2500)));
        longWav = dir.filePath(QStringLiteral("long.wav"));
        ASSERT_TRUE(writeWav(longWav, Pcm{}, tone(Pcm{}, 1000, 8000, 0.5)));
    }
    void TearDown() override {
        if (program && program->state() != QProcess::NotRunning) {
            program->kill();
            program->waitForFinished(5000);
        }
    }

    // Starts the recorder on the folder; true once it records (its file exists).
    bool startRecorder() {
        program = std::make_unique<QProcess>();
        QProcessEnvironment env = programrun::withoutDisplay();
        env.insert(QStringLiteral("SENTREL_SETTINGS"), dir.filePath(QStringLiteral("none.ini")));
        program->setProcessEnvironment(env);
        program->start(voxfiles::voxProgram(),
                       {QStringLiteral("--live"), QStringLiteral("--trigger"), QStringLiteral("10"), out});
        if (!program->waitForStarted(10000))
            return false;
        return programrun::waitUntil(
                   [&] { return !wavFiles().isEmpty() || program->state() == QProcess::NotRunning; }, kWaitMs)
               && !wavFiles().isEmpty();
    }
    // Sends a signal and waits for the end; the exit code, -1 when it did not end normally.
    int endRecorder(int signal) {
        ::kill(pid_t(program->processId()), signal);
        if (!program->waitForFinished(kWaitMs))
            return -2;
        stderrText = QString::fromLocal8Bit(program->readAllStandardError());
        return program->exitStatus() == QProcess::NormalExit ? program->exitCode() : -1;
    }

    QStringList wavFiles() const {
        QStringList files;
        for (const QString &f : QDir(out).entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name))
            files.append(QDir(out).filePath(f));
        return files;
    }
    static QString logOf(const QString &wav) {
        const QFileInfo i(wav);
        return i.absoluteDir().filePath(i.completeBaseName() + QStringLiteral(".log"));
    }
    // The file's length in seconds as sox reads it, -1 when it cannot.
    static double soxSeconds(const QString &wav) {
        const programrun::Result r = programrun::run(QStringLiteral("soxi"), {QStringLiteral("-D"), wav},
                                                     QProcessEnvironment::systemEnvironment());
        bool ok = false;
        const double s = r.out.trimmed().toDouble(&ok);
        return r.finished && r.exitCode == 0 && ok ? s : -1;
    }
    static qint64 size(const QString &path) { return QFileInfo(path).size(); }

    QTemporaryDir dir;
    QString out, burstWav, longWav, stderrText;
    std::unique_ptr<QProcess> program;
};

TEST_F(LiveVoxTest, EachBurstGetsOneRowAndTheFileIsReadable) {
    ASSERT_TRUE(startRecorder()) << QString::fromLocal8Bit(program->readAllStandardError()).toStdString();
    ASSERT_TRUE(speak(burstWav));
    ASSERT_TRUE(speak(burstWav));
    ASSERT_EQ(endRecorder(SIGTERM), 0) << stderrText.toStdString();
    const QStringList files = wavFiles();
    ASSERT_EQ(files.size(), 1);
    QString problem;
    const std::vector<LogRow> rows = readLogRows(logOf(files[0]), &problem);
    EXPECT_EQ(rows.size(), 2u) << problem.toStdString();
    for (const LogRow &r : rows) {
        const qint64 length = parseMs(r.duration);
        EXPECT_GT(length, 1000) << r.duration.toStdString();
        EXPECT_LT(length, 2500) << r.duration.toStdString();
    }
    // About the two tones, and no more.
    const double seconds = soxSeconds(files[0]);
    EXPECT_GT(seconds, 2.5);
    EXPECT_LT(seconds, 5.0);
}

TEST_F(LiveVoxTest, SigtermInABurstFinishesTheFileAndTheRow) {
    ASSERT_TRUE(startRecorder());
    const std::unique_ptr<QProcess> player = speakAsync(longWav);
    const QString wav = wavFiles().value(0);
    // Sound is being written: the burst has begun.
    ASSERT_TRUE(programrun::waitUntil([&] { return size(wav) > 8000 + 44; }, kWaitMs));
    ASSERT_EQ(endRecorder(SIGTERM), 0) << stderrText.toStdString();
    player->waitForFinished(kWaitMs);
    QString problem;
    const std::vector<LogRow> rows = readLogRows(logOf(wav), &problem);
    ASSERT_EQ(rows.size(), 1u) << problem.toStdString();
    const double seconds = soxSeconds(wav);
    EXPECT_GT(seconds, 0.9);
    // The row ends where the file does.
    EXPECT_NEAR(double(parseMs(rows[0].finish)) / 1000.0, seconds, 0.3) << rows[0].finish.toStdString();
}

TEST_F(LiveVoxTest, KilledOutrightItLeavesAFileSoxReads) {
    ASSERT_TRUE(startRecorder());
    const std::unique_ptr<QProcess> player = speakAsync(longWav);
    const QString wav = wavFiles().value(0);
    ASSERT_TRUE(programrun::waitUntil([&] { return size(wav) > 3 * 8000 + 44; }, kWaitMs));
    EXPECT_EQ(endRecorder(SIGKILL), -1);
    player->waitForFinished(kWaitMs);
    // The header's sizes are at most a second and a write-behind buffer behind the data.
    const double seconds = soxSeconds(wav);
    EXPECT_GT(seconds, 1.0) << "sox cannot read " << wav.toStdString();
}

// Stopped (SIGSTOP) during a burst that ends while it is stopped, it takes up the sound that
// waited at the server and logs the burst as the sound had it: one row, as long as the tone.
TEST_F(LiveVoxTest, AStoppedRecorderLogsTheBurstAsTheSoundHadIt) {
    ASSERT_TRUE(startRecorder());
    const QString wav = wavFiles().value(0);
    const std::unique_ptr<QProcess> player = speakAsync(burstWav);
    ASSERT_TRUE(programrun::waitUntil([&] { return size(wav) > 44; }, kWaitMs));
    ::kill(pid_t(program->processId()), SIGSTOP);
    player->waitForFinished(kWaitMs);  // the tone ends while the recorder is stopped
    QThread::msleep(3000);
    ::kill(pid_t(program->processId()), SIGCONT);
    QThread::msleep(3000);
    ASSERT_EQ(endRecorder(SIGTERM), 0) << stderrText.toStdString();
    QString problem;
    const std::vector<LogRow> rows = readLogRows(logOf(wav), &problem);
    ASSERT_EQ(rows.size(), 1u) << problem.toStdString();
    const qint64 length = parseMs(rows[0].duration);
    EXPECT_GT(length, 1000) << rows[0].duration.toStdString();
    EXPECT_LT(length, 2500) << rows[0].duration.toStdString();
}

TEST_F(LiveVoxTest, ARestartedServerDoesNotEndTheRecording) {
    ASSERT_TRUE(startRecorder());
    ASSERT_TRUE(speak(burstWav));
    ASSERT_TRUE(stopServer());
    ASSERT_TRUE(startServer());
    // It records again: a new file.
    programrun::waitUntil([&] { return wavFiles().size() == 2 || program->state() == QProcess::NotRunning; },
                          kWaitMs * 2);
    ASSERT_EQ(wavFiles().size(), 2) << QString::fromLocal8Bit(program->readAllStandardError()).toStdString();
    ASSERT_TRUE(speak(burstWav));
    ASSERT_EQ(endRecorder(SIGTERM), 0) << stderrText.toStdString();
    for (const QString &wav : wavFiles()) {
        SCOPED_TRACE(wav.toStdString());
        QString problem;
        EXPECT_EQ(readLogRows(logOf(wav), &problem).size(), 1u) << problem.toStdString();
        EXPECT_GT(soxSeconds(wav), 1.0);
    }
}

}  // namespace
