// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Stand-ins for sound devices a user does not have: each fails as a missing device would,
// with the same AppError text whichever call finds it missing first. Pass one where there
// is no device rather than leaving the seam empty. (The mixer's stand-in, a mixer without
// devices, is NoMixer in MixerBackend.h.) UI thread.
#include "platform/AppError.h"
#include "platform/CaptureDevice.h"
#include "platform/PlaybackDevice.h"

// No sound-card input: every open or start fails; stop and close have nothing to do.
class AbsentCaptureDevice final : public CaptureDevice {
public:
    void open(const PcmFormat &) override {
        throw AppError(QStringLiteral("No recording device is available."));
    }
    void start() override { throw AppError(QStringLiteral("No recording device is available.")); }
    void stop() override {}
    void close() override {}
    bool isOpen() const override { return false; }
};

// No sound output: every attempt to play says so; nothing ever plays.
class AbsentPlaybackDevice final : public PlaybackDevice {
public:
    void open(const PcmFormat &) override {
        throw AppError(QStringLiteral("No sound output device is available."));
    }
    void start(Source) override { throw AppError(QStringLiteral("The sound output is not open.")); }
    void suspend() override {}
    void resume() override {}
    void stop() override {}
    void close() override {}
    bool isOpen() const override { return false; }
    qint64 playedUs() const override { return 0; }
};
