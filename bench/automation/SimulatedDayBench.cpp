// SPDX-License-Identifier: GPL-3.0-or-later
// Memory and processor time of a day and an hour of unattended recording through the main
// window (the simulated day of tests/support/SimulatedDay.h: hourly files, speech-like
// bursts, a programmed event across midnight), per hour of simulated recording. The clock
// is the fake one, so an hour passes in a moment: the figures are the window's own work per
// hour of recording, without waiting. Prints figures only; run with QT_QPA_PLATFORM=offscreen.
#include "support/SimulatedDay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

double residentMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : -1;
}

double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FormFixture f;
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(f.dir.path());

    const double cpuBefore = cpuMs();
    QElapsedTimer wall;
    wall.start();
    SimulatedDay day(f);
    std::printf("start-up: %.1f ms CPU, %.1f MB resident\n", cpuMs() - cpuBefore, residentMb());
    std::printf("%5s %-20s %12s %12s %14s\n", "hour", "clock", "CPU (ms)", "wall (ms)", "resident (MB)");
    double totalCpu = 0;
    for (int h = 1; !day.finished(); ++h) {
        const double c0 = cpuMs();
        const qint64 w0 = wall.elapsed();
        day.runTo(day.begin.addSecs(3600 * h));
        const double cpu = cpuMs() - c0;
        totalCpu += cpu;
        std::printf("%5d %-20s %12.1f %12lld %14.1f\n", h,
                    qPrintable(f.clock.current.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))), cpu,
                    static_cast<long long>(wall.elapsed() - w0), residentMb());
    }
    day.exit();
    std::printf("%zu bursts; %.1f ms CPU per simulated hour on average, %.1f s for the day\n", day.bursts().size(),
                totalCpu / SimulatedDay::kHours, totalCpu / 1000.0);
    QDir::setCurrent(oldDir);
    return 0;
}
