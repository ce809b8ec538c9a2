// SPDX-License-Identifier: GPL-3.0-or-later
// Settings > File names and Settings > Keep recordings through the main window: the names
// and log times that recordings get, stored and restored, the hourly file in UTC, and the
// recordings folder kept within its limits while recording. The fake clock runs the
// window's timers; the process's time zone is set by each test.
#include "support/CaptureBuffers.h"
#include "support/FormFixture.h"
#include "support/LogRows.h"
#include "support/WindowTimers.h"

#include "playback/WavePlayer.h"
#include "recording/Retention.h"
#include "shell/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace {

using capturebuffers::loud;
using capturebuffers::quiet;

constexpr qint64 kStep = 250;  // the clock moves by a buffer's time between two buffers

// Sets the process's time zone for the lifetime of the object.
class TimeZone {
public:
    explicit TimeZone(const char *zone) : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZone() {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

class NamesWindow {
public:
    explicit NamesWindow(const char *zone) : m_zone(zone) { m_entered = QDir::setCurrent(f.dir.path()); }
    ~NamesWindow() {
        timers.reset();
        f.form.reset();
        QDir::setCurrent(m_oldDir);
    }
    void make(const QDateTime &start) {
        f.clock.current = start;
        w = &f.make();
        timers.emplace(*w, f.clock);
    }
    void step(const QByteArray &b) {
        f.clock.advanceMs(kStep);
        f.capture.deliver(b);
        timers->fireDue();
    }
    // Quiet time, a second at a time where the clock is on a whole second.
    void runTo(const QDateTime &until) {
        while (f.clock.current < until) {
            if (f.clock.current.msecsTo(until) >= 1000 && f.clock.current.time().msec() == 0) {
                for (int i = 0; i < 4; ++i) {
                    f.clock.advanceMs(kStep);
                    f.capture.deliver(quiet());
                }
                timers->fireDue();
            } else {
                step(quiet());
            }
        }
    }
    // A transmission of a second: one row in the log.
    void burst() {
        for (int i = 0; i < 4; ++i)
            step(loud());
        for (int i = 0; i < 4; ++i)
            step(quiet());
    }
    QStringList files(const QString &pattern) const {
        return QDir(f.dir.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    QString path(const QString &name) const { return QDir(f.dir.path()).filePath(name); }
    QString errors() const { return f.dialogs.errors.join(u'|'); }
    bool entered() const { return m_entered; }

    TimeZone m_zone;  // first: every time below is read in it
    FormFixture f;
    TForm1 *w = nullptr;
    std::optional<WindowTimers> timers;

private:
    QString m_oldDir = QDir::currentPath();
    bool m_entered = false;
};

// The log's first line and its first row.
struct LogStart {
    QString header;
    LogRow row;
    bool hasRow = false;
};
LogStart readLogStart(const QString &path) {
    QFile file(path);
    LogStart s;
    if (!file.open(QIODevice::ReadOnly))
        return s;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
    s.header = lines.value(0);
    s.hasRow = lines.size() > 2 && parseRow(lines[2], &s.row);
    return s;
}

struct NameCase {
    const char *name;
    const char *fileNames, *fileTimes;
    bool stored;          // chosen in the settings file rather than the menu
    const char *wav;      // the recording's name at 20:30:12 on 15 Dec 2026 in New York
    QDate logDate;        // the date of its log row
    const char *logTime;  // how its time begins
    bool utcHeader;
};
void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.name;
}

class FileNames : public ::testing::TestWithParam<NameCase> {};

// New York is five hours behind UTC in December: 20:30:12 there is 01:30:12 UTC the next day.
TEST_P(FileNames, RecordingAndLogFollowTheChosenNamingAndTime) {
    const NameCase &c = GetParam();
    NamesWindow t("America/New_York");
    ASSERT_TRUE(t.entered());
    if (c.stored)
        t.f.writeSettings(QStringLiteral("[Software\\Sentrel]\nFile Names=%1\nFile Times=%2\n")
                              .arg(QLatin1String(c.fileNames), QLatin1String(c.fileTimes)));
    t.make(QDateTime(QDate(2026, 12, 15), QTime(20, 30, 12)));
    ASSERT_TRUE(t.errors().isEmpty()) << t.errors().toStdString();
    if (!c.stored) {
        if (QLatin1String(c.fileNames) == QLatin1String("ISO"))
            t.w->IsoNames1->trigger();
        if (QLatin1String(c.fileTimes) == QLatin1String("UTC"))
            t.w->UtcNames1->trigger();
    }
    EXPECT_EQ(t.w->IsoNames1->isChecked(), QLatin1String(c.fileNames) == QLatin1String("ISO"));
    EXPECT_EQ(t.w->DatedNames1->isChecked(), QLatin1String(c.fileNames) != QLatin1String("ISO"));
    EXPECT_EQ(t.w->UtcNames1->isChecked(), c.utcHeader);

    t.w->ReadyBtn->click();
    ASSERT_TRUE(t.w->StopBtn->isEnabled()) << t.errors().toStdString();
    // The naming cannot change under a recording.
    EXPECT_FALSE(t.w->FileNames1->isEnabled());
    EXPECT_EQ(t.w->EditRecFilename, t.path(QString::fromLatin1(c.wav)));
    t.burst();
    t.w->StopBtn->click();
    EXPECT_TRUE(t.w->FileNames1->isEnabled());

    const LogStart log = readLogStart(
        t.path(QFileInfo(QString::fromLatin1(c.wav)).completeBaseName() + QStringLiteral(".log")));
    EXPECT_EQ(log.header,
              QLatin1String(kLogHeader) + (c.utcHeader ? QLatin1String(kUtcHeaderNote) : QLatin1String()));
    ASSERT_TRUE(log.hasRow);
    EXPECT_EQ(log.row.date, QLocale().toString(c.logDate, QLocale::ShortFormat));
    EXPECT_TRUE(log.row.time.startsWith(QLatin1String(c.logTime))) << log.row.time.toStdString();
    // The window's own clock fields stay in local time.
    EXPECT_TRUE(t.w->ProgramTimeLbl.startsWith(u"20:30")) << t.w->ProgramTimeLbl.toStdString();
    EXPECT_TRUE(t.errors().isEmpty()) << t.errors().toStdString();

    // The choice is stored at exit.
    t.w->Exit1Click(t.w->Exit1);
    const QString stored = t.f.settingsText();
    EXPECT_TRUE(stored.contains(QStringLiteral("File Names=%1").arg(QLatin1String(c.fileNames))))
        << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("File Times=%1").arg(QLatin1String(c.fileTimes))))
        << stored.toStdString();
}

const QDate kLocalDay(2026, 12, 15), kUtcDay(2026, 12, 16);

INSTANTIATE_TEST_SUITE_P(
    Patterns, FileNames,
    ::testing::Values(
        NameCase{"DatedLocal", "Dated", "Local", false, "15Dec2026-203012.wav", kLocalDay, "20:30", false},
        NameCase{"IsoLocal", "ISO", "Local", false, "2026-12-15_203012.wav", kLocalDay, "20:30", false},
        NameCase{"DatedUtc", "Dated", "UTC", false, "16Dec2026-013012Z.wav", kUtcDay, "01:30", true},
        NameCase{"IsoUtc", "ISO", "UTC", false, "2026-12-16_013012Z.wav", kUtcDay, "01:30", true},
        NameCase{"IsoUtcStored", "ISO", "UTC", true, "2026-12-16_013012Z.wav", kUtcDay, "01:30", true}),
    [](const auto &info) { return std::string(info.param.name); });

// Kolkata is 5:30 ahead of UTC: its midnight is 18:30 UTC, and the UTC hours begin at half
// past its hours. Named in UTC, the hourly file changes at 19:00 UTC (00:30 there) and is
// dated by the UTC day, which is still the 15th.
TEST(HourlyFileInUtc, ChangesAtTheUtcHourAcrossALocalMidnight) {
    NamesWindow t("Asia/Kolkata");
    ASSERT_TRUE(t.entered());
    t.f.writeSettings(QStringLiteral("[Software\\Sentrel]\nFile Names=ISO\nFile Times=UTC\nFOH=1\n"));
    t.make(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 0)));
    ASSERT_EQ(t.w->StatusPanel(4), u"File On Hour: Enabled");
    t.w->ReadyBtn->click();
    ASSERT_EQ(t.w->EditRecFilename, t.path(QStringLiteral("2026-12-15_182900Z.wav")));
    t.burst();
    // The local midnight passes within the same file.
    t.runTo(QDateTime(QDate(2026, 12, 16), QTime(0, 29, 58)));
    EXPECT_EQ(t.w->EditRecFilename, t.path(QStringLiteral("2026-12-15_182900Z.wav")));
    // A transmission across the UTC hour goes on in the next file.
    for (int i = 0; i < 16; ++i)
        t.step(loud());
    EXPECT_EQ(t.w->EditRecFilename, t.path(QStringLiteral("2026-12-15_190001Z.wav")));
    for (int i = 0; i < 4; ++i)
        t.step(quiet());
    t.w->StopBtn->click();
    EXPECT_EQ(t.files(QStringLiteral("*.wav")), (QStringList{QStringLiteral("2026-12-15_182900Z.wav"),
                                                             QStringLiteral("2026-12-15_190001Z.wav")}));
    const LogStart next = readLogStart(t.path(QStringLiteral("2026-12-15_190001Z.log")));
    EXPECT_EQ(next.header, QLatin1String(kLogHeader) + QLatin1String(kUtcHeaderNote));
    ASSERT_TRUE(next.hasRow);
    EXPECT_EQ(next.row.date, QLocale().toString(QDate(2026, 12, 15), QLocale::ShortFormat));
    EXPECT_EQ(next.row.time, LongTimeText(QTime(19, 0, 0)));
    EXPECT_EQ(next.row.start, u"0:00.000");
    EXPECT_TRUE(t.errors().isEmpty()) << t.errors().toStdString();
}

