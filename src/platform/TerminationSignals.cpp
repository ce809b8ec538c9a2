// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

// Written by the handler; -1 while no watch exists.
volatile sig_atomic_t g_writeFd = -1;
// Entry i belongs to kSignals[i]; the constructor fills it and the destructor reinstalls it.
std::array<struct sigaction, kSignals.size()> g_previous{};

extern "C" void onTerminationSignal(int signalNumber) {
    // write() may change errno, and the interrupted code may be about to read it after a failed
    // call of its own.
    const int savedErrno = errno;
    const int fd = g_writeFd;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(signalNumber);
        // A full pipe already holds a request: nothing is lost by dropping this one.
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent) {
    // This object keeps m_readFd at -1, by which its destructor knows to leave the other watch's
    // handlers and pipe alone.
    if (g_writeFd >= 0)
        return;  // another watch owns the signals
    int fds[2];
    // Non-blocking on both ends: the handler cannot hang on a full pipe, and readPipe() gets an
    // error instead of waiting once the pipe is empty.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    m_readFd = fds[0];
    // Set before the handlers are installed, so that the first signal already finds the pipe.
    g_writeFd = fds[1];
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &action, &g_previous[i]);
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readPipe(); });
}

TerminationSignals::~TerminationSignals() {
    if (m_readFd < 0)
        return;
    // The handlers go first, then g_writeFd, and the descriptors are closed last; otherwise a late
    // signal could write to a closed or reused descriptor.
    for (size_t i = 0; i < kSignals.size(); ++i)
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    const int writeFd = g_writeFd;
    g_writeFd = -1;
    delete m_notifier;
    m_notifier = nullptr;
    ::close(writeFd);
    ::close(m_readFd);
}

void TerminationSignals::readPipe() {
    unsigned char bytes[16];
    for (;;) {
        const ssize_t n = ::read(m_readFd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i) {
            // Set before the emit, so that a slot asking wasRequested() already gets true.
            m_requested = true;
            Q_EMIT terminationRequested(bytes[i]);
        }
    }
}
