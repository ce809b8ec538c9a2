// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The audio input's encoding stage over the codec manager's streaming encoder: 16-bit PCM
// in, the recording format's blocks out, and those blocks decoded back for the displays.
// Frames are made to stand alone (MPEG Layer-3 without its bit reservoir), so that the gate
// may leave any of them out without harming the next.
#include "recording/StreamEncoder.h"

class FormatEncoder;

class CodecStreamEncoder final : public StreamEncoder {
public:
    // Throws AppError when the codec library cannot encode the format.
    explicit CodecStreamEncoder(const WaveFormat &format);
    ~CodecStreamEncoder() override;

    QByteArray encode(const QByteArray &pcm) override;
    QByteArray flush() override;
    QByteArray decodeToPcm(const QByteArray &encoded) override;
    QList<qsizetype> takeFrameSizes() override;

private:
    std::unique_ptr<FormatEncoder> m_encoder;
};

// The factory the window gives its audio input.
StreamEncoderFactory CodecStreamEncoderFactory();
