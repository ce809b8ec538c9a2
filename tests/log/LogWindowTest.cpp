// SPDX-License-Identifier: GPL-3.0-or-later
// The activity log as the main window keeps it: bursts found by the real recording chain
// (a capture device the test feeds, the fake clock), the detector's timers fired through
// their bindings, stamps, the logging switch, and failing disks.
#include "support/LockedFolder.h"
#include "support/CaptureBuffers.h"
#include "support/FormFixture.h"
#include "support/HangGuard.h"
#include "support/LogRows.h"
#include "support/WindowTimers.h"

#include "log/ActivityLog.h"
#include "playback/WavePlayer.h"
#include "recording/Wave.h"
#include "shell/Texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using capturebuffers::kBuffer;
using capturebuffers::loud;
using capturebuffers::quiet;

const QByteArray kHeader = QByteArray(kLogHeader) + "\r\n\r\n";


QByteArray contents(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class LogWindow : public WindowTest<> {
protected:
    // A timer's tick, through the window's own binding (and so through the error box).
    static void fire(BeatTimer *t) { WindowTimers::fire(t); }
    // The timers that the log depends on, as they run between two capture buffers.
    void tick() {
        fire(w->Timer4);
        fire(w->PosTimer);
        for (BeatTimer *t : {w->DetectSignal, w->StartTime1, w->EndTime1})
            if (t->isActive())
                fire(t);
    }
    // One capture buffer arriving a buffer's time later, then a round of timers.
    void arrive(const QByteArray &b, int ticks = 1) {
        f.clock.advanceMs(250);
        f.capture.deliver(b);
        for (int i = 0; i < ticks; ++i)
            tick();
    }
    // A burst: loud buffers, then enough quiet ones for the level to fall and the gate to
    // close. Returns DateLbl2 and TimeLbl2 as they were when the burst began.
    std::pair<QString, QString> burst(int loudBuffers = 3, int ticks = 1) {
        arrive(loud(), ticks);
        const std::pair<QString, QString> when{w->DateLbl2, w->TimeLbl2};
        for (int i = 1; i < loudBuffers; ++i)
            arrive(loud(), ticks);
        for (int i = 0; i < 3; ++i)
            arrive(quiet(), ticks);
        return when;
    }
    void record() {
        w->ReadyBtn->click();
        ASSERT_TRUE(w->StopBtn->isEnabled()) << f.dialogs.errors.join(u'|').toStdString();
        arrive(quiet());
    }
    void closeRecording() { w->StopBtn->click(); }
    QString logFile() const { return QDir(f.dir.path()).absoluteFilePath(w->Logfilename); }
    QStringList logWinItems() const {
        QStringList items;
        for (int i = 0; i < w->LogWin->count(); ++i)
            items << w->LogWin->item(i)->text();
        return items;
    }
    QStringList errors() const { return f.dialogs.errors; }
};

TEST_F(LogWindow, RecordingWithoutABurstLeavesNoLog) {
    record();
    for (int i = 0; i < 8; ++i)
        arrive(quiet());
    closeRecording();
    EXPECT_FALSE(QFileInfo::exists(logFile()));
    EXPECT_FALSE(w->ShowLog->isEnabled());
    EXPECT_FALSE(w->ShowLog1->isEnabled());
    EXPECT_EQ(w->LogWin->count(), 0);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

TEST_F(LogWindow, OneBurstGivesHeaderEmptyLineAndOneRowDatedAtItsStart) {
    record();
    for (int i = 0; i < 3; ++i)
        arrive(quiet());
    const auto [date, time] = burst(6, 2);
    EXPECT_NE(w->TimeLbl2, time);  // the burst lasted seconds; its row keeps the start time
    EXPECT_TRUE(w->ShowLog->isEnabled());
    EXPECT_TRUE(w->ShowLog1->isEnabled());

    const QByteArray bytes = contents(logFile());
    ASSERT_TRUE(bytes.startsWith(kHeader)) << bytes.toStdString();
    ASSERT_TRUE(bytes.endsWith("\r\n")) << bytes.toStdString();
    const QString line = QString::fromLatin1(bytes.mid(kHeader.size()).chopped(2));
    EXPECT_FALSE(line.contains(u'\n'));
    LogRow row;
    ASSERT_TRUE(parseRow(line, &row)) << line.toStdString();
    EXPECT_EQ(row.date, date);
    EXPECT_EQ(row.time, time);
    EXPECT_EQ(row.start, w->BurstStartText);
    EXPECT_EQ(row.finish, w->BurstFinishText);
    EXPECT_EQ(row.duration, w->BurstDurationText);
    EXPECT_EQ(parseMs(row.start), w->BurstStartMs);
    EXPECT_EQ(parseMs(row.finish), w->BurstEndMs);
    // The burst's audio was written: it starts after the quiet before it was left out, and
    // it lasts about as long as the loud buffers.
    EXPECT_GT(w->BurstEndMs - w->BurstStartMs, 5 * 250);
    EXPECT_EQ(parseMs(row.duration), parseMs(row.finish) - parseMs(row.start));

    EXPECT_EQ(logWinItems(), QStringList{line});
    EXPECT_EQ(w->LogWin->currentRow(), 0);
    EXPECT_TRUE(w->LogWin->item(0)->isSelected());
    EXPECT_EQ(w->LogPath, w->Logfilename);
    closeRecording();
    EXPECT_EQ(contents(logFile()), bytes);  // Close writes nothing more
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

// Several bursts, a stamp before the second: rows in order, durations that add up, the
// window showing every line and selecting the first line of the latest burst.
TEST_F(LogWindow, BurstsInOrderWithAStampBeforeTheSecond) {
    record();
    burst(2);
    ASSERT_EQ(w->LogWin->count(), 1);

    w->StampTxt->setText(QStringLiteral("Net control, check-in \"7\""));
    w->StampBtn->click();
    EXPECT_FALSE(w->StampBtn->isEnabled());
    w->StampTxt->setText(QStringLiteral("typed after the click"));  // stays editable
    for (int i = 0; i < 2; ++i)
        arrive(quiet());  // no burst: the stamp waits
    EXPECT_EQ(w->PendingStamp, u"Net control, check-in \"7\"");
    burst(4);
    EXPECT_TRUE(w->PendingStamp.isEmpty());
    EXPECT_TRUE(w->StampTxt->text().isEmpty());
    EXPECT_TRUE(w->StampBtn->isEnabled());
    burst(1);

    const QStringList items = logWinItems();
    ASSERT_EQ(items.size(), 4) << items.join(u'|').toStdString();
    EXPECT_EQ(items[1], u"Activity: Net control, check-in \"7\"");
    EXPECT_EQ(w->LogWin->currentRow(), 3);
    const QByteArray bytes = contents(logFile());
    EXPECT_EQ(bytes, kHeader + items.join(QStringLiteral("\r\n")).toLatin1() + "\r\n");
    qint64 lastFinish = -1;
    for (int i : {0, 2, 3}) {
        LogRow row;
        ASSERT_TRUE(parseRow(items[i], &row)) << items[i].toStdString();
        const qint64 start = parseMs(row.start), finish = parseMs(row.finish);
        EXPECT_EQ(parseMs(row.duration), finish - start) << items[i].toStdString();
        EXPECT_GT(finish, start);
        EXPECT_GE(start, lastFinish);  // offsets into the recorded audio only grow
        lastFinish = finish;
    }
    closeRecording();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

TEST_F(LogWindow, LoggingOffTheWholeRecordingLeavesNoLog) {
    w->Off1->trigger();
    record();
    burst(3);
    burst(2);
    closeRecording();
    EXPECT_FALSE(QFileInfo::exists(logFile()));
    EXPECT_EQ(w->LogWin->count(), 0);
    EXPECT_FALSE(w->ShowLog->isEnabled());
}

// Close during a burst: the burst's row ends where the recording ends, as at the end of a
// session, instead of staying half written for good.
TEST_F(LogWindow, CloseDuringABurstFinishesTheRowAtTheRecordingsEnd) {
    record();
    burst(2);
    arrive(loud());
    arrive(loud());
    ASSERT_TRUE(w->EndTime1->isActive());
    closeRecording();
    const QByteArray bytes = contents(logFile());
    EXPECT_TRUE(bytes.endsWith("\r\n")) << bytes.toStdString();
    const QList<QByteArray> lines = bytes.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4);  // header, empty line, two rows
    const QRegularExpression row(QStringLiteral(R"(^[^,]*, [^,]*,  ([^,]*),  ([^,]*),   ([^,]*)$)"));
    const QRegularExpressionMatch m = row.match(QString::fromLatin1(lines.last()));
    ASSERT_TRUE(m.hasMatch()) << lines.last().toStdString();
    EXPECT_EQ(m.captured(2), FormatMilliseconds(w->WavePlayer->LengthMs()));
    EXPECT_EQ(w->LogWin->count(), 2);
    EXPECT_TRUE(w->StartTime1->isActive());
    EXPECT_FALSE(w->EndTime1->isActive());

    // The next recording has a log of its own; the finished one is left alone.
    const QString first = logFile();
    f.clock.advanceMs(5000);
    record();
    burst(2);
    closeRecording();
    EXPECT_NE(logFile(), first);
    EXPECT_EQ(contents(first), bytes);
    EXPECT_TRUE(contents(logFile()).startsWith(kHeader));
    EXPECT_TRUE(contents(logFile()).endsWith("\r\n"));
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

// A shutdown or a termination signal during a burst: the exit path runs without a user, and
// the burst's row ends where the recording ended instead of staying half written.
TEST_F(LogWindow, SessionEndDuringABurstCompletesTheRowAndSavesTheRest) {
    record();
    burst(2);
    arrive(loud());
    arrive(loud());
    ASSERT_TRUE(w->EndTime1->isActive());
    QSignalSpy ended(w, &TForm1::endApplication);
    w->EndSession();
    EXPECT_GE(ended.count(), 1);
    EXPECT_TRUE(w->ExitDone);
    EXPECT_FALSE(f.capture.opened);

    const QByteArray bytes = contents(logFile());
    ASSERT_TRUE(bytes.endsWith("\r\n")) << bytes.toStdString();
    const QList<QByteArray> lines = bytes.chopped(2).split('\n');
    ASSERT_EQ(lines.size(), 4);  // header, empty line, two complete rows
    LogRow row;
    ASSERT_TRUE(parseRow(QString::fromLatin1(lines.last()), &row)) << lines.last().toStdString();
    TMMWave wave;
    wave.setFileName(w->EditPlayFilename->text());
    EXPECT_EQ(parseMs(row.finish), wave.length());  // the end of the recorded audio
    EXPECT_EQ(parseMs(row.duration), parseMs(row.finish) - parseMs(row.start));
    EXPECT_TRUE(f.settingsText().contains(QStringLiteral("Trigger=10")));

    // Whatever else asks for the exit afterwards finds it done.
    const int before = ended.count();
    w->EndSession();
    EXPECT_EQ(ended.count(), before);
    EXPECT_EQ(contents(logFile()), bytes);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

TEST_F(LogWindow, ShowLogGivesTheEditorTheAbsolutePathOfADatedLog) {
    record();
    burst(2);
    ASSERT_TRUE(QFileInfo(w->Logfilename).isRelative());  // a dated log is named relatively
    w->ShowLog->click();
    ASSERT_EQ(f.launcher.documents.size(), 1);
    EXPECT_EQ(f.launcher.documents[0], logFile());
    EXPECT_TRUE(QFileInfo(f.launcher.documents[0]).isAbsolute());
}

// A FIFO or a device where a log belongs is reported, never waited on or read without end:
// when a recording's bursts are logged, and when a recording is opened with its log.
struct NotAFileCase {
    const char *name;
    const char *target;  // "" for a FIFO of the test's own
};
void PrintTo(const NotAFileCase &c, std::ostream *os) { *os << c.name; }

class LogNotAFile : public LogWindow, public ::testing::WithParamInterface<NotAFileCase> {
protected:
    // Puts the FIFO or the link to the device at `path`.
    void plant(const QString &path) {
        if (*GetParam().target) {
            ASSERT_TRUE(QFile::link(QString::fromLatin1(GetParam().target), path));
        } else {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }
    }
};

TEST_P(LogNotAFile, IsReportedWhenBurstsAreLogged) {
    record();
    plant(logFile());  // put there once the recording has its name
    HangGuard guard(20000, std::string("a recording whose log is ") + GetParam().name);
    burst(2);
    ASSERT_FALSE(errors().isEmpty());
    EXPECT_TRUE(errors()[0].contains(QStringLiteral("Not a regular file"))) << errors()[0].toStdString();
    closeRecording();
    TMMWave wave;
    wave.setFileName(w->EditPlayFilename->text());
    EXPECT_GE(wave.dataSize(), 2 * kBuffer);  // the recording itself is whole
}

TEST_P(LogNotAFile, IsReportedWhenTheRecordingIsOpened) {
    record();
    burst(2);
    closeRecording();
    const QString wav = w->EditPlayFilename->text();
    QFile::remove(logFile());
    plant(logFile());
    f.dialogs.errors.clear();
    f.dialogs.fileNames.enqueue(wav);
    HangGuard guard(20000, std::string("opening a recording whose log is ") + GetParam().name);
    w->btnfile->click();
    ASSERT_EQ(errors().size(), 1);
    EXPECT_TRUE(errors()[0].contains(QStringLiteral("Not a regular file"))) << errors()[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogNotAFile,
                         ::testing::Values(NotAFileCase{"Fifo", ""}, NotAFileCase{"DevZero", "/dev/zero"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LogWindow, PendingStampSurvivesARecordingWithoutBursts) {
    w->StampTxt->setText(QStringLiteral("Started watch"));
    w->StampBtn->click();
    record();
    arrive(quiet());
    closeRecording();
    const QString first = logFile();
    f.clock.advanceMs(5000);
    record();
    burst(2);
    closeRecording();
    EXPECT_FALSE(QFileInfo::exists(first));
    const QStringList lines = QString::fromLatin1(contents(logFile())).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[2], u"Activity: Started watch");
    LogRow row;
    EXPECT_TRUE(parseRow(lines[3], &row)) << lines[3].toStdString();
    EXPECT_TRUE(w->StampBtn->isEnabled());
}

// ---- Stamp commands ----------------------------------------------------------------------

enum class StampAction { Click, EnterKey, ReturnKey, TypeX };

struct StampCase {
    const char *name;
    const char *text;      // in the stamp box before the action
    StampAction action;
    const char *pending;   // PendingStamp afterwards
    bool buttonEnabled;    // StampBtn afterwards
    const char *boxText;   // the stamp box afterwards
};
void PrintTo(const StampCase &c, std::ostream *os) { *os << c.name; }

class StampCommand : public LogWindow, public ::testing::WithParamInterface<StampCase> {};

TEST_P(StampCommand, StoresTheTextAndHoldsTheButton) {
    const StampCase &c = GetParam();
    w->StampTxt->setText(QString::fromUtf8(c.text));
    w->StampTxt->setFocus();
    switch (c.action) {
    case StampAction::Click:
        w->StampBtn->click();
        break;
    case StampAction::EnterKey:
        QTest::keyClick(w->StampTxt, Qt::Key_Enter);
        break;
    case StampAction::ReturnKey:
        QTest::keyClick(w->StampTxt, Qt::Key_Return);
        break;
    case StampAction::TypeX:
        QTest::keyClick(w->StampTxt, Qt::Key_X);
        break;
    }
    EXPECT_EQ(w->PendingStamp, QString::fromUtf8(c.pending));
    EXPECT_EQ(w->StampBtn->isEnabled(), c.buttonEnabled);
    EXPECT_EQ(w->StampTxt->text(), QString::fromUtf8(c.boxText));
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StampCommand,
    ::testing::Values(StampCase{"EmptyBoxChangesNothing", "", StampAction::Click, "", true, ""},
                      StampCase{"EnterInEmptyBoxChangesNothing", "", StampAction::ReturnKey, "", true, ""},
                      StampCase{"ClickStoresText", "Mutual aid, 2 units", StampAction::Click,
                                "Mutual aid, 2 units", false, "Mutual aid, 2 units"},
                      StampCase{"ReturnStoresAndInsertsNothing", "Dispatch", StampAction::ReturnKey,
                                "Dispatch", false, "Dispatch"},
                      StampCase{"KeypadEnterStoresAndInsertsNothing", "Dispatch", StampAction::EnterKey,
                                "Dispatch", false, "Dispatch"},
                      StampCase{"OtherKeysAreTyped", "Dispatc", StampAction::TypeX, "", true, "Dispatcx"},
                      StampCase{"BlankIsAText", " ", StampAction::Click, " ", false, " "}),
    [](const ::testing::TestParamInfo<StampCase> &i) { return std::string(i.param.name); });

TEST_F(LogWindow, SecondStampCannotReplaceAWaitingOne) {
    w->StampTxt->setText(QStringLiteral("first"));
    w->StampBtn->click();
    w->StampTxt->setText(QStringLiteral("second"));
    w->StampBtn->click();
    QTest::keyClick(w->StampTxt, Qt::Key_Return);
    EXPECT_EQ(w->PendingStamp, u"first");
    EXPECT_EQ(w->StampTxt->text(), u"second");
    EXPECT_FALSE(w->StampBtn->isEnabled());
}

// ---- Logging on and off ----------------------------------------------------------------------

TEST_F(LogWindow, OffThenOnSwitchesPanelChecksFieldAndStampControls) {
    ASSERT_TRUE(w->On1->isChecked());
    w->Off1->trigger();
    EXPECT_EQ(w->StatusPanel(2), u"Logging: Off");
    EXPECT_FALSE(w->On1->isChecked());
    EXPECT_TRUE(w->Off1->isChecked());
    EXPECT_EQ(w->EditLogging, u"0");
    EXPECT_FALSE(w->StampBtn->isEnabled());
    EXPECT_FALSE(w->StampTxt->isEnabled());
    w->On1->trigger();
    EXPECT_EQ(w->StatusPanel(2), u"Logging: On");
    EXPECT_TRUE(w->On1->isChecked());
    EXPECT_FALSE(w->Off1->isChecked());
    EXPECT_EQ(w->EditLogging, u"1");
    EXPECT_TRUE(w->StampBtn->isEnabled());
    EXPECT_TRUE(w->StampTxt->isEnabled());
}

// A command for the state logging is already in changes nothing, whatever else the
// window shows.
TEST_F(LogWindow, OnWhenOnAndOffWhenOffChangeNothing) {
    w->SetStatusPanel(2, QStringLiteral("untouched"));
    w->StampBtn->setEnabled(false);
    w->EditLogging = QStringLiteral("x");
    w->On1->trigger();
    EXPECT_EQ(w->StatusPanel(2), u"untouched");
    EXPECT_FALSE(w->StampBtn->isEnabled());
    EXPECT_EQ(w->EditLogging, u"x");
    EXPECT_TRUE(w->On1->isChecked());

    w->Off1->trigger();
    w->SetStatusPanel(2, QStringLiteral("untouched"));
    w->StampTxt->setEnabled(true);
    w->Off1->trigger();
    EXPECT_EQ(w->StatusPanel(2), u"untouched");
    EXPECT_TRUE(w->StampTxt->isEnabled());
    EXPECT_EQ(w->EditLogging, u"0");
    EXPECT_TRUE(w->Off1->isChecked());
}

TEST_F(LogWindow, TurningLoggingOffKeepsAWaitingStamp) {
    w->StampTxt->setText(QStringLiteral("kept"));
    w->StampBtn->click();
    w->Off1->trigger();
    w->On1->trigger();
    EXPECT_EQ(w->PendingStamp, u"kept");
    EXPECT_TRUE(w->StampTxt->isEnabled());
    EXPECT_FALSE(w->StampBtn->isEnabled());  // still one stamp at a time
    record();
    burst(2);
    closeRecording();
    EXPECT_TRUE(w->StampBtn->isEnabled());
    EXPECT_EQ(logWinItems().value(0), u"Activity: kept");
}

TEST_F(LogWindow, OverwrittenRecordingGetsTheLongHeader) {
    const QString chosen = f.dir.filePath(QStringLiteral("take.wav"));
    w->ChosenBaseName = chosen;
    w->RecreateOverwriteLogfile();
    EXPECT_EQ(w->LogPath, f.dir.filePath(QStringLiteral("take.log")));
    EXPECT_EQ(contents(w->LogPath), QByteArray(kOverwriteLogHeader) + "\r\n\r\n");
}

// ---- Failing disks ------------------------------------------------------------------------

// The log's disk fails after a first good burst and recovers later: each failing burst
// event is reported once however often the detector ticks, the detector goes on taking
// turns, and once the disk works again every row is in the log, complete and in order.
struct DiskFailure {
    const char *name;
    std::function<bool(const QString &logDir, const QString &log)> fail;
    std::function<bool(const QString &logDir, const QString &log)> repair;
};
void PrintTo(const DiskFailure &c, std::ostream *os) { *os << c.name; }

class FailingLogDisk : public LogWindow, public ::testing::WithParamInterface<DiskFailure> {};

TEST_P(FailingLogDisk, ReportsEachBurstEventOnceAndLosesNoRow) {
    const DiskFailure &c = GetParam();
    const QString logDir = f.dir.filePath(QStringLiteral("logs"));
    ASSERT_TRUE(QDir().mkpath(logDir));
    record();
    w->LogPath = logDir + QStringLiteral("/rec");
    const QString log = logDir + QStringLiteral("/rec.log");
    burst(2);
    ASSERT_TRUE(errors().isEmpty()) << errors().join(u'|').toStdString();

    ASSERT_TRUE(c.fail(logDir, log));
    for (int i = 0; i < 3; ++i)
        arrive(loud(), 5);
    EXPECT_EQ(errors().size(), 1) << errors().join(u'|').toStdString();
    EXPECT_FALSE(w->StartTime1->isActive());
    EXPECT_TRUE(w->EndTime1->isActive());
    for (int i = 0; i < 3; ++i)
        arrive(quiet(), 5);
    EXPECT_EQ(errors().size(), 2) << errors().join(u'|').toStdString();
    EXPECT_TRUE(w->StartTime1->isActive());
    EXPECT_FALSE(w->EndTime1->isActive());
    EXPECT_TRUE(w->StampBtn->isEnabled());

    ASSERT_TRUE(c.repair(logDir, log));
    burst(2, 3);
    closeRecording();
    EXPECT_EQ(errors().size(), 2) << errors().join(u'|').toStdString();
    const QByteArray bytes = contents(log);
    ASSERT_TRUE(bytes.startsWith(kHeader)) << bytes.toStdString();
    ASSERT_TRUE(bytes.endsWith("\r\n")) << bytes.toStdString();
    const QStringList rows = QString::fromLatin1(bytes.mid(kHeader.size()).chopped(2)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(rows.size(), 3) << bytes.toStdString();
    qint64 lastFinish = -1;
    for (const QString &line : rows) {
        LogRow row;
        ASSERT_TRUE(parseRow(line, &row)) << line.toStdString();
        EXPECT_EQ(parseMs(row.duration), parseMs(row.finish) - parseMs(row.start));
        EXPECT_GE(parseMs(row.start), lastFinish);
        lastFinish = parseMs(row.finish);
    }
    EXPECT_EQ(logWinItems(), rows);
}

bool renameTo(const QString &from, const QString &to) { return QFile::rename(from, to); }

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailingLogDisk,
    ::testing::Values(
        DiskFailure{"FolderRemoved",
                    [](const QString &dir, const QString &) { return renameTo(dir, dir + QStringLiteral(".away")); },
                    [](const QString &dir, const QString &) { return renameTo(dir + QStringLiteral(".away"), dir); },
                    },
        DiskFailure{"DiskFull",
                    [](const QString &, const QString &log) {
                        return renameTo(log, log + QStringLiteral(".away")) &&
                               QFile::link(QStringLiteral("/dev/full"), log);
                    },
                    [](const QString &, const QString &log) {
                        return QFile::remove(log) && renameTo(log + QStringLiteral(".away"), log);
                    },
                    },
        DiskFailure{"AccessDenied",
                    [](const QString &, const QString &log) { return lockFile(log); },
                    [](const QString &, const QString &log) { return unlockFile(log); }}),
    [](const ::testing::TestParamInfo<DiskFailure> &i) { return std::string(i.param.name); });

}  // namespace
