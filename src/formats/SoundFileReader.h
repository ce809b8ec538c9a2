// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads a sound file of any kind the program can decode, as interleaved PCM in the layout the
// caller asks for (rate, 8-bit unsigned or 16-bit signed, 1 or 2 channels). WAV files are
// read as the player reads them (the chunk walk that finds the audio of a file never
// finalised, and the program's own decoders); anything else (FLAC, MP3, Ogg, other WAV
// flavours) goes through libavformat, which this header does not show. Rate, channels and
// width are converted by libswresample. Runs on the caller's thread.
#include "platform/CaptureDevice.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

class SoundFileReader {
public:
    // Opens `path`. Throws AppError with a text fit for the user when the file is missing,
    // cannot be read, or holds no audio the decoders read.
    SoundFileReader(const QString &path, const PcmFormat &out);
    ~SoundFileReader();
    SoundFileReader(const SoundFileReader &) = delete;
    SoundFileReader &operator=(const SoundFileReader &) = delete;

    // The next piece of PCM in the output layout (whole sample frames); empty once the
    // file is read to its end. Throws AppError when reading or decoding fails.
    QByteArray read();

    // Length of the audio in milliseconds as the file states it; -1 when it does not.
    qint64 durationMs() const;
    // Share of the file read so far, 0..1.
    double progress() const;
    // What the file holds, for messages: "WAV, PCM 16 bit, 44100 Hz, 2 channels" or the
    // container and codec names.
    QString description() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
