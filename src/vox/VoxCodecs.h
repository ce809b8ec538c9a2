// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What sentrel-vox takes from the codec library (FFmpeg): the recording formats by name, the
// encoding stage of a format that is not PCM, and the reading of any input other than a WAV
// file of plain PCM in the capture layout. The program itself links none of FFmpeg: its
// codecs live in a module loaded the first time a run asks for one of these
// (vox/LoadedVoxCodecs.h); tests and benchmarks use the same code linked in
// (vox/FfmpegVoxCodecs.h). Every call may throw AppError with a text for the user (the
// module cannot be loaded, the input cannot be read, the format cannot be encoded).
#include "platform/CaptureDevice.h"
#include "platform/WaveFormat.h"
#include "recording/StreamEncoder.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <optional>

// A recording read as PCM in the layout it was opened for.
class VoxInput {
public:
    virtual ~VoxInput() = default;
    // The next piece of PCM (whole sample frames); empty once the input is read to its end.
    virtual QByteArray read() = 0;
    // Length of the audio in milliseconds as the file states it; -1 when it does not.
    virtual qint64 durationMs() const = 0;
    // Share of the file read so far, 0..1.
    virtual double progress() const = 0;
};

class VoxCodecs {
public:
    virtual ~VoxCodecs() = default;
    // A recording format from its short form or the chooser's text; empty with `why` set
    // when the text names none (formats/FormatByText.h).
    virtual std::optional<WaveFormat> formatFromText(const QString &text, QString *why) = 0;
    // Every recordable format, one line each: its short form, a tab, the chooser's text.
    virtual QStringList formatList() = 0;
    // The encoding stage of a recording format that is not PCM.
    virtual std::unique_ptr<StreamEncoder> encoder(const WaveFormat &format) = 0;
    // Any sound file the codec library reads (formats/SoundFileReader.h).
    virtual std::unique_ptr<VoxInput> openInput(const QString &path, const PcmFormat &out) = 0;
};
