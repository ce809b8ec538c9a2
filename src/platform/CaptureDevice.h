// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Sound-card input seam: raw PCM from the system's default input. The audio input component
// slices what arrives into its fixed-size buffers. The calls and the handlers belong to the
// UI thread: the handlers are called from its event loop, never from inside
// open/start/stop/close. A device may capture on a thread of its own, so that sound keeps
// arriving while the UI thread is held up; it hands everything over once the loop runs.
#include <QByteArray>
#include <QString>
#include <algorithm>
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
    // Captured bytes (of the open format) that the device could not keep for the handler.
    using LossHandler = std::function<void(qint64 bytes)>;
    // Something the user should know that does not stop the capture (the input in use was
    // removed and the capture goes on from another one): a sentence for the user.
    using NoticeHandler = std::function<void(const QString &message)>;

    virtual ~CaptureDevice() = default;
    // Each throws AppError with the system's text when the device refuses.
    virtual void open(const PcmFormat &format) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;    // no more data after this returns
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // While started: calls the data handler now with whatever has been captured and not yet
    // handed over (the input's stop hands on the last of the sound). Nothing by default.
    virtual void handOverWaiting() {}
    // How many bytes (of the format opened next) the data handler takes at a time. A device
    // may gather up to that much before it hands sound over, so that the program is woken
    // once per piece rather than many times; it never holds sound back longer than it takes
    // to capture one piece. 0 (the default): as the device likes. Takes effect at open().
    void setDeliveryBytes(qint64 bytes) { m_deliveryBytes = std::max<qint64>(0, bytes); }
    qint64 deliveryBytes() const { return m_deliveryBytes; }
    void setDataHandler(DataHandler h) { m_data = std::move(h); }
    void setErrorHandler(ErrorHandler h) { m_error = std::move(h); }
    void setLossHandler(LossHandler h) { m_loss = std::move(h); }
    void setNoticeHandler(NoticeHandler h) { m_notice = std::move(h); }

protected:
    DataHandler m_data;
    ErrorHandler m_error;
    LossHandler m_loss;
    NoticeHandler m_notice;
    qint64 m_deliveryBytes = 0;
};
