// SPDX-License-Identifier: GPL-3.0-or-later
// A day and an hour of unattended recording (support/SimulatedDay.h) through the real window:
// afterwards there is one WAV file and one log per hour under the hour's dated name, sox and
// ffprobe read every file, every burst delivered to the input is in exactly one file and has
// exactly one log row, and the program's memory has not grown beyond a few MB since the
// first hour.
#include "support/LogRows.h"
#include "support/SimulatedDay.h"

#include "log/ActivityLog.h"
#include "recording/RecordingNames.h"
#include "recording/Wave.h"
#include "shell/Texts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <map>
#include <unistd.h>

namespace {

constexpr double kBufferMs = 250.5;  // one capture buffer of audio

qint64 residentBytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

QString runTool(const QString &program, const QStringList &args, int *exitCode) {
    QProcess p;
    p.start(program, args);
    *exitCode = -1;
    if (!p.waitForFinished(60000))
        return {};
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(SimulatedDay, OneFileAndOneLogAnHourWithEveryBurstOnceAndSteadyMemory) {
    FormFixture f;
    const QString oldDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(f.dir.path()));
    SimulatedDay day(f);
    TForm1 &w = day.window();
    // Record on start-up: recording before the window was ever shown.
    ASSERT_TRUE(w.StopBtn->isEnabled()) << f.dialogs.errors.join(u'|').toStdString();
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(w.OnHour->isActive());

    day.runTo(day.begin.addSecs(3600));
    const qint64 memoryAfterFirstHour = residentBytes();

    // The programmed event starts on time, in place of nothing: the user closed at 22:30.
    day.runTo(day.eventStart.addSecs(1));
    EXPECT_EQ(w.StatusPanel(1), u"Mode: Programmed");
    EXPECT_FALSE(w.StopBtn2->isHidden());
    EXPECT_TRUE(w.ProgramEndTimer->isActive());
    // Midnight: the event changes file as every recording does, and goes on.
    day.runTo(QDateTime(day.eventFinish.date(), QTime(0, 0, 2)));
    EXPECT_EQ(w.StatusPanel(1), u"Mode: Programmed");
    EXPECT_TRUE(w.ProgramEndTimer->isActive());
    EXPECT_TRUE(w.StartCheck->isChecked());
    day.runTo(day.end);
    ASSERT_TRUE(day.finished());
    const qint64 memoryAtEnd = residentBytes();
    EXPECT_FALSE(w.StopBtn->isEnabled());  // the event's finish has closed the last file
    EXPECT_FALSE(w.ProgramEndTimer->isActive());
    day.exit();
    EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    EXPECT_TRUE(f.dialogs.messages.isEmpty());

    std::printf("memory after the first hour %.1f MB, at the end %.1f MB\n", memoryAfterFirstHour / 1048576.0,
                memoryAtEnd / 1048576.0);
    EXPECT_LT(memoryAtEnd - memoryAfterFirstHour, 4 * 1024 * 1024);

    // One WAV and one log for every hour, named at second 00:01 of the hour.
    QStringList wantWav, wantLog;
    std::vector<QDateTime> fileStarts;
    for (int h = 0; h < SimulatedDay::kHours; ++h) {
        const QDateTime at = day.begin.addSecs(3600 * h);
        const QString base = DatedNameDatePart(at.date()) + DatedNameTimePart(at.time());
        ASSERT_TRUE(base.endsWith(u"0001")) << base.toStdString();
        wantWav << base + QStringLiteral(".wav");
        wantLog << base + QStringLiteral(".log");
        fileStarts.push_back(at);
    }
    wantWav.sort();
    wantLog.sort();
    const QDir dir(f.dir.path());
    ASSERT_EQ(dir.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name), wantWav);
    ASSERT_EQ(dir.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name), wantLog);

    // Every file: read by both outside readers, and made of whole bursts.
    std::map<int, int> fileOfBurst;  // burst id -> hour index
    for (int h = 0; h < SimulatedDay::kHours; ++h) {
        const QDateTime at = fileStarts[size_t(h)];
        const QString base = DatedNameDatePart(at.date()) + DatedNameTimePart(at.time());
        const QString wav = dir.absoluteFilePath(base + QStringLiteral(".wav"));
        SCOPED_TRACE(base.toStdString());
        TMMWave wave;
        wave.setFileName(wav);
        ASSERT_TRUE(wave.isValid());
        ASSERT_GT(wave.dataSize(), 4);  // every hour had bursts
        int code = 0;
        EXPECT_EQ(runTool(QStringLiteral("soxi"), {QStringLiteral("-s"), wav}, &code),
                  QString::number(wave.dataSize()));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(runTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                      QStringLiteral("-select_streams"), QStringLiteral("a:0"),
                                                      QStringLiteral("-show_entries"),
                                                      QStringLiteral("stream=duration_ts"), QStringLiteral("-of"),
                                                      QStringLiteral("default=nw=1:nk=1"), wav},
                          &code),
                  QString::number(wave.dataSize()));
        EXPECT_EQ(code, 0);

        // The audio: for each burst its buffers after the first, in order, then the quiet
        // buffer that closes the gate.
        const QByteArray data = wave.readData(0, wave.dataSize());
        ASSERT_EQ(data.size() % SimulatedDay::kBuffer, 0);
        struct Found {
            int burst, firstChunk, chunks;
        };
        std::vector<Found> found;
        for (int c = 0; c < data.size() / SimulatedDay::kBuffer;) {
            const auto origin = day.originOf(data.mid(c * SimulatedDay::kBuffer, SimulatedDay::kBuffer));
            ASSERT_TRUE(origin) << "chunk " << c << " is no burst's first written buffer";
            ASSERT_EQ(origin->index, 1) << "chunk " << c;
            const auto &burst = *std::find_if(day.bursts().begin(), day.bursts().end(),
                                              [&](const SimulatedDay::Burst &b) { return b.id == origin->burst; });
            const int chunks = burst.buffers;  // buffers 1..n-1 and one quiet buffer
            for (int i = 1; i < burst.buffers; ++i) {
                const auto o = day.originOf(data.mid((c + i - 1) * SimulatedDay::kBuffer, SimulatedDay::kBuffer));
                ASSERT_TRUE(o && o->burst == burst.id && o->index == i) << "burst " << burst.id << " buffer " << i;
            }
            ASSERT_EQ(data.mid((c + chunks - 1) * SimulatedDay::kBuffer, SimulatedDay::kBuffer), SimulatedDay::quiet());
            // Delivered while this file was the open one.
            EXPECT_GE(burst.deliveredAt, at);
            if (h + 1 < SimulatedDay::kHours) {
                EXPECT_LT(burst.deliveredAt, fileStarts[size_t(h + 1)]);
            }
            EXPECT_EQ(fileOfBurst.count(burst.id), 0u) << "burst " << burst.id << " in two files";
            fileOfBurst[burst.id] = h;
            found.push_back({burst.id, c, chunks});
            c += chunks;
        }

        // The log: one row per burst of this file, in order, framing its audio.
        QString problem;
        const std::vector<LogRow> rows =
            readLogRows(dir.absoluteFilePath(base + QStringLiteral(".log")), &problem);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        ASSERT_EQ(rows.size(), found.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const LogRow &r = rows[i];
            const qint64 start = parseMs(r.start), finish = parseMs(r.finish), duration = parseMs(r.duration);
            const double audioStart = found[i].firstChunk * kBufferMs;
            EXPECT_NEAR(double(start), audioStart + kBufferMs, 1.5 * kBufferMs) << "row " << i;
            EXPECT_NEAR(double(duration), found[i].chunks * kBufferMs, 2 * kBufferMs) << "row " << i;
            EXPECT_EQ(duration, finish - start);
            const auto &burst = *std::find_if(day.bursts().begin(), day.bursts().end(),
                                              [&](const SimulatedDay::Burst &b) { return b.id == found[i].burst; });
            QStringList when;
            for (int s = 0; s <= 2; ++s) {
                const QDateTime t = burst.deliveredAt.addSecs(s);
                when << QLocale().toString(t.date(), QLocale::ShortFormat) + u'|' + LongTimeText(t.time());
            }
            EXPECT_TRUE(when.contains(r.date + u'|' + r.time)) << (r.date + u' ' + r.time).toStdString();
        }
    }
    // Every burst the input took is in a file.
    EXPECT_EQ(fileOfBurst.size(), day.bursts().size());
    EXPECT_GT(day.bursts().size(), size_t(150));
    QDir::setCurrent(oldDir);
}

}  // namespace
