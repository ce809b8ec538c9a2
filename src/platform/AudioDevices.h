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
