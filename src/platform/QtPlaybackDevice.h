#pragma once
// Playback on the system's default output through Qt Multimedia, pulling the bytes from the
// Source given to start(). UI thread only: the source and the handlers run from the event
// loop.
#include "platform/PlaybackDevice.h"

#include <QAudio>
#include <QAudioDevice>
#include <QObject>
#include <QTimer>
#include <memory>

class QAudioSink;
class QIODevice;

class QtPlaybackDevice final : public QObject, public PlaybackDevice {
    Q_OBJECT
public:
    // bufferMs: how much audio the sink holds ahead of what is heard.
    explicit QtPlaybackDevice(int bufferMs = 100, QObject *parent = nullptr);
    ~QtPlaybackDevice() override;

    void open(const PcmFormat &format) override;
    void start(Source source) override;
    void suspend() override;
    void resume() override;
    void stop() override;
    void close() override;
    bool isOpen() const override { return m_sink != nullptr; }
    qint64 playedUs() const override;

    QAudioDevice device() const { return m_device; }
    // Milliseconds waited after the sink runs dry before the drained notification, so that
    // the last audio handed to the server is heard first.
    int tailMs() const { return m_tailMs; }

private:
    void onStateChanged(QAudio::State state);
    void onSourceEnded();
    void finishDrain();

    int m_bufferMs;
    qint64 m_bufferBytes = 0;  // the sink's buffer, given again at every start
    int m_tailMs = 0;
    PcmFormat m_format;
    QAudioDevice m_device;
    std::unique_ptr<QAudioSink> m_sink;
    std::unique_ptr<QIODevice> m_pull;  // the sink reads the source through this
    QTimer m_tailTimer;
    bool m_playing = false;
    bool m_sourceEnded = false;
    bool m_inCall = false;
};
