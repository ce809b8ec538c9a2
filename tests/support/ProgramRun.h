// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs one of our programs, or an outside tool, as a separate process with an argument
// list and an environment of the test's choosing. Header-only.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>
#include <sys/resource.h>

namespace programrun {

struct Result {
    bool started = false;
    bool finished = false;  // ended by itself within the time
    int exitCode = -1;
    QString out, err;
};

// The test's environment without any display, so that a program that opens a window
// without being asked to would fail.
inline QProcessEnvironment withoutDisplay() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    return env;
}

inline Result run(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                  const QString &workDir = {}, int timeoutMs = 60000) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    Result r;
    r.started = p.waitForStarted(10000);
    if (!r.started)
        return r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// As run(), with the child's address space limited to addressSpaceBytes (RLIMIT_AS), so a
// program that would take the machine's memory fails inside the limit instead. The time
// limit is only against hanging.
inline Result runBounded(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                         const QString &workDir, int timeoutMs, qint64 addressSpaceBytes) {
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.setChildProcessModifier([addressSpaceBytes] {
        const rlimit limit{rlim_t(addressSpaceBytes), rlim_t(addressSpaceBytes)};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    p.start(program, args);
    Result r;
    r.started = p.waitForStarted(10000);
    if (!r.started)
        return r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// Polls `done` every 50 ms, up to timeoutMs; true as soon as it holds.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

}  // namespace programrun
