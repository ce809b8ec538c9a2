// SPDX-License-Identifier: GPL-3.0-or-later
#include "devices/PulseMixer.h"

#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <deque>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>
#include <pulse/volume.h>

// Keeps a local copy of the default output's volume and pushes writes to the sound server without
// waiting for it. Server events arrive on libpulse's thread, where each relevant one asks for a
// fresh sink reading; the result is queued to the UI thread, and apply() stores it and signals a
// change. Writes go the other way: setVolumeWord takes the main loop's lock, sends the volume and
// updates the view at once. A generation counter keeps older readings from undoing such a write.
// Losing the connection empties the view and arms a timer that connects again.
quint16 ChannelWordFromServerVolume(quint32 serverVolume) {
    return serverVolume >= PA_VOLUME_NORM ? 0xFFFF : quint16(serverVolume);
}

quint32 ServerVolumeFromChannelWord(quint16 word) { return word == 0xFFFF ? PA_VOLUME_NORM : word; }

// What the UI thread knows of the default output.
struct PulseMixer::SinkView {
    // A default-built view stands for "no output known"; lost() and a failed reading post one to
    // clear the UI thread's copy.
    bool valid = false;
    quint32 index = PA_INVALID_INDEX;
    // Kept so that a write can build its per-channel volume without asking the server for the
    // layout first.
    pa_channel_map map{};
    quint16 left = 0;
    quint16 right = 0;
};

namespace {

// Positions not listed fall through to false here and in isRight, which is how onLeft and onRight
// recognise a middle channel.
bool isLeft(pa_channel_position_t p) {
    switch (p) {
    case PA_CHANNEL_POSITION_FRONT_LEFT:
    case PA_CHANNEL_POSITION_REAR_LEFT:
    case PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_LEFT:
    case PA_CHANNEL_POSITION_TOP_FRONT_LEFT:
    case PA_CHANNEL_POSITION_TOP_REAR_LEFT:
        return true;
    default:
        return false;
    }
}

bool isRight(pa_channel_position_t p) {
    switch (p) {
    case PA_CHANNEL_POSITION_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_REAR_RIGHT:
    case PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER:
    case PA_CHANNEL_POSITION_SIDE_RIGHT:
    case PA_CHANNEL_POSITION_TOP_FRONT_RIGHT:
    case PA_CHANNEL_POSITION_TOP_REAR_RIGHT:
        return true;
    default:
        return false;
    }
}

// A channel in the middle (mono, centre, bass) counts for both sides.
bool onLeft(pa_channel_position_t p) { return isLeft(p) || !isRight(p); }
bool onRight(pa_channel_position_t p) { return isRight(p) || !isLeft(p); }

}  // namespace

// The libpulse side. Everything in here but the constructor, the destructor and the write
// runs on libpulse's thread, with the main loop's lock held (libpulse calls back that way).
struct PulseMixer::Private {
    PulseMixer *q = nullptr;
    int retryMs = 1000;
    // Null when the loop could not be created or started; the destructor and setVolumeWord then do
    // nothing.
    pa_threaded_mainloop *loop = nullptr;
    pa_mainloop_api *api = nullptr;
    pa_context *context = nullptr;
    pa_time_event *retry = nullptr;
    // Set under the lock before the context is dropped, so that neither a state change nor the
    // retry timer builds a new one during shutdown.
    bool stopping = false;
    // Bumped by every write, under the main loop's lock. A sink reading asked for before a
    // write is older than the volume the write put into the view, and is dropped.
    std::atomic<quint64> generation{0};
    std::deque<quint64> pending;  // generation of each sink reading asked for, in order
    // The loop thread's own copy for filtering events; view.index belongs to the UI thread and may
    // lag behind it.
    quint32 sinkIndex = PA_INVALID_INDEX;
    SinkView view;  // UI thread only

    // Needs the lock held and no current context. Success here only means the attempt has begun;
    // onState learns how it ends.
    void connect() {
        context = pa_context_new(api, "Sentrel");
        if (!context) {
            scheduleRetry();
            return;
        }
        pa_context_set_state_callback(context, &Private::onState, this);
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            lost();
    }

    void dropContext() {
        if (!context)
            return;
        // Disconnecting changes the state to terminated, which would call onState and from there
        // lost() in the middle of this teardown, so the callbacks go first.
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_set_subscribe_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
        // Answers to the old context's questions no longer count; a leftover generation would be
        // paired with the next context's first answer.
        pending.clear();
        sinkIndex = PA_INVALID_INDEX;
    }

