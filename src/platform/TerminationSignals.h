// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The termination signals SIGTERM, SIGINT and SIGHUP (a shutdown, Ctrl+C in the terminal,
// a closed terminal) as a Qt notification on the UI thread, so that they take the
// program's ordinary exit path instead of ending the process where it stands.
//
// The signal handler only writes the signal's number to a pipe, which is safe in a signal
// handler; a QSocketNotifier on the pipe's other end emits terminationRequested from the
// event loop. A signal that arrives before the event loop runs waits in the pipe.
// The handler must reach the pipe without an object, so the pipe's write end is the one
// piece of process-wide state; one watch may exist at a time. UI thread.
#include <QObject>

class QSocketNotifier;

class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers. isActive() is false when the pipe or a handler could not be
    // set up (the signals then keep their default action).
    explicit TerminationSignals(QObject *parent = nullptr);
    // Restores the signals' previous actions.
    ~TerminationSignals() override;

    bool isActive() const { return m_notifier != nullptr; }
    // True once a signal has been received (also one emitted before anything was connected,
    // for example from the event loop of a message box during start-up).
    bool wasRequested() const { return m_requested; }

Q_SIGNALS:
    // Emitted once per signal received, with its number.
    void terminationRequested(int signalNumber);

private:
    void readPipe();

    int m_readFd = -1;
    bool m_requested = false;
    QSocketNotifier *m_notifier = nullptr;
};
