// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and idle cost of the main window, built and wired as the program does it:
//  - time from process start (and from main()) to the main window's first paint,
//  - resident memory one second after that,
//  - CPU time used by the idle window over 30 s with its always-running timers.
// Prints figures only. Run it on a display (e.g. xvfb-run -a) or with QT_QPA_PLATFORM=offscreen.
// Options: --idle-seconds N (default 30), --grab FILE (saves the window as a PNG).
#include "app/QtDialogs.h"
#include "app/Unit1.h"
#include "desktop/ui/Unit2.h"
#include "formats/ui/ConvertFrm.h"
#include "devices/QtDesktopLauncher.h"
#include "prefix/ui/PrefixResult.h"
#include "support/SpareSeams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Seconds since the process was started, from /proc (10 ms resolution).
double secondsSinceProcessStart() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble();  // field 22 of the line
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return now.tv_sec + now.tv_nsec / 1e9 - startTicks / double(sysconf(_SC_CLK_TCK));
}

long residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

class FirstPaint : public QObject {
public:
    QElapsedTimer *clock = nullptr;
    qint64 paintedMs = -1;
    double sinceStart = -1;
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint && paintedMs < 0) {
            paintedMs = clock->elapsed();
            sinceStart = secondsSinceProcessStart();
        }
        return false;
    }
};

}  // namespace

int main(int argc, char **argv) {
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sentrel"));
    int idleSeconds = 30;
    QString grabPath;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == u"--idle-seconds")
            idleSeconds = args[i + 1].toInt();
        else if (args[i] == u"--grab")
            grabPath = args[i + 1];
    }

    QTemporaryDir dir;
    QtDialogs dialogs;
    QtDesktopLauncher launcher;
    SpareSeams spare(dir.filePath(QStringLiteral("Sentrel.ini")));
    spare.seams.dialogs = &dialogs;
    spare.seams.desktopLauncher = &launcher;

    TForm1 form(spare.seams);
    dialogs.setParentWindow(&form);
    TAboutBox about(&dialogs, &launcher);
    TConvertForm convert(&dialogs);
    TPrefixFrm prefix(&dialogs);
    const qint64 builtMs = sinceMain.elapsed();
    FirstPaint probe;
    probe.clock = &sinceMain;
    form.ClientArea->installEventFilter(&probe);
    CentreOnScreen(&form);
    form.show();

    QTimer::singleShot(1000, &app, [&] {
        std::printf("main() to window built:      %lld ms\n", static_cast<long long>(builtMs));
        std::printf("main() to first paint:       %lld ms\n", static_cast<long long>(probe.paintedMs));
        std::printf("process start to first paint: %.0f ms (10 ms resolution)\n", probe.sinceStart * 1000);
        std::printf("resident memory after start: %.1f MB\n", residentKiB() / 1024.0);
        if (!grabPath.isEmpty())
            std::printf("window grab saved: %s\n", form.grab().save(grabPath) ? "yes" : "no");
        std::fflush(stdout);
        const double cpuBefore = cpuSeconds();
        QElapsedTimer idle;
        idle.start();
        QTimer::singleShot(idleSeconds * 1000, &app, [idle, cpuBefore] {
            const double used = cpuSeconds() - cpuBefore;
            const double wall = idle.elapsed() / 1000.0;
            std::printf("idle CPU over %.1f s:          %.3f s = %.2f %% of one core\n", wall, used,
                        100.0 * used / wall);
            std::printf("resident memory after idle:  %.1f MB\n", residentKiB() / 1024.0);
            QCoreApplication::exit(0);
        });
    });
    return app.exec();
}
