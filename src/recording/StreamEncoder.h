// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The encoding stage of the audio input: when the recording format is not PCM, the input
// captures 16-bit signed PCM at the format's rate and channels and passes it through one of
// these on its way to the file. The window supplies the factory (over the codec manager);
// the recording code knows nothing of the codecs behind it. UI thread only.
#include "platform/WaveFormat.h"

#include <QByteArray>
#include <QList>
#include <functional>
#include <memory>

class StreamEncoder {
public:
    virtual ~StreamEncoder() = default;
    // Interleaved 16-bit PCM in (whole sample frames, any count), whole blocks of the
    // format out; what does not fill a block waits for the next call.
    virtual QByteArray encode(const QByteArray &pcm) = 0;
    // The rest, the last block padded with silence. Nothing may be encoded after it.
    virtual QByteArray flush() = 0;
    // Encoded bytes, in the order encode() and flush() gave them, back to 16-bit PCM at the
    // format's rate and channels (for the level displays).
    virtual QByteArray decodeToPcm(const QByteArray &encoded) = 0;
    // For formats of frames that must stay whole and vary in length (MPEG Layer-3, block
    // align 1): the length in bytes of each frame given by encode() and flush() since the
    // last call, in order. Empty for every other format.
    virtual QList<qsizetype> takeFrameSizes() { return {}; }
};

// Makes the stage for one run of the input. Throws AppError with the codec's text when the
// format cannot be encoded.
using StreamEncoderFactory = std::function<std::unique_ptr<StreamEncoder>(const WaveFormat &format)>;
