#pragma once
// The audio input's encoding stage over the codec manager's streaming encoder: 16-bit PCM
// in, the recording format's blocks out, and those blocks decoded back for the displays.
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

private:
    std::unique_ptr<FormatEncoder> m_encoder;
};

// The factory the window gives its audio input.
StreamEncoderFactory CodecStreamEncoderFactory();
