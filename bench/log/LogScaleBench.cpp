// SPDX-License-Identifier: GPL-3.0-or-later
// A long night's log in the window: a 100,000-row log beside a 4-hour recording, opened with
// Open Audio file, a row jumped to (the double-click), and the next call found (F3), with the
// memory the window holds afterwards, beside awk reading the same log. Prints figures only;
// run with QT_QPA_PLATFORM=offscreen or on a display.
#include "app/Unit1.h"
#include "log/LogCalls.h"
#include "log/LogReading.h"
#include "support/SpareSeams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRows = 100000;
// Divides evenly by kRows (14,400,000 / 100,000 = 144), so the rows span the recording without a
// rounding gap.
constexpr qint64 kRecordingMs = 4LL * 3600 * 1000;

// Open dialogs pick the recording; message boxes stay quiet.
class QuietDialogs final : public Dialogs {
public:
    // The path openFileName() returns. main() sets it before the form's open button is clicked.
    QString openFile;
    int messages = 0;
    // Answers No at once, so a question from the window cannot stop the run to wait for a user.
    MsgResult messageBox(const QString &, const QString &, MsgType, MsgButtons) override {
        ++messages;
        return MsgResult::No;
    }
    void errorBox(const QString &) override { ++messages; }
    void noticeBox(const QString &) override { ++messages; }
    QString openFileName(const FileDialogSpec &) override { return openFile; }
    QString saveFileName(const FileDialogSpec &) override { return {}; }
    QString existingFolder(const FileDialogSpec &) override { return {}; }
};

