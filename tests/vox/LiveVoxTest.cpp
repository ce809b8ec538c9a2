// SPDX-License-Identifier: GPL-3.0-or-later
// sentrel-vox --live, the recorder without a window, run as its own process on the rig's sound
// server: bursts played into the microphone give one log row each and a file sox reads;
// SIGTERM in the middle of a burst finishes the file and the row; kill -9 leaves a file sox
// reads; a server restarted between two bursts does not end the recording; ISO names in UTC
// give a "...Z.wav" file and a log that says its times are UTC, from the options or the
// stored settings; --keep-days removes only our old recordings, never foreign files or links.
#include "support/AudioRig.h"
#include "support/LogRows.h"
#include "support/ProgramRun.h"
#include "vox/VoxFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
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

    // Starts the recorder on the folder; true once it records (a new file exists). `zone`:
    // the recorder's time zone (TZ), the test's own when empty.
    bool startRecorder(const QStringList &options = {}, const QString &settings = {},
                       const QString &zone = {}) {
        const QStringList before = wavFiles();
        const auto recording = [&] {
            const QStringList now = wavFiles();
            return std::any_of(now.begin(), now.end(), [&](const QString &f) { return !before.contains(f); });
        };
        program = std::make_unique<QProcess>();
        QProcessEnvironment env = programrun::withoutDisplay();
        env.insert(QStringLiteral("SENTREL_SETTINGS"),
                   settings.isEmpty() ? dir.filePath(QStringLiteral("none.ini")) : settings);
        if (!zone.isEmpty())
            env.insert(QStringLiteral("TZ"), zone);
        program->setProcessEnvironment(env);
        program->start(voxfiles::voxProgram(), QStringList{QStringLiteral("--live"),
                                                           QStringLiteral("--trigger"), QStringLiteral("10")}
                                                   + options + QStringList{out});
        if (!program->waitForStarted(10000))
            return false;
        return programrun::waitUntil([&] { return recording() || program->state() == QProcess::NotRunning; },
                                     kWaitMs)
               && recording();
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

// A recording named in ISO order in UTC, by a recorder whose zone is 5:30 ahead of UTC: the
// name and the log's rows carry the UTC time, and the log's first line says so. From the
// options, and from the stored settings.
TEST_F(LiveVoxTest, IsoNamesInUtcGiveAZFileAndAUtcLog) {
    const QString ini = dir.filePath(QStringLiteral("Sentrel.ini"));
    QFile store(ini);
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write("[Software\\Sentrel]\nFile Names=ISO\nFile Times=UTC\n");
    store.close();
    const struct {
        const char *how;
        QStringList options;
        QString settings;
    } runs[] = {
        {"options", {QStringLiteral("--names"), QStringLiteral("iso"), QStringLiteral("--utc")}, {}},
        {"stored", {}, ini},
    };
    static const QRegularExpression isoUtc(QStringLiteral(R"(^(\d{4}-\d\d-\d\d_\d{6})Z\.wav$)"));
    for (const auto &run : runs) {
        SCOPED_TRACE(run.how);
        const QDateTime began = QDateTime::currentDateTimeUtc();
        const QStringList before = wavFiles();
        ASSERT_TRUE(startRecorder(run.options, run.settings, QStringLiteral("XST-5:30")))
            << QString::fromLocal8Bit(program->readAllStandardError()).toStdString();
        ASSERT_TRUE(speak(burstWav));
        ASSERT_EQ(endRecorder(SIGTERM), 0) << stderrText.toStdString();
        QStringList added = wavFiles();
        for (const QString &f : before)
            added.removeAll(f);
        ASSERT_EQ(added.size(), 1);
        const QRegularExpressionMatch name = isoUtc.match(QFileInfo(added[0]).fileName());
        ASSERT_TRUE(name.hasMatch()) << added[0].toStdString();
        // The name's time is the UTC time of the start (not 5:30 off it).
        QDateTime namedUtc = QDateTime::fromString(name.captured(1), QStringLiteral("yyyy-MM-dd_HHmmss"));
        namedUtc.setTimeSpec(Qt::UTC);
        EXPECT_LT(std::abs(began.secsTo(namedUtc)), 120) << name.captured(1).toStdString();
        QFile log(logOf(added[0]));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(log.readAll()).split(QStringLiteral("\r\n"));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0], QLatin1String(kLogHeader) + QLatin1String(kUtcHeaderNote));
        LogRow row;
        ASSERT_TRUE(parseRow(lines[2], &row)) << lines[2].toStdString();
        const QTime rowTime = QTime::fromString(row.time.trimmed(), QStringLiteral("HH:mm:ss"));
        ASSERT_TRUE(rowTime.isValid()) << row.time.toStdString();
        const int apart = std::abs(began.time().secsTo(rowTime));
        EXPECT_LT(std::min(apart, 86400 - apart), 120) << row.time.toStdString();
    }
}

