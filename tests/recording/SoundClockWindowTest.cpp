// SPDX-License-Identifier: GPL-3.0-or-later
// The burst detector on the captured sound's own clock: sound that arrives in a backlog (the
// program was held up, then the device handed over everything it captured at once) gives the
// log the rows that the same sound arriving as it was captured gives. Each case runs the same
// signal through two windows: one fed buffer by buffer with its timers ticking between
// buffers, one that is held up for part of it and then receives that part in one piece.
#include "support/CaptureBuffers.h"
#include "support/FormFixture.h"
#include "support/LogRows.h"
#include "support/WindowTimers.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using capturebuffers::loud;
using capturebuffers::quiet;

struct BacklogCase {
    const char *name;
    // One capture buffer (250.5 ms) per letter: q quiet, L loud. The buffers between the two
    // bars arrive in one piece after a hold-up as long as they are.
    const char *signal;
    size_t rows;  // bursts the signal holds
};

std::ostream &operator<<(std::ostream &os, const BacklogCase &c) {
    return os << c.name;
}

struct Outcome {
    std::vector<LogRow> rows;
    qint64 wavBytes = -1;
    QDateTime recordStart;
    QString problem;
};

// Runs the signal through a new window; `held`: the part between the bars arrives at once.
Outcome runSignal(const QString &signal, bool held) {
    FormFixture f;
    CurrentFolder here(f.dir.path());
    Outcome out;
    if (!here.entered()) {
        out.problem = QStringLiteral("cannot enter the test folder");
        return out;
    }
    TForm1 &w = f.make();
    WindowTimers timers(w, f.clock);
    timers.run(1000, 25);
    out.recordStart = f.clock.current;
    w.ReadyBtn->click();
    const QString wav = w.EditRecFilename;
    bool inHold = false;
    QByteArray backlog;
    for (const QChar c : signal) {
        if (c == u'|') {
            if (inHold && held) {
                // Held up: the clock moves, nothing ticks, then all of it comes at once.
                f.clock.advanceMs(backlog.size() * 1000 / 8000);
                f.capture.deliver(backlog);
                backlog.clear();
            }
            inHold = !inHold;
            continue;
        }
        const QByteArray b = c == u'L' ? loud() : quiet();
        if (inHold && held) {
            backlog += b;
            continue;
        }
        timers.run(250, 25);
        f.capture.deliver(b);
    }
    timers.run(1000, 25);
    w.StopBtn->click();
    if (!f.dialogs.errors.isEmpty())
        out.problem = f.dialogs.errors.join(u'|');
    const QFileInfo wavInfo(wav);
    out.rows = readLogRows(
        wavInfo.absoluteDir().filePath(wavInfo.completeBaseName() + QStringLiteral(".log")), &out.problem);
    out.wavBytes = QFileInfo(wav).size();
    return out;
}

// Seconds of the row's time of day after the recording's start.
qint64 secondsIntoRecording(const LogRow &row, const QDateTime &start) {
    const QTime t = QTime::fromString(row.time.trimmed(), QStringLiteral("HH:mm:ss"));
    return t.isValid() ? start.time().secsTo(t) : -1;
}

class SoundClockWindow : public ::testing::TestWithParam<BacklogCase> {};

TEST_P(SoundClockWindow, ABacklogGivesTheRowsOfTheSoundAsItWasCaptured) {
    const BacklogCase &c = GetParam();
    const Outcome live = runSignal(QString::fromLatin1(c.signal), false);
    const Outcome held = runSignal(QString::fromLatin1(c.signal), true);
    ASSERT_TRUE(live.problem.isEmpty()) << live.problem.toStdString();
    ASSERT_TRUE(held.problem.isEmpty()) << held.problem.toStdString();
    ASSERT_EQ(live.rows.size(), c.rows);
    ASSERT_EQ(held.rows.size(), c.rows);
    // The gate wrote the same sound.
    EXPECT_EQ(held.wavBytes, live.wavBytes);
    for (size_t i = 0; i < c.rows; ++i) {
        SCOPED_TRACE(i);
        const LogRow &a = live.rows[i];
        const LogRow &b = held.rows[i];
        // The recorded times are read from the file's length, at the detector's ticks: the
        // ticks fall on a finer grid in one run than in the other, never a buffer apart.
        EXPECT_NEAR(parseMs(b.start), parseMs(a.start), 251)
            << b.start.toStdString() << " / " << a.start.toStdString();
        EXPECT_NEAR(parseMs(b.finish), parseMs(a.finish), 251)
            << b.finish.toStdString() << " / " << a.finish.toStdString();
        EXPECT_NEAR(parseMs(b.duration), parseMs(a.duration), 251);
        EXPECT_EQ(b.date, a.date);
        // The time of day the burst began, to the second.
        EXPECT_NEAR(secondsIntoRecording(b, held.recordStart), secondsIntoRecording(a, live.recordStart), 1)
            << b.time.toStdString() << " / " << a.time.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Backlogs, SoundClockWindow,
    ::testing::Values(
        // 16 s arrive at once: a transmission of 6 s that ended during the hold-up.
        BacklogCase{"EndedDuringTheHoldUp",
                    "qqqq|LLLLLLLLLLLLLLLLLLLLLLLLqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq|qqqq", 1},
        // A hold-up of 1.5 s in the middle of a transmission does not split it.
        BacklogCase{"HoldUpInsideATransmission", "qqqqLLLLLLLL|LLLLLL|LLLLLLLLqqqqqqqq", 1},
        // Two transmissions inside one backlog.
        BacklogCase{"TwoTransmissionsInOneBacklog", "qqqq|LLLLLLLLqqqqqqqqLLLLLLLLqqqqqqqq|qqqq", 2},
        // The transmission begins before the hold-up and ends within it.
        BacklogCase{"BeganBeforeEndedWithin", "qqqqLLLLLLLL|LLLLqqqqqqqqqqqqqqqqqqqq|qqqq", 1}),
    [](const ::testing::TestParamInfo<BacklogCase> &info) { return std::string(info.param.name); });

}  // namespace
