// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/PulseServerInfo.h"

#include <QElapsedTimer>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace {

// Runs a private main loop on the calling thread until the server reply, a failure or the deadline
// ends the wait. Callbacks share one Query on the caller's stack: the ready state triggers the
// server request, and its reply fills the result and sets done.
struct Query {
    bool done = false;
    bool failed = false;
    bool asked = false;
    PulseDefaults result;
};

void onServerInfo(pa_context *, const pa_server_info *info, void *userdata) {
    auto *q = static_cast<Query *>(userdata);
    if (info) {
        q->result.sinkName = QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
        q->result.sourceName = QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
    } else {
        q->failed = true;
    }
    q->done = true;
}

void onContextState(pa_context *c, void *userdata) {
    auto *q = static_cast<Query *>(userdata);
    switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
        // The request goes out once, even if the ready state is reported again.
        if (!q->asked) {
            q->asked = true;
            if (pa_operation *op = pa_context_get_server_info(c, onServerInfo, q))
                pa_operation_unref(op);
            else
                q->failed = q->done = true;
        }
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        q->failed = q->done = true;
        break;
    default:
        break;
    }
}

}  // namespace

std::optional<PulseDefaults> queryPulseDefaults(int timeoutMs) {
    pa_mainloop *loop = pa_mainloop_new();
    if (!loop)
        return std::nullopt;
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "Sentrel");
    if (!context) {
        pa_mainloop_free(loop);
        return std::nullopt;
    }
    Query q;
    pa_context_set_state_callback(context, onContextState, &q);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        q.failed = q.done = true;

    QElapsedTimer clock;
    clock.start();
    while (!q.done) {
        const qint64 leftMs = timeoutMs - clock.elapsed();
        if (leftMs <= 0)
            break;
        // The timeout is in microseconds: 250 ms left gives 250000, so poll cannot sleep past the
        // deadline.
        if (pa_mainloop_prepare(loop, static_cast<int>(leftMs * 1000)) < 0 || pa_mainloop_poll(loop) < 0
            || pa_mainloop_dispatch(loop) < 0)
            break;
    }

    // Disconnecting changes the state too, so the callback is removed first to keep it from
    // touching q.
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    // The context uses the loop's API, so it is released before the loop.
    pa_context_unref(context);
    pa_mainloop_free(loop);
    // A timeout or loop error leaves done false.
    if (!q.done || q.failed)
        return std::nullopt;
    return q.result;
}
