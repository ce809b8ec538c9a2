// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a process costs, read from /proc: its processor time (user and system, all threads),
// its wake-ups (voluntary context switches of every thread, and of its main thread alone)
// and its resident memory; and the event-loop spans the benchmarks measure over. Header-only;
// the benchmarks that watch a recorder run include it.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QTimer>
#include <map>
#include <unistd.h>
#include <vector>

namespace bench {

inline QByteArray readProcFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The number after `name` in a /proc status text (0 when it is missing).
inline long long statusField(const QByteArray &status, const char *name) {
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// One reading of a process's counters.
struct Sample {
    double cpuSeconds = 0;                  // user + system, all threads
    std::map<QString, long long> switches;  // voluntary context switches by thread: the wake-ups
    long long mainSwitches = 0;             // those of the main thread alone
    long rssKiB = 0;
};

inline Sample sample(qint64 pid) {
    Sample s;
    const QString dir = QStringLiteral("/proc/%1").arg(pid);
    const QByteArray stat = readProcFile(dir + QStringLiteral("/stat"));
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the line, in clock ticks; they cover all threads
    s.cpuSeconds = (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
    const QByteArray status = readProcFile(dir + QStringLiteral("/status"));
    s.rssKiB = long(statusField(status, "VmRSS:"));
    s.mainSwitches = statusField(status, "voluntary_ctxt_switches:");
    for (const QString &task : QDir(dir + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        s.switches[task] = statusField(readProcFile(dir + QStringLiteral("/task/") + task + QStringLiteral("/status")),
                                       "voluntary_ctxt_switches:");
    return s;
}

struct Figures {
    double cpuPercent = 0;  // of one core
    double wakeups = 0;     // per second, all threads
    double mainWakeups = 0;
    long rssKiB = 0;
};

inline Figures between(const Sample &a, const Sample &b, double seconds) {
    // Threads that ended in between are missed; threads that began count from zero.
    long long switches = 0;
    for (const auto &[task, n] : b.switches) {
        const auto before = a.switches.find(task);
        switches += n - (before == a.switches.end() ? 0 : before->second);
    }
    return {100.0 * (b.cpuSeconds - a.cpuSeconds) / seconds, double(switches) / seconds,
            double(b.mainSwitches - a.mainSwitches) / seconds, b.rssKiB};
}

// Runs the event loop for `ms`.
inline void settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop for `seconds` and measures the given processes over it.
inline std::vector<Figures> measure(int seconds, const std::vector<qint64> &pids) {
    std::vector<Sample> before;
    for (qint64 pid : pids)
        before.push_back(sample(pid));
    QElapsedTimer wall;
    wall.start();
    settle(seconds * 1000);
    const double spent = double(wall.elapsed()) / 1000.0;
    std::vector<Figures> out;
    for (size_t i = 0; i < pids.size(); ++i)
        out.push_back(between(before[i], sample(pids[i]), spent));
    return out;
}

}  // namespace bench
