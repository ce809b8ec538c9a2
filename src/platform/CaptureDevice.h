#pragma once
// Sound-card input seam: raw PCM from the system's default input. The audio input component
// slices what arrives into its fixed-size buffers. Everything runs on the UI thread: the
// handlers are called from the event loop, never from inside open/start/stop/close.
#include <QByteArray>
#include <QString>
#include <functional>

struct PcmFormat {
    int sampleRate = 8000;  // Hz
    int bitsPerSample = 8;  // 8 (unsigned) or 16 (signed little-endian)
    int channels = 1;
};

class CaptureDevice {
public:
    using DataHandler = std::function<void(const QByteArray &bytes)>;  // any number of bytes
    using ErrorHandler = std::function<void(const QString &message)>;  // device lost while running

    virtual ~CaptureDevice() = default;
    // Each throws AppError with the system's text when the device refuses.
    virtual void open(const PcmFormat &format) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;    // no more data after this returns
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    void setDataHandler(DataHandler h) { m_data = std::move(h); }
    void setErrorHandler(ErrorHandler h) { m_error = std::move(h); }

protected:
    DataHandler m_data;
    ErrorHandler m_error;
};