// Formats as H:MM:SS.mmm with the hours unpadded: 7,200,144 ms gives 2:00:00.144.
QString time(qint64 ms) {
    return QStringLiteral("%1:%2:%3.%4")
        .arg(ms / 3600000)
        .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

// A 4-hour 8 kHz 8-bit mono recording, its data left as a hole in the file.
bool writeRecording(const QString &path) {
    // 8000 bytes a second is 8 bytes per millisecond, so four hours take 115,200,000 bytes, which
    // fits the 32-bit size field.
    const quint32 dataBytes = quint32(kRecordingMs * 8);
    QByteArray h("RIFF");
    // Appends the value as it lies in memory, which is the byte order RIFF expects when the host
    // is little-endian.
    auto u32 = [&h](quint32 v) { h.append(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&h](quint16 v) { h.append(reinterpret_cast<const char *>(&v), 2); };
    // The RIFF size leaves out its own first 8 bytes: 44 bytes of header less 8 is 36, plus the
    // data.
    u32(36 + dataBytes);
    h += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    h += "data";
    u32(dataBytes);
    QFile f(path);
    // resize() extends the file past the header without writing the 115 MB, which keeps the set-up
    // quick.
    return f.open(QIODevice::WriteOnly) && f.write(h) == h.size() && f.resize(h.size() + dataBytes);
}

// One row every 144 ms of the recording, a stamp line before every hundredth.
bool writeLog(const QString &path) {
    QByteArray text = QByteArray(kLogHeader) + "\r\n\r\n";
    const qint64 step = kRecordingMs / kRows;
    for (int i = 0; i < kRows; ++i) {
        // Adds 1000 stamp lines, so the log has 101,000 lines below its header and an item's
        // number runs ahead of its row's number.
        if (i % 100 == 0)
            text += "Activity: unit " + QByteArray::number(i) + "\r\n";
        // Row 100, for example, starts at 14,400 ms, ends 72 ms later at 0:00:14.472 and has a
        // length of 0:00:00.072.
        const qint64 start = i * step;
        text += "16 Dec 2026, 01:00:00, " + time(start).toLatin1() + ", " + time(start + step / 2).toLatin1() + ", "
            + time(step / 2).toLatin1() + "\r\n";
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Takes the number from the VmRSS line, which the kernel gives in kB, or -1 if the file or the
// line cannot be read.
qint64 residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Sorts its own copy, so the caller's list keeps the order of measurement, which the print of
// next.front() relies on. The list must not be empty; with the three values used here the result
// is the middle one.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    // Must come before QApplication is constructed, since that is when Qt chooses its platform
    // plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("night.wav"));
    const QString log = dir.filePath(QStringLiteral("night.log"));
    if (!writeRecording(wav) || !writeLog(log)) {
        std::printf("could not write the recording and its log in %s\n", qPrintable(dir.path()));
        return 1;
    }
    QuietDialogs dialogs;
    dialogs.openFile = wav;
    SpareSeams spare(dir.filePath(QStringLiteral("Sentrel.ini")));
    spare.seams.dialogs = &dialogs;
    TForm1 form(spare.seams);
    form.show();
    // Lets the events of showing the window run first, so they count neither in the first open nor
    // in the memory baseline.
    QApplication::processEvents();

    const qint64 before = residentKiB();
    std::vector<double> open, jump, next;
    // Opens the same recording three times, so the median is not swayed by one slow round, such as
    // a first one with cold caches.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        form.btnfileClick(nullptr);
        // Inside the timed span, so that events the click leaves queued, such as repaints, count
        // as part of opening.
        QApplication::processEvents();
        open.push_back(t.nsecsElapsed() / 1e6);
    }
    const qint64 opened = residentKiB();
    // Items near the start, in the middle and near the end (100,998 of 101,000 lines), to show
    // whether the cost depends on the position.
    for (int row : {10, kRows / 2, kRows + kRows / 100 - 2}) {
        QElapsedTimer t;
        t.start();
        form.JumpToLogItem(row);
        jump.push_back(t.nsecsElapsed() / 1e6);
    }
    const qint64 jumped = residentKiB();
    std::vector<double> read;  // the jump's reading of the log alone
    // The same three items as the jumps above, each read into a fresh grid, so the two medians can
    // be compared and their difference is the window's own share.
    for (int row : {10, kRows / 2, kRows + kRows / 100 - 2}) {
        LogGrid grid;
        QElapsedTimer t;
        t.start();
        JumpToEvent(log, row, grid);
        read.push_back(t.nsecsElapsed() / 1e6);
    }
    // One second in, halfway, and one second before the end. From 1000 ms, the next row to start
    // is row 7, at 1008 ms.
    for (qint64 at : {qint64(1000), kRecordingMs / 2, kRecordingMs - 1000}) {
        QElapsedTimer t;
        t.start();
        // What F3 does: where the calls start, the next one, and its row read.
        const QVector<CallStart> calls = form.LogWinCallStarts();
        const int n = NextCallStart(calls, at);
        // n is negative when no later call exists; -1 is then passed on instead of indexing the
        // list.
        const LogCall call = form.LogWinCallOf(n < 0 ? -1 : calls[n].item);
        next.push_back(t.nsecsElapsed() / 1e6);
        // Checked after the time is stored, so the check and its print cost nothing in the
        // figures. The call read from the item must start where the list of starts says it does.
        if (n >= 0 && call.startMs != calls[n].startMs)
            std::printf("the call of item %d is not the one stepped to\n", calls[n].item);
        if (n < 0 && at < kRecordingMs / 2)
            std::printf("no next call found at %lld ms\n", static_cast<long long>(at));
    }
    const qint64 stepped = residentKiB();
    // The calls read from the log's lines as text and as the window holds them.
    const QStringList textLines = LogWindowItems(log);
    // Both forms of the lines are loaded before the timer starts, so the two figures compare just
    // the finding of calls.
    const LogLines heldLines = LogWindowLines(log);
    QElapsedTimer callsTimer;
    callsTimer.start();
    const qsizetype fromText = CallsOfLog(textLines).size();
    const double callsFromTextMs = callsTimer.nsecsElapsed() / 1e6;
    callsTimer.restart();
    const qsizetype fromHeld = CallsOfLog(heldLines).size();
    const double callsFromHeldMs = callsTimer.nsecsElapsed() / 1e6;

    QElapsedTimer t;
    t.start();
    QProcess awk;
    // Counts lines whose third comma-separated field, the start time of a row, holds a colon.
    // Stamp lines have no commas and so do not match. No shell is involved, so the awk program
    // needs no quoting.
    awk.start(QStringLiteral("awk"), {QStringLiteral("-F,"), QStringLiteral("$3 ~ /:/ { n++ } END { print n }"), log});
    // False if awk is not installed, fails or takes over a minute; its line is then left out of
    // the figures.
    const bool awkRan = awk.waitForFinished(60000) && awk.exitCode() == 0;
    // Includes starting the awk process, not just its reading of the log.
    const double awkMs = t.nsecsElapsed() / 1e6;

    std::printf("%d-row log (%lld KiB) beside a 4 h recording, %d items in the log window\n", kRows,
                static_cast<long long>(QFile(log).size() / 1024), form.LogWin->count());
    std::printf("%-34s %10s\n", "", "median ms");
    std::printf("%-34s %10.1f\n", "open (Open Audio file)", median(open));
    std::printf("%-34s %10.1f\n", "jump to a row (double-click)", median(jump));
    std::printf("%-34s %10.1f\n", "  of which reading the log", median(read));
    std::printf("%-34s %10.1f\n", "next call (F3)", median(next));
    // The first of the three steps as measured, shown apart from the median because reading the
    // starts falls on it.
    std::printf("%-34s %10.1f\n", "  the first, reading the starts", next.front());
    std::printf("%-34s %10.1f\n", "  calls of the lines as text", callsFromTextMs);
    std::printf("%-34s %10.1f\n", "  calls of the lines as held", callsFromHeldMs);
    // Both ways should find the same number of calls, so a difference is printed beside the
    // timings.
    if (fromText != fromHeld)
        std::printf("the calls differ: %lld of the text, %lld of the held lines\n",
                    static_cast<long long>(fromText), static_cast<long long>(fromHeld));
    if (awkRan)
        std::printf("%-34s %10.1f\n", "awk over the log (peer)", awkMs);
    std::printf("memory (RSS): %lld MiB before, %lld after opening, %lld after the jumps, %lld after F3\n",
                static_cast<long long>(before / 1024), static_cast<long long>(opened / 1024),
                static_cast<long long>(jumped / 1024), static_cast<long long>(stepped / 1024));
    return 0;
}
