// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running the event loop from a test: until a condition holds, or for a while. Header-only,
// Qt Core only.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

// Processes events until done() holds or timeoutMs has passed; returns done(). Between rounds
// it sleeps until an event comes, and looks at done() again at least every pauseMs: a waiting
// test leaves the cores to the program and the sound server it waits for. timeoutMs is only a
// guard against hanging: wait for the condition itself, never for a time.
template <typename Pred>
bool runEventsUntil(Pred done, int timeoutMs, int pauseMs = 5) {
    QElapsedTimer t;
    t.start();
    QTimer pace;  // wakes the wait below to look at done() again
    pace.setInterval(std::max(1, pauseMs));
    pace.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

// Processes events for ms milliseconds.
inline void runEventsFor(int ms) {
    runEventsUntil([] { return false; }, ms);
}
