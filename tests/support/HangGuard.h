// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A watchdog for code that must not block: while a HangGuard lives, a thread of its own
// waits; if the guard is not destroyed within the given time, the test program prints what
// hung and ends at once with a failure (a blocked call cannot be taken back, so nothing
// else could end the test). Header-only.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class HangGuard {
public:
    HangGuard(int ms, std::string what) : m_what(std::move(what)) {
        m_thread = std::thread([this, ms] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_disarmed; })) {
                std::fprintf(stderr, "HANG: %s did not return within %d ms\n", m_what.c_str(), ms);
                std::fflush(stderr);
                std::_Exit(3);
            }
        });
    }
    ~HangGuard() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_disarmed = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_disarmed = false;
    std::thread m_thread;
};
