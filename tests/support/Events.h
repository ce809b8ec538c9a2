#pragma once
// Running the event loop from a test: until a condition holds, or for a while. Header-only,
// Qt Core only.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

// Processes events until done() holds or timeoutMs has passed; returns done().
template <typename Pred>
bool runEventsUntil(Pred done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Processes events for ms milliseconds.
inline void runEventsFor(int ms) {
    runEventsUntil([] { return false; }, ms);
}