// A folder with old recordings of ours (dated and ISO, with a log), a foreign file as old and
// a link under one of our names: --keep-days removes the old recordings of ours and writes
// each removal to retention.log; the foreign file, the link, a younger recording and the new
// one stay.
TEST_F(LiveVoxTest, KeepDaysRemovesOnlyOldRecordingsOfOurs) {
    const QDateTime old = QDateTime::currentDateTime().addDays(-10);
    const auto put = [&](const QString &name, const QDateTime &modified) {
        QFile f(QDir(out).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(5000, '\0')), 5000);
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
    };
    put(QStringLiteral("01Dec2026-080000.wav"), old);
    put(QStringLiteral("01Dec2026-080000.log"), old);
    put(QStringLiteral("2026-12-02_090000Z.wav"), old);
    put(QStringLiteral("notes.wav"), old);
    put(QStringLiteral("2026-12-03_100000.wav"), QDateTime::currentDateTime().addDays(-1));
    ASSERT_TRUE(QFile::link(QDir(out).filePath(QStringLiteral("notes.wav")),
                            QDir(out).filePath(QStringLiteral("2026-12-01_070000.wav"))));
    ASSERT_TRUE(startRecorder({QStringLiteral("--keep-days"), QStringLiteral("3")}))
        << QString::fromLocal8Bit(program->readAllStandardError()).toStdString();
    ASSERT_EQ(endRecorder(SIGTERM), 0) << stderrText.toStdString();
    const QStringList left = QDir(out).entryList(QDir::Files | QDir::System, QDir::Name);
    for (const char *gone : {"01Dec2026-080000.wav", "01Dec2026-080000.log", "2026-12-02_090000Z.wav"})
        EXPECT_FALSE(left.contains(QLatin1String(gone))) << gone;
    for (const char *kept : {"notes.wav", "2026-12-03_100000.wav", "2026-12-01_070000.wav"})
        EXPECT_TRUE(left.contains(QLatin1String(kept))) << kept;
    EXPECT_TRUE(QFileInfo(QDir(out).filePath(QStringLiteral("2026-12-01_070000.wav"))).isSymLink());
    EXPECT_EQ(wavFiles().size(), 4);  // the new recording, the younger one, the link, notes.wav
    QFile retention(QDir(out).filePath(QStringLiteral("retention.log")));
    ASSERT_TRUE(retention.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(retention.readAll()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    for (const QString &line : lines)
        EXPECT_TRUE(line.endsWith(QStringLiteral(",5000,older than 3 days"))) << line.toStdString();
    EXPECT_TRUE(stderrText.contains(QStringLiteral("removed"))) << stderrText.toStdString();
}

// Wrong naming and keeping options are refused before anything is recorded.
TEST_F(LiveVoxTest, WrongNamingAndKeepingOptionsAreRefused) {
    const struct {
        QStringList args;
        const char *says;
    } cases[] = {
        {{QStringLiteral("--names"), QStringLiteral("julian")}, "--names"},
        {{QStringLiteral("--utc"), QStringLiteral("--local")}, "--utc and --local"},
        {{QStringLiteral("--keep-size"), QStringLiteral("-1")}, "--keep-size"},
        {{QStringLiteral("--keep-size"), QStringLiteral("lots")}, "--keep-size"},
        {{QStringLiteral("--keep-days"), QStringLiteral("1.5")}, "--keep-days"},
        {{QStringLiteral("--keep-days"), QStringLiteral("-2")}, "--keep-days"},
    };
    for (const auto &c : cases) {
        const programrun::Result r = programrun::run(
            voxfiles::voxProgram(), QStringList{QStringLiteral("--live")} + c.args + QStringList{out},
            programrun::withoutDisplay());
        EXPECT_EQ(r.exitCode, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.says))) << r.err.toStdString();
    }
    EXPECT_TRUE(QDir(out).isEmpty());
}

}  // namespace