    void lost() {
        dropContext();
        // Sent with always set, so a write made meanwhile cannot hide the loss; the generation 0
        // is not looked at.
        post(SinkView{}, 0, true);
        scheduleRetry();
    }

    void scheduleRetry() {
        if (stopping)
            return;
        timeval when{};
        pa_gettimeofday(&when);
        // The timer takes an absolute time, hence now plus the delay: 1000 ms becomes 1000000 µs.
        // The one event is re-armed on later failures.
        pa_timeval_add(&when, pa_usec_t(retryMs) * PA_USEC_PER_MSEC);
        if (retry)
            api->time_restart(retry, &when);
        else
            retry = api->time_new(api, &when, &Private::onRetry, this);
    }

    void askSink() {
        if (!context)
            return;
        pa_operation *op = pa_context_get_sink_info_by_name(context, "@DEFAULT_SINK@", &Private::onSink, this);
        if (!op)
            return;
        // Recorded only once the request exists, so entries and answers stay paired. The answer
        // cannot overtake this line, because the lock is held.
        pending.push_back(generation.load());
        pa_operation_unref(op);
    }

    void post(const SinkView &v, quint64 gen, bool always) {
        PulseMixer *target = q;
        // The view is copied into the call, and q as its context means a call still queued when
        // the mixer is destroyed is discarded.
        QMetaObject::invokeMethod(q, [target, v, gen, always] { target->apply(v, gen, always); }, Qt::QueuedConnection);
    }

    static void onRetry(pa_mainloop_api *, pa_time_event *, const timeval *, void *userdata) {
        auto *self = static_cast<Private *>(userdata);
        if (!self->stopping && !self->context)
            self->connect();
    }

    static void onState(pa_context *c, void *userdata) {
        auto *self = static_cast<Private *>(userdata);
        switch (pa_context_get_state(c)) {
        case PA_CONTEXT_READY: {
            // Events are subscribed to before the first reading is asked for, so a change just
            // after that reading is still reported.
            pa_context_set_subscribe_callback(c, &Private::onEvent, self);
            const auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
            if (pa_operation *op = pa_context_subscribe(c, mask, nullptr, nullptr))
                pa_operation_unref(op);
            self->askSink();
            break;
        }
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            if (!self->stopping)
                self->lost();
            break;
        default:
            break;
        }
    }

    static void onEvent(pa_context *, pa_subscription_event_type_t type, uint32_t index, void *userdata) {
        auto *self = static_cast<Private *>(userdata);
        const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        // Only changes of a known other sink are skipped. New and removed sinks pass, as do server
        // events, since the default output may have moved.
        if (facility == PA_SUBSCRIPTION_EVENT_SINK && kind == PA_SUBSCRIPTION_EVENT_CHANGE
            && self->sinkIndex != PA_INVALID_INDEX && index != self->sinkIndex)
            return;  // another output changed
        if (facility == PA_SUBSCRIPTION_EVENT_SINK || facility == PA_SUBSCRIPTION_EVENT_SERVER)
            self->askSink();
    }

    static void onSink(pa_context *, const pa_sink_info *info, int eol, void *userdata) {
        auto *self = static_cast<Private *>(userdata);
        if (self->pending.empty())
            return;  // a reading of a context that was dropped
        // Only looked at here: the call with the sink and the closing call belong to one question,
        // and the closing one removes the entry.
        const quint64 gen = self->pending.front();
        if (info) {
            SinkView v;
            v.valid = true;
            v.index = info->index;
            v.map = info->channel_map;
            // Each side reads as its loudest channel. Front left 20000 and front right 70000 give
            // 20000 and 65535; a mono channel at 30000 gives 30000 on both sides.
            pa_volume_t left = PA_VOLUME_MUTED, right = PA_VOLUME_MUTED;
            for (int i = 0; i < info->volume.channels && i < info->channel_map.channels; ++i) {
                const pa_channel_position_t p = info->channel_map.map[i];
                if (onLeft(p))
                    left = std::max(left, info->volume.values[i]);
                if (onRight(p))
                    right = std::max(right, info->volume.values[i]);
            }
            v.left = ChannelWordFromServerVolume(left);
            v.right = ChannelWordFromServerVolume(right);
            self->sinkIndex = info->index;
            self->post(v, gen, false);
            return;  // the end of the list follows
        }
        self->pending.pop_front();
        if (eol < 0) {
            // No default output (or it vanished between the event and the question).
            self->sinkIndex = PA_INVALID_INDEX;
            self->post(SinkView{}, gen, false);
        }
    }
};