TEST(StoredNamingAndKeeping, LoadsIntoTheMenusAndRestoreDefaultsPutsThemBack) {
    NamesWindow t("UTC");
    t.f.writeSettings(QStringLiteral(
        "[Software\\Sentrel]\nFile Names=ISO\nFile Times=UTC\nKeep Size GB=2.5\nKeep Days=30\n"));
    t.make(QDateTime(QDate(2026, 12, 15), QTime(20, 30, 12)));
    EXPECT_TRUE(t.w->IsoNames1->isChecked());
    EXPECT_TRUE(t.w->UtcNames1->isChecked());
    const auto checked = [](const QList<QAction *> &items) {
        QStringList on;
        for (QAction *a : items)
            if (a->isChecked())
                on.append(a->text());
        return on;
    };
    // A size the menu does not offer is shown as a choice of its own.
    EXPECT_EQ(checked(t.w->KeepSizeItems), QStringList{QStringLiteral("Under 2.5 GB")});
    EXPECT_EQ(checked(t.w->KeepAgeItems), QStringList{QStringLiteral("Up to 30 days")});

    t.f.dialogs.answers.enqueue(MsgResult::Yes);
    t.w->Restoreprogramdefaults1->trigger();
    EXPECT_TRUE(t.w->DatedNames1->isChecked());
    EXPECT_FALSE(t.w->UtcNames1->isChecked());
    EXPECT_EQ(checked(t.w->KeepSizeItems), QStringList{QStringLiteral("No size limit")});
    EXPECT_EQ(checked(t.w->KeepAgeItems), QStringList{QStringLiteral("No age limit")});
    t.w->Exit1Click(t.w->Exit1);
    const QString stored = t.f.settingsText();
    for (const char *line : {"File Names=Dated", "File Times=Local", "Keep Size GB=0", "Keep Days=0"})
        EXPECT_TRUE(stored.contains(QLatin1String(line))) << line << "\n" << stored.toStdString();
}

