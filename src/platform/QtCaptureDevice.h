#pragma once
// Capture from the system's default input through Qt Multimedia (PulseAudio or PipeWire).
// UI thread only: the data and error handlers run from the event loop.
#include "platform/CaptureDevice.h"

#include <QAudio>
#include <QAudioDevice>
#include <QObject>
#include <QPointer>
#include <memory>

class QAudioSource;
#include <QIODevice>

class QtCaptureDevice final : public QObject, public CaptureDevice {
    Q_OBJECT
public:
    // bufferMs: how much audio the device may hold before it hands it on; small values keep
    // the time from sound to buffer short.
    explicit QtCaptureDevice(int bufferMs = 50, QObject *parent = nullptr);
    ~QtCaptureDevice() override;

    void open(const PcmFormat &format) override;
    void start() override;
    void stop() override;
    void close() override;
    bool isOpen() const override { return m_source != nullptr; }

    // The device in use while open (for diagnostics), else a null device.
    QAudioDevice device() const { return m_device; }

private:
    void onReadyRead();
    void onStateChanged(QAudio::State state);

    int m_bufferMs;
    PcmFormat m_format;
    QAudioDevice m_device;
    std::unique_ptr<QAudioSource> m_source;
    QPointer<QIODevice> m_io;  // owned by m_source, which may delete it when the stream fails
    bool m_running = false;
    bool m_inCall = false;      // state changes caused by our own calls are not errors
};