PulseMixer::PulseMixer(int retryMs, QObject *parent) : QObject(parent), d(std::make_unique<Private>()) {
    d->q = this;
    d->retryMs = std::max(10, retryMs);
    d->loop = pa_threaded_mainloop_new();
    if (!d->loop)
        return;
    d->api = pa_threaded_mainloop_get_api(d->loop);
    pa_threaded_mainloop_set_name(d->loop, "sentrel-mixer");
    // connect() expects the lock. The loop is not running yet, so server replies are handled only
    // after the start below.
    pa_threaded_mainloop_lock(d->loop);
    d->connect();
    pa_threaded_mainloop_unlock(d->loop);
    if (pa_threaded_mainloop_start(d->loop) < 0) {
        pa_threaded_mainloop_lock(d->loop);
        d->stopping = true;
        d->dropContext();
        pa_threaded_mainloop_unlock(d->loop);
        pa_threaded_mainloop_free(d->loop);
        d->loop = nullptr;
    }
}

PulseMixer::~PulseMixer() {
    if (!d->loop)
        return;
    // Everything on the loop is torn down under the lock, but the lock must be released before the
    // stop, which waits for a thread that may need it.
    pa_threaded_mainloop_lock(d->loop);
    d->stopping = true;
    d->dropContext();
    if (d->retry) {
        d->api->time_free(d->retry);
        d->retry = nullptr;
    }
    pa_threaded_mainloop_unlock(d->loop);
    pa_threaded_mainloop_stop(d->loop);
    pa_threaded_mainloop_free(d->loop);
}

void PulseMixer::apply(const SinkView &view, quint64 generation, bool always) {
    if (!always && generation != d->generation.load())
        return;  // a write came after this reading was asked for
    // A new index or channel map alone raises no signal, yet is stored for the next write. The
    // view is replaced first, so handlers read the new volume.
    const bool changed = view.valid != d->view.valid || view.left != d->view.left || view.right != d->view.right;
    d->view = view;
    if (changed)
        Q_EMIT volumeChanged();
}

int PulseMixer::deviceCount(MixerKind kind) const { return kind == MixerKind::WaveOut ? 1 : 0; }

bool PulseMixer::hasVolumeControl(MixerKind kind, int device) const {
    return kind == MixerKind::WaveOut && device == 0;
}

bool PulseMixer::isConnected() const { return d->view.valid; }

quint32 PulseMixer::volumeWord(MixerKind kind, int device) const {
    if (!hasVolumeControl(kind, device) || !d->view.valid)
        return 0;
    // Left is the low half: left 0x4000 and right 0x8000 give 0x80004000.
    return quint32(d->view.left) | (quint32(d->view.right) << 16);
}

void PulseMixer::setVolumeWord(MixerKind kind, int device, quint32 word) {
    if (!hasVolumeControl(kind, device) || !d->view.valid || !d->loop)
        return;
    const quint16 left = quint16(word & 0xFFFF);
    const quint16 right = quint16(word >> 16);
    const pa_channel_map &map = d->view.map;
    pa_cvolume volume;
    pa_cvolume_init(&volume);
    volume.channels = map.channels;
    for (int i = 0; i < map.channels; ++i) {
        const pa_channel_position_t p = map.map[i];
        quint16 w = std::max(left, right);
        if (isLeft(p))
            w = left;
        else if (isRight(p))
            w = right;
        volume.values[i] = ServerVolumeFromChannelWord(w);
    }
    // Rejects a map without channels, for instance, before anything is sent or changed.
    if (!pa_cvolume_valid(&volume))
        return;
    const bool changed = d->view.left != left || d->view.right != right;
    pa_threaded_mainloop_lock(d->loop);
    if (d->context && pa_context_get_state(d->context) == PA_CONTEXT_READY) {
        // Bumped under the lock, so each reading is clearly asked for before or after this write;
        // apply() drops the earlier ones.
        d->generation.fetch_add(1);
        if (pa_operation *op = pa_context_set_sink_volume_by_index(d->context, d->view.index, &volume, nullptr, nullptr))
            pa_operation_unref(op);
        d->view.left = left;
        d->view.right = right;
    }
    pa_threaded_mainloop_unlock(d->loop);
    // Signalled after unlocking. The comparison with the view keeps quiet when the context was not
    // ready and nothing was stored.
    if (changed && d->view.left == left && d->view.right == right)
        Q_EMIT volumeChanged();
}
