/*
 * Finds the system's default sound input and output as Qt devices, and prepares a PCM format for
 * opening one of them. The two default-device functions list what Qt offers, ask the sound server
 * for the name of its default and let chooseAudioDevice settle on one. Separately,
 * checkedAudioFormat validates a format, converts it with toQAudioFormat and puts any refusal into
 * words with pcmFormatText. Nothing is remembered between calls, so each lookup sees the devices
 * present at that moment.
 */
#include "platform/AudioDevices.h"

#include "platform/PulseServerInfo.h"

#include "platform/AppError.h"
#include "platform/CaptureDevice.h"

#include <QAudioFormat>
#include <QMediaDevices>

namespace {
// The server answers in a few milliseconds when it runs; a missing server fails at once.
constexpr int kServerQueryTimeoutMs = 1000;
}  // namespace

QAudioDevice chooseAudioDevice(const QList<QAudioDevice> &devices, const QString &serverName,
                               const QAudioDevice &qtDefault) {
    // A name that matches no device is not an error: the search falls through to Qt's default.
    if (!serverName.isEmpty()) {
        const QByteArray id = serverName.toUtf8();
        for (const QAudioDevice &d : devices)
            if (d.id() == id)
                return d;
    }
    // The default must also be in the list, so a non-null result is always one of the devices
    // passed in.
    if (!qtDefault.isNull() && devices.contains(qtDefault))
        return qtDefault;
    return devices.isEmpty() ? QAudioDevice() : devices.first();
}

QAudioDevice defaultCaptureDevice() {
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    // Without inputs there is nothing to choose, so the server query and its possible wait are
    // skipped.
    if (inputs.isEmpty())
        return {};
    const auto server = queryPulseDefaults(kServerQueryTimeoutMs);
    // No answer from the server becomes an empty name, which makes chooseAudioDevice skip the
    // match by id.
    return chooseAudioDevice(inputs, server ? server->sourceName : QString(),
                             QMediaDevices::defaultAudioInput());
}

QAudioDevice defaultPlaybackDevice() {
    const QList<QAudioDevice> outputs = QMediaDevices::audioOutputs();
    if (outputs.isEmpty())
        return {};
    const auto server = queryPulseDefaults(kServerQueryTimeoutMs);
    return chooseAudioDevice(outputs, server ? server->sinkName : QString(),
                             QMediaDevices::defaultAudioOutput());
}

QString audioErrorText(QAudio::Error error) {
    switch (error) {
    case QAudio::NoError:
        return QStringLiteral("No error.");
    case QAudio::OpenError:
        return QStringLiteral("The sound device could not be opened.");
    case QAudio::IOError:
        return QStringLiteral("The sound device stopped working or was removed.");
    case QAudio::UnderrunError:
        return QStringLiteral("The sound device ran out of data.");
    case QAudio::FatalError:
        return QStringLiteral("The sound device failed and cannot be used.");
    }
    return QStringLiteral("Unknown sound device error.");
}

QAudioFormat toQAudioFormat(const PcmFormat &format) {
    QAudioFormat f;
    f.setSampleRate(format.sampleRate);
    f.setChannelCount(format.channels);
    // Every width other than 16 becomes UInt8, so callers must rule out other widths first, as
    // checkedAudioFormat does.
    f.setSampleFormat(format.bitsPerSample == 16 ? QAudioFormat::Int16 : QAudioFormat::UInt8);
    return f;
}

QString pcmFormatText(const PcmFormat &format) {
    const QString channels = format.channels == 1   ? QStringLiteral("mono")
                             : format.channels == 2 ? QStringLiteral("stereo")
                                                    : QStringLiteral("%1 channels").arg(format.channels);
    return QStringLiteral("%1 Hz, %2 bits, %3").arg(format.sampleRate).arg(format.bitsPerSample).arg(channels);
}

QAudioFormat checkedAudioFormat(const QAudioDevice &device, const PcmFormat &format,
                                const AudioDeviceWords &words) {
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        throw AppError(QStringLiteral("Unsupported sample width: %1 bits.").arg(format.bitsPerSample));
    if (format.channels < 1 || format.sampleRate <= 0)
        throw AppError(QStringLiteral("Invalid %1 format: %2.")
                           .arg(QLatin1String(words.formatKind), pcmFormatText(format)));
    // Tested before isFormatSupported, so that a missing device gets its own message and not one
    // about the format.
    if (device.isNull())
        throw AppError(QLatin1String(words.missing));
    const QAudioFormat qf = toQAudioFormat(format);
    if (!device.isFormatSupported(qf))
        throw AppError(QStringLiteral("%1 \"%2\" does not accept the format %3.")
                           .arg(QLatin1String(words.deviceName), device.description(), pcmFormatText(format)));
    return qf;
}

qint64 audioBufferBytes(const PcmFormat &format, int ms, qint64 minimum) {
    // The division drops the fraction of a byte per millisecond: 44100 Hz, 16 bits, stereo gives
    // 176, so 100 ms come to 17600 bytes, not 17640.
    const qint64 bytesPerMs = qint64(format.sampleRate) * format.channels * (format.bitsPerSample / 8) / 1000;
    return qMax<qint64>(bytesPerMs * ms, minimum);
}
