#pragma once
// The system's default input and output as Qt audio devices, chosen by the names the sound
// server gives (see PulseServerInfo.h), with Qt's own choice as the fallback. A null device
// means there is none (no sound server, or no device of that kind). UI thread.
#include <QAudio>
#include <QAudioDevice>
#include <QList>
#include <QString>

// The device whose id() equals serverName; else qtDefault when it is in the list; else the
// first of the list; else a null device.
QAudioDevice chooseAudioDevice(const QList<QAudioDevice> &devices, const QString &serverName,
                               const QAudioDevice &qtDefault);

QAudioDevice defaultCaptureDevice();
QAudioDevice defaultPlaybackDevice();

// A short text for a Qt audio error, for the messages shown to the user.
QString audioErrorText(QAudio::Error error);

struct PcmFormat;
class QAudioFormat;
// Qt's form of a PCM format: 8-bit unsigned or 16-bit signed samples, interleaved.
QAudioFormat toQAudioFormat(const PcmFormat &format);
// "8000 Hz, 8 bits, mono" and the like, for error messages.
QString pcmFormatText(const PcmFormat &format);

// The words of the open errors for one kind of device ("recording", "The recording device"...).
struct AudioDeviceWords {
    const char *formatKind;   // "recording" / "playback"
    const char *missing;      // the whole text when there is no device
    const char *deviceName;   // "The recording device" / "The sound output"
};
// Checks a PCM format for a device of that kind and returns Qt's form of it; throws AppError
// with the kind's words when the format is unusable, the device is null or refuses it.
QAudioFormat checkedAudioFormat(const QAudioDevice &device, const PcmFormat &format,
                                const AudioDeviceWords &words);
// Bytes of the given milliseconds of the format, but at least minimum.
qint64 audioBufferBytes(const PcmFormat &format, int ms, qint64 minimum);