// ---- Keep recordings ------------------------------------------------------------------

void makeOld(const QString &path, qint64 bytes, const QDateTime &when) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
    ASSERT_TRUE(f.resize(std::max(f.size(), bytes)));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

TEST(KeepRecordings, OldRecordingsGoWhenRecordingStartsAndAtEachHourlyChange) {
    NamesWindow t("UTC");
    ASSERT_TRUE(t.entered());
    const QDateTime start(QDate(2026, 12, 15), QTime(9, 58, 0));
    t.make(start);
    const QDateTime longAgo = start.addDays(-45);
    // A recording that ends up in the player, then made old.
    t.w->ReadyBtn->click();
    t.burst();
    t.w->StopBtn->click();
    const QString played = t.w->EditRecFilename;
    ASSERT_EQ(QFileInfo(t.w->WavePlayer->FileName()).canonicalFilePath(),
              QFileInfo(played).canonicalFilePath());
    makeOld(played, 0, longAgo);
    // Old recordings of ours, and an old file of another name, and a link of ours to it.
    makeOld(t.path(QStringLiteral("01Oct2026-080000.wav")), 5000, longAgo);
    makeOld(t.path(QStringLiteral("01Oct2026-080000.log")), 100, longAgo);
    makeOld(t.path(QStringLiteral("night.wav")), 5000, longAgo);
    ASSERT_TRUE(
        QFile::link(t.path(QStringLiteral("night.wav")), t.path(QStringLiteral("02Oct2026-080000.wav"))));

    // Keeping is switched on from the menu, after a question.
    QAction *days30 = nullptr;
    for (QAction *a : t.w->KeepAgeItems)
        if (a->data().toString() == u"30")
            days30 = a;
    ASSERT_TRUE(days30);
    t.w->KeepAge1Click(days30);  // answered No: nothing changes
    EXPECT_EQ(t.w->KeepDays, u"0");
    EXPECT_FALSE(days30->isChecked());
    t.f.dialogs.answers.enqueue(MsgResult::Yes);
    days30->trigger();
    EXPECT_EQ(t.w->KeepDays, u"30");
    EXPECT_TRUE(days30->isChecked());
    // Nothing goes before a recording runs.
    t.runTo(start.addSecs(20));
    EXPECT_TRUE(QFile::exists(t.path(QStringLiteral("01Oct2026-080000.wav"))));

    t.w->CreatenewFileeveryHour1->trigger();
    t.w->ReadyBtn->click();
    ASSERT_TRUE(t.w->StopBtn->isEnabled()) << t.errors().toStdString();
    t.runTo(t.f.clock.current.addSecs(2));
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("01Oct2026-080000.wav"))));
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("01Oct2026-080000.log"))));
    EXPECT_TRUE(QFile::exists(played));  // in the player
    EXPECT_TRUE(QFile::exists(t.path(QStringLiteral("night.wav"))));
    EXPECT_TRUE(QFileInfo(t.path(QStringLiteral("02Oct2026-080000.wav"))).isSymLink());

    // Another old recording appears; it goes at the hourly change, not before.
    makeOld(t.path(QStringLiteral("2026-10-02_080000.wav")), 3000, longAgo);
    t.runTo(QDateTime(QDate(2026, 12, 15), QTime(9, 59, 59)));
    EXPECT_TRUE(QFile::exists(t.path(QStringLiteral("2026-10-02_080000.wav"))));
    const QString before = t.w->EditRecFilename;
    t.runTo(QDateTime(QDate(2026, 12, 15), QTime(10, 0, 2)));
    ASSERT_NE(t.w->EditRecFilename, before);
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("2026-10-02_080000.wav"))));

    // And within an hour of one file, once the hour has passed.
    t.w->CreatenewFileeveryHour1->trigger();  // off
    makeOld(t.path(QStringLiteral("03Oct2026-080000.wav")), 3000, longAgo);
    t.runTo(QDateTime(QDate(2026, 12, 15), QTime(10, 59, 0)));
    EXPECT_TRUE(QFile::exists(t.path(QStringLiteral("03Oct2026-080000.wav"))));
    t.runTo(QDateTime(QDate(2026, 12, 15), QTime(11, 0, 5)));
    EXPECT_FALSE(QFile::exists(t.path(QStringLiteral("03Oct2026-080000.wav"))));
    t.w->StopBtn->click();

    QFile log(t.path(kRetentionLogName));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList removals, times;
    for (const QString &line : lines) {
        times.append(line.section(u',', 0, 0));
        removals.append(line.section(u',', 1));
    }
    EXPECT_EQ(removals, (QStringList{QStringLiteral("01Oct2026-080000.log,100,older than 30 days"),
                                     QStringLiteral("01Oct2026-080000.wav,5000,older than 30 days"),
                                     QStringLiteral("2026-10-02_080000.wav,3000,older than 30 days"),
                                     QStringLiteral("03Oct2026-080000.wav,3000,older than 30 days")}));
    // At the first look after Record, at the hourly change, and an hour after that.
    ASSERT_EQ(times.size(), 4);
    EXPECT_TRUE(times[0].startsWith(u"2026-12-15 09:58:")) << times[0].toStdString();
    EXPECT_EQ(times[2], u"2026-12-15 10:00:00");
    EXPECT_EQ(times[3], u"2026-12-15 11:00:00");
    EXPECT_TRUE(t.errors().isEmpty()) << t.errors().toStdString();
}

}  // namespace
