// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound output seam: plays PCM on the system's default output. The device pulls the bytes
// it needs from the source given to start(). Everything runs on the UI thread: the source
// and the handlers are called from the event loop, never from inside a call to the device.
#include "platform/CaptureDevice.h"  // PcmFormat

#include <QString>
#include <QtGlobal>
#include <functional>

class PlaybackDevice {
public:
    // Fills up to maxBytes at data; returns the number written, 0 at the end of the audio.
    using Source = std::function<qint64(char *data, qint64 maxBytes)>;
    // Called once after the source has ended and every byte it gave has been heard.
    using DrainedHandler = std::function<void()>;
    using ErrorHandler = std::function<void(const QString &message)>;

    virtual ~PlaybackDevice() = default;
    // Each throws AppError with a clear text when there is no output or no sound server.
    virtual void open(const PcmFormat &format) = 0;
    virtual void start(Source source) = 0;
    virtual void suspend() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;  // silence at once; no drained notification follows
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Microseconds of audio heard since start() (not counting what is still buffered).
    virtual qint64 playedUs() const = 0;
    void setDrainedHandler(DrainedHandler h) { m_drained = std::move(h); }
    void setErrorHandler(ErrorHandler h) { m_error = std::move(h); }

protected:
    DrainedHandler m_drained;
    ErrorHandler m_error;
};
