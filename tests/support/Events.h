#pragma once
// Running the event loop from a test: until a condition holds, or for a while. Header-only,
// Qt Core only.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

// Processes events until done() holds or timeoutMs has passed; returns done(). With
// pauseMs, sleeps that long between rounds: for waits on another process or the sound
// server, which need not keep a core busy meanwhile.
template <typename Pred>
bool runEventsUntil(Pred done, int timeoutMs, int pauseMs = 0) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (pauseMs > 0)
            QThread::msleep(pauseMs);
    }
    return done();
}

// Processes events for ms milliseconds.
inline void runEventsFor(int ms) {
    runEventsUntil([] { return false; }, ms);
}
